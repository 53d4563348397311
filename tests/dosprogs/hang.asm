; HANG.COM: writes "HUNG" at the top left of the screen and then loops
; for ever without asking for a key.
        bits 16
        org 100h
        mov ax, 0B800h
        mov es, ax
        mov word [es:0], 0748h
        mov word [es:2], 0755h
        mov word [es:4], 074Eh
        mov word [es:6], 0747h
.forever:
        jmp .forever
