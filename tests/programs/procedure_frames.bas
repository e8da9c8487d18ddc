' expect: 9;6;wy
' expect: g;3
' expect: g;3
' expect: 10;;ac
DECLARE SUB P(N, T$)
DECLARE FUNCTION SUM(N)
DECLARE FUNCTION CAT$(A$, B$)
W$ = "w"
P(3, W$)
XPRINT SUM(4); W$; CAT$(CAT$("a", W$), "c")
END
SUB P(N, T$)
DIM A(5)
DIM S$(2)
FOR I = 0 TO N
A(I) = I * 3
NEXT I
S$(1) = T$
K = 1
S$(K + 1) = S$(K) + "y"
T$ = S$(2)
XPRINT A(N); A(N - 1); S$(2)
GOSUB 10
10 XPRINT "g"; N
RETURN
END SUB
FUNCTION SUM(N)
IF N = 0 THEN
SUM = 0
ELSE
SUM = N + SUM(N - 1)
END IF
END FUNCTION
FUNCTION CAT$(A$, B$)
CAT$ = A$ + B$
END FUNCTION
