; Reads through a 32-bit address beyond the 1 MB of the real-mode PC.
%include "guest.inc"
org 0
        xor     ax, ax
        mov     ds, ax
        mov     eax, [dword 01000000h]
        EXIT    0
