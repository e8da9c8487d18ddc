' Main's variables fill the variable memory to its last byte; a call of an
' empty SUB leaves them as they were, and the first temporary ends the run.
' expect: 1;2
' end: Memory Full!
DECLARE SUB E()
DIM A(4605)
B = 1
C = 2
E()
XPRINT B; C
XPRINT B + C
END
SUB E()
END SUB
