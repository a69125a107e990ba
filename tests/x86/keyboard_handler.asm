; Its own keyboard handler on vector 9: each byte from port 60h goes into a list, then the
; byte is acknowledged and the interrupt ended. The main loop waits for FRAMES retraces and
; keeps, per frame, how many bytes had arrived when its wait returned.
%include "guest.inc"
org 0

FRAMES  equ 8

        jmp     near start

keyboard_isr:
        push    ax
        push    bx
        in      al, KEYBOARD_DATA
        mov     bx, [cs:byte_count]
        mov     [cs:bytes + bx], al
        inc     word [cs:byte_count]
        ACKNOWLEDGE_KEY_AND_END
        pop     bx
        pop     ax
        iret

start:
        DATA_IN_CS_VECTORS_IN_ES
        SET_KEYBOARD_VECTOR keyboard_isr
        xor     si, si
.frame:
        WAIT_RETRACE
        mov     al, [byte_count]
        mov     [count_after_wait + si], al
        inc     si
        cmp     si, FRAMES
        jb      .frame
        EXIT    0

        RESULTS_FOLLOW
byte_count:       dw 0
bytes:            times 16 db 0
count_after_wait: times FRAMES db 0
