; Shrinks the interrupt table to nothing with LIDT, then calls DOS: on a PC the processor
; cannot find the vector, nor the one of the general protection fault that follows, and shuts
; down.
%include "guest.inc"
org 0
        lidt    [cs:empty_table]
        EXIT    0
empty_table:
        dw      0               ; limit
        dd      0               ; base
