' end: Var Too Long!
A$ = "1234567890123456"
B$ = A$ + A$
END
