; scroll_frame: one frame of the path scroller. All work on the strip (fetch, glyph, shift,
; phase) comes before the retrace wait, so that after it only the copy to the screen and the
; colour upload remain.
scroll_frame:
        ; Fetch at speed 0, or once the phase has reached glyph_width - 1, both in 8 bits.
        cmp     word [scroll_speed], 0
        je      .fetch
        mov     al, [glyph_width]
        dec     ax
        cmp     [scroll_phase], al
        jb      .shift
.fetch:
        call    fetch_glyph_code
        jc      .shift
        measure_point MEASURED_FETCH
        call    draw_glyph
        measure_point MEASURED_GLYPH
.shift:
        measure_point MEASURED_FETCH
        call    shift_strip
        ; The speed commands just read act on this frame's shift and phase.
        mov     al, [scroll_speed]
        add     [scroll_phase], al
        measure_point MEASURED_SHIFT
        measure_tag MEASURED_FRAME_WAIT
        call    wait_retrace
        call    blit_path
        measure_point MEASURED_BLIT
        jmp     upload_cycle_ranges
