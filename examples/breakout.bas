REM 打砖块：左右键移动挡板，把球弹回去打掉上面的砖块
REM 球每收到一次定时器的“滴答”（GETKEY 返回 135）走一步；三个球用完或砖块打光就结束
REM keys: {ENTER}{TICKS:30}{LEFT}{LEFT}{TICKS:40}{RIGHT}{RIGHT}{RIGHT}{TICKS:60}{ENTER}{TICKS:40}{ENTER}{TICKS:60}{ENTER}
REM screen: breakout.png
DECLARE SUB DRAWBRICKS()
DECLARE SUB PADDLE(ON)
DECLARE FUNCTION HITBRICK(X, Y)
DECLARE SUB STATUS()
REM 砖块 3 行 8 列，每块 18 × 5 点；BRICKS 里 1 是还在的砖
CONST BROWS = 3
CONST BCOLS = 8
CONST PW = 24
CONST PY = 88
DIM SHARED BRICKS(2,7)
COMMON SHARED PX, SCORE, LIVES, LEFTOVER

CLS
PRINT "打砖块"
PRINT "左右键移动挡板"
PRINT "按确认键开始"
DO
  K = GETKEY()
LOOP UNTIL K = 13

CLS
DRAWBRICKS()
SCORE = 0
LIVES = 3
PX = 68
PADDLE(1)
STATUS()
REM 球的位置 (BX, BY) 和每步的位移 (DX, DY)，球是 2 × 2 点的方块
BX = 78
BY = 60
DX = 2
DY = -2
TIMEROPEN(6)
WHILE LIVES > 0 AND LEFTOVER > 0
  K = GETKEY()
  IF K = 131 AND PX > 0 THEN
    PADDLE(0)
    PX = PX - 6
    IF PX < 0 THEN PX = 0
    PADDLE(1)
  ELSE IF K = 130 AND PX < 158 - PW THEN
    PADDLE(0)
    PX = PX + 6
    IF PX > 158 - PW THEN PX = 158 - PW
    PADDLE(1)
  ELSE IF K = 135 THEN
    CLSPART(BX, BY, BX + 1, BY + 1)
    NX = BX + DX
    NY = BY + DY
    REM 左右两边和顶上的墙把球弹回来
    IF NX < 0 OR NX > 156 THEN
      DX = -DX
      NX = BX + DX
    END IF
    IF NY < 17 THEN
      DY = -DY
      NY = BY + DY
    END IF
    REM 打到砖块：砖块消失，球往回走
    IF HITBRICK(NX, NY) THEN
      DY = -DY
      NY = BY + DY
      STATUS()
    END IF
    REM 挡板：打在左边三分之一往左飞，右边三分之一往右飞
    IF DY > 0 AND NY + 1 >= PY AND NY <= PY + 1 AND NX + 1 >= PX AND NX <= PX + PW THEN
      DY = -DY
      NY = BY + DY
      IF NX < PX + PW / 3 THEN DX = -2
      IF NX > PX + PW * 2 / 3 THEN DX = 2
    END IF
    IF NY > 94 THEN
      REM 球掉下去了，少一个球；还有球就等玩家按键，再从中间重新发
      DEC LIVES
      STATUS()
      IF LIVES > 0 THEN
        LOCATE(4, 6)
        PRINT "按任意键发球"
        REM 等待时定时器照样滴答，滴答（135）不算按键
        DO
          K = GETKEY()
        LOOP UNTIL K <> 135
        CLSPART(40, 48, 140, 63)
      END IF
      NX = 78
      NY = 60
      DY = -2
    END IF
    BX = NX
    BY = NY
    FILLRECT(BX, BY, BX + 1, BY + 1)
  END IF
WEND
TIMERCLOSE()
LOCATE(4, 6)
IF LEFTOVER = 0 THEN
  PRINT "全部打光!"
ELSE
  PRINT "游戏结束"
END IF
LOCATE(5, 6)
PRINT "按任意键"
K = GETKEY()
END

REM 摆好全部砖块，LEFTOVER 记着还剩几块
SUB DRAWBRICKS()
  FOR R = 0 TO BROWS - 1
    FOR C = 0 TO BCOLS - 1
      BRICKS(R, C) = 1
      FILLRECT(4 + C * 19, 20 + R * 7, 21 + C * 19, 24 + R * 7)
    NEXT C
  NEXT R
  LEFTOVER = BROWS * BCOLS
END SUB

REM 球到了 (X, Y)：那里有砖块就擦掉它，得 10 分，返回 1
FUNCTION HITBRICK(X, Y)
  HITBRICK = 0
  IF Y >= 20 AND Y < 20 + BROWS * 7 AND X >= 4 THEN
    R = (Y - 20) / 7
    C = (X - 4) / 19
    IF C < BCOLS THEN
      IF BRICKS(R, C) THEN
        BRICKS(R, C) = 0
        CLSPART(4 + C * 19, 20 + R * 7, 21 + C * 19, 24 + R * 7)
        SCORE = SCORE + 10
        DEC LEFTOVER
        HITBRICK = 1
      END IF
    END IF
  END IF
END FUNCTION

REM 挡板画上（ON 为 1）或擦掉（ON 为 0）
SUB PADDLE(ON)
  IF ON THEN
    FILLRECT(PX, PY, PX + PW, PY + 2)
  ELSE
    CLSPART(PX, PY, PX + PW, PY + 2)
  END IF
END SUB

REM 第一行：得分和剩下的球
SUB STATUS()
  LOCATE(1, 1)
  PRINT "得分 "; SCORE; "  球 "; LIVES; " "
END SUB
