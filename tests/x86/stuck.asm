; Never reads the retrace status again after one wait: a loop without end.
%include "guest.inc"
org 0
        WAIT_RETRACE
.forever:
        inc     ax
        jmp     .forever
