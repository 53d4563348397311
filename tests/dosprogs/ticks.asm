; TICKS.COM: hooks the user tick (int 1Ch) with a handler that counts and
; chains to the old one, waits (halting between interrupts) until five
; ticks were counted, puts the old vector back and ends with the count as
; its return code. It also checks that the BIOS tick count moved on.
        bits 16
        org 100h
        mov ax, 351Ch
        int 21h
        mov [old], bx
        mov [old + 2], es
        mov ax, 251Ch
        mov dx, tick
        int 21h
        xor ax, ax
        mov es, ax
        mov si, [es:046Ch]
        sti
.wait:  hlt
        cmp word [count], 5
        jb .wait
        push ds
        lds dx, [old]
        mov ax, 251Ch
        int 21h
        pop ds
        cmp si, [es:046Ch]
        je .still
        mov dx, done
        mov ah, 09h
        int 21h
        mov ax, [count]
        mov ah, 4Ch
        int 21h
.still: mov ax, 4CFFh
        int 21h

tick:   inc word [cs:count]
        jmp far [cs:old]

count   dw 0
old     dd 0
done    db 'Ticks counted', 13, 10, '$'
