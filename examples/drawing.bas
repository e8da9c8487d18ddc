REM 画图演示：五页图形，每页按任意键看下一页
REM 直线扇面、同心圆、方框和反色、函数曲线、文字；Esc 随时退出
REM keys: aaaa
REM end: code 125
REM screen: drawing.png
DECLARE SUB TITLE(T$)
DECLARE SUB FAN()
DECLARE SUB RINGS()
DECLARE SUB BOXES()
DECLARE SUB CURVE()
DECLARE SUB LETTERS()

FAN()
RINGS()
BOXES()
CURVE()
LETTERS()
END

REM 每页左上角的标题，写完等一个键
SUB TITLE(T$)
  SYSPRTSTRG(0, 0, T$)
  K = GETKEY()
END SUB

REM 从左下角向上边和右边各画一组直线，线间的空隙会出现花纹
SUB FAN()
  CLS
  FOR X = 0 TO 158 STEP 6
    LINE(0, 95, X, 16)
  NEXT X
  FOR Y = 16 TO 95 STEP 6
    LINE(0, 95, 158, Y)
  NEXT Y
  TITLE("直线")
END SUB

REM 同心圆和实心圆；圆整个在屏幕里才画（右边到 158 列，下边到 95 行）
SUB RINGS()
  CLS
  FOR R = 4 TO 36 STEP 4
    CIRCLE(50, 56, R)
  NEXT R
  FOR I = 0 TO 4
    FILLCIRCLE(110 + I * 10, 30 + I * 12, 2 + I * 2)
  NEXT I
  REM CIRCLECLEAR 擦掉一个圆，露出缺口
  CIRCLECLEAR(50, 56, 20)
  TITLE("圆")
END SUB

REM 一层套一层的方框，再把右半边反色
SUB BOXES()
  CLS
  FOR I = 0 TO 6
    BOX(10 + I * 6, 20 + I * 5, 140 - I * 6, 90 - I * 5)
  NEXT I
  FILLRECT(66, 54, 84, 56)
  LCDREVERSE(80, 16, 158, 95)
  TITLE("方框")
END SUB

REM y = x * x 的抛物线：先画坐标轴，再一点一点连成线
SUB CURVE()
  CLS
  LINE(0, 90, 158, 90)
  LINE(79, 16, 79, 95)
  REM x 从 -8 到 8，每个单位 9 点宽；y 就是 x * x 个点，最高 64
  OLDX = -1
  OLDY = 0
  FOR X = -8 TO 8
    SX = 79 + X * 9
    SY = 90 - X * X
    IF OLDX >= 0 THEN LINE(OLDX, OLDY, SX, SY)
    FILLRECT(SX - 1, SY - 1, SX + 1, SY + 1)
    OLDX = SX
    OLDY = SY
  NEXT X
  SYSPRTSTRG(88, 20, "y=x*x")
  TITLE("曲线")
END SUB

REM 在任意位置写字：SYSPRTSTRG 写一串，SYSPUTCHAR 写一个字符（码值）
SUB LETTERS()
  CLS
  SYSPRTSTRG(8, 20, "Quillo")
  SYSPRTSTRG(70, 20, 2024)
  FOR I = 0 TO 9
    SYSPUTCHAR(4 + I * 15, 44 + (I MOD 2) * 8, 48 + I)
  NEXT I
  REM 汉字的码值是两个字节拼起来的：第一个字节乘 256 加第二个字节，176 和 161 是“啊”
  SYSPUTCHAR(64, 72, 176 * 256 + 161)
  BOX(60, 70, 81, 89)
  TITLE("文字")
END SUB
