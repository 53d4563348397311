ECHO ; & $(touch PWNED) `id` > ..\..\PWNED
MAP J:=X
APPMENU /B
nosuch.exe
EXIT
