; Jumps into the ROM where the emulated BIOS has no entry point.
%include "guest.inc"
org 0
        jmp     0F000h:0100h
