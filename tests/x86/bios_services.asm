; The BIOS and DOS services the presentation uses, and a few more: mode set and mode query,
; a DAC block written from memory and read back, the key test on an empty buffer, text output
; by DOS function 02h and 09h, and the exit with a code.
%include "guest.inc"
org 0

        push    cs
        pop     ds
        push    cs
        pop     es
        mov     ax, 0013h
        int     10h
        mov     ah, 0Fh
        int     10h
        mov     [mode_back], al
        mov     ax, 1012h               ; write colours 20h..21h from ES:DX
        mov     bx, 20h
        mov     cx, 2
        mov     dx, colours
        int     10h
        mov     ax, 1017h               ; read them back into ES:DX
        mov     bx, 20h
        mov     cx, 2
        mov     dx, colours_back
        int     10h
        mov     ah, 01h
        int     16h
        setz    [no_key]
        mov     ax, 0003h
        int     10h
        mov     ah, 02h
        mov     dl, '>'
        int     21h
        mov     ah, 09h
        mov     dx, text
        int     21h
        EXIT    7

        RESULTS_FOLLOW
mode_back:      db 0
no_key:         db 0
colours:        db 1, 2, 3, 4, 5, 6
colours_back:   db 0, 0, 0, 0, 0, 0
text:           db "ok", 0Dh, 0Ah, "$"
