REM Integer loop: 8 x 3,000 x 1,000 iterations of one assignment; S wraps at 16 bits.
S = 0
FOR K = 1 TO 8
FOR I = 1 TO 3000
FOR J = 1 TO 1000
S = S + J - I
NEXT J
NEXT I
NEXT K
XPRINT S
END
