; blit_path: the visible strip to the screen along the path. For each row r in order, R :=
; R + row_step[r] (mod 65,536); then for each column j in order, frame_buffer[column_offset[j]
; + R] := strip row r, column j. The last write to a screen byte stays; offsets wrap inside the
; 65,536-byte window; the hidden margin is skipped.
; Two columns whose points follow one another on the screen go as one word store (the pair
; writes two different bytes, so the order of the columns is kept), except at offset FFFFh,
; where a word would cross the end of the segment.
blit_path:
        call    strip_geometry          ; BX = path_width, DX = L, CX = rows
        jcxz    .done
        test    bx, bx
        jz      .done
        push    bp
        push    GRAPHICS_SEGMENT
        pop     es
        mov     si, scroll_buffer
        xor     ax, ax                  ; AX = R
        mov     bp, row_step
.row:
        add     ax, [ds:bp]
        inc     bp
        inc     bp
        push    cx
        push    bx
        mov     cx, bx                  ; columns left in this row
        mov     bx, column_offset
.column:
        mov     di, [bx]
        add     di, ax
        cmp     cx, 1
        je      .single
        mov     dx, [bx + 2]
        sub     dx, [bx]
        dec     dx                      ; 0: the next point is the next byte
        jnz     .single
        cmp     di, 0xFFFF
        je      .single
        movsw
        add     bx, 4
        dec     cx
        loop    .column
        jmp     short .row_done
.single:
        movsb
        inc     bx
        inc     bx
        loop    .column
.row_done:
        pop     bx
        pop     cx
        add     si, [glyph_width]       ; over the hidden margin (L - path_width)
        loop    .row
        pop     bp
.done:
        ret
