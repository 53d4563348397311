; HELLO.COM: a line through int 21h function 09h, and a word written
; straight into colour text memory (row 10, column 20, yellow on blue).
        bits 16
        org 100h
        mov dx, message
        mov ah, 09h
        int 21h
        mov ax, 0B800h
        mov es, ax
        mov di, (10 * 80 + 20) * 2
        mov si, direct
        mov ah, 1Eh
.next:  lodsb
        test al, al
        jz .done
        stosw
        jmp .next
.done:  mov ax, 4C00h
        int 21h
message db 'Hello from a DOS program', 13, 10, '$'
direct  db 'WRITTEN TO B800', 0
