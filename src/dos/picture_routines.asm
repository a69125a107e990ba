; Routines on the picture, shared by the entry transitions. The picture is read through its own
; segment (PICTURE_PARAGRAPH from CS), the data block's segment plus the distance between them.

; picture_segment: AX = the picture's segment. In: DS = the block. Destroys: nothing else.
picture_segment:
        mov     ax, ds
        add     ax, PICTURE_PARAGRAPH - DATA_BLOCK_PARAGRAPH
        ret

; upload_picture_palette: write_dac_block of all 256 registers from picture_palette.
upload_picture_palette:
        call    picture_segment
        mov     es, ax
        mov     dx, picture_palette
        jmp     write_dac_block

; copy_picture_after_retrace: wait_retrace, then at once the picture's pixels to the screen.
copy_picture_after_retrace:
        call    wait_retrace
        ; falls through

; copy_picture_pixels: the 64,000 bytes of picture_pixels to frame buffer offsets 0..63,999.
copy_picture_pixels:
        push    GRAPHICS_SEGMENT
        pop     es
        xor     di, di
        mov     si, picture_pixels
        mov     cx, PICTURE_PIXEL_COUNT
        ; falls through

; copy_from_picture: CX bytes from picture offset SI to ES:DI (copy_bytes order).
copy_from_picture:
        push    ds
        call    picture_segment
        mov     ds, ax
        call    copy_bytes
        pop     ds
        ret

; copy_picture_colours: CX bytes of picture_palette from palette offset SI to block offset DI.
copy_picture_colours:
        push    ds
        pop     es
        add     si, picture_palette
        jmp     copy_from_picture
