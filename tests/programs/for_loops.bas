' expect: 22;-2
' expect: 5
' expect: 3
' expect: -3
' expect: -2
' expect: -1
' expect: 1
' expect: 1;1
' expect: 3;3
S = 0
FOR I = 10 TO 1 STEP -3
S = S + I
NEXT I
XPRINT S; I
T = -2
FOR I = 5 TO -1 STEP T
XPRINT I
T = T + 1
NEXT I
FOR I = -3 TO -1
XPRINT I
NEXT I
FOR I = 1 TO 0
XPRINT "never"
NEXT I
XPRINT I
FOR I = 1 TO 3
FOR J = I TO 3
IF J = 2 THEN EXIT FOR
XPRINT I; J
NEXT J
NEXT I
END
