' expect: жа;5
XPRINT "жа"; 5
END
