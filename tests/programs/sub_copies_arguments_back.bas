' expect: 11;ab
' expect: 11;ab
' expect: 15;litb
' expect: 11
DECLARE SUB P(A, B$)
X = 1
Y$ = "a"
P(X, Y$)
XPRINT X; Y$
P(5, "lit")
XPRINT X
END
SUB P(A, B$)
A = A + 10
B$ = B$ + "b"
XPRINT A; B$
END SUB
