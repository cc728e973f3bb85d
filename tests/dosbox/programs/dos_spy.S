/* SPY.COM's INT 21h handler: at the first opening (AH=3Dh) of a name that
   ends in DIRS.LST, it notes the Ctrl-Break checking (asked of the handler
   it replaced) and whether INT 23h and INT 24h point into the caller's
   segment (DS: the name is the caller's), then chains to that handler. At
   the kvl_spy_hold-th such opening (0: none) it first writes M to port E9h
   (the genuine DOS's host acts on it) and waits 3 s of timer ticks, more
   than the 2 s in which DOS takes a floppy for unchanged; with kvl_spy_call
   41h it holds at the deletions (AH=41h) of such a name instead. With
   kvl_spy_memory 1, the next resize (AH=4Ah) of the block first resized
   to 1000h paragraphs (KVL.COM's claim-back after its shrink and EXEC)
   finds the block's memory control block damaged (its type byte X), until
   the program ends (AH=4Ch). */
        .code16
        .section .text.kvl_spy_dos, "ax"
        .globl  kvl_spy_dos
kvl_spy_dos:
        cmpb    $0x4A, %ah
        je      10f
        cmpb    $0x4C, %ah
        je      20f
        cmpb    $0x3D, %ah
        je      5f
        cmpb    $0x41, %ah
        jne     9f
        cmpb    %ah, %cs:kvl_spy_call
        jne     9f
5:      pushw   %ax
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
        cmpb    %ah, %cs:kvl_spy_call
        jne     3f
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
10:     cmpb    $1, %cs:kvl_spy_memory
        jne     11f
        cmpw    $0x1000, %bx
        jne     9f
        movb    $2, %cs:kvl_spy_memory
        movw    %es, %cs:kvl_spy_arena
        jmp     9f
11:     cmpb    $2, %cs:kvl_spy_memory
        jne     9f
        pushw   %ax
        movw    %es, %ax
        cmpw    %ax, %cs:kvl_spy_arena
        popw    %ax
        jne     9f
        movb    $3, %cs:kvl_spy_memory
        pushw   %ax
        pushw   %ds
        movw    %es, %ax
        decw    %ax
        movw    %ax, %cs:kvl_spy_arena
        movw    %ax, %ds
        movb    0, %al
        movb    %al, %cs:kvl_spy_arena_type
        movb    $'X', 0
        popw    %ds
        popw    %ax
        jmp     9f
20:     cmpb    $3, %cs:kvl_spy_memory
        jne     9f
        movb    $4, %cs:kvl_spy_memory
        pushw   %ax
        pushw   %ds
        movw    %cs:kvl_spy_arena, %ax
        movw    %ax, %ds
        movb    %cs:kvl_spy_arena_type, %al
        movb    %al, 0
        popw    %ds
        popw    %ax
9:      ljmp    *%cs:kvl_spy_old

        .data
        .globl  kvl_spy_old, kvl_spy_name, kvl_spy_seen, kvl_spy_break, kvl_spy_23, kvl_spy_24
        .globl  kvl_spy_opens, kvl_spy_hold, kvl_spy_call, kvl_spy_memory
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
kvl_spy_call:
        .byte   0x3D
kvl_spy_memory:
        .byte   0
kvl_spy_arena_type:
        .byte   0
kvl_spy_arena:
        .word   0

        .section .note.GNU-stack, "", @progbits
