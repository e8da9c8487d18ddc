' expect: 0;A;-32768;5;-12;7;3
' expect: 1;1
' expect: ;0
XPRINT RND(1); CHR$(321); ABS(-32768); ABS(-5); VAL(" -12x"); INT(7); STRLEN("abc")
A = RND(0)
B = A >= 0 AND A <= 9999
C = RND(7)
D = C >= 0 AND C < 7
XPRINT B; D
XPRINT CHR$(0); STRLEN(CHR$(0))
END
