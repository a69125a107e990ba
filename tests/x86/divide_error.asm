; Divides by zero: the processor raises exception 0.
%include "guest.inc"
org 0
        xor     bx, bx
        mov     ax, 1
        div     bl
        EXIT    0
