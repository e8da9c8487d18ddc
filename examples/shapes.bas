REM 图形演示：折线、方框、圆、星形和图片，按任意键结束
REM 底下一排点一直往右走（每半秒一个），直到按下一个键
REM keys: a
REM screen: shapes.png
DECLARE SUB STAR(X, Y, R)
DECLARE FUNCTION CLAMP(V, LOW, HIGH)
REM 8 × 8 的笑脸图片表：12 个字节的表头（宽 8、高 8），然后每行一个字节
CONST SMILE!() = {0x00, 0x08, 0x00, 0x08, \
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, \
  0x3c, 0x42, 0xa5, 0x81, \
  0xa5, 0x99, 0x42, 0x3c}
DIM PX(4)
DIM PY(4)
CLS
FOR I = 0 TO 4
  READ PX(I), PY(I)
NEXT I
DATA 10, 10, 40, 20, 70, 10, 100, 30, 130, 15
FOR I = 0 TO 3
  LINE(PX(I), PY(I), PX(I + 1), PY(I + 1))
NEXT I
BOX(2, 40, 60, 90)
FILLRECT(8, 46, 30, 60)
CIRCLE(90, 65, 20)
FILLCIRCLE(90, 65, 6)
STAR(135, 65, 12)
PUTPCT(64, 44, 8, 8, SMILE)
REM KEYDETECT 只看有没有键，不把键取走；DELAY(50) 停 50 × 10 毫秒
X = 0
WHILE KEYDETECT() = 0
  PSET(CLAMP(X, 0, 159), 94, 1)
  X = X + 3
  IF X > 159 THEN X = 0
  DELAY(50)
WEND
REM 按了键：整屏反色，再用 GETKEY 把那个键取走
LCDREVERSE(0, 0, 159, 95)
K = GETKEY()
END

REM 以 (X, Y) 为中心画十道射线
SUB STAR(X, Y, R)
  FOR A = 0 TO 4
    DX = (A - 2) * R \\ 2
    LINE(X, Y, X + DX, Y - R)
    LINE(X, Y, X + DX, Y + R)
  NEXT A
END SUB

REM 把 V 限制在 LOW 到 HIGH 之间
FUNCTION CLAMP(V, LOW, HIGH)
  CLAMP = V
  IF V < LOW THEN CLAMP = LOW
  IF V > HIGH THEN CLAMP = HIGH
END FUNCTION
