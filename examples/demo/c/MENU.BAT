@ECHO OFF
REM The menu loop of the demo workstation. APPMENU writes the chosen
REM application's batch file and names it in menufile; CALL runs it,
REM the two files go, and the menu comes back. Escape ends the loop
REM (APPMENU /B then ends with ERRORLEVEL 2).
:MENU
C:
CD \
APPMENU /B /S /T:C:\TEMP /D:J
IF ERRORLEVEL 1 GOTO END
IF "%menufile%"=="" GOTO END
CALL %menufile%
C:
CD \
DEL %menufile%.BAT
DEL %menufile%
SET menufile=
ECHO.
PAUSE
GOTO MENU
:END
C:
CD \
ECHO The menu has ended.
