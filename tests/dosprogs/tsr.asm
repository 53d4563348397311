; TSR.COM: asks to stay resident with int 21h function 31h (return code
; 6), or with int 27h when given "27" on its command line.
        bits 16
        org 100h
        cmp byte [82h], '2'
        je .old
        mov ax, 3106h
        mov dx, 20h
        int 21h
.old:   mov dx, 200h
        int 27h
