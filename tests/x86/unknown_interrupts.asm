; Calls interrupts the emulated PC does not provide (15h three times, 6 as an INT instruction,
; not the invalid opcode exception, and 33h once); AX must come back unchanged; then exits
; through INT 20h.
%include "guest.inc"
org 0
        mov     ax, 8800h
        int     15h
        int     15h
        int     15h
        int     6
        mov     [cs:ax_after], ax
        mov     ax, 0000h
        int     33h
        int     20h

        RESULTS_FOLLOW
ax_after:       dw 0
