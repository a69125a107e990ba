; Palette fades: all 256 colour registers change by one unit per component per step through the
; BIOS block calls, with fade_current as the buffer. Each step ends with one retrace wait after
; its block write, so a fade takes one frame per step. A counter found at 0 gives 256 steps: it
; is decreased after each step and the fade ends when it reaches 0.

; fade_out_screen: EXIT_FADE_OUT, 64 steps from what the DAC shows (cycled ranges included).
fade_out_screen:
        call    read_fade_current
        mov     byte [fade_out_steps], FADE_STEPS
        jmp     short fade_out_steps_loop

; fade_out_startup: STARTUP_FADE_OUT, as many steps as fade_out_steps holds (stored: 64).
fade_out_startup:
        call    read_fade_current
fade_out_steps_loop:
        ; A fade-out step: every component that is not 0 goes down by one.
        mov     bx, fade_current
        mov     cx, PALETTE_SIZE
.component:
        sub     byte [bx], 1
        adc     byte [bx], 0            ; a component at 0 stays at 0
        inc     bx
        loop    .component
        call    show_fade_step
        dec     byte [fade_out_steps]
        jnz     fade_out_steps_loop
        ret

; fade_in_picture: INTRO_FADE_IN. fade_current black, fade_target the picture's palette, all
; registers black, the picture drawn while black, then fade_in_steps steps (stored: 64).
fade_in_picture:
        push    ds
        pop     es
        mov     di, fade_current
        mov     cx, PALETTE_SIZE / 2
        xor     ax, ax
        rep stosw
        xor     si, si
        mov     di, fade_target
        mov     cx, PALETTE_SIZE
        call    copy_picture_colours
        call    write_fade_current
        call    copy_picture_pixels
.step:
        ; A fade-in step: every component below its target goes up by one.
        mov     bx, fade_current
        mov     cx, PALETTE_SIZE
.component:
        mov     al, [bx + fade_target - fade_current]
        cmp     [bx], al
        je      .reached
        inc     byte [bx]
.reached:
        inc     bx
        loop    .component
        call    show_fade_step
        dec     byte [fade_in_steps]
        jnz     .step
        ret

; read_fade_current: read_dac_block of all 256 registers into fade_current.
read_fade_current:
        push    ds
        pop     es
        mov     dx, fade_current
        jmp     read_dac_block

; show_fade_step: write_fade_current, then wait_retrace.
show_fade_step:
        call    write_fade_current
        jmp     wait_retrace

; write_fade_current: write_dac_block of all 256 registers from fade_current.
write_fade_current:
        push    ds
        pop     es
        mov     dx, fade_current
        jmp     write_dac_block
