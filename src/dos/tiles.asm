; Tile transitions: the picture copied onto the screen, or the screen cleared, one 20x20 tile
; per frame in the order of a table of 160 TileCodes (row in bits 7-4, column in bits 3-0).

; reveal_tiles: INTRO_TILES. The picture's palette at once, then the tiles copied in
; reveal_order.
reveal_tiles:
        call    upload_picture_palette
        mov     al, TILE_COPY
        mov     si, reveal_order
        jmp     short start_tile_sequence

; erase_tiles: EXIT_TILES. The tiles cleared to colour 0 in erase_order; the palette stays as
; the main loop left it.
erase_tiles:
        mov     al, TILE_CLEAR
        mov     si, erase_order
start_tile_sequence:
        mov     [tile_mode], al
        ; falls through

; run_tile_sequence: SI = the order table. 160 entries under tile_mode (TILE_COPY, any other
; value clears), each drawn and then one retrace awaited.
run_tile_sequence:
        and     word [tile_index], 0
.tile:
        mov     bx, [tile_index]
        mov     al, [si + bx]
        push    si
        cmp     byte [tile_mode], TILE_COPY
        jne     .clear
        call    copy_tile
        jmp     short .drawn
.clear:
        call    clear_tile
.drawn:
        call    wait_retrace
        pop     si
        inc     word [tile_index]
        cmp     word [tile_index], TILES_PER_SEQUENCE
        jne     .tile
        ret

; copy_tile: AL = tile code. The tile's 20 lines of 20 bytes from picture_pixels to the same
; offsets of the frame buffer, top line first.
; Beyond the limits: a code whose row nibble is 10..15 names no tile and draws nothing (it
; still takes its frame).
copy_tile:
        call    tile_offset
        jnc     tile_done
        lea     si, [di + picture_pixels]
        push    ds
        call    picture_segment
        mov     ds, ax
.line:
        mov     cx, TILE_SIZE / 2
        rep movsw
        add     si, SHEET_ROW_LENGTH - TILE_SIZE
        add     di, SHEET_ROW_LENGTH - TILE_SIZE
        dec     dx
        jnz     .line
        pop     ds
tile_done:
        ret

; clear_tile: AL = tile code. The tile's 20 lines set to colour 0; same addressing and limits
; as copy_tile.
clear_tile:
        call    tile_offset
        jnc     tile_done
        xor     ax, ax
.line:
        mov     cx, TILE_SIZE / 2
        rep stosw
        add     di, SHEET_ROW_LENGTH - TILE_SIZE
        dec     dx
        jnz     .line
        ret

; tile_offset: AL = tile code. Out: ES:DI = the tile's top-left byte in the frame buffer
; (6400 x row + 20 x column), DX = 20 lines, CF set when the code names a tile of the grid.
; Destroys: AX, BX.
tile_offset:
        push    GRAPHICS_SEGMENT
        pop     es
        mov     bl, al
        and     bx, 0x0F                ; column: the low nibble and nothing else
        shr     al, 4                   ; row
        mov     ah, 0
        imul    di, ax, TILE_SIZE * SHEET_ROW_LENGTH
        imul    bx, bx, TILE_SIZE
        add     di, bx
        mov     dx, TILE_SIZE
        cmp     al, TILE_ROWS
        ret
