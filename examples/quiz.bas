REM 小测验：题目和答案都写在 DATA 里，按 1、2、3 选答案
REM 每题答完按任意键看下一题；最后显示得分，确认键再来一遍，Esc 退出
REM keys: 2 1 3 1 1 {ENTER}3{ESC}
REM screen: quiz.png
DECLARE FUNCTION ASK(NO, TEXT$, A$, B$, C$, ANSWER)
DECLARE SUB SHOWSCORE(RIGHT)
CONST COUNT = 5
DO
  REM 从第一题读起；DATA 属于写它的那一段程序，这里是主程序
  RESTORE
  RIGHT = 0
  FOR Q = 1 TO COUNT
    READ TEXT$, A$, B$, C$, ANSWER
    RIGHT = RIGHT + ASK(Q, TEXT$, A$, B$, C$, ANSWER)
  NEXT Q
  SHOWSCORE(RIGHT)
  K = GETKEY()
LOOP UNTIL K <> 13
END

REM 题目、三个选项、正确选项的编号，一题一行
DATA "3 + 4 = ?", "6", "7", "8", 2
DATA "12 - 5 = ?", "7", "6", "17", 1
DATA "6 * 8 = ?", "46", "54", "48", 3
DATA "长方形有几条边?", "3", "4", "5", 2
DATA "一小时几分钟?", "60", "100", "24", 1

REM 出第 NO 题，等 1 到 3 的键，答对得 1 分
FUNCTION ASK(NO, TEXT$, A$, B$, C$, ANSWER)
  CLS
  PRINT "第"; NO; "题 "; TEXT$
  PRINT "1 "; A$
  PRINT "2 "; B$
  PRINT "3 "; C$
  REM 只收 1、2、3，别的键不算
  DO
    K = GETKEY() - 48
  LOOP UNTIL K >= 1 AND K <= 3
  LOCATE(5, 1)
  IF K = ANSWER THEN
    PRINT "答对了!"
    ASK = 1
  ELSE
    PRINT "错了, 答案是 "; ANSWER
    ASK = 0
  END IF
  LOCATE(6, 1)
  PRINT "按任意键继续";
  K = GETKEY()
END FUNCTION

REM 得分和评语，评语按答对的题数从表里取
SUB SHOWSCORE(RIGHT)
  CONST WORDS$(5) = {"再加油", "再加油", "还不错", "还不错", "很好", "全对!"}
  CLS
  PRINT "测验结束"
  PRINT "答对 "; RIGHT; " / "; COUNT
  PRINT WORDS$(RIGHT)
  LOCATE(5, 1)
  PRINT "确认键再来一遍"
  PRINT "Esc 键退出";
END SUB
