; UNKNOWN.COM: calls int 21h functions the workstation does not have
; (6Dh, twice, and 6Eh) with AL = 55h and carry set; ends with 0 when each
; came back with AL = 0 and carry unchanged, as DOS answers them.
        bits 16
        org 100h
        mov bl, 0
        mov cx, 3
        mov si, functions
.call:  mov ah, [si]
        mov al, 55h
        stc
        int 21h
        jnc .bad
        test al, al
        jnz .bad
        inc si
        loop .call
        mov ax, 4C00h
        int 21h
.bad:   mov ax, 4C01h
        int 21h
functions db 6Dh, 6Dh, 6Eh
