; vgaintro's presentation: the whole intro as 16-bit real-mode code for an MS-DOS PC with VGA,
; assembled into the code area of the intro image (image offsets 0x00000-0x00776).
;
;   nasm -f bin -I src/dos/ -l presentation.lst -o presentation.bin src/dos/presentation.asm
;
; Conventions of every routine unless its header says otherwise:
; - DS holds the data block's segment on entry and on return; block fields are addressed by
;   their block offsets (layout.inc). The sheet, the picture, the frame buffer and the text
;   screen are reached through ES or a DS loaded for one copy and restored.
; - The direction flag is clear.
; - AX, BX, CX, DX, SI, DI and ES may be destroyed; BP, DS, SS and SP are kept.
; - Nothing in the code area is read or written as data except the vector slot.
;
; Where the data leaves the limits a well-formed intro keeps, each routine says in its header
; what it does; the README has the table.

        cpu     286
        bits    16
        org     0

%include "hardware.inc"
%include "layout.inc"
%include "measure_points.inc"
%include "system_services.asm"

%ifndef PRESENTATION_VERSION
  %define PRESENTATION_VERSION "0.0.0"
%endif

; --- 0x00000: the executable's entry ---
        jmp     word run_intro

; --- 0x00003: the vector slot, zero in the image; install_key_filter fills it ---
%if ($ - $$) != vector_slot
  %error "the vector slot must follow the 3-byte entry jump"
%endif
        dw      0, 0

; --- 0x00007: the routines; the keyboard filter comes first, at CS:0007 ---
%include "key_filter.asm"
%include "run_intro.asm"
%include "effect_dispatch.asm"
%include "closing_screen.asm"
%include "show_picture.asm"
%include "picture_routines.asm"
%include "fades.asm"
%include "tiles.asm"
%include "split_screen.asm"
%include "scroll_frame.asm"
%include "text_fetch.asm"
%include "palette_commands.asm"
%include "colour_cycling.asm"
%include "strip_geometry.asm"
%include "glyph_draw.asm"
%include "strip_shift.asm"
%include "path_blit.asm"
%include "display_services.asm"
%include "copy_bytes.asm"
        measured_wait_routine

; The presentation's name and version, never read by the program; inspect finds it here.
presentation_signature:
        db      "vgaintro presentation ", PRESENTATION_VERSION
routines_end:

; The code area is exactly 1,911 bytes: a program that grows past it fails to assemble.
        times   zero_bytes - (routines_end - $$) db 0
