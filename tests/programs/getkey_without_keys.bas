' expect: 122
' end: code 125
' keys: z
K = GETKEY()
XPRINT K
K = GETKEY()
END
