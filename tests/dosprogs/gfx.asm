; GFX.COM: switches to graphics mode 13h, draws a line of pixels at
; A000h and ends without going back to a text mode.
        bits 16
        org 100h
        mov ax, 0013h
        int 10h
        mov ax, 0A000h
        mov es, ax
        xor di, di
        mov cx, 320
        mov al, 0Fh
        rep stosb
        mov ah, 0Fh                     ; the mode is 13h now
        int 10h
        cmp al, 13h
        jne .bad
        mov ax, 4C00h
        int 21h
.bad:   mov ax, 4C01h
        int 21h
