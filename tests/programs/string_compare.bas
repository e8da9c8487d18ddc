' expect: 1;1;1;0;1;0;ABABC
A$ = "AB"
B$ = "ABC"
C = A$ < B$
D = "b" > "B"
E = CHR$(200) > "z"
F = A$ >= B$
G = A$ = "AB"
H = A$ <> "AB"
XPRINT C; D; E; F; G; H; A$ + B$
END
