; Stores the registers as DOS started the program, the first bytes of the program segment
; prefix, and what FFFF:0010 and up reach (the wrap onto 0000:0000), then exits.
%include "guest.inc"
org 0

        mov     [cs:saved_ds], ds
        mov     [cs:saved_ax], ax
        mov     [cs:saved_bx], bx
        mov     [cs:saved_cx], cx
        mov     [cs:saved_dx], dx
        mov     [cs:saved_si], si
        mov     [cs:saved_di], di
        mov     [cs:saved_bp], bp
        mov     [cs:saved_sp], sp
        mov     [cs:saved_ss], ss
        mov     [cs:saved_es], es
        mov     [cs:saved_cs], cs
        pushf
        pop     word [cs:saved_flags]
        mov     ax, [ds:0]              ; DS is the PSP: INT 20h at its start
        mov     [cs:psp_int20], ax
        mov     ax, [ds:2]
        mov     [cs:psp_memory_top], ax
        mov     ax, 0FFFFh
        mov     es, ax
        mov     byte [es:0510h], 5Ah   ; = 0000:0500, just past the BIOS data area
        mov     ax, [es:0010h]          ; = 0000:0000, vector 0's offset
        mov     [cs:wrapped_word], ax
        EXIT    0

        RESULTS_FOLLOW
saved_ax:       dw 0
saved_bx:       dw 0
saved_cx:       dw 0
saved_dx:       dw 0
saved_si:       dw 0
saved_di:       dw 0
saved_bp:       dw 0
saved_sp:       dw 0
saved_cs:       dw 0
saved_ds:       dw 0
saved_es:       dw 0
saved_ss:       dw 0
saved_flags:    dw 0
psp_int20:      dw 0
psp_memory_top: dw 0
wrapped_word:   dw 0
