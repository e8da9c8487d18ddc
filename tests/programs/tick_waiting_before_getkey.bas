' GETKEY takes a tick already waiting when it starts before a queued key. The
' timer raises one with every timer message; the delay leaves ample room.
' expect: 135;97
' keys: a
TIMEROPEN(1)
DELAY(30)
K = GETKEY()
TIMERCLOSE()
L = GETKEY()
XPRINT K; L
END
