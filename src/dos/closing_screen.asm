; copy_end_screen: end_screen_length bytes of end_screen to the text screen from offset 0, in
; ascending order (an odd length writes the last character but not its attribute).
; Beyond the limits: a length above 4,000 is held to 4,000, one 80x25 screen, rather than copy
; the fields after end_screen onto the hidden text pages.
copy_end_screen:
        mov     cx, [end_screen_length]
        cmp     cx, END_SCREEN_SIZE
        jbe     .length_ok
        mov     cx, END_SCREEN_SIZE
.length_ok:
        push    TEXT_SEGMENT
        pop     es
        mov     si, end_screen
        xor     di, di
        jmp     copy_bytes
