' expect: -1;1;0;-1;0
' expect: ABCDEZ;6;42;0
' end: Var Too Long!
XPRINT STRCMP("AB", "ABC"); STRCMP("b", "a"); STRNCMP("ABX", "ABY", 2); STRNCMP("ABX", "ABY", -1); STRNCMP("A", "B", 0)
A$ = "ABC"
STRNCAT(A$, "DEFG", 2)
STRCAT(A$, "Z")
B$ = ""
STRCPY(B$, A$)
XPRINT B$; STRLEN(B$); VAL("  +42"); VAL("x")
C$ = "1234567890123456789012345678901"
STRCAT(C$, "X")
XPRINT C$
END
