' expect: 2
' expect: 1
' expect: end
N = 0
ON N GOSUB 1, 2
N = 3
ON N GOSUB 1, 2
N = -1
ON N GOSUB 1, 2
N = 2
ON N GOSUB 1, 2
N = 1
ON N GOSUB 1, 2
XPRINT "end"
END
1 XPRINT 1
RETURN
2 XPRINT 2
RETURN
