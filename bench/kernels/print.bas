REM PRINT: numbers and text on the text screen, scrolling, 15,000 lines.
FOR I = 1 TO 15000
PRINT "LINE"; I; " "; I * 3
NEXT I
END
