/* The programs' layout for GNU ld: code, then the constants with the import
   table among them (read-only, as the loader makes the address table writable
   only while it binds it), the zeroed data, the resources, the relocations.
   One section less than ld's own layout, which gives the imports a writable
   section. */
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
  }
  .rdata BLOCK(__section_alignment__) (READONLY) :
  {
    *(.rdata)
    *(SORT(.rdata$*))
    /* The import directory, the lookup table, the address table, the
       names: in the order of ld's own .idata. The lookup table is a copy of
       its own, which the loader never writes: whatever reads the names after
       binding (a compatibility shim, a binding tool) reads them there. */
    . = ALIGN(4);
    __idata2 = .;
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    . = ALIGN(8);
    __idata4 = .;
    KEEP (SORT(*)(.idata$4))
    __idata5 = .;
    SORT(*)(.idata$5)
    __idata6 = .;
    KEEP (SORT(*)(.idata$6))
    /* The DLL's name, which the import directory points at: the .idata$7 of
       the import library's tail object (libkernel32t.o). Without it the
       image check finds no kernel32.dll among the imports. */
    KEEP (*t.o(.idata$7))
  }
  .data BLOCK(__section_alignment__) :
  {
    *(.data)
    *(SORT(.data$*))
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }
  /* The resources, in the section ld fills the resource directory from.
     ld always marks it writable; tools/pe.py finish makes it read-only. */
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }
  /DISCARD/ :
  {
    /* Every other .idata$7: each import's 4 bytes, the address of the
       import library's head, there only to draw the head into the link.
       Nothing reads them. */
    *(.idata$7)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
  }
}

/* ld fills the import and the address table's directory entries from these
   four symbols, as RVAs, when they exist (and from a section named .idata
   when they do not). */
".idata$2" = ABSOLUTE(__idata2) - __image_base__;
".idata$4" = ABSOLUTE(__idata4) - __image_base__;
".idata$5" = ABSOLUTE(__idata5) - __image_base__;
".idata$6" = ABSOLUTE(__idata6) - __image_base__;
