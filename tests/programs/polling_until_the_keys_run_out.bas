' On counted time a polling loop without the timer ends when the script is
' used up, at its next look at the keys, as a key wait would.
' keys: {TICKS:0}ab
' expect: 97
' expect: 98
' end: code 125
DO
  IF KEYDETECT() THEN
    K = GETKEY()
    XPRINT K
  END IF
  DELAY(1)
LOOP
END
