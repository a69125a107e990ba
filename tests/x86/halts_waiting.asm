; Halts with interrupts on, but no interrupt can come: time moves only at reads of 3DAh.
%include "guest.inc"
org 0
        sti
        hlt
        EXIT    0
