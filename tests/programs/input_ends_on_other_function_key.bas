' end: code 30
' keys: 1{UP}
INPUT A
XPRINT A
END
