' The main program's temporary for B + 1 lies just past the variable memory:
' the run ends there, before anything is printed.
' end: Memory Full!
DIM A(4606)
B = 1
XPRINT B + 1; B * 3
END
