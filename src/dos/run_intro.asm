; run_intro: the whole presentation, one straight sequence from start to exit. Entered from the
; entry jump with DS = ES = the program segment prefix, SS:SP at the end of the stack area, as
; DOS starts an executable. Does not return: ends the process with exit code 0.
run_intro:
        ; The routines use instructions of the 80186 (a push of a number, shifts by a count). On
        ; an 8086 or 8088 the bytes of pusha, nop read as a jump on overflow, not taken with OF
        ; clear, and the stack stays; there the program says so and ends with exit code 1.
        ; (The measuring build leaves the test out to make room for its points.)
%ifndef MEASURE_ROUTINES
        xor     ax, ax                  ; OF clear
        mov     bx, sp
        pusha
        nop
        cmp     bx, sp
        mov     sp, bx
        jne     .processor_ok
        push    cs
        pop     ds
        mov     dx, processor_message
        print_dollar_string
        exit_program 1
.processor_ok:
%endif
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

        measure_point MEASURED_NOTHING
        measure_point MEASURED_NOTHING

        ; The frame loop: the key test always follows a whole frame and colour step.
.frame:
        call    scroll_frame
        measure_point MEASURED_UPLOAD
        call    cycle_step
        measure_point MEASURED_CYCLE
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

%ifndef MEASURE_ROUTINES
processor_message:
        db      "vgaintro: this intro needs an 80186 or later", 13, 10, "$"
%endif
