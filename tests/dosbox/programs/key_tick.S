/* KEYSTUF.COM's timer-tick handler (INT 1Ch): once kvl_key_ticks ticks
   have passed, it puts the keys of kvl_keys into the BIOS keyboard buffer
   (INT 16h AH=05h), then chains to the handler it replaced. */
        .code16
        .section .text.kvl_key_tick, "ax"
        .globl  kvl_key_tick
kvl_key_tick:
        cmpw    $0, %cs:kvl_key_ticks
        je      2f
        decw    %cs:kvl_key_ticks
        jnz     2f
        pushw   %ax
        pushw   %cx
        pushw   %si
        movw    $kvl_keys, %si
1:      movb    %cs:(%si), %cl
        testb   %cl, %cl
        jz      3f
        xorb    %ch, %ch
        movw    $0x0500, %ax
        int     $0x16
        incw    %si
        jmp     1b
3:      popw    %si
        popw    %cx
        popw    %ax
2:      ljmp    *%cs:kvl_key_old_tick

        .data
        .globl  kvl_key_ticks, kvl_keys, kvl_key_old_tick
kvl_key_ticks:
        .word   0
kvl_key_old_tick:
        .long   0
kvl_keys:
        .fill   16, 1, 0

        .section .note.GNU-stack, "", @progbits
