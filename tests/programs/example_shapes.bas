' program: examples/shapes.bas
' keys: a
