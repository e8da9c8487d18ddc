' expect: 90;60;zzz;yy;6;4;7
CONST BOUNDS(3) = {90, 75, 60, 0}
CONST NAMES$(2) = {"x", "yy", "zzz"}
CONST GRID(1,2) = {1, 2, 3, 4, 5, 6}
CONST TOP = 7
I = 2
XPRINT BOUNDS(0); BOUNDS(I); NAMES$(I); NAMES$(1); GRID(1, 2); GRID(I - 1, 0); TOP
END
