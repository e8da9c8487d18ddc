REM 贪吃蛇：方向键转弯，吃到方块身子变长，撞墙或撞到自己就结束
REM 蛇每收到一次定时器的“滴答”（GETKEY 返回 135）走一格
REM keys: {ENTER}{TICKS:4}{UP}{TICKS:5}{LEFT}{TICKS:8}{DOWN}{TICKS:11}{RIGHT}{TICKS:24}{UP}{TICKS:3}{LEFT}{TICKS:10}{DOWN}{TICKS:10}{ENTER}
REM screen: snake.png
DECLARE SUB CELL(X, Y, ON)
DECLARE SUB NEWFOOD()
DECLARE FUNCTION ONSNAKE(X, Y)
REM 场地 38 列 19 行，每格 4 点；蛇身放在环形数组里，HEAD 指向蛇头
CONST COLS = 38
CONST ROWS = 19
CONST MAXLEN = 60
CONST SPEED = 20
DIM SHARED SX(59)
DIM SHARED SY(59)
COMMON SHARED HEAD, LENGTH, FX, FY, NEXTFOOD

CLS
PRINT "贪吃蛇"
PRINT "方向键转弯"
PRINT "按确认键开始"
DO
  K = GETKEY()
LOOP UNTIL K = 13

CLS
BOX(0, 17, 157, 94)
LENGTH = 3
HEAD = 2
FOR I = 0 TO 2
  SX(I) = 8 + I
  SY(I) = 9
  CELL(SX(I), SY(I), 1)
NEXT I
DX = 1
DY = 0
SCORE = 0
NEXTFOOD = 0
NEWFOOD()
LOCATE(1, 1)
PRINT "得分 0"
REM 每一滴答走 SPEED × 5 毫秒
TIMEROPEN(SPEED)
ALIVE = 1
WHILE ALIVE
  K = GETKEY()
  REM 方向键只改方向，不能直接掉头
  IF K = 128 AND DY = 0 THEN
    DX = 0
    DY = -1
  ELSE IF K = 129 AND DY = 0 THEN
    DX = 0
    DY = 1
  ELSE IF K = 131 AND DX = 0 THEN
    DX = -1
    DY = 0
  ELSE IF K = 130 AND DX = 0 THEN
    DX = 1
    DY = 0
  ELSE IF K = 135 THEN
    X = SX(HEAD) + DX
    Y = SY(HEAD) + DY
    IF X < 0 OR X >= COLS OR Y < 0 OR Y >= ROWS THEN
      ALIVE = 0
    ELSE IF ONSNAKE(X, Y) THEN
      ALIVE = 0
    ELSE
      REM 新蛇头放进环形数组的下一格
      HEAD = (HEAD + 1) MOD MAXLEN
      SX(HEAD) = X
      SY(HEAD) = Y
      CELL(X, Y, 1)
      IF X = FX AND Y = FY THEN
        REM 吃到了：尾巴不动，身子长一格
        SCORE = SCORE + 10
        IF LENGTH < MAXLEN - 1 THEN INC LENGTH
        LOCATE(1, 1)
        PRINT "得分 "; SCORE
        NEWFOOD()
      ELSE
        REM 没吃到：擦掉尾巴
        T = (HEAD - LENGTH + MAXLEN) MOD MAXLEN
        CELL(SX(T), SY(T), 0)
      END IF
    END IF
  END IF
WEND
TIMERCLOSE()
LCDREVERSE(30, 40, 128, 72)
SYSPRTSTRG(48, 48, "游戏结束")
LOCATE(1, 1)
PRINT "得分 "; SCORE; "  按确认键";
DO
  K = GETKEY()
LOOP UNTIL K = 13
END

REM 画一格（ON 为 1）或擦一格（ON 为 0）；场地从 (2, 19) 开始
SUB CELL(X, Y, ON)
  IF ON THEN
    FILLRECT(2 + X * 4, 19 + Y * 4, 4 + X * 4, 21 + Y * 4)
  ELSE
    CLSPART(2 + X * 4, 19 + Y * 4, 4 + X * 4, 21 + Y * 4)
  END IF
END SUB

REM (X, Y) 上有没有蛇身：从蛇头往回数 LENGTH 格
FUNCTION ONSNAKE(X, Y)
  ONSNAKE = 0
  FOR I = 0 TO LENGTH - 1
    P = (HEAD - I + MAXLEN) MOD MAXLEN
    IF SX(P) = X AND SY(P) = Y THEN ONSNAKE = 1
  NEXT I
END FUNCTION

REM 食物的位置轮流从两张常数表里取，落在蛇身上就换下一个；取完了从头再来
SUB NEWFOOD()
  CONST FOODX(7) = {14, 14, 6, 30, 20, 3, 35, 10}
  CONST FOODY(7) = {9, 4, 4, 15, 12, 16, 2, 10}
  DO
    FX = FOODX(NEXTFOOD)
    FY = FOODY(NEXTFOOD)
    NEXTFOOD = (NEXTFOOD + 1) MOD 8
  LOOP WHILE ONSNAKE(FX, FY)
  REM 食物是空心的方块
  BOX(2 + FX * 4, 19 + FY * 4, 4 + FX * 4, 21 + FY * 4)
END SUB
