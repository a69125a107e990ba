; strip_geometry: the shape of the strip in scroll_buffer: row r occupies bytes r x L ..
; r x L + L - 1, L = path_width + glyph_width; columns 0..path_width-1 are visible, the rest is
; the hidden margin, one glyph wide.
; Out: BX = path_width, DX = L, CX = rows. Destroys: AX.
; Beyond the limits: path_width is held to 8,001 and glyph_height to 50 rows, and a strip whose
; rows would run past scroll_buffer keeps only the whole rows that fit (none when one row is
; longer than the buffer), so nothing outside scroll_buffer is written.
strip_geometry:
        mov     bx, [path_width]
        cmp     bx, MAX_PATH_WIDTH
        jbe     .path_ok
        mov     bx, MAX_PATH_WIDTH
.path_ok:
        mov     dx, bx
        xor     cx, cx
        add     dx, [glyph_width]
        jc      .done                   ; a row past 65,535 bytes: no row fits
        mov     cx, [glyph_height]
        cmp     cx, MAX_STRIP_ROWS
        jbe     .rows_ok
        mov     cx, MAX_STRIP_ROWS
.rows_ok:
        test    dx, dx
        jz      .done
        push    bx
        mov     bx, dx
        mov     ax, SCROLL_BUFFER_SIZE
        xor     dx, dx
        div     bx                      ; AX = rows that fit
        mov     dx, bx
        pop     bx
        cmp     cx, ax
        jbe     .done
        xchg    cx, ax
.done:
        ret
