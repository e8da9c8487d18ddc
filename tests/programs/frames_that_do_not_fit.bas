' expect: 1
' expect: 2
' expect: 3
' expect: 4
' end: Memory Full!
DECLARE SUB R(N)
R(1)
END
SUB R(N)
DIM A(1000)
A(1000) = N
XPRINT A(1000)
R(N + 1)
END SUB
