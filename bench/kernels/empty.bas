REM Start-up only: subtracted from every kernel's time.
END
