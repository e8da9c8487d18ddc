' The first corner is clamped into the screen: 200 to the right edge, -5 to the
' top. Lines and boxes take both corners' pixels.
' screen: screen_points_lines_boxes.png
PSET(200, -5, 1)
LINE(0, 95, 9, 95)
BOX(10, 10, 20, 15)
END
