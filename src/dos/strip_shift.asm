; shift_strip: the whole strip moves scroll_speed columns toward its start: the N - s bytes from
; scroll_buffer[s] go to scroll_buffer[0], upward (N = L x rows, s = scroll_speed); the last s
; bytes keep their values.
; Beyond the limits: a speed below 0, or at or above N, moves nothing.
shift_strip:
        call    strip_geometry
        xchg    ax, cx
        mul     dx                      ; AX = N, at most 32,000
        mov     si, [scroll_speed]
        test    si, si
        jle     .done
        sub     ax, si
        jbe     .done
        xchg    ax, cx
        mov     di, scroll_buffer
        add     si, di
        push    ds
        pop     es
        jmp     copy_bytes
.done:
        ret
