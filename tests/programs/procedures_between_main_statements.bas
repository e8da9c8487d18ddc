' A DEF FN and a SUB written between main statements: their frames hold their
' own slots only, not the main program's variables written after them.
' expect: 8;5
' expect: 6
' expect: 5
DECLARE FUNCTION FNA(X)
DECLARE SUB S(X)
DIM A(2320)
DEF FNA(X) = X * 2
A(2320) = 5
XPRINT FNA(4); A(2320)
S(3)
SUB S(X)
XPRINT X * 2
END SUB
XPRINT A(2320)
END
