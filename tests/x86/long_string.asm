; One string instruction of four thousand million repetitions (32-bit count and addresses).
%include "guest.inc"
org 0
        WAIT_RETRACE
        mov     ax, 1000h
        mov     es, ax
        xor     edi, edi
        mov     ecx, 0FFFFFFFFh
        a32 rep stosb
        EXIT    0
