' program: examples/scores.bas
' keys: 3
