/* The viewer runs from cartridge ROM; its data and stacks live in IWRAM. The album that the
   builder appends starts at viewer.bin's end rounded up to 512 bytes: __album_start. */
OUTPUT_FORMAT("elf32-littlearm")
OUTPUT_ARCH(arm)
ENTRY(_start)

MEMORY {
  rom   (rx)  : ORIGIN = 0x08000000, LENGTH = 32M
  iwram (rwx) : ORIGIN = 0x03000000, LENGTH = 0x7F00 - 0x400  /* stacks above */
}

SECTIONS {
  .text : {
    KEEP(*(.header))
    KEEP(*(.rodata.savetype))  /* the save-type text, which no code reads */
    *(.text .text.*)
    *(.glue_7 .glue_7t .vfp11_veneer .v4_bx)
    *(.rodata .rodata.*)
    . = ALIGN(4);
  } > rom

  .data : {
    __data_start = .;
    *(.data .data.*)
    *(.iwram .iwram.*)  /* code that runs from IWRAM */
    . = ALIGN(4);
    __data_end = .;
  } > iwram AT > rom
  __data_load = LOADADDR(.data);

  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  } > iwram

  __image_end = LOADADDR(.data) + SIZEOF(.data);
  /* viewer.bin ends in the trailer viewer-header appends (12 bytes, after padding to 4), and the
     builder puts the album at the next 512 bytes after the whole file. */
  __album_start = ALIGN(ALIGN(__image_end, 4) + 12, 512);
  /* The builder's mark (formats/AlbumFormat.h, MARK_BYTES) takes the last 20 bytes of the
     padding: a viewer that grows into them needs the padding rule changed on both sides. */
  __album_mark = __album_start - 20;
  ASSERT(__album_start - (ALIGN(__image_end, 4) + 12) >= 20, "no room for the album mark before __album_start")

  /DISCARD/ : { *(.ARM.exidx* .ARM.extab* .comment .note*) }
}
