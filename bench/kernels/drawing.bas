REM Drawing: lines, boxes and circles on the screen, 1,000 rounds.
FOR R = 1 TO 1000
CLS
FOR I = 0 TO 79 STEP 4
LINE(0, I, 159, 79 - I)
BOX(I, 0, I + 20, 20)
CIRCLE(80, 40, I / 2)
NEXT I
FILLRECT(10, 10, 50, 50)
NEXT R
XPRINT R
END
