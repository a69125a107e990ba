; Keys through the BIOS's own keyboard handler (vector 9 untouched): waits for retraces until
; the key test says a key is there, reads it and exits with its scan code; the key word read is
; kept in the image.
%include "guest.inc"
org 0

        push    cs
        pop     ds
.frame:
        WAIT_RETRACE
        mov     ah, 01h
        int     16h
        jz      .frame
        mov     ah, 00h
        int     16h
        mov     [key_word], ax
        mov     al, ah
        mov     ah, 4Ch
        int     21h

        RESULTS_FOLLOW
key_word:       dw 0
