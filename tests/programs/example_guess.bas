' program: examples/guess.bas
' end: code 125
' keys: {UP}{UP}{DOWN}{UP}
