; KEYS.COM: reads keys through int 16h until Esc and writes each as its
; character, a colon and the scan code in hex ("a:1E "), an extended key
; with "00" for its character and a control character as ".". Before each read it asks int 16h 01h
; whether a key waits and checks that 00h then gives that same key. Ends
; with the number of keys read as its return code.
        bits 16
        org 100h
        xor bp, bp
.loop:  mov ah, 01h
        int 16h
        jz .loop
        mov bx, ax
        mov ah, 00h
        int 16h
        cmp ax, bx
        jne .bad
        cmp al, 1Bh
        je .end
        inc bp
        test al, al
        jz .extended
        mov dl, al
        cmp dl, ' '
        jae .show
        mov dl, '.'                     ; a control character
.show:  mov ah, 02h
        int 21h
        jmp .scan
.extended:
        mov dl, '0'
        mov ah, 02h
        int 21h
        int 21h
.scan:  mov dl, ':'
        mov ah, 02h
        int 21h
        mov al, bh
        call hex
        mov dl, ' '
        mov ah, 02h
        int 21h
        jmp .loop
.bad:   mov ax, 4CFFh
        int 21h
.end:   mov ax, bp
        mov ah, 4Ch
        int 21h

; Writes AL as two hex digits.
hex:    push ax
        shr al, 4
        call digit
        pop ax
        and al, 0Fh
digit:  add al, '0'
        cmp al, '9'
        jbe .out
        add al, 'A' - '9' - 1
.out:   mov dl, al
        mov ah, 02h
        int 21h
        ret
