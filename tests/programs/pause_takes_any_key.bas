' expect: 1
' expect: 2
' keys: {ESC}{UP}
PAUSE
XPRINT KEYDETECT()
PAUSE
XPRINT 2
END
