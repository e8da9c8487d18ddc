REM Integer arithmetic: * MOD / and IF, 4,000 x 1,000 times.
C = 0
S = 0
FOR I = 1 TO 4000
FOR J = 1 TO 1000
X = J * 7 MOD 13 + J / 3
IF X > 200 THEN C = C + 1 ELSE S = S + X MOD 5
NEXT J
NEXT I
XPRINT C; S
END
