; Moves the interrupt table with LIDT: a copy of the vector table at 2000:0000, and the table at
; 0 spoiled (vector 21h on the zeros at 0000:0000). The processor takes INT 21h through the copy.
%include "guest.inc"
org 0
        DATA_IN_CS_VECTORS_IN_ES
        push    es
        pop     ds
        mov     ax, 2000h
        mov     es, ax
        xor     si, si
        xor     di, di
        mov     cx, 200h
        cld
        rep     movsw
        mov     dword [21h*4], 0    ; DS is still on the vector table
        push    cs
        pop     ds
        lidt    [moved_table]
        mov     dx, message
        mov     ah, 09h
        int     21h
        EXIT    0
moved_table:
        dw      3FFh            ; limit
        dd      20000h          ; base
message:
        db      "moved", 13, 10, "$"
