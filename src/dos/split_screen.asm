; Split-screen transitions: the picture rises into view or drops away through the CRTC's line
; compare, while no pixel moves. Above the split the display shows blank memory through the
; start address 7FFFh.

; rise_picture: INTRO_RISE. Palette, blank display, picture copied after a retrace, then the
; split from 400 down by rise_step per frame to 0.
; Beyond the limits: a rise_step below 1 counts as 1, and the rise ends at the first value at or
; below 0, which is written as 0, so a step that does not divide 400 still ends fully shown.
rise_picture:
        call    upload_picture_palette
        call    wait_retrace
        mov     bx, BLANK_START_ADDRESS
        call    set_start_address
        call    copy_picture_after_retrace
        mov     cx, [rise_step]
        test    cx, cx
        jg      .step_ok
        mov     cx, 1
.step_ok:
        mov     bx, RISE_FIRST_LINE
.split:
        call    split_at
        test    bx, bx
        jz      .done
        sub     bx, cx
        jg      .split
        xor     bx, bx
        jmp     short .split
.done:
        ret

; drop_picture: EXIT_DROP. Blank display above the split, then the split from drop_step up by
; drop_step per frame, the last value the first above 401.
; Beyond the limits: a drop_step below 1 counts as 1, and a value above 511, which the nine bits
; of the line compare cannot hold, is written as 511, which shows none of the picture.
drop_picture:
        call    wait_retrace
        mov     bx, BLANK_START_ADDRESS
        call    set_start_address
        mov     cx, [drop_step]
        test    cx, cx
        jg      .step_ok
        mov     cx, 1
.step_ok:
        xor     bx, bx
.split:
        add     bx, cx                  ; at most 511 + 32,767: no unsigned overflow
        cmp     bx, LINE_COMPARE_MAX
        jbe     .fits
        mov     bx, LINE_COMPARE_MAX
.fits:
        call    split_at
        cmp     bx, DROP_LAST_SHOWN
        jbe     .split
        ret

; split_at: BX = line. split_line := BX, then set_split_line. Keeps BX, CX.
split_at:
        mov     [split_line], bx
        ; falls through

; set_split_line: BX = line. wait_retrace, then set_line_compare with its low nine bits.
; Keeps BX, CX. Destroys: AL, DX.
set_split_line:
        call    wait_retrace
        jmp     set_line_compare
