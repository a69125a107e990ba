; A frame's worth of work in the shape of a presentation's, for the engine's benchmark: per
; retrace a 32,000-byte strip shifted by a word (REP MOVSW), 3,000 pixels drawn byte by byte
; along a path, 96 colour bytes to the DAC, and the key test. Runs until a key arrives.
%include "guest.inc"
org 0

STRIP   equ 2000h                       ; image offset of the strip (inside the font sheet)

        push    cs
        pop     ds
        mov     ax, 0013h
        int     10h
        xor     bp, bp                  ; frame number
.frame:
        WAIT_RETRACE
        push    ds
        pop     es
        cld
        mov     si, STRIP + 2
        mov     di, STRIP
        mov     cx, 16000
        rep     movsw
        mov     ax, 0A000h
        mov     es, ax
        mov     cx, 3000
        mov     di, bp
        mov     si, STRIP
.pixel:
        lodsb
        stosb
        add     di, 317
        loop    .pixel
        mov     dx, DAC_WRITE_INDEX
        mov     al, 20h
        out     dx, al
        inc     dx
        mov     cx, 96
.colour:
        mov     al, cl
        out     dx, al
        loop    .colour
        inc     bp
        mov     ah, 01h
        int     16h
        jz      .frame
        mov     ah, 00h
        int     16h
        EXIT    0
