; PARENT.COM: gives back the memory it does not need, starts RET.COM with
; the tail " 42" through EXEC, reads the child's return code with 4Dh and
; prints "child returned 42"; ends with the child's code plus 1.
        bits 16
        org 100h
        mov sp, stack_top
        mov ah, 4Ah                     ; keep only what this program needs
        mov bx, (stack_top - $$ + 100h + 15) / 16
        int 21h
        jc fail
        mov [block + 4], cs             ; the tail's segment
        mov ax, 4B00h
        mov dx, child
        mov bx, block
        int 21h
        jc fail
        mov ah, 4Dh
        int 21h
        mov [code], al
        ; the code as two decimal digits
        xor ah, ah
        mov cl, 10
        div cl
        add ax, '00'
        mov [digits], ax
        mov dx, said
        mov ah, 09h
        int 21h
        mov al, [code]
        inc al
        mov ah, 4Ch
        int 21h
fail:   mov ah, 4Ch
        int 21h

child   db 'RET.COM', 0
tail    db 3, ' 42', 13
block   dw 0                            ; the parent's environment
        dw tail, 0                      ; command tail
        dd 0, 0                         ; FCBs
code    db 0
said    db 'child returned '
digits  db '00', 13, 10, '$'
        times 100h db 0
stack_top:
