; draw_glyph: AL = glyph code. scroll_phase := 0; then each strip row r gets the glyph's row r,
; glyph_width bytes from FontSheet offset glyph_offset[code] + r x 320, in its hidden margin.
; A rectangle past the sheet's right edge takes its columns from the next sheet rows.
; Each row's source is a far address normalised from the sheet's segment (offset below 16), so
; no row crosses the end of a segment.
; Beyond the limits: a rectangle past the sheet's end reads on into the data block that follows
; it, as in the image, and can reach the strip itself: a row is then copied as an overlapping
; move (downward when its source lies below its destination), as if through a buffer.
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
        push    si
        push    di
        ; Source below the destination (linear addresses, compared as paragraph and offset
        ; below 16): copy from the top down, so that an overlap reads each byte before it is
        ; written over.
        mov     cx, di
        shr     cx, 4
        push    dx
        mov     dx, es
        add     cx, dx                  ; the destination's paragraph
        pop     dx
        cmp     bx, cx
        jne     .compared
        mov     cx, di
        and     cx, 0x0F
        cmp     si, cx
.compared:
        mov     cx, ax                  ; the glyph width
        jae     .upward
        add     si, cx
        dec     si
        add     di, cx
        dec     di
        std
        rep movsb
        cld
        jmp     short .copied
.upward:
        call    copy_bytes
.copied:
        pop     di
        pop     si
        pop     cx
        add     di, dx
        add     si, SHEET_ROW_LENGTH    ; below 16 + 320: CF clear for the next row
        loop    .row
        pop     ds
.done:
        ret
