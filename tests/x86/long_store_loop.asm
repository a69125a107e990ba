; Fills a whole segment with one string instruction, again and again, and never reads the
; retrace status: few instructions, many stores.
%include "guest.inc"
org 0
        mov     ax, 2000h
        mov     es, ax
.again:
        xor     di, di
        mov     cx, 0FFFFh
        rep     stosb
        jmp     .again
