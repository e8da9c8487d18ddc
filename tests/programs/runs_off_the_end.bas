' expect: 1
' end: ERROR
GOTO 1
END
1 XPRINT 1
