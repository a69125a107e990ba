; The effect dispatchers: each reads its setting once, as a whole byte, and runs the effect it
; names; a value that names no effect runs nothing.

; run_startup_effect: STARTUP_FADE_OUT runs fade_out_startup; every other value nothing.
run_startup_effect:
        cmp     byte [startup_effect], STARTUP_FADE_OUT
        je      fade_out_startup
        ret

; run_intro_effect: INTRO_SHOW, INTRO_FADE_IN, INTRO_TILES, INTRO_RISE (1..4); any other value:
; no picture and no palette.
run_intro_effect:
        mov     al, [intro_effect]
        cbw                             ; 1..4 give AX 1..4; no other byte reaches 0 below
        dec     ax
        jz      show_picture
        dec     ax
        jz      fade_in_picture
        dec     ax
        jz      reveal_tiles
        dec     ax
        jz      rise_picture
        ret

; run_exit_effect: EXIT_FADE_OUT, EXIT_TILES, EXIT_DROP (2..4); EXIT_NONE and every other value
; run nothing.
run_exit_effect:
        mov     al, [exit_effect]
        cbw
        dec     ax
        dec     ax
        jz      fade_out_screen
        dec     ax
        jz      erase_tiles
        dec     ax
        jz      drop_picture
        ret
