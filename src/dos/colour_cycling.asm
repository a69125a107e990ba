; Colour cycling: the active slots 0..cycle_top rotate their ranges inside working_palette
; (cycle_step) and every active range goes to the DAC at the end of every frame
; (upload_cycle_ranges).

; active_slots: CX = the number of active slots, cycle_top + 1, none when cycle_top is negative.
; Beyond the limits: a cycle_top above 19 counts all 20 slots.
active_slots:
        mov     cx, [cycle_top]
        test    cx, cx
        js      .none
        inc     cx
        cmp     cx, CYCLE_SLOTS
        jbe     .counted
        mov     cx, CYCLE_SLOTS
.counted:
        ret
.none:
        xor     cx, cx
        ret

; upload_cycle_ranges: for each active slot in order, write_dac_run from register cycle_first
; with the cycle_length bytes of working_palette from cycle_start_offset.
; Beyond the limits: slot fields that leave the palette are cut to it (palette_run).
upload_cycle_ranges:
        call    active_slots
        jcxz    .done
        xor     bx, bx
.slot:
        push    cx
        mov     di, [cycle_start_offset + bx]
        mov     cx, [cycle_length + bx]
        call    palette_run
        lea     si, [working_palette + di]
        mov     al, [cycle_first + bx]
        call    write_dac_run
        pop     cx
        inc     bx
        inc     bx
        loop    .slot
.done:
        ret

; cycle_step: for each active slot in order: with a delay and a timer both not 0 the timer
; counts down; otherwise the timer takes the delay and the range rotates by one colour.
cycle_step:
        call    active_slots
        jcxz    .done
        xor     bx, bx
.slot:
        mov     ax, [cycle_delay + bx]
        test    ax, ax
        jz      .rotate
        cmp     word [cycle_timer + bx], byte 0
        je      .rotate
        dec     word [cycle_timer + bx]
        jmp     short .next
.rotate:
        mov     [cycle_timer + bx], ax
        call    rotate_range
.next:
        inc     bx
        inc     bx
        loop    .slot
.done:
        ret

; rotate_range: BX = 2 x slot. The range's first colour (cycle_temp, held in DX and AL) moves to
; its last place, ending at cycle_end_offset; the colours after it move one place down, in
; ascending order. Keeps BX, CX.
; Beyond the limits: slot fields whose range is shorter than one colour or leaves the palette
; turn nothing.
rotate_range:
        push    cx
        mov     si, [cycle_start_offset + bx]
        mov     cx, [cycle_length + bx]
        mov     di, [cycle_end_offset + bx]
        cmp     cx, 3
        jb      .skip
        mov     ax, si
        add     ax, cx
        jc      .skip
        cmp     ax, PALETTE_SIZE
        ja      .skip
        lea     ax, [di - 3]
        cmp     ax, PALETTE_SIZE - 3
        ja      .skip
        push    di
        add     si, working_palette
        mov     di, si
        lodsw                           ; red, green of the first colour
        xchg    ax, dx
        lodsb                           ; blue
        sub     cx, 3
        push    ds
        pop     es
        rep movsb
        pop     di
        mov     [working_palette - 3 + di], dx
        mov     [working_palette - 1 + di], al
.skip:
        pop     cx
        ret
