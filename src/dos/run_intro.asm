; run_intro: the whole presentation, one straight sequence from start to exit. Entered from the
; entry jump with DS = ES = the program segment prefix, SS:SP at the end of the stack area, as
; DOS starts an executable. Does not return: ends the process with exit code 0.
run_intro:
        cld
        mov     ax, cs
        add     ax, DATA_BLOCK_PARAGRAPH
        mov     ds, ax
        call    run_startup_effect
        set_video_mode MODE_13H
        call    install_key_filter
        xor     si, si
        mov     di, working_palette
        mov     cx, PALETTE_SIZE
        call    copy_picture_colours
        call    run_intro_effect
        ; The first frame fetches: the phase starts at the glyph width.
        mov     al, [glyph_width]
        mov     [scroll_phase], al

        ; The frame loop: the key test always follows a whole frame and colour step.
.frame:
        call    scroll_frame
        call    cycle_step
        key_available
        jz      .frame
        read_key

        call    remove_key_filter
        call    run_exit_effect
        set_video_mode MODE_03H
        call    copy_end_screen
        mov     dx, cursor_string
        print_dollar_string
        exit_program 0
