; Halts with interrupts off, again and again: a machine that would hang.
%include "guest.inc"
org 0
        cli
.again:
        hlt
        jmp     .again
