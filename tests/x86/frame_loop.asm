; A small presentation in the shape of the real one: entry jump, vector slot, keyboard filter,
; then mode 13h, a frame loop that changes a colour register and a pixel per retrace until a
; key reaches the BIOS buffer, text mode, a "$" text and the DOS exit. The tests run it on the
; x86 engine and the same steps through the native display services; the traces must agree.
%include "guest.inc"
org 0

        jmp     near start
vector_slot:
        dw      0, 0

; Interrupt 9: presses of Esc, keypad minus and keypad plus go on to the previous handler;
; every other byte is acknowledged and dropped.
key_filter_isr:
        push    ax
        in      al, KEYBOARD_DATA
        cmp     al, 01h
        je      .pass
        cmp     al, 4Ah
        je      .pass
        cmp     al, 4Eh
        je      .pass
        ACKNOWLEDGE_KEY_AND_END
        pop     ax
        iret
.pass:
        pop     ax
        jmp     far [cs:vector_slot]

wait_retrace:
        WAIT_RETRACE
        ret

start:
        push    cs
        pop     ds
        mov     ax, 0013h
        int     10h
        cli
        xor     ax, ax
        mov     es, ax
        mov     ax, [es:9*4]
        mov     [vector_slot], ax
        mov     ax, [es:9*4+2]
        mov     [vector_slot+2], ax
        mov     word [es:9*4], key_filter_isr
        mov     [es:9*4+2], cs
        sti
        mov     ax, 0A000h
        mov     es, ax
        xor     bx, bx                  ; frame number
.frame:
        call    wait_retrace
        mov     dx, DAC_WRITE_INDEX
        mov     al, 1
        out     dx, al
        inc     dx
        mov     al, bl
        and     al, 3Fh
        out     dx, al
        out     dx, al
        out     dx, al
        mov     [es:bx], bl
        inc     bx
        mov     ah, 01h
        int     16h
        jz      .frame
        mov     ah, 00h
        int     16h
        cli
        xor     ax, ax
        mov     es, ax
        mov     ax, [vector_slot]
        mov     [es:9*4], ax
        mov     ax, [vector_slot+2]
        mov     [es:9*4+2], ax
        sti
        mov     ax, 0003h
        int     10h
        mov     ah, 09h
        mov     dx, goodbye
        int     21h
        mov     ax, 4C00h
        int     21h

goodbye:
        db      "bye", 0Dh, 0Ah, "$"
