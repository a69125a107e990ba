; Reaches the BIOS through far calls to the vectors as they were, not through INT: a key test
; by PUSHF / CALL FAR to the old INT 16h (its zero flag comes back in the flags the BIOS
; returns), and a keyboard handler that does its own work and then calls the old handler.
%include "guest.inc"
org 0

        jmp     near start

old_int9:       dw 0, 0
old_int16:      dw 0, 0

keyboard_isr:
        inc     word [cs:handler_runs]
        pushf
        call    far [cs:old_int9]       ; the BIOS puts the key into its buffer and ends it
        iret

start:
        DATA_IN_CS_VECTORS_IN_ES
        mov     eax, [es:9*4]
        mov     [old_int9], eax
        mov     eax, [es:16h*4]
        mov     [old_int16], eax
        SET_KEYBOARD_VECTOR keyboard_isr
.frame:
        WAIT_RETRACE
        mov     ah, 01h
        pushf
        call    far [old_int16]
        jz      .frame
        mov     ah, 00h
        pushf
        call    far [old_int16]
        mov     al, ah                  ; exit code: the scan code
        mov     ah, 4Ch
        int     21h

        RESULTS_FOLLOW
handler_runs:   dw 0
