' expect: 0;25;9;23;12;12;two;two!
DIM A(5)
DIM B$(3)
DIM M(2,3)
FOR I = 0 TO 5
A(I) = I * I
NEXT I
FOR I = 0 TO 2
FOR J = 0 TO 3
M(I, J) = I * 10 + J
NEXT J
NEXT I
B$(2) = "two"
K = 1
B$(K + 2) = B$(2) + "!"
XPRINT A(0); A(5); A(K + 2); M(2, 3); M(K, K + 1); M(1, 2); B$(2); B$(3)
END
