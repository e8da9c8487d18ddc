REM 成绩统计：读入名单和分数，按分数排序，显示等级和平均分
REM 菜单按 1 看名单，2 看平均分，3 退出；名单和平均分页上按任意键回菜单
REM keys: 2{ENTER}1
REM end: code 125
REM screen: scores.png
DECLARE FUNCTION GRADE$(SCORE)
DECLARE FUNCTION AVERAGE(COUNT)
DECLARE SUB SORTSCORES(COUNT)
DIM SHARED NAMES$(7)
DIM SHARED SCORES(7)
REM 等级的分数线和名称，两张表一一对应
CONST BOUNDS(3) = {90, 75, 60, 0}
CONST LEVELS$(3) = {"优", "良", "及格", "不及格"}
REM 一对一对地读名字和分数，分数大于 100 的那一对是结束标记
COUNT = 0
DO
  READ NAME$, S
  IF S > 100 THEN EXIT DO
  NAMES$(COUNT) = NAME$
  SCORES(COUNT) = S
  INC COUNT
LOOP
DATA "张三", 88, "李四", 72, "王五", 95, "赵六", 59
DATA "钱七", 81, "孙八", 67, "", 999
SORTSCORES(COUNT)
MENU:
CLS
PRINT "1 名单 2 平均 3 退出"
REM 数字键的键码是 48 到 57，减 48 就是按的数字
K = GETKEY() - 48
IF K < 1 OR K > 3 THEN GOTO MENU
REM ON 按 K 是 1、2、3 跳到第几个标号，RETURN 回到下一行
ON K GOSUB SHOWLIST, SHOWAVG, FINISH
GOTO MENU

REM 屏幕只有 6 行，名单最多显示 6 个人
SHOWLIST:
CLS
FOR I = 0 TO COUNT - 1
  PRINT NAMES$(I); " "; SCORES(I); " "; GRADE$(SCORES(I))
  IF I >= 5 THEN EXIT FOR
NEXT I
K = GETKEY()
RETURN

SHOWAVG:
CLS
PRINT "平均分: "; AVERAGE(COUNT)
K = GETKEY()
RETURN

FINISH:
END

REM 分数从高到低排，名字跟着分数走
SUB SORTSCORES(COUNT)
  FOR I = 0 TO COUNT - 2
    FOR J = 0 TO COUNT - 2 - I
      IF SCORES(J) < SCORES(J + 1) THEN
        T = SCORES(J)
        SCORES(J) = SCORES(J + 1)
        SCORES(J + 1) = T
        T$ = NAMES$(J)
        NAMES$(J) = NAMES$(J + 1)
        NAMES$(J + 1) = T$
      END IF
    NEXT J
  NEXT I
END SUB

REM 从最高的分数线往下找，第一条够得着的就是等级
FUNCTION GRADE$(SCORE)
  FOR L = 0 TO 3
    IF SCORE >= BOUNDS(L) THEN EXIT FOR
  NEXT L
  GRADE$ = LEVELS$(L)
END FUNCTION

REM 整数除法：平均分只留整数部分
FUNCTION AVERAGE(COUNT)
  TOTAL = 0
  I = 0
  WHILE I < COUNT
    TOTAL = TOTAL + SCORES(I)
    INC I
  WEND
  AVERAGE = 0
  IF COUNT > 0 THEN AVERAGE = TOTAL / COUNT
END FUNCTION
