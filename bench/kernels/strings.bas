REM Strings: build a 30-character string by appends, then compare, 10,000 times.
N = 0
FOR R = 1 TO 10000
S$ = ""
FOR I = 1 TO 30
S$ = S$ + CHR$(65 + I MOD 26)
IF S$ = "ABCDEFGHIJ" THEN N = N + 1
NEXT I
IF S$ > "BCD" THEN N = N + 1
NEXT R
XPRINT N; S$
END
