; Port accesses: a port nothing decodes, the DAC written and read back through its ports, the
; CRTC start address as 16-bit OUTs of index and value, a 16-bit IN; the results stored.
%include "guest.inc"
org 0

        push    cs
        pop     ds
        mov     dx, 02F8h               ; a serial port the PC does not have
        in      al, dx
        mov     [unknown_byte], al
        in      ax, dx
        mov     [unknown_word], ax
        mov     al, 55h
        out     dx, al                  ; ignored
        mov     dx, DAC_WRITE_INDEX
        mov     al, 10h
        out     dx, al
        inc     dx
        mov     al, 01h
        out     dx, al
        mov     al, 02h
        out     dx, al
        mov     al, 03h
        out     dx, al
        mov     al, 3Fh
        out     dx, al                  ; colour 11h's red only: 11h stays as it was
        mov     dx, DAC_READ_INDEX
        mov     al, 10h
        out     dx, al
        mov     dx, DAC_DATA
        mov     cx, 4
        mov     di, dac_back
        push    ds
        pop     es
        cld
        rep     insb
        mov     dx, CRTC_INDEX
        mov     ax, 120Ch               ; start address high = 12h
        out     dx, ax
        mov     ax, 340Dh               ; start address low = 34h
        out     dx, ax
        mov     al, 0Dh
        out     dx, al
        inc     dx
        in      al, dx
        mov     [crtc_back], al
        EXIT    0

        RESULTS_FOLLOW
unknown_byte:   db 0
unknown_word:   dw 0
dac_back:       db 0, 0, 0, 0
crtc_back:      db 0
