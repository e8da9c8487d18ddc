' expect: 3;3;-3;-1;-32768
' expect: -4;16;1;0;0;1
' expect: 0;2;-3;1;1;5
XPRINT 7 / 2; 7 \\ 2; -7 / 2; -7 MOD 2; 32767 + 1
XPRINT -16 >> 2; 1 << 4; 6 AND 1; 6 & 1; NOT 5; NOT 0
XPRINT 5 >> 17; 1 << 33; 3 IMP 5; 3 EQV 3; 0 OR 7; 6 XOR 3
END
