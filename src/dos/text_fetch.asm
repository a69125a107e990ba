; The text fetch: every byte of scroll_text, glyph code, command or operand, is read through
; text_fetch; fetch_glyph_code carries out the commands it meets until a glyph code comes.

; text_fetch: text_pos := text_pos + 1 (0xFFFF steps to 0), then AL = scroll_text[text_pos].
; BP counts the read against the budget of fetch_glyph_code. Destroys: BX.
; Beyond the limits: a text that runs off the end of scroll_text without CMD_RESTART goes on
; at its first byte.
text_fetch:
        mov     bx, [text_pos]
        inc     bx
        cmp     bx, TEXT_SIZE
        jb      .inside
        xor     bx, bx
.inside:
        mov     [text_pos], bx
        mov     al, [scroll_text + bx]
        dec     bp
        ret

; fetch_glyph_code: reads on, carrying out every command in text order, up to the next glyph
; code. Out: CF clear and AL = the glyph code, or CF set when none came.
; Keeps BP. Destroys: everything else the commands destroy.
; Beyond the limits: the reads, operands included, are bounded by one text's length (4,000):
; a text with no glyph code in a pass gives up there and draws no glyph this frame.
fetch_glyph_code:
        push    bp
        mov     bp, TEXT_SIZE
.next:
        test    bp, bp
        jle     .none
        call    text_fetch
        push    .next                   ; the commands return to the next read
        cmp     al, CMD_RESTART
        je      .restart
        cmp     al, CMD_FASTER
        je      .faster
        cmp     al, CMD_SLOWER
        je      .slower
        cmp     al, CMD_CYCLE_ADD
        je      cycle_add
        cmp     al, CMD_CYCLE_RESTORE
        je      cycle_restore
        cmp     al, CMD_CYCLE_DROP
        je      cycle_drop
        cmp     al, CMD_PALETTE_COPY
        je      palette_copy
        pop     bx                      ; a glyph code: no command to return from
        clc
        pop     bp
        ret
.restart:
        ; The next byte read is scroll_text[0].
        or      word [text_pos], byte -1
        ret
.faster:
        ; The speed keeps its 16-bit width: a step past either end wraps to the other.
        inc     word [scroll_speed]
        ret
.slower:
        dec     word [scroll_speed]
        ret
.none:
        stc
        pop     bp
        ret
