; Clears the whole interrupt vector table, then calls DOS through it.
%include "guest.inc"
org 0
        xor     ax, ax
        mov     es, ax
        xor     di, di
        mov     cx, 512
        rep     stosw
        mov     ah, 09h
        int     21h
        EXIT    0
