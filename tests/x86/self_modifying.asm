; Rewrites the immediate of one of its own instructions every frame, for ever.
%include "guest.inc"
org 0
.frame:
        WAIT_RETRACE
        inc     byte [cs:.patched + 1]
.patched:
        mov     al, 0
        jmp     .frame
