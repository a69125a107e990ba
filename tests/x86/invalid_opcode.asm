; An instruction no processor has: UD2, the opcode reserved to raise invalid opcode.
%include "guest.inc"
org 0
        ud2
        EXIT    0
