' The global area pushes the main program's variables past the variable
' memory: the temporary of B + 1 no longer fits.
' end: Memory Full!
DIM SHARED G(4600)
DIM A(5)
B = 1
XPRINT B + 1
END
