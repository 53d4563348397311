; LOOP.COM: a CPU-bound loop of 100,000,000 rounds of two instructions
; (DEC ECX, JNZ), then the end of the program.
        bits 16
        org 100h
        mov ecx, 100000000
.round: dec ecx
        jnz .round
        mov ax, 4C00h
        int 21h
