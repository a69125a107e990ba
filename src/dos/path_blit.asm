PATH_RUNS               equ 64          ; runs of the path blit_path lists on its stack
PATH_RUN_LIST_SIZE      equ 2 * (PATH_RUNS + 1)

; blit_path: the visible strip to the screen along the path. For each row r in order, R :=
; R + row_step[r] (mod 65,536); then for each column j in order, frame_buffer[column_offset[j]
; + R] := strip row r, column j. The last write to a screen byte stays; offsets wrap inside the
; 65,536-byte window; the hidden margin is skipped.
; A hand-drawn path is mostly runs of points one byte apart, the same in every row, so the path
; is first cut into runs (list_path_runs) and each row goes run by run as one string move: words,
; bytes where a run crosses the end of the window. The bytes land as column by column, in the
; same order. A path of more runs than the list holds, or of short runs, goes column by column.
blit_path:
        call    strip_geometry          ; BX = path_width, DX = L, CX = rows
        jcxz    .done
        test    bx, bx
        jz      .done
        push    bp
        sub     sp, PATH_RUN_LIST_SIZE
        mov     bp, sp
        push    cx
        call    list_path_runs
        pop     cx
        push    GRAPHICS_SEGMENT
        pop     es
        mov     si, scroll_buffer
        xor     ax, ax                  ; AX = R
        mov     bx, row_step
.row:
        add     ax, [bx]
        inc     bx
        inc     bx
        push    bx
        push    cx
        push    bp
        mov     bx, column_offset
        cmp     word [bp], 0
        je      .columns
.run:
        mov     cx, [bp]                ; columns of the run, 0 after the last
        jcxz    .row_done
        inc     bp
        inc     bp
        mov     di, [bx]
        add     di, ax
        add     bx, cx
        add     bx, cx
        mov     dx, di
        add     dx, cx
        jc      .bytes                  ; past FFFFh: a word there would leave the segment
        shr     cx, 1
        rep     movsw
        adc     cx, cx
.bytes:
        rep     movsb
        jmp     short .run
.columns:
        mov     cx, [bp + 2]            ; path_width
.column:
        mov     di, [bx]
        add     di, ax
        movsb
        inc     bx
        inc     bx
        loop    .column
.row_done:
        pop     bp
        pop     cx
        pop     bx
        add     si, [glyph_width]       ; over the hidden margin (L - path_width)
        loop    .row
        add     sp, PATH_RUN_LIST_SIZE
        pop     bp
.done:
        ret

; list_path_runs: BX = path_width (1..8,001), SS:BP = the run list, PATH_RUN_LIST_SIZE bytes.
; Cuts column_offset into runs of points one byte apart (mod 65,536) and lists their lengths in
; order, a 0 after the last. A path of more runs than the list holds, or of runs shorter than 3
; columns on average, gets the list 0, path_width: column by column.
; Destroys: AX, CX, DX, SI, DI, ES.
list_path_runs:
        push    ds
        pop     es
        mov     di, column_offset
        mov     cx, bx                  ; CX = columns from the run's first on
        xor     si, si                  ; SI = byte place in the list
.run:
        cmp     si, PATH_RUN_LIST_SIZE - 2
        je      .too_many
        mov     dx, di
        mov     ax, [di]
        scasw                           ; the first column: ZF set
        jmp     short .taken
.next:
        inc     ax
        scasw                           ; does the next point follow?
.taken:
        loope   .next                   ; one column more taken; on while the points follow
        je      .counted                ; all columns taken
        dec     di                      ; the column that did not follow starts the next run
        dec     di
        inc     cx
.counted:
        mov     ax, di
        sub     ax, dx
        shr     ax, 1
        mov     [bp + si], ax
        inc     si
        inc     si
        jcxz    .listed
        jmp     short .run
.listed:
        mov     [bp + si], cx
        ; A run costs about as much as two columns one by one: runs pay from 3 columns on.
        mov     ax, si
        shr     ax, 1
        add     ax, si                  ; 3 x runs
        cmp     bx, ax
        jb      .too_many
        ret
.too_many:
        mov     word [bp], 0
        mov     [bp + 2], bx
        ret
