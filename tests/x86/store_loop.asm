; Stores words into its own memory for ever and never reads the retrace status.
%include "guest.inc"
org 0
        push    cs
        pop     es
.again:
        mov     di, 200h
        mov     cx, 500
        rep     stosw
        jmp     .again
