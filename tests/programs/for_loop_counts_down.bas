' expect: 22;-2
S = 0
FOR I = 10 TO 1 STEP -3
S = S + I
NEXT I
XPRINT S; I
END
