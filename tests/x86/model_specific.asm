; Writes a model-specific register (the time-stamp counter): the 80286 has none.
%include "guest.inc"
cpu 586                 ; WRMSR came with the 586
org 0
        mov     ecx, 10h
        xor     eax, eax
        xor     edx, edx
        wrmsr
        EXIT    0
