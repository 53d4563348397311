; INT21.COM: 1,000,000 calls of int 21h function 19h (the current drive,
; which changes only AL), three loop instructions around each.
        bits 16
        org 100h
        mov esi, 1000000
.call:  mov ah, 19h
        int 21h
        dec esi
        jnz .call
        mov ax, 4C00h
        int 21h
