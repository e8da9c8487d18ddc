' A string copied back from a SUB's argument or returned by a FUNCTION takes the
' whole 32-byte slot, the bytes behind its end too: N(-15) reads W$'s third and
' fourth bytes ("CD").
' expect: X;17475
' expect: Y;17475
DECLARE SUB P(T$)
DECLARE FUNCTION F$()
W$ = "AB"
DIM N(1)
P(W$)
XPRINT W$; N(-15)
W$ = "AB"
W$ = F$()
XPRINT W$; N(-15)
END
SUB P(T$)
T$ = "ABCDEFGH"
T$ = "X"
END SUB
FUNCTION F$()
F$ = "ABCDEFGH"
F$ = "Y"
END FUNCTION
