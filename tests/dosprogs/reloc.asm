; RELOC.EXE: an MZ program of three segments (code, data, stack) whose
; segment numbers are fixed up by the loader through the relocation
; table. It prints from its data segment and checks that it runs on its
; own stack, then ends with code 3 when all held.
        bits 16
        section header start=0 vstart=0
        db 'MZ'
        dw (64 + image_end - image) % 512        ; bytes in the last page
        dw (64 + image_end - image + 511) / 512  ; pages
        dw 3                            ; relocations
        dw 4                            ; header paragraphs (64 bytes)
        dw 10h                          ; minimum allocation
        dw 0FFFFh                       ; maximum allocation
        dw (stack_seg - image) / 16     ; SS
        dw stack_top - stack_seg        ; SP
        dw 0                            ; checksum
        dw start - image                ; IP
        dw 0                            ; CS
        dw relocs                       ; relocation table
        dw 0                            ; overlay
relocs: dw fix_data + 1 - image, 0
        dw fix_stack + 1 - image, 0
        dw far_ptr + 2 - image, 0

        section image start=64 vstart=0
image:
start:
fix_data:  mov ax, (data_seg - image) / 16
        mov ds, ax
        mov dx, text - data_seg
        mov ah, 09h
        int 21h
fix_stack: mov bx, (stack_seg - image) / 16
        mov cx, ss
        cmp bx, cx
        jne .bad
        cmp sp, stack_top - stack_seg
        jne .bad
        ; the far pointer in the data segment was relocated too
        les di, [far_ptr - data_seg]
        mov ax, es
        cmp ax, bx
        jne .bad
        mov dx, ok - data_seg
        mov ah, 09h
        int 21h
        mov ax, 4C03h
        int 21h
.bad:   mov dx, bad - data_seg
        mov ah, 09h
        int 21h
        mov ax, 4C01h
        int 21h

        align 16
data_seg:
text    db 'Relocated data segment', 13, 10, '$'
ok      db 'Own stack', 13, 10, '$'
bad     db 'Wrong segments', 13, 10, '$'
far_ptr dw 1234h, (stack_seg - image) / 16

        align 16
stack_seg:
        times 200h db 0
stack_top:
image_end:
