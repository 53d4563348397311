; RET.COM: given n, ends with the return code n (decimal, 0-255) from its
; command line, the way a batch file's ERRORLEVEL sees it.
        bits 16
        org 100h
        mov si, 81h
        xor bx, bx
.next:  lodsb
        cmp al, ' '
        je .next
        cmp al, '0'
        jb .end
        cmp al, '9'
        ja .end
        sub al, '0'
        xchg ax, bx
        mov cl, 10
        mul cl
        add bl, al
        xor bh, bh
        jmp .next
.end:   mov al, bl
        mov ah, 4Ch
        int 21h
