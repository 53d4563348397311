; CBRK.COM: hooks int 1Bh (Ctrl-Break) and computes until its handler has
; run, without asking for a key; then puts the vector back, reads the key
; Ctrl-Break left in the buffer through int 16h and ends with 1 when that
; key is the word 0000h.
        bits 16
        org 100h
        mov ax, 351Bh
        int 21h
        mov [old], bx
        mov [old + 2], es
        mov ax, 251Bh
        mov dx, handler
        int 21h
        sti
.wait:  cmp byte [seen], 0
        je .wait
        push ds
        lds dx, [old]
        mov ax, 251Bh
        int 21h
        pop ds
        mov ah, 00h
        int 16h
        test ax, ax
        jnz .bad
        mov ax, 4C01h
        int 21h
.bad:   mov ax, 4C00h
        int 21h

handler:
        mov byte [cs:seen], 1
        iret

seen    db 0
old     dd 0
