; show_picture: INTRO_SHOW. The picture's palette into all 256 colour registers, then its pixels
; into the frame buffer, without waiting for a retrace.
show_picture:
        call    upload_picture_palette
        jmp     copy_picture_pixels
