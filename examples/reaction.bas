REM 反应测试：屏幕中间出现黑圆时尽快按任意键，看自己的反应有多快
REM 定时器每 10 毫秒“滴答”一次（TIMEROPEN(2)：2 × 5 毫秒），数滴答就是计时
REM 圆出现前就按键算“太早了”，两秒还没按算“太慢了”；一共五轮
REM keys: {ENTER}{TICKS:145}a{ENTER}{TICKS:30}a{ENTER}{TICKS:168}a{ENTER}{TICKS:260}{ENTER}{TICKS:122}a{ENTER}{ENTER}
REM screen: reaction.png
DECLARE FUNCTION WAITTICKS(N)
DECLARE FUNCTION REACT()
CONST ROUNDS = 5
CONST TOOSLOW = 200
REM 每轮等多久才出圆（滴答数）；写死在表里，每次一样，方便和同学比
CONST WAITS(4) = {120, 80, 150, 60, 100}
DIM TIMES(4)

CLS
PRINT "反应测试"
PRINT "黑圆出现就按键"
PRINT "按确认键开始"
DO
  K = GETKEY()
LOOP UNTIL K = 13

FOR R = 0 TO ROUNDS - 1
  CLS
  PRINT "第"; R + 1; "轮  准备..."
  TIMEROPEN(2)
  IF WAITTICKS(WAITS(R)) THEN
    REM 等的时候有键按下：抢跑
    TIMES(R) = -1
  ELSE
    FILLCIRCLE(80, 56, 20)
    TIMES(R) = REACT()
  END IF
  TIMERCLOSE()
  LOCATE(2, 1)
  IF TIMES(R) < 0 THEN
    PRINT "太早了!"
  ELSE IF TIMES(R) >= TOOSLOW THEN
    PRINT "太慢了!"
  ELSE
    PRINT "反应 "; TIMES(R) * 10; " 毫秒"
  END IF
  LOCATE(6, 1)
  PRINT "按确认键继续";
  DO
    K = GETKEY()
  LOOP UNTIL K = 13
NEXT R

REM 总结：最快的一次和有效几轮的平均
BEST = TOOSLOW
TOTAL = 0
GOOD = 0
CLS
FOR R = 0 TO ROUNDS - 1
  REM 一轮一行，一个 PRINT 写完：PRINT 结尾的分号也会换行，第 6 行再换行整屏就要卷动
  LOCATE(R + 2, 1)
  T = TIMES(R)
  IF T < 0 THEN
    PRINT R + 1; ": 太早了";
  ELSE IF T >= TOOSLOW THEN
    PRINT R + 1; ": 太慢了";
  ELSE
    PRINT R + 1; ": "; T * 10; " 毫秒";
    INC GOOD
    TOTAL = TOTAL + T
    IF T < BEST THEN BEST = T
    REM 右边画一根横条，越短越快；最长画到第 158 列
    W = T * 2
    IF W > 54 THEN W = 54
    FILLRECT(104, 21 + R * 16, 104 + W, 26 + R * 16)
  END IF
NEXT R
LOCATE(1, 1)
IF GOOD > 0 THEN
  PRINT "最快 "; BEST * 10; " 平均 "; TOTAL * 10 / GOOD
ELSE
  PRINT "没有有效成绩"
END IF
K = GETKEY()
END

REM 等 N 个滴答；这中间按了键就返回 1（Esc 照样结束程序）
FUNCTION WAITTICKS(N)
  WAITTICKS = 0
  COUNT = 0
  REM EXIT DO 只能跳出不带条件的 DO ... LOOP，所以条件写在循环里面
  DO
    IF COUNT >= N THEN EXIT DO
    K = GETKEY()
    IF K <> 135 THEN
      WAITTICKS = 1
      EXIT DO
    END IF
    INC COUNT
  LOOP
END FUNCTION

REM 数到按键为止过了几个滴答，最多数到 TOOSLOW
FUNCTION REACT()
  T = 0
  DO
    K = GETKEY()
    IF K <> 135 THEN EXIT DO
    INC T
    IF T >= TOOSLOW THEN EXIT DO
  LOOP
  REACT = T
END FUNCTION
