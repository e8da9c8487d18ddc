' end: code 30
' keys: {SHIFT}
K = GETKEY()
XPRINT K
END
