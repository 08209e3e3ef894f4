@echo off
rem GRELDOCK-NODE NODE DROPFILE: runs greldock-door for the caller on node NODE.
rem Edit the settings below. {node} stands for the node number in SCREEN and
rem HISTORY. The exit status is the door's; this file's own failures are 2.
setlocal
rem The board's tree: drive C: for greldock, and the folder the run starts in.
set "BOARD=C:\BBS-TREE"
rem Each node's screen log; make its folder once.
set "SCREEN=C:\GRELDOCK\LOGS\NODE{node}.LOG"
rem Every notice written, kept for the sysop; empty: none kept.
set "HISTORY=C:\GRELDOCK\LOGS\NOTICES.LOG"
rem How long a node waits for another node's lock, in seconds.
set "WAIT=30"
set "DOOR=%~dp0greldock-door.exe"

if "%~1"=="" goto usage
if "%~2"=="" goto usage
rem The drop file's full path, taken before the run changes folder.
set "DROP=%~f2"
if not exist "%BOARD%\" goto nofolder
cd /d "%BOARD%"
set "GRELDOCK_DRIVE_C=%BOARD%"
if "%HISTORY%"=="" (
    "%DOOR%" --node "%~1" --wait "%WAIT%" --screen "%SCREEN%" "%DROP%"
) else (
    "%DOOR%" --node "%~1" --wait "%WAIT%" --screen "%SCREEN%" --history "%HISTORY%" "%DROP%"
)
exit /b %ERRORLEVEL%

:usage
echo greldock-node: usage: GRELDOCK-NODE NODE DROPFILE 1>&2
exit /b 2

:nofolder
echo greldock-node: cannot change to the board's folder %BOARD% 1>&2
exit /b 2
