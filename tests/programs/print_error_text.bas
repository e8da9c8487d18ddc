' end: Zero Divided!
PRINT "before"
A = 0
A = 1 / A
END
