; Jumps into the graphics window of video memory.
%include "guest.inc"
org 0
        jmp     0A000h:0000h
