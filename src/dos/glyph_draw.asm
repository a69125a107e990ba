; draw_glyph: AL = glyph code. scroll_phase := 0; then each strip row r gets the glyph's row r,
; glyph_width bytes from FontSheet offset glyph_offset[code] + r x 320, in its hidden margin.
; A rectangle past the sheet's right edge takes its columns from the next sheet rows.
; Each row's source is a far address normalised from the sheet's segment (offset below 16), so
; no row crosses the end of a segment.
; Beyond the limits: a rectangle past the sheet's end reads on into the data block that follows
; it, as in the image; a source row that overlaps the strip row it goes to is copied upward.
draw_glyph:
        mov     byte [scroll_phase], 0
        mov     ah, 0
        add     ax, ax
        xchg    ax, bx
        mov     si, [glyph_offset + bx]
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
        add     si, font_sheet          ; CF: bit 16 of the offset in the sheet's segment
.row:
        push    cx
        mov     cx, si                  ; BX:SI (17-bit SI) to BX + SI / 16 : SI mod 16
        rcr     cx, 1
        shr     cx, 3
        add     bx, cx
        mov     ds, bx
        and     si, 0x0F
        mov     cx, ax
        push    si
        push    di
        call    copy_bytes
        pop     di
        pop     si
        pop     cx
        add     di, dx
        add     si, SHEET_ROW_LENGTH    ; below 16 + 320: CF clear for the next row
        loop    .row
        pop     ds
.done:
        ret
