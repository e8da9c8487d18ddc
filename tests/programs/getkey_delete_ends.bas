' end: code 30
' keys: {DEL}
K = GETKEY()
XPRINT K
END
