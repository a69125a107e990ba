; Keyboard filter: while it is installed on interrupt vector 9, only the presses of Esc, keypad
; minus and keypad plus reach the previous handler (normally the BIOS, which puts them into the
; keyboard buffer); every other byte is acknowledged and dropped.

; key_filter_isr: the INT 9 handler, entered through vector 9 only.
; In: nothing (any DS). Out: nothing. Destroys: nothing.
; The previous handler is reached by a far jump through the vector slot, not a call, so its IRET
; returns straight to the interrupted code; it reads port 60h again and finds the same byte.
key_filter_isr:
        push    ax
        in      al, KEYBOARD_DATA
        cmp     al, ESC_PRESS_CODE
        je      .pass
        cmp     al, KEYPAD_MINUS_PRESS_CODE
        je      .pass
        cmp     al, KEYPAD_PLUS_PRESS_CODE
        je      .pass
        ; Dropped: pulse bit 7 of port 61h to take the byte from the keyboard logic.
        in      al, SYSTEM_CONTROL_B
        mov     ah, al
        or      al, KEYBOARD_ACKNOWLEDGE
        out     SYSTEM_CONTROL_B, al
        mov     al, ah
        out     SYSTEM_CONTROL_B, al
        mov     al, NON_SPECIFIC_EOI
        out     PIC_COMMAND, al
        pop     ax
        iret
.pass:
        pop     ax
        jmp     far [cs:vector_slot]

; install_key_filter: vector 9 into the vector slot (offset word, then segment word), then the
; filter's address into vector 9. Interrupts are off while the two words change, and on when it
; returns. Destroys: SI, DI, ES.
install_key_filter:
        push    ds
        cli
        push    byte 0
        pop     ds                      ; DS = the interrupt vector table
        push    cs
        pop     es
        mov     si, KEYBOARD_VECTOR * 4
        mov     di, vector_slot
        movsw
        movsw
        mov     word [KEYBOARD_VECTOR * 4], key_filter_isr
        mov     [KEYBOARD_VECTOR * 4 + 2], cs
        jmp     short vector_moved

; remove_key_filter: the vector slot back into vector 9, offset word then segment word; the slot
; keeps its value. Interrupts are off while the words change, on when it returns.
; Destroys: SI, DI, ES.
remove_key_filter:
        push    ds
        cli
        push    cs
        pop     ds
        push    byte 0
        pop     es
        mov     si, vector_slot
        mov     di, KEYBOARD_VECTOR * 4
        movsw
        movsw
vector_moved:
        sti
        pop     ds
        ret
