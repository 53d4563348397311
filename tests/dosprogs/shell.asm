; SHELL.COM: gives back the memory it does not need, runs the command line
; "PAUSE" through COMMAND.COM /C with EXEC, and ends with 7.
        bits 16
        org 100h
        mov sp, stack_top
        mov ah, 4Ah
        mov bx, (stack_top - $$ + 100h + 15) / 16
        int 21h
        mov [block + 4], cs
        mov ax, 4B00h
        mov dx, command
        mov bx, block
        int 21h
        mov ax, 4C07h
        int 21h

command db 'C:\COMMAND.COM', 0
tail    db 9, ' /C PAUSE', 13
block   dw 0
        dw tail, 0
        dd 0, 0
        times 100h db 0
stack_top:
