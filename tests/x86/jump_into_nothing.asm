; Jumps to an address where no memory answers (no card decodes C0000h).
%include "guest.inc"
org 0
        jmp     0C000h:0000h
