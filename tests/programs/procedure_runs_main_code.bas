' expect: main;7
' expect: 5
DECLARE SUB P()
X = 5
P()
XPRINT X
END
20 XPRINT "main"; X
RETURN
SUB P()
X = 7
GOSUB 20
END SUB
