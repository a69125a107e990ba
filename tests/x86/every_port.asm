; Reads and writes every port of the 65,536, a byte at a time.
%include "guest.inc"
org 0
        xor     dx, dx
.next:
        in      al, dx
        out     dx, al
        inc     dx
        jnz     .next
        EXIT    0
