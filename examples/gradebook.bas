REM 成绩册：菜单选功能，数组存名字和分数
REM 1 录入一个学生，2 翻看名单（上下翻页键），3 统计和分数段图，4 退出
REM keys: 1wu{ENTER}77{ENTER}1lin{ENTER}120{ENTER}93{ENTER}2{PGDN}{ENTER}3
REM end: code 125
REM screen: gradebook.png
DECLARE SUB ADDSTUDENT()
DECLARE SUB SHOWLIST()
DECLARE SUB SHOWSTATS()
DECLARE FUNCTION ASKSCORE()
CONST MAXCOUNT = 12
CONST PAGE = 5
DIM SHARED NAMES$(11)
DIM SHARED SCORES(11)
COMMON SHARED COUNT

REM 先放进几个学生，DATA 以空名字结束
COUNT = 0
READ NAME$, S
WHILE STRLEN(NAME$) > 0
  NAMES$(COUNT) = NAME$
  SCORES(COUNT) = S
  INC COUNT
  READ NAME$, S
WEND
DATA "zhang", 88, "li", 72, "wang", 95, "zhao", 59
DATA "qian", 81, "sun", 64, "", 0

DO
  CLS
  PRINT "成绩册  共"; COUNT; "人"
  PRINT "1 录入"
  PRINT "2 名单"
  PRINT "3 统计"
  PRINT "4 退出"
  K = GETKEY()
  SELECT CASE K
  CASE 49
    ADDSTUDENT()
  CASE 50
    SHOWLIST()
  CASE 51
    SHOWSTATS()
  END SELECT
LOOP UNTIL K = 52
CLS
PRINT "再见"
END

REM 录入：名字最多 8 个字母，分数要在 0 到 100 之间
SUB ADDSTUDENT()
  CLS
  IF COUNT >= MAXCOUNT THEN
    PRINT "名单已满"
    K = GETKEY()
  ELSE
    INPUT "名字:"; NAME$
    IF STRLEN(NAME$) > 8 THEN NAME$ = "?"
    NAMES$(COUNT) = NAME$
    SCORES(COUNT) = ASKSCORE()
    INC COUNT
  END IF
END SUB

REM 问分数，直到给出 0 到 100 的数；INPUT 的提示自己占一行
FUNCTION ASKSCORE()
  DO
    INPUT "分数:"; S
    IF S >= 0 AND S <= 100 THEN EXIT DO
    CLS
    PRINT "分数要在 0 到 100"
  LOOP
  ASKSCORE = S
END FUNCTION

REM 名单一页五人；下翻页键看下一页，上翻页键看上一页，确认键回菜单
SUB SHOWLIST()
  FIRST = 0
  DO
    CLS
    FOR I = FIRST TO FIRST + PAGE - 1
      IF I >= COUNT THEN EXIT FOR
      PRINT I + 1; " "; NAMES$(I); "  "; SCORES(I)
    NEXT I
    LOCATE(6, 1)
    PRINT "第"; FIRST / PAGE + 1; "页 翻页/确认";
    K = GETKEY()
    IF K = 133 AND FIRST + PAGE < COUNT THEN FIRST = FIRST + PAGE
    IF K = 132 AND FIRST > 0 THEN FIRST = FIRST - PAGE
  LOOP UNTIL K = 13
END SUB

REM 平均分、最高分、最低分，和每个分数段的人数画成的柱子
SUB SHOWSTATS()
  DIM BANDS(4)
  REM 过程里的数组不会自己清零，先清
  FOR B = 0 TO 4
    BANDS(B) = 0
  NEXT B
  CLS
  REM 菜单之前已经读入了几个人，COUNT 不会是 0
  TOTAL = 0
  HIGH = 0
  LOW = 100
  FOR I = 0 TO COUNT - 1
    S = SCORES(I)
    TOTAL = TOTAL + S
    IF S > HIGH THEN HIGH = S
    IF S < LOW THEN LOW = S
    REM 分数段：0 不及格，1 六十几，2 七十几，3 八十几，4 九十以上
    B = S / 10 - 5
    IF B < 0 THEN B = 0
    IF B > 4 THEN B = 4
    BANDS(B) = BANDS(B) + 1
  NEXT I
  PRINT "平均 "; TOTAL / COUNT
  PRINT "最高 "; HIGH
  PRINT "最低 "; LOW
  REM 右半屏画柱子：每人 6 点高，底边在第 90 行；横线竖线最多画到第 158 列
  LINE(80, 90, 158, 90)
  FOR B = 0 TO 4
    X = 84 + B * 15
    IF BANDS(B) > 0 THEN FILLRECT(X, 90 - BANDS(B) * 6, X + 9, 90)
    SYSPRTSTRG(X, 72 - BANDS(B) * 6, BANDS(B))
  NEXT B
  LOCATE(6, 1)
  PRINT "按任意键";
  K = GETKEY()
END SUB
