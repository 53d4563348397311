; IPX.COM: finds IPX through int 2Fh AX = 7A00h, calls its far entry
; with BX = 09h (the internetwork address into ES:SI) and ends with the
; last byte of the node address as its return code; 0FFh without IPX.
        bits 16
        org 100h
        mov ax, 7A00h
        int 2Fh
        cmp al, 0FFh
        jne .none
        mov [entry], di
        mov [entry + 2], es
        push ds
        pop es
        mov si, address
        mov bx, 09h
        call far [entry]
        mov al, [address + 9]
        mov ah, 4Ch
        int 21h
.none:  mov ax, 4CFFh
        int 21h
entry   dd 0
address times 10 db 0
