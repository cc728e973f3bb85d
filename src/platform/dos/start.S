/* The start of KVL.COM and its few routines that must be written in
   assembly: calls of DOS and BIOS interrupts with every register the call
   may change saved around it, and the program's Ctrl-C and disk-error
   handlers. gcc's -m16 code addresses with 32 bits: the upper half of %esp
   is kept zero, and the direction flag clear. */
        .section .start, "ax"
        .globl  _start
/* First, in 8086 code: a 386 or later, or a message and status 1. The
   FLAGS bits 12 to 15 are always set on an 8086 and always clear in real
   mode on a 286. The assembler refuses any later opcode up to the verdict:
   an 8086 or 286 must reach the message. */
        .code16
        .arch   i8086
_start:
        cld
        pushfw                  /* the flags as DOS gave them, put back */
        pushfw
        popw    %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      no_386
        movw    $0xF000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        testw   $0xF000, %ax
        jz      no_386
        popfw
        jmp     is_386
no_386:
        movw    $no_386_message, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21
no_386_message:
        .ascii  "KVL needs a 386 or later.\r\n$"

        .arch   default
        .code16gcc
is_386:
        movzwl  %sp, %esp
        /* .bss cleared: nothing in it is set before this. */
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   kvl_dos_start
        /* kvl_dos_start ends the process itself. */
1:      hlt
        jmp     1b

        .text
/* void kvl_interrupt_NN(DosRegisters* registers): loads ax, bx, cx, dx, si,
   di, ds and es from the structure, calls the interrupt and stores them
   back with the flags. EXEC on DOS 2 keeps only CS:IP: SS:SP are kept in
   the code segment. */
        .macro  INTERRUPT number
        .section .text.kvl_interrupt_\number, "ax"
        .globl  kvl_interrupt_\number
kvl_interrupt_\number:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        movl    %esp, %cs:saved_esp
        movw    %ss, %cs:saved_ss
        movl    24(%esp), %ebp
        movw    0(%ebp), %ax
        movw    2(%ebp), %bx
        movw    4(%ebp), %cx
        movw    6(%ebp), %dx
        movw    8(%ebp), %si
        movw    10(%ebp), %di
        movw    14(%ebp), %es
        movw    12(%ebp), %ds
        int     $\number
        movw    %cs:saved_ss, %ss
        movl    %cs:saved_esp, %esp
        cld
        pushfw
        movl    26(%esp), %ebp
        movw    %ax, 0(%ebp)
        popw    %ax
        movw    %ax, 16(%ebp)
        movw    %bx, 2(%ebp)
        movw    %cx, 4(%ebp)
        movw    %dx, 6(%ebp)
        movw    %si, 8(%ebp)
        movw    %di, 10(%ebp)
        movw    %ds, 12(%ebp)
        movw    %es, 14(%ebp)
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl
        .endm

        INTERRUPT 0x10
        INTERRUPT 0x16
        INTERRUPT 0x21

/* INT 23h (Ctrl-C, Ctrl-Break): ignored while KVL runs. */
        .section .text.kvl_ctrl_c_handler, "ax"
        .globl  kvl_ctrl_c_handler
kvl_ctrl_c_handler:
        iretw

/* INT 24h (a disk error): never "Abort, Retry, Ignore". The error code
   (DI) is kept for the failure's kind, and the call fails (AL=3) where DOS
   allows that (AH bit 3; DOS 2 never does), else it is ignored (AL=0): the
   program raises a failure either way once the call returns. */
        .section .text.kvl_disk_error_handler, "ax"
        .globl  kvl_disk_error_handler
kvl_disk_error_handler:
        movw    %di, %cs:kvl_disk_error
        movb    $3, %al
        testb   $0x08, %ah
        jnz     1f
        movb    $0, %al
1:      iretw

        .data
saved_esp:
        .long   0
saved_ss:
        .word   0
        .globl  kvl_disk_error
kvl_disk_error:
        .word   0xFFFF

        .section .note.GNU-stack, "", @progbits
