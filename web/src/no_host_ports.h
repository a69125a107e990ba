/* Compiled into libx86emu for the page, in place of <sys/io.h>: the host's own I/O ports, which
   the library reaches only for ports a program has been granted. The x86 engine grants none,
   and a page has no ports: reads give all ones, writes go nowhere. */
#pragma once
static inline unsigned char inb(unsigned short port) { (void)port; return 0xFF; }
static inline unsigned short inw(unsigned short port) { (void)port; return 0xFFFF; }
static inline unsigned int inl(unsigned short port) { (void)port; return 0xFFFFFFFFu; }
static inline void outb(unsigned char value, unsigned short port) { (void)value; (void)port; }
static inline void outw(unsigned short value, unsigned short port) { (void)value; (void)port; }
static inline void outl(unsigned int value, unsigned short port) { (void)value; (void)port; }
