REM Arrays: fill, copy and sum 1,000-element arrays, 1,500 times.
DIM A(1000)
DIM B(1000)
S = 0
FOR R = 1 TO 1500
FOR I = 0 TO 1000
A(I) = I + R
NEXT I
FOR I = 1 TO 1000
B(I) = A(I) - A(I - 1)
S = S + B(I)
NEXT I
NEXT R
XPRINT S
END
