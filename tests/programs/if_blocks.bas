' expect: one
' expect: two
' expect: three
' expect: big
' expect: more
' expect: big
FOR I = 1 TO 4
IF I = 1 THEN
XPRINT "one"
ELSE IF I = 2 THEN
XPRINT "two"
ELSE IF I = 3 THEN
XPRINT "three"
ELSE
XPRINT "more"
END IF
IF I > 2 THEN XPRINT "big"
NEXT I
END
