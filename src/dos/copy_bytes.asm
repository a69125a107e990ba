; copy_bytes: CX bytes from DS:SI to ES:DI, upward, as words and a last odd byte. Where the
; destination lies below the source (the strip shift) this is the same as a byte-by-byte copy
; from the lowest address up: every word is read before anything is written over it.
; Out: SI, DI past the copy, CX = 0.
copy_bytes:
        shr     cx, 1
        rep movsw
        adc     cx, cx
        rep movsb
        ret
