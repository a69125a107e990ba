; Waits for retraces 1 to 3 with interrupts off: a keyboard byte that arrives then waits at the
; interrupt controller and reaches the program's handler only once interrupts are on again, at
; the first wait after. Keeps, per frame, how many bytes the handler had taken after its wait.
%include "guest.inc"
org 0

FRAMES  equ 6

        jmp     near start

keyboard_isr:
        push    ax
        in      al, KEYBOARD_DATA
        inc     word [cs:byte_count]
        ACKNOWLEDGE_KEY_AND_END
        pop     ax
        iret

start:
        DATA_IN_CS_VECTORS_IN_ES
        SET_KEYBOARD_VECTOR keyboard_isr
        xor     si, si
.frame:
        cmp     si, 1
        jne     .keep
        cli                             ; from the wait of retrace 1 on
.keep:
        cmp     si, 4
        jne     .wait
        sti                             ; from the wait of retrace 4 on
.wait:
        WAIT_RETRACE
        mov     al, [byte_count]
        mov     [count_after_wait + si], al
        inc     si
        cmp     si, FRAMES
        jb      .frame
        EXIT    0

        RESULTS_FOLLOW
byte_count:       dw 0
count_after_wait: times FRAMES db 0
