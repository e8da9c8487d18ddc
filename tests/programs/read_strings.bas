' expect: 1;abc;5
DATA "a", "abc", 5
READ A$, B$, C
XPRINT STRLEN(A$); B$; C
END
