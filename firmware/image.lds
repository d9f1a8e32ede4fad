/* The layout of the driver's ELF image before objcopy turns it into PE32+: code, one data
   section that also holds the constructor table and what would be .bss (the PE loader zeroes
   nothing for us), then the dynamic relocations gnu-efi's start code applies. */
OUTPUT_FORMAT("elf64-x86-64")
OUTPUT_ARCH(i386:x86-64)
ENTRY(_start)
SECTIONS
{
  . = 0;
  ImageBase = .;
  .hash : { *(.hash) }
  .gnu.hash : { *(.gnu.hash) }
  . = ALIGN(4096);
  .text : {
    _text = .;
    *(.text .text.* .gnu.linkonce.t.*)
    . = ALIGN(16);
  }
  _etext = .;
  _text_size = . - _text;
  . = ALIGN(4096);
  .reloc : { KEEP(*(.reloc)) }
  . = ALIGN(4096);
  .data : {
    _data = .;
    *(.rodata .rodata.* .gnu.linkonce.r.*)
    *(.got.plt)
    *(.got)
    *(.data .data.* .gnu.linkonce.d.*)
    . = ALIGN(8);
    __vexo_init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __vexo_init_array_end = .;
    *(.sbss .scommon .dynbss)
    *(.bss .bss.*)
    *(COMMON)
  }
  _edata = .;
  _data_size = . - _etext;
  . = ALIGN(4096);
  .dynamic : { *(.dynamic) }
  . = ALIGN(4096);
  .rela : { *(.rela.dyn) *(.rela.*) }
  . = ALIGN(4096);
  .dynsym : { *(.dynsym) }
  . = ALIGN(4096);
  .dynstr : { *(.dynstr) }
  /DISCARD/ : { *(.eh_frame*) *(.note.GNU-stack) *(.comment) *(.fini_array*) *(.note.*) }
}
