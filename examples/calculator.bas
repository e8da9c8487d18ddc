REM 计算器：数字键输入，+ - 键加减，上键乘，下键除，确认键算出结果
REM 左键删掉最后一位，上翻页键清零，Esc 退出。数是 16 位整数，算出界就报“溢出”
REM keys: 125+38{ENTER}{UP}4{ENTER}{DOWN}0{ENTER}{PGUP}30000+5000{ENTER}{PGUP}99{LEFT}7{DOWN}4{ENTER}
REM end: code 125
REM screen: calculator.png
DECLARE FUNCTION DIGITS(N)
DECLARE SUB SHOW()
DECLARE FUNCTION APPLY(A, HOW, B)
COMMON SHARED SHOWN, LAST, OP, FAULT$
CONST OPS$(4) = {"", "+", "-", "×", "÷"}

SHOWN = 0
LAST = 0
OP = 0
FAULT$ = ""
DO
  SHOW()
  K = GETKEY()
  FAULT$ = ""
  SELECT CASE K
  CASE 43
    NEWOP = 1
  CASE 45
    NEWOP = 2
  CASE 128
    NEWOP = 3
  CASE 129
    NEWOP = 4
  CASE ELSE
    NEWOP = 0
  END SELECT
  IF K >= 48 AND K <= 57 THEN
    REM 再添一位前先看会不会超过 32767
    D = K - 48
    IF SHOWN > 3276 OR (SHOWN = 3276 AND D > 7) THEN
      FAULT$ = "太大了"
    ELSE
      SHOWN = SHOWN * 10 + D
    END IF
  ELSE IF NEWOP > 0 THEN
    REM 记下第一个数和运算，等第二个数
    LAST = SHOWN
    OP = NEWOP
    SHOWN = 0
  ELSE IF K = 13 AND OP > 0 THEN
    SHOWN = APPLY(LAST, OP, SHOWN)
    OP = 0
  ELSE IF K = 131 THEN
    SHOWN = SHOWN / 10
  ELSE IF K = 132 THEN
    SHOWN = 0
    OP = 0
  END IF
LOOP
END

REM 算 A 和 B 的第 HOW 种运算；出错时 FAULT$ 说明原因，结果为 0
FUNCTION APPLY(A, HOW, B)
  APPLY = 0
  SELECT CASE HOW
  CASE 1
    R = A + B
    REM 两个同号的数相加，和却变了号：超过了 16 位
    IF (A >= 0) = (B >= 0) AND (R >= 0) <> (A >= 0) THEN
      FAULT$ = "溢出"
    ELSE
      APPLY = R
    END IF
  CASE 2
    R = A - B
    IF (A >= 0) <> (B >= 0) AND (R >= 0) <> (A >= 0) THEN
      FAULT$ = "溢出"
    ELSE
      APPLY = R
    END IF
  CASE 3
    R = A * B
    IF B <> 0 AND R / B <> A THEN
      FAULT$ = "溢出"
    ELSE
      APPLY = R
    END IF
  CASE 4
    IF B = 0 THEN
      FAULT$ = "不能除以 0"
    ELSE
      APPLY = A / B
      IF A MOD B <> 0 THEN FAULT$ = "有余数,只留整数"
    END IF
  END SELECT
END FUNCTION

REM 十进制的位数（负号也算一位），用来把数靠右摆
FUNCTION DIGITS(N)
  DIGITS = 1
  IF N < 0 THEN INC DIGITS
  M = N / 10
  WHILE M <> 0
    INC DIGITS
    M = M / 10
  WEND
END FUNCTION

REM 整屏重画：上面是等着的运算，中间是大号的当前数，下面是提示
SUB SHOW()
  CLS
  PRINT "计算器"
  IF OP > 0 THEN
    LOCATE(2, 1)
    PRINT LAST; " "; OPS$(OP)
  END IF
  BOX(0, 36, 158, 58)
  SYSPRTSTRG(156 - 8 * DIGITS(SHOWN), 40, SHOWN)
  LOCATE(5, 1)
  PRINT FAULT$
  LOCATE(6, 1)
  PRINT "上×下÷ 确认=";
END SUB
