; VIEW.COM: pages a text file of the drive it was started from. With no
; name on its command line (switches such as /VGA are passed over) it
; shows the first .TXT file of the current directory of that drive (the
; drive of its own path, from its environment). The top line names the
; file and the drive, the bottom line the keys: Space, PgDn or Down for the
; next page, PgUp or B for the one before, Home for the first, Esc or Q to
; end. Ends with 0, or 2 when the file cannot be read.
        bits 16
        org 100h

ROWS    equ 23                          ; text rows between the two bars
BUFSIZE equ 0E000h - buffer

start:  mov sp, stack_top
        call own_drive
        call file_name
        ; the whole file into the buffer
        mov ax, 3D00h
        mov dx, name
        int 21h
        jc cannot
        mov bx, ax
        mov ah, 3Fh
        mov cx, BUFSIZE
        mov dx, buffer
        int 21h
        jc cannot
        mov [size], ax
        mov ah, 3Eh
        int 21h
        ; the screen: colour text memory, or monochrome in mode 7
        mov ah, 0Fh
        int 10h
        mov word [video], 0B800h
        cmp al, 7
        jne .colour
        mov word [video], 0B000h
.colour:
        call count_lines
.show:  call draw
.key:   mov ah, 00h
        int 16h
        test al, al                     ; an extended key: by its scan code
        jz .scan
        cmp al, 0E0h
        je .scan
        cmp al, 1Bh
        je .quit
        or al, 20h
        cmp al, 'q'
        je .quit
        cmp al, ' '
        je .next
        cmp al, 'b'
        je .back
        jmp .key
.scan:  cmp ah, 51h                     ; PgDn
        je .next
        cmp ah, 50h                     ; Down
        je .next
        cmp ah, 49h                     ; PgUp
        je .back
        cmp ah, 47h                     ; Home
        je .home
        jmp .key
.next:  mov ax, [top]
        add ax, ROWS
        cmp ax, [lines]
        jae .key
        mov [top], ax
        jmp .show
.back:  mov ax, [top]
        sub ax, ROWS
        jae .set
        xor ax, ax
.set:   mov [top], ax
        jmp .show
.home:  mov word [top], 0
        jmp .show
.quit:  mov ax, 0600h                   ; clear the screen, cursor home
        mov bh, 07h
        xor cx, cx
        mov dx, 184Fh
        int 10h
        mov ah, 02h
        xor bh, bh
        xor dx, dx
        int 10h
        mov ax, 4C00h
        int 21h
cannot: mov dx, no_file
        mov ah, 09h
        int 21h
        mov di, name                    ; the name through standard output too
        mov cx, 80
        xor al, al
        repne scasb
        mov cx, di
        sub cx, name + 1
        mov dx, name
        mov bx, 1
        mov ah, 40h
        int 21h
        mov dx, crlf
        mov ah, 09h
        int 21h
        mov ax, 4C02h
        int 21h

; [drive] = the letter of the drive this program was started from.
own_drive:
        mov es, [2Ch]
        xor di, di
        mov cx, 8000h
        xor al, al
.var:   repne scasb                     ; to the end of a variable
        cmp byte [es:di], 0
        jne .var
        add di, 3                       ; the empty one, then the word 1
        mov al, [es:di]
        mov [drive], al
        push ds
        pop es
        ret

; [name] = the first word of the command tail that is no switch, or
; D:NAME.TXT, the first text file of drive D's current directory.
file_name:
        mov si, 81h
        mov di, name
.skip:  lodsb
        cmp al, ' '
        je .skip
        cmp al, 13
        je .default
        cmp al, '/'
        jne .copy
.switch:
        lodsb                           ; a switch: to its end
        cmp al, ' '
        ja .switch
        dec si
        jmp .skip
.copy:  stosb
        lodsb
        cmp al, ' '
        ja .copy
        mov byte [di], 0
        ret
.default:
        mov al, [drive]
        mov [pattern], al
        mov [name], al
        mov byte [name + 1], ':'
        mov ah, 4Eh                     ; into the DTA at 80h
        xor cx, cx
        mov dx, pattern
        int 21h
        jc .none
        mov si, 80h + 1Eh
        mov di, name + 2
.leaf:  lodsb
        stosb
        test al, al
        jnz .leaf
        ret
.none:  mov al, [drive]
        mov [no_drive], al
        mov dx, no_text
        mov ah, 09h
        int 21h
        mov ax, 4C02h
        int 21h

; [lines] = the number of lines of the file.
count_lines:
        mov si, buffer
        mov cx, [size]
        mov word [lines], 1
        jcxz .done
.next:  lodsb
        cmp al, 10
        jne .more
        inc word [lines]
.more:  loop .next
.done:  ret

; The page from line [top] on, with the two bars.
draw:   mov es, [video]
        ; top bar
        xor di, di
        mov ah, 70h
        mov si, title
        call put
        mov si, name
        call put
        mov si, title2
        call put
        mov al, [drive]
        stosw
        mov al, ':'
        stosw
        mov al, ' '
.fill1: cmp di, 160
        jae .text
        stosw
        jmp .fill1
.text:  ; find the first shown line
        mov si, buffer
        mov bx, buffer
        add bx, [size]
        mov cx, [top]
        jcxz .rows
.skip:  cmp si, bx
        jae .rows
        lodsb
        cmp al, 10
        jne .skip
        loop .skip
.rows:  mov dx, ROWS
.row:   push di
        mov ah, 07h
        mov cx, 80                      ; columns left on this row
.char:  cmp si, bx
        jae .pad
        lodsb
        cmp al, 10
        je .pad
        cmp al, 13
        je .char
        cmp al, 9
        je .tab
        jcxz .char
        stosw
        dec cx
        jmp .char
.tab:   mov al, ' '
.tabs:  jcxz .char
        stosw
        dec cx
        test cx, 7
        jnz .tabs
        jmp .char
.pad:   mov al, ' '
        rep stosw
        pop di
        add di, 160
        dec dx
        jnz .row
        ; bottom bar
        mov ah, 70h
        mov si, keys
        call put
        mov al, ' '
.fill2: cmp di, 4000
        jae .done
        stosw
        jmp .fill2
.done:  mov ah, 02h                     ; the cursor out of the way
        xor bh, bh
        mov dx, 1900h
        int 10h
        ret

; Writes the string at SI in attribute AH at ES:DI.
put:    lodsb
        test al, al
        jz .end
        stosw
        jmp put
.end:   ret

title   db ' VIEW  ', 0
title2  db '   started from drive ', 0
keys    db ' Space next page   PgUp back   Home first page   Esc end', 0
pattern db 'C:*.TXT', 0
no_text db 'VIEW: no text file on '
no_drive db 'C:', 13, 10, '$'
no_file db 'VIEW: cannot read $'
crlf    db 13, 10, '$'
drive   db 'C'
video   dw 0B800h
size    dw 0
lines   dw 0
top     dw 0
name    times 80 db 0
        times 200h db 0
stack_top:
buffer:
