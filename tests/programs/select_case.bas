' expect: one
' expect: two
' expect: else
' expect: else
FOR I = 1 TO 4
SELECT CASE I
CASE 1
XPRINT "one"
CASE 2
XPRINT "two"
CASE ELSE
XPRINT "else"
END SELECT
NEXT I
END
