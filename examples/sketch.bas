REM 画板：方向键移动画笔，空格键抬笔或落笔，上下翻页键改步长，
REM 确认键把整个画面反色，Esc 退出。落笔时走过的地方都留下点
REM keys: {PGUP}{PGUP}{UP}{UP}{UP}{RIGHT}{RIGHT}{RIGHT}{DOWN}{DOWN}{DOWN}{LEFT}{LEFT}{LEFT} {RIGHT} {PGDN}{UP}{UP}{RIGHT}{RIGHT}{DOWN}{DOWN} {UP}{UP}{UP}{UP}{LEFT}{LEFT}{LEFT} {UP}{RIGHT}{DOWN}{LEFT}{ENTER}
REM end: code 125
REM screen: sketch.png
DECLARE SUB CURSOR()
DECLARE SUB STATUS()
COMMON SHARED X, Y, PEN, STEPS
REM 画布是第 17 行以下的整块屏幕；最上面一行写状态
CONST TOP = 18
X = 40
Y = 84
PEN = 1
STEPS = 4
CLS
BOX(0, 16, 158, 95)
STATUS()
DO
  CURSOR()
  K = GETKEY()
  CURSOR()
  OLDX = X
  OLDY = Y
  SELECT CASE K
  CASE 128
    Y = Y - STEPS
  CASE 129
    Y = Y + STEPS
  CASE 131
    X = X - STEPS
  CASE 130
    X = X + STEPS
  CASE 32
    PEN = 1 - PEN
    STATUS()
  CASE 132
    IF STEPS < 16 THEN STEPS = STEPS * 2
    STATUS()
  CASE 133
    IF STEPS > 1 THEN STEPS = STEPS / 2
    STATUS()
  CASE 13
    LCDREVERSE(1, TOP - 1, 157, 94)
  END SELECT
  REM 不让画笔出画布
  IF X < 2 THEN X = 2
  IF X > 156 THEN X = 156
  IF Y < TOP THEN Y = TOP
  IF Y > 93 THEN Y = 93
  IF PEN AND (X <> OLDX OR Y <> OLDY) THEN LINE(OLDX, OLDY, X, Y)
LOOP
END

REM 画笔的位置用一个小十字标出来：反色画两次就又擦掉了
SUB CURSOR()
  LCDREVERSE(X - 1, Y, X + 1, Y)
  LCDREVERSE(X, Y - 1, X, Y - 1)
  LCDREVERSE(X, Y + 1, X, Y + 1)
END SUB

REM 最上面一行：笔的状态和步长
SUB STATUS()
  LOCATE(1, 1)
  IF PEN THEN
    PRINT "落笔";
  ELSE
    PRINT "抬笔";
  END IF
  LOCATE(1, 7)
  PRINT "步长 "; STEPS; "  ";
END SUB
