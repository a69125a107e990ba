; The display services, each driving the adapter exactly as named: BIOS calls for the colour
; blocks, the DAC ports for runs of colours, input status 1 for the retrace, the CRT controller
; for start address and split.

; write_dac_block, read_dac_block: INT 10h function 10h, subfunction 12h (write) or 17h (read),
; all 256 registers from register 0, three bytes each, at ES:DX. Destroys: AX, BX, CX.
write_dac_block:
        mov     al, WRITE_DAC_BLOCK
        jmp     short dac_block
read_dac_block:
        mov     al, READ_DAC_BLOCK
dac_block:
        mov     ah, PALETTE_FUNCTIONS
        xor     bx, bx
        mov     cx, 256
        int     VIDEO_BIOS
        ret

; write_dac_run: AL = first register, DS:SI = CX component bytes. The register number to 3C8h,
; then the bytes one by one to 3C9h. Nothing at all for CX = 0. Destroys: AL, CX, DX, SI.
write_dac_run:
        jcxz    .done
        mov     dx, DAC_WRITE_INDEX
        out     dx, al
        inc     dx                      ; DAC_DATA
.component:
        lodsb
        out     dx, al
        loop    .component
.done:
        ret

; wait_retrace: waits while bit 3 of input status 1 is set, then until it is set: returns at
; the start of the next vertical retrace; one under way does not count. Destroys: AL, DX.
wait_retrace:
        mov     dx, INPUT_STATUS_1
.in_retrace:
        in      al, dx
        test    al, VERTICAL_RETRACE
        jnz     .in_retrace
.before_retrace:
        in      al, dx
        test    al, VERTICAL_RETRACE
        jz      .before_retrace
        ret

; set_start_address: BX = address. CRTC 0Ch takes the high byte, 0Dh the low byte, each in one
; 16-bit write of index and value; interrupts are off around the pair. Destroys: AX, DX.
set_start_address:
        mov     dx, CRTC_INDEX
        cli
        mov     al, CRTC_START_ADDRESS_HIGH
        mov     ah, bh
        out     dx, ax
        mov     al, CRTC_START_ADDRESS_LOW
        mov     ah, bl
        out     dx, ax
        sti
        ret

; set_line_compare: BX = line, of which the low nine bits count. Bits 0-7 to CRTC 18h; bit 8
; into bit 4 of the overflow register (07h); bit 6 of the maximum scan line register (09h)
; cleared; 07h and 09h are read, changed and written back with their other bits kept.
; Keeps BX, CX. Destroys: AL, DX.
set_line_compare:
        mov     dx, CRTC_INDEX
        mov     al, CRTC_LINE_COMPARE
        out     dx, al
        inc     dx
        mov     al, bl
        out     dx, al
        dec     dx
        mov     al, CRTC_OVERFLOW
        out     dx, al
        inc     dx
        in      al, dx
        and     al, ~OVERFLOW_LINE_COMPARE_BIT8 & 0xFF
        test    bh, 1
        jz      .bit8_clear
        or      al, OVERFLOW_LINE_COMPARE_BIT8
.bit8_clear:
        out     dx, al
        dec     dx
        mov     al, CRTC_MAX_SCAN_LINE
        out     dx, al
        inc     dx
        in      al, dx
        and     al, ~MAX_SCAN_LINE_COMPARE_BIT9 & 0xFF
        out     dx, al
        ret
