; draw_glyph: AL = glyph code. scroll_phase := 0; then each strip row r gets the glyph's row r,
; glyph_width bytes from FontSheet offset glyph_offset[code] + r x 320, in its hidden margin.
; The sheet is read through its own segment. A rectangle past the sheet's right edge takes its
; columns from the next sheet rows.
; Beyond the limits: a rectangle past the sheet's end wraps inside the sheet's 64 KB segment
; (the native engine reads on into the data block).
draw_glyph:
        mov     byte [scroll_phase], 0
        mov     ah, 0
        add     ax, ax
        xchg    ax, bx
        mov     si, [glyph_offset + bx]
        add     si, font_sheet
        call    strip_geometry          ; BX = path_width, DX = L, CX = rows
        jcxz    .done
        lea     di, [scroll_buffer + bx]
        mov     ax, dx
        sub     ax, bx                  ; glyph width
        push    ds
        pop     es
        push    ds
        mov     bx, ds
        sub     bx, DATA_BLOCK_PARAGRAPH - FONT_SHEET_PARAGRAPH
        mov     ds, bx
.row:
        push    cx
        push    si
        push    di
        mov     cx, ax
        call    copy_bytes
        pop     di
        pop     si
        pop     cx
        add     si, SHEET_ROW_LENGTH
        add     di, dx
        loop    .row
        pop     ds
.done:
        ret
