; Memory after the image is the program's too, and the DOS services read it: a "$" text copied
; to segment 5000h (far beyond the image) and printed from there.
%include "guest.inc"
org 0

        push    cs
        pop     ds
        mov     ax, 5000h
        mov     es, ax
        mov     si, text
        xor     di, di
        mov     cx, text_end - text
        cld
        rep     movsb
        push    es
        pop     ds
        xor     dx, dx
        mov     ah, 09h
        int     21h
        EXIT    0

text:   db      "far", 0Dh, 0Ah, "$"
text_end:
