; Waits for two retraces, then loops for ever without reading the retrace status again.
%include "guest.inc"
org 0
        WAIT_RETRACE
        WAIT_RETRACE
.forever:
        inc     ax
        jmp     .forever
