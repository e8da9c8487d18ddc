' expect: 97
' expect: 65
' expect: 49
' expect: 32
' expect: 46
' expect: 43
' expect: 45
' expect: 128
' expect: 129
' expect: 131
' expect: 130
' expect: 132
' expect: 133
' expect: 13
' expect: 112
' keys: aA1 .+-{UP}{DOWN}{LEFT}{RIGHT}{PGUP}{PGDN}{ENTER}{VK:0x70}{ESC}
10 K = GETKEY()
XPRINT K
GOTO 10
END
