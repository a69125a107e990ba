; blit_path: the visible strip to the screen along the path. For each row r in order, R :=
; R + row_step[r] (mod 65,536); then for each column j in order, frame_buffer[column_offset[j]
; + R] := strip row r, column j. The last write to a screen byte stays; offsets wrap inside the
; 65,536-byte window; the hidden margin is skipped.
blit_path:
        call    strip_geometry          ; BX = path_width, DX = L, CX = rows
        jcxz    .done
        test    bx, bx
        jz      .done
        push    bp
        push    GRAPHICS_SEGMENT
        pop     es
        sub     dx, bx                  ; DX = the margin after each row's visible columns
        mov     si, scroll_buffer
        xor     ax, ax                  ; AX = R
        mov     bp, row_step
.row:
        add     ax, [ds:bp]
        inc     bp
        inc     bp
        push    cx
        push    bx
        mov     cx, bx
        mov     bx, column_offset
.column:
        mov     di, [bx]
        add     di, ax
        movsb
        inc     bx
        inc     bx
        loop    .column
        pop     bx
        pop     cx
        add     si, dx
        loop    .row
        pop     bp
.done:
        ret
