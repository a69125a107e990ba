; The keyboard BIOS and DOS services, each a few bytes at its only place of use, so macros.

; set_video_mode MODE: INT 10h function 00h. Clears video memory, loads the mode's palette,
; start address 0 and no split. Destroys: AX (and what the BIOS destroys).
%macro set_video_mode 1
        mov     ax, (SET_VIDEO_MODE << 8) | %1
        int     VIDEO_BIOS
%endmacro

; key_available: INT 16h function 01h; ZF clear when the buffer holds a key, which stays there.
%macro key_available 0
        mov     ah, CHECK_KEY
        int     KEYBOARD_BIOS
%endmacro

; read_key: INT 16h function 00h; takes the oldest key out of the buffer. Destroys: AX.
%macro read_key 0
        mov     ah, READ_KEY
        int     KEYBOARD_BIOS
%endmacro

; print_dollar_string: INT 21h function 09h, the text at DS:DX up to its first "$".
%macro print_dollar_string 0
        mov     ah, PRINT_DOLLAR_STRING
        int     DOS
%endmacro

; exit_program CODE: INT 21h function 4Ch; does not return.
%macro exit_program 1
        mov     ax, (TERMINATE << 8) | %1
        int     DOS
%endmacro
