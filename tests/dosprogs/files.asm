; FILES.COM: given a name, writes OUT.TXT in the current directory of the current
; drive, reads it back and checks it, then copies the file named on the
; command line (on any drive, a CD drive too) to standard output. Ends
; with 0, or with the DOS error code of the call that failed.
        bits 16
        org 100h
        mov ah, 3Ch                     ; create OUT.TXT
        xor cx, cx
        mov dx, out_name
        int 21h
        jc fail
        mov bx, ax
        mov ah, 40h
        mov cx, text_len
        mov dx, text
        int 21h
        jc fail
        mov ah, 3Eh
        int 21h
        mov ax, 3D00h                   ; and read it back
        mov dx, out_name
        int 21h
        jc fail
        mov bx, ax
        mov ah, 3Fh
        mov cx, 100
        mov dx, buffer
        int 21h
        jc fail
        cmp ax, text_len
        jne short_read
        mov ah, 3Eh
        int 21h
        ; the name on the command line: the tail without its blanks
        mov si, 81h
.skip:  lodsb
        cmp al, ' '
        je .skip
        dec si
        mov dx, si
.find:  lodsb
        cmp al, ' '
        ja .find
        mov byte [si - 1], 0
        mov ax, 3D00h
        int 21h
        jc fail
        mov bx, ax
.copy:  mov ah, 3Fh
        mov cx, 200h
        mov dx, buffer
        int 21h
        jc fail
        test ax, ax
        jz .done
        mov cx, ax
        push bx
        mov bx, 1
        mov ah, 40h
        int 21h
        pop bx
        jmp .copy
.done:  mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
short_read:
        mov al, 0FEh
fail:   mov ah, 4Ch
        int 21h

out_name db 'OUT.TXT', 0
text    db 'written by a DOS program', 13, 10
text_len equ $ - text
buffer:
