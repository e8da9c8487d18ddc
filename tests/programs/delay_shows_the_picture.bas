' end: code 125
BOX(0, 0, 20, 20)
DELAY(3)
K = GETKEY()
END
