' The SUB's 32-byte string temporary reaches past the variable memory.
' end: Memory Full!
' device line: 6
DECLARE SUB S()
DIM A(4595)
S()
XPRINT "after"
END
SUB S()
N = STRLEN("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
XPRINT N
END SUB
