// The handheld's memory map and registers, by name, with the few helpers the viewer uses.
#pragma once

#include <stdint.h>

#define INLINE static inline __attribute__((always_inline))

// --- Memory --------------------------------------------------------------------------------
#define MEM_IO 0x04000000u
#define MEM_PALETTE 0x05000000u
#define MEM_VRAM 0x06000000u
#define MEM_OAM 0x07000000u
#define MEM_ROM 0x08000000u
#define MEM_SRAM 0x0E000000u        // battery-backed save memory, 8 bits wide
#define ROM_SPACE_SIZE 0x02000000u  // 32 MB of cartridge address space

#define SCREEN_WIDTH 240
#define SCREEN_HEIGHT 160

#define BG_PALETTE ((volatile uint16_t*)MEM_PALETTE)
#define MODE3_SCREEN ((volatile uint16_t*)MEM_VRAM)
#define MODE4_PAGE_SIZE 0xA000u
#define MODE4_PAGE(page) ((volatile uint8_t*)(MEM_VRAM + (page)*MODE4_PAGE_SIZE))

// Sprites: their own palette after the background's; in the bitmap modes their tiles can only
// live above both mode-4 pages, from tile 512 on.
#define OBJ_PALETTE ((volatile uint16_t*)(MEM_PALETTE + 0x200u))
#define OBJ_BITMAP_FIRST_TILE 512
#define OBJ_TILE(index) ((volatile uint32_t*)(MEM_VRAM + 0x10000u + (index)*32u))  // 4 bits a pixel
#define OAM ((volatile uint16_t*)MEM_OAM)  // 128 entries of 4 halfwords, the last unused here
#define OAM_ENTRIES 128
#define SRAM ((volatile uint8_t*)MEM_SRAM)

// --- Registers -----------------------------------------------------------------------------
#define REG16(offset) (*(volatile uint16_t*)(MEM_IO + (offset)))
#define REG32(offset) (*(volatile uint32_t*)(MEM_IO + (offset)))

#define REG_DISPCNT REG16(0x000)
#define REG_DISPSTAT REG16(0x004)
#define REG_VCOUNT REG16(0x006)
#define REG_BLDCNT REG16(0x050)
#define REG_BLDY REG16(0x054)
#define REG_DMA3SAD REG32(0x0D4)
#define REG_DMA3DAD REG32(0x0D8)
#define REG_DMA3CNT REG32(0x0DC)
#define REG_KEYINPUT REG16(0x130)
#define REG_IE REG16(0x200)
#define REG_IF REG16(0x202)
#define REG_WAITCNT REG16(0x204)
#define REG_IME REG16(0x208)

// The BIOS's copy of acknowledged interrupts (for IntrWait) and the address of our handler.
#define BIOS_IRQ_FLAGS (*(volatile uint16_t*)0x03007FF8u)
#define BIOS_IRQ_HANDLER (*(void (*volatile*)(void))0x03007FFCu)

// DISPCNT
#define DCNT_MODE3 0x0003u
#define DCNT_MODE4 0x0004u
#define DCNT_PAGE 0x0010u    // mode 4 shows its second page
#define DCNT_OBJ_1D 0x0040u  // sprite tiles one after another
#define DCNT_FORCED_BLANK 0x0080u
#define DCNT_BG2 0x0400u
#define DCNT_OBJ 0x1000u

// BLDCNT: first targets, and the effect applied to them; BLDY 0..16 sets how far.
#define BLD_BG2 0x0004u
#define BLD_BACKDROP 0x0020u
#define BLD_DARKEN 0x00C0u
#define BLDY_MAX 16

// Sprite attributes
#define ATTR0_HIDE 0x0200u
#define ATTR0_WIDE 0x4000u
#define ATTR1_SIZE_32x16 0x8000u  // with ATTR0_WIDE
#define ATTR_Y_MASK 0x00FFu
#define ATTR_X_MASK 0x01FFu

// DISPSTAT
#define DSTAT_VBLANK_IRQ 0x0008u

// Interrupts
#define IRQ_VBLANK 0x0001u

// DMA control, upper half of DMAxCNT
#define DMA_SRC_FIXED (2u << 23)
#define DMA_16BIT 0u
#define DMA_32BIT (1u << 26)
#define DMA_ENABLE (1u << 31)

// WAITCNT: save memory at 8 cycles; cartridge ROM at 4 cycles first access, 2 sequential (the
// power-on speeds, which the slowest flash cartridges need); the prefetch buffer on.
#define WAIT_SRAM_8 0x0003u
#define WAIT_ROM_FIRST_4 0x0000u
#define WAIT_ROM_SEQUENTIAL_2 0x0000u
#define WAIT_PREFETCH 0x4000u

// Keys, as bits of KEYINPUT (a pressed key reads 0).
#define KEY_A 0x0001u
#define KEY_B 0x0002u
#define KEY_SELECT 0x0004u
#define KEY_START 0x0008u
#define KEY_RIGHT 0x0010u
#define KEY_LEFT 0x0020u
#define KEY_UP 0x0040u
#define KEY_DOWN 0x0080u
#define KEY_R 0x0100u
#define KEY_L 0x0200u
#define KEY_ALL 0x03FFu

// 15-bit colour: red in bits 0-4, green 5-9, blue 10-14.
#define RGB15(r, g, b) ((uint16_t)((r) | ((g) << 5) | ((b) << 10)))

// --- Helpers -------------------------------------------------------------------------------

// Copies whole 32-bit words with DMA channel 3; the CPU waits until it is done.
INLINE void DmaCopy32(volatile void* dst, const volatile void* src, uint32_t words) {
  if (words == 0) return;  // a count of 0 would mean 65536
  REG_DMA3SAD = (uint32_t)src;
  REG_DMA3DAD = (uint32_t)dst;
  REG_DMA3CNT = DMA_ENABLE | DMA_32BIT | words;
}

// Copies 16-bit halfwords with DMA channel 3, for rows that start between two words.
INLINE void DmaCopy16(volatile void* dst, const volatile void* src, uint32_t halfwords) {
  if (halfwords == 0) return;
  REG_DMA3SAD = (uint32_t)src;
  REG_DMA3DAD = (uint32_t)dst;
  REG_DMA3CNT = DMA_ENABLE | DMA_16BIT | halfwords;
}

// Fills whole 32-bit words with one value.
INLINE void DmaFill32(volatile void* dst, uint32_t value, uint32_t words) {
  static volatile uint32_t source;
  if (words == 0) return;
  source = value;
  REG_DMA3SAD = (uint32_t)&source;
  REG_DMA3DAD = (uint32_t)dst;
  REG_DMA3CNT = DMA_ENABLE | DMA_32BIT | DMA_SRC_FIXED | words;
}

// Sleeps until the next vertical blank begins (BIOS VBlankIntrWait; needs the vblank interrupt).
INLINE void WaitForVBlank(void) {
#ifdef __thumb__
  __asm__ volatile("swi 0x05" ::: "r0", "r1", "r2", "r3", "memory");
#else
  __asm__ volatile("swi 0x050000" ::: "r0", "r1", "r2", "r3", "memory");
#endif
}

// The keys held now, as KEY_ bits set.
INLINE uint16_t KeysHeld(void) { return (uint16_t)(~REG_KEYINPUT & KEY_ALL); }
