@ Cartridge header and start-up: stacks, .data and .bss in IWRAM, then main() in Thumb.
@ The complement byte at 0xBD is filled in by the build (viewer-header), after linking.

        .syntax unified
        .arm

        .equ MODE_IRQ, 0x12
        .equ MODE_SVC, 0x13
        .equ MODE_SYS, 0x1F
        .equ IRQS_OFF, 0xC0                 @ I and F bits of CPSR

        @ Stacks at the top of IWRAM, below the BIOS's own area.
        .equ STACK_IRQ, 0x03007FA0
        .equ STACK_SVC, 0x03007FE0
        .equ STACK_SYS, 0x03007F00

        .section .header, "ax", %progbits
        .global _start
_start:
        b       Reset                       @ 0x00: entry
        .incbin "cartridge-logo.bin"        @ 0x04: the logo the BIOS checks (156 bytes)
        .ascii  "ZELVIK ALBUM"              @ 0xA0: title, 12 characters
        .ascii  "ZALB"                      @ 0xAC: game code
        .ascii  "00"                        @ 0xB0: maker code
        .byte   0x96                        @ 0xB2: fixed value
        .byte   0                           @ 0xB3: main unit
        .byte   0                           @ 0xB4: device type
        .space  7                           @ 0xB5: reserved
        .byte   0                           @ 0xBC: software version
        .byte   0                           @ 0xBD: complement, set by the build
        .space  2                           @ 0xBE: reserved

@ 0xC0. Not a branch: some loaders take a branch here for the sign of a multiboot image.
Reset:
        mov     r0, #(MODE_IRQ | IRQS_OFF)
        msr     cpsr_c, r0
        ldr     sp, =STACK_IRQ
        mov     r0, #(MODE_SVC | IRQS_OFF)
        msr     cpsr_c, r0
        ldr     sp, =STACK_SVC
        mov     r0, #MODE_SYS
        msr     cpsr_c, r0
        ldr     sp, =STACK_SYS

        ldr     r0, =__data_load            @ initialised data: ROM -> IWRAM
        ldr     r1, =__data_start
        ldr     r2, =__data_end
1:      cmp     r1, r2
        ldrlo   r3, [r0], #4
        strlo   r3, [r1], #4
        blo     1b

        ldr     r1, =__bss_start            @ zeroed data
        ldr     r2, =__bss_end
        mov     r3, #0
2:      cmp     r1, r2
        strlo   r3, [r1], #4
        blo     2b

        ldr     r0, =main
        mov     lr, pc
        bx      r0
3:      b       3b                          @ main never returns
        .ltorg

@ Interrupt handler, called by the BIOS in IRQ mode (ARM state) through 0x03007FFC.
@ Acknowledges what is pending and records it where the BIOS's IntrWait looks.
        .text
        .global IrqHandler
        .type   IrqHandler, %function
        .equ REG_BASE, 0x04000000
        .equ REG_IE_IF, 0x200               @ IE in the low half, IF in the high half
        .equ BIOS_IRQ_FLAGS_FROM_REG_BASE, -8   @ 0x03FFFFF8, a mirror of 0x03007FF8
IrqHandler:
        mov     r0, #REG_BASE
        ldr     r1, [r0, #REG_IE_IF]
        and     r1, r1, r1, lsr #16         @ enabled and raised
        add     r2, r0, #REG_IE_IF
        strh    r1, [r2, #2]                @ acknowledge in IF
        ldrh    r2, [r0, #BIOS_IRQ_FLAGS_FROM_REG_BASE]
        orr     r2, r2, r1
        strh    r2, [r0, #BIOS_IRQ_FLAGS_FROM_REG_BASE]
        bx      lr
        .size   IrqHandler, . - IrqHandler
