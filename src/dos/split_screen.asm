; Split-screen transitions: the picture rises into view or drops away through the CRTC's line
; compare. Above the split the display must show blank memory. A start address beyond the
; frame buffer (the emulated PC's 7FFFh) is blank only on an adapter that shows zeros there:
; a VGA in mode 13h reads plane bytes that chained writes never reach, a packed SVGA reads past
; the 64 KB window, DOS emulators wrap into the window and show the picture again. So the
; program keeps the band inside the frame buffer: the start address points at the first row
; below the part of the picture on show, and the picture's rows go into the frame buffer as
; they come into view (rise) and are cleared as they fall off (drop). A VGA loads the start
; address at the start of the vertical retrace, so a value written after one retrace takes
; effect at the next; each start address is right both for the frame being shown and for the
; one after it, and the screen is the same as with the blank start address at every retrace.

; shown_bytes: BX = split line. AX = the frame-buffer bytes the display shows below the split,
; 320 x floor((400 - BX) / 2), none from 400 up (BX at most 511). Destroys: DX.
shown_bytes:
        mov     ax, RISE_FIRST_LINE
        sub     ax, bx
        jbe     .none
        shr     ax, 1
        mov     dx, SHEET_ROW_LENGTH
        mul     dx
        ret
.none:
        xor     ax, ax
        ret

; start_below: BX = split line. set_start_address with the first row below the picture rows that
; split shows. Keeps BX, CX, DI. Destroys: AX, DX.
start_below:
        push    bx
        call    shown_bytes
        shr     ax, 2                   ; mode 13h: the start address counts groups of 4 pixels
        xchg    ax, bx
        call    set_start_address
        pop     bx
        ret

; rise_picture: INTRO_RISE. Palette, two retraces (as a copy of the picture before the rise
; would take), then the split from 400 down by rise_step per frame to 0; after each split the
; rows that came into view are copied and the start address is set for the next split, then
; at the end to the blank start address, which the main loop keeps.
; Beyond the limits: a rise_step below 1 counts as 1, and the rise ends at the first value at or
; below 0, which is written as 0, so a step that does not divide 400 still ends fully shown.
rise_picture:
        call    upload_picture_palette
        call    wait_retrace
        call    wait_retrace
        push    GRAPHICS_SEGMENT
        pop     es
        mov     cx, [rise_step]
        test    cx, cx
        jg      .step_ok
        mov     cx, 1
.step_ok:
        mov     bx, RISE_FIRST_LINE
        xor     di, di                  ; DI = picture bytes in the frame buffer so far
.split:
        call    split_at
        call    shown_bytes
        push    cx
        xchg    ax, cx
        sub     cx, di
        lea     si, [picture_pixels + di]
        call    copy_from_picture       ; DI: up to the rows on show
        pop     cx
        test    bx, bx
        jz      .done
        sub     bx, cx
        jg      .ahead
        xor     bx, bx
.ahead:
        call    start_below
        jmp     short .split
.done:
        mov     bx, BLANK_START_ADDRESS
        jmp     set_start_address

; drop_picture: EXIT_DROP. The frame buffer's undisplayed tail cleared and the start address
; set to it, then the split from drop_step up by drop_step per frame, the last value the first
; above 401; after each split the rows that fell off are cleared and the start address follows
; them.
; Beyond the limits: a drop_step below 1 counts as 1, and a value above 511, which the nine bits
; of the line compare cannot hold, is written as 511, which shows none of the picture.
drop_picture:
        call    wait_retrace
        push    GRAPHICS_SEGMENT
        pop     es
        mov     di, PICTURE_PIXEL_COUNT
        mov     cx, (GRAPHICS_WINDOW_SIZE - PICTURE_PIXEL_COUNT) / 2
        xor     ax, ax
        rep     stosw                   ; DI: to 0, the end of the window
        mov     bx, PICTURE_PIXEL_COUNT / 4
        call    set_start_address       ; the tail above the split, whichever split is on
        mov     di, PICTURE_PIXEL_COUNT ; DI = end of the picture bytes still there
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
        call    shown_bytes
        push    cx
        xchg    ax, di                  ; DI = the first byte that fell off
        xchg    ax, cx
        sub     cx, di
        shr     cx, 1                   ; whole rows: an even count
        push    di
        xor     ax, ax
        rep     stosw
        pop     di
        pop     cx
        call    start_below
        cmp     bx, DROP_LAST_SHOWN
        jbe     .split
        ret

; split_at: BX = line. split_line := BX, then set_split_line. Keeps BX, CX, DI, ES.
split_at:
        mov     [split_line], bx
        ; falls through

; set_split_line: BX = line. wait_retrace, then set_line_compare with its low nine bits.
; Keeps BX, CX. Destroys: AL, DX.
set_split_line:
        call    wait_retrace
        jmp     set_line_compare
