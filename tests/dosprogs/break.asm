; BREAK.COM: reads keys with int 21h function 08h until "x" and ends with
; the number of times its own int 23h handler ran. Given "h" on its
; command line it installs that handler (which returns with IRET, so that
; DOS makes the call again); without it, Ctrl-C ends the program.
        bits 16
        org 100h
        cmp byte [82h], 'h'
        jne .read
        mov ax, 2523h
        mov dx, handler
        int 21h
.read:  mov ah, 08h
        int 21h
        cmp al, 'x'
        jne .read
        mov al, [count]
        mov ah, 4Ch
        int 21h

handler:
        inc byte [cs:count]
        iret

count   db 0
