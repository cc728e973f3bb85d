/* PROFILE.COM's two handlers. INT 08h, the timer, runs at the rate the
   program sets (about 10 kHz): each tick is one sample of where the CPU
   was, counted by the segment it ran in and, within the profiled program's
   segment, by the 8-byte block of its offset; every tick that the BIOS
   clock's own rate would have made is passed on to the BIOS. INT 21h counts
   each DOS call by function, and for reads and writes (3Fh, 40h) the bytes
   asked, apart for the profiled program and for the rest; then it goes on
   to DOS. The profiled program is the one whose code segment makes the
   first DOS call that is not this program's own. */
        .code16
        .section .text.kvl_profile_tick, "ax"
        .globl  kvl_profile_tick
kvl_profile_tick:
        pushw   %bp
        movw    %sp, %bp
        pushw   %ax
        pushw   %bx
        addl    $1, %cs:kvl_profile_samples
        movw    4(%bp), %ax             /* the interrupted CS */
        cmpw    %cs:kvl_profile_child, %ax
        jne     1f
        movw    2(%bp), %bx             /* the interrupted IP */
        shrw    $3, %bx
        shlw    $1, %bx
        addw    $1, %cs:kvl_profile_blocks(%bx)
        addl    $1, %cs:kvl_profile_in_child
        jmp     3f
1:      movw    %cs, %bx
        cmpw    %bx, %ax
        jne     2f
        addl    $1, %cs:kvl_profile_in_own
        jmp     3f
2:      cmpw    $0xF000, %ax
        jb      4f
        addl    $1, %cs:kvl_profile_in_bios
        jmp     3f
4:      addl    $1, %cs:kvl_profile_in_other
3:      movw    %cs:kvl_profile_divisor, %ax
        addw    %ax, %cs:kvl_profile_clock
        jc      5f
        movb    $0x20, %al              /* end of interrupt, BIOS not called */
        outb    %al, $0x20
        popw    %bx
        popw    %ax
        popw    %bp
        iretw
5:      popw    %bx
        popw    %ax
        popw    %bp
        ljmp    *%cs:kvl_profile_old_tick

        .section .text.kvl_profile_dos, "ax"
        .globl  kvl_profile_dos
kvl_profile_dos:
        pushw   %bp
        movw    %sp, %bp
        pushw   %bx
        pushw   %si
        movw    4(%bp), %bx             /* the caller's CS */
        movw    %cs, %si
        cmpw    %si, %bx
        je      9f                      /* this program's own calls */
        cmpw    $0, %cs:kvl_profile_child
        jne     1f
        movw    %bx, %cs:kvl_profile_child
1:      xorw    %si, %si                /* 0: the profiled program, 1024: the rest */
        cmpw    %cs:kvl_profile_child, %bx
        je      2f
        movw    $1024, %si
2:      movb    %ah, %bl
        xorb    %bh, %bh
        shlw    $2, %bx
        addw    %si, %bx
        addl    $1, %cs:kvl_profile_calls(%bx)
        cmpb    $0x3F, %ah
        je      3f
        cmpb    $0x40, %ah
        jne     9f
3:      addw    %cx, %cs:kvl_profile_bytes(%bx)
        adcw    $0, %cs:kvl_profile_bytes+2(%bx)
9:      popw    %si
        popw    %bx
        popw    %bp
        ljmp    *%cs:kvl_profile_old_dos

        .data
        .globl  kvl_profile_old_tick, kvl_profile_old_dos, kvl_profile_divisor
        .globl  kvl_profile_child, kvl_profile_clock
        .globl  kvl_profile_samples, kvl_profile_in_child, kvl_profile_in_own
        .globl  kvl_profile_in_bios, kvl_profile_in_other
        .p2align 2
kvl_profile_old_tick:   .long 0
kvl_profile_old_dos:    .long 0
kvl_profile_samples:    .long 0
kvl_profile_in_child:   .long 0
kvl_profile_in_own:     .long 0
kvl_profile_in_bios:    .long 0
kvl_profile_in_other:   .long 0
kvl_profile_divisor:    .word 0
kvl_profile_clock:      .word 0
kvl_profile_child:      .word 0

        .bss
        .globl  kvl_profile_blocks, kvl_profile_calls, kvl_profile_bytes
        .p2align 2
kvl_profile_blocks:     .skip 8192 * 2
kvl_profile_calls:      .skip 512 * 4
kvl_profile_bytes:      .skip 512 * 4

        .section .note.GNU-stack, "", @progbits
