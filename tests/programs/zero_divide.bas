' expect: 1
' end: Zero Divided!
A = 0
XPRINT 1
B = 5 MOD A
XPRINT B
END
