' expect: 1
' expect: 0
' keys: a
XPRINT KEYDETECT()
K = GETKEY()
XPRINT KEYDETECT()
END
