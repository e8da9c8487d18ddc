' program: examples/scores.bas
' end: code 125
' keys: 1{ENTER}2{ENTER}
