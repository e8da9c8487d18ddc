' A timer game on counted time: GETKEY reads the ticks of TIMEROPEN(3) and the
' keys between them; {WAIT:MS} gives MS / 5 timer messages, five a tick here.
' keys: {TICKS:4}{RIGHT}{TICKS:2}{WAIT:30}{LEFT}{ESC}
' expect: 135;1;0
' expect: 135;2;0
' expect: 135;3;0
' expect: 135;4;0
' expect: 130;4;8
' expect: 135;5;8
' expect: 135;6;8
' expect: 135;7;8
' expect: 135;8;8
' expect: 131;8;0
TIMEROPEN(3)
T = 0
X = 0
DO
  K = GETKEY()
  IF K = 135 THEN T = T + 1
  IF K = 130 THEN X = X + 8
  IF K = 131 THEN X = X - 8
  XPRINT K; T; X
  CIRCLE(80, 48, T)
LOOP
END
