/* SPY.COM's INT 21h handler: at the first opening (AH=3Dh) of a name that
   ends in DIRS.LST, it notes the Ctrl-Break checking (asked of the handler
   it replaced) and whether INT 23h and INT 24h point into the caller's
   segment (DS: the name is the caller's), then chains to that handler. At
   the kvl_spy_hold-th such opening (0: none) it first writes M to port E9h
   (the genuine DOS's host acts on it) and waits 3 s of timer ticks, more
   than the 2 s in which DOS takes a floppy for unchanged. */
        .code16
        .section .text.kvl_spy_dos, "ax"
        .globl  kvl_spy_dos
kvl_spy_dos:
        cmpb    $0x3D, %ah
        jne     9f
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %si
        pushw   %di
        pushw   %es
        cld
        movw    %dx, %si
1:      cmpb    $0, (%si)
        je      2f
        incw    %si
        jmp     1b
2:      subw    $8, %si
        jc      8f
        cmpw    %dx, %si
        jb      8f
        pushw   %cs
        popw    %es
        movw    $kvl_spy_name, %di
        movw    $8, %cx
        repe cmpsb
        jne     8f
        incb    %cs:kvl_spy_opens
        movb    %cs:kvl_spy_opens, %al
        cmpb    %cs:kvl_spy_hold, %al
        jne     3f
        movb    $'M', %al
        outb    %al, $0xE9
        sti
        xorw    %ax, %ax
        movw    %ax, %es
        movw    %es:0x46C, %bx
4:      movw    %es:0x46C, %ax
        subw    %bx, %ax
        cmpw    $55, %ax
        jb      4b
        cli
3:      cmpb    $0, %cs:kvl_spy_seen
        jne     8f
        movb    $1, %cs:kvl_spy_seen
        movw    $0x3300, %ax
        pushfw
        lcall   *%cs:kvl_spy_old
        movb    %dl, %cs:kvl_spy_break
        movw    %ds, %bx
        xorw    %ax, %ax
        movw    %ax, %es
        cmpw    %bx, %es:0x8E
        sete    %cs:kvl_spy_23
        cmpw    %bx, %es:0x92
        sete    %cs:kvl_spy_24
8:      popw    %es
        popw    %di
        popw    %si
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
9:      ljmp    *%cs:kvl_spy_old

        .data
        .globl  kvl_spy_old, kvl_spy_name, kvl_spy_seen, kvl_spy_break, kvl_spy_23, kvl_spy_24
        .globl  kvl_spy_opens, kvl_spy_hold
kvl_spy_old:
        .long   0
kvl_spy_name:
        .ascii  "DIRS.LST"
kvl_spy_seen:
        .byte   0
kvl_spy_break:
        .byte   0
kvl_spy_23:
        .byte   0
kvl_spy_24:
        .byte   0
kvl_spy_opens:
        .byte   0
kvl_spy_hold:
        .byte   0

        .section .note.GNU-stack, "", @progbits
