; The palette commands of the text: CMD_CYCLE_ADD pushes a cycle slot, CMD_CYCLE_RESTORE and
; CMD_CYCLE_DROP pop the top one, CMD_PALETTE_COPY copies picture colours onto another range.
; Operands are read by the text fetch. Called from fetch_glyph_code; keep BP.

; fetch_colour: the next operand as a colour. Out: DX = colour c, AX = 3c. Destroys: BX.
fetch_colour:
        call    text_fetch
        mov     ah, 0
        mov     dx, ax
        imul    ax, ax, 3
        ret

; cycle_add: operands first colour f, end colour e, delay d; pushes slot cycle_top + 1 with
; first f, start 3f, end 3e, length 3e - 3f, delay d, timer 0.
; Beyond the limits: skipped, its operands read all the same, when all 20 slots are taken (or
; cycle_top holds no slot number) and when e is not above f: such a range has nothing to turn.
cycle_add:
        call    fetch_colour
        push    dx
        xchg    ax, si                  ; SI = 3f
        call    fetch_colour
        xchg    ax, di                  ; DI = 3e
        call    text_fetch              ; AL = d
        pop     dx                      ; DX = f
        mov     bx, [cycle_top]
        inc     bx
        cmp     bx, CYCLE_SLOTS
        jae     .skip
        cmp     di, si
        jbe     .skip
        mov     [cycle_top], bx
        shl     bx, 1
        mov     ah, 0
        mov     [cycle_delay + bx], ax
        and     word [cycle_timer + bx], 0
        mov     [cycle_first + bx], dx
        mov     [cycle_start_offset + bx], si
        mov     [cycle_end_offset + bx], di
        sub     di, si
        mov     [cycle_length + bx], di
.skip:
        ret

; cycle_restore: the picture's colours back into the top slot's range, in working_palette and
; on the DAC at once, then the slot popped.
; Beyond the limits: skipped when no slot is active; a range that leaves the palette is cut at
; its end (palette_run).
cycle_restore:
        mov     bx, [cycle_top]
        cmp     bx, CYCLE_SLOTS
        jae     cycle_drop.skip
        shl     bx, 1
        mov     di, [cycle_start_offset + bx]
        mov     si, di
        mov     cx, [cycle_length + bx]
        mov     dl, [cycle_first + bx]
        call    restore_colours
        ; falls through to pop the slot

; cycle_drop: pops the top slot; its colours stay as they are.
; Beyond the limits: skipped when no slot is active.
cycle_drop:
        cmp     word [cycle_top], byte CYCLE_SLOTS
        jae     .skip
        dec     word [cycle_top]
.skip:
        ret

; palette_copy: operands source first a, source end b, destination t. The remap fields take
; 3a, 3b, t, 3t and 3b - 3a; then the picture's colours a..b-1 go onto t.., in working_palette
; and on the DAC at once.
; Beyond the limits: the remap fields are stored for every copy; the copy is skipped when b is
; not above a, and a destination range that would run past colour 255 stops at colour 255.
palette_copy:
        call    fetch_colour
        mov     [remap_src_offset], ax
        xchg    ax, si                  ; SI = 3a
        call    fetch_colour
        mov     [remap_src_end], ax
        sub     ax, si
        mov     [remap_length], ax
        xchg    ax, cx                  ; CX = 3b - 3a
        call    fetch_colour
        mov     [remap_dst_index], dx
        mov     [remap_dst_offset], ax
        xchg    ax, di                  ; DI = 3t
        test    cx, cx
        jle     cycle_drop.skip
        ; falls through

; restore_colours: CX bytes of picture_palette from palette offset SI into working_palette at
; palette offset DI, cut to the palette (palette_run on DI), then write_dac_run from register
; DL with the bytes written.
restore_colours:
        call    palette_run
        push    cx
        push    di
        add     di, working_palette
        call    copy_picture_colours
        pop     si
        pop     cx
        add     si, working_palette
        mov     al, dl
        jmp     write_dac_run

; palette_run: DI = palette offset, CX = length. Out: CX cut to the bytes that lie inside the
; 768 of a palette (0 when DI is at or past its end). Destroys: AX.
palette_run:
        mov     ax, PALETTE_SIZE
        sub     ax, di
        jbe     .outside
        cmp     cx, ax
        jbe     .inside
        xchg    cx, ax
.inside:
        ret
.outside:
        xor     cx, cx
        ret
