' A polling game on counted time: KEYDETECT and DELAY find no key, so each is a
' wait where the script's next step comes (a key, or the timer's next tick);
' the run is the same every time and on both paths.
' keys: {TICKS:3}{RIGHT}{RIGHT}{TICKS:2}{LEFT}{ESC}
' expect: 135;40;1;3
' expect: 130;48;1;4
' expect: 130;56;1;5
' expect: 135;56;2;7
' expect: 131;48;2;8
X = 40
T = 0
N = 0
TIMEROPEN(4)
DO
  N = N + 1
  IF KEYDETECT() THEN
    K = GETKEY()
    IF K = 135 THEN T = T + 1
    IF K = 130 THEN X = X + 8
    IF K = 131 THEN X = X - 8
    XPRINT K; X; T; N
  END IF
  CLS
  LOCATE(1, 1)
  PRINT X
  PSET(X, 50, 1)
  DELAY(2)
LOOP
END
