/* A .COM program: one segment, loaded at offset 100h behind the PSP. Code,
   read-only data, constructors, data and .bss in that order; the heap runs
   from the end of .bss to below the stack at the top of the segment. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  /DISCARD/ : {
    *(.eh_frame .eh_frame_hdr .comment .note .note.*)
    *(.fini_array .fini_array.* .dtors)
  }
}
/* Start-up refuses to run unless 11 KiB lie between the end of .bss and the
   stack pointer (runtime.cpp: 10 KiB of stack, at least 1 KiB of heap), and
   DOS starts a .COM's stack at FFFEh at the highest. */
ASSERT(__bss_end + 11 * 1024 <= 0xFFFE, "KVL.COM: code, data and .bss leave no room for the heap and stack")
