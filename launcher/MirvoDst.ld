/* The layout of MirvoDst.exe's image, linked with 4 KiB file alignment
   (-Wl,--file-alignment,0x1000, cmake/LauncherBuild.cmake).

   Why: with every section at a page boundary of the file, the loader maps
   the sections from the file instead of reading them into private memory.
   The embedded files are almost the whole image; mapped, their pages are
   the file's, read when touched and dropped when the system wants the
   memory, so the launcher's private memory stays the same whatever it
   carries (bench/memory). Windows 98 and Me run such an image from the
   disk cache; Wine maps a section from the file only when its file offset
   is page-aligned.

   The price is padding: each section fills whole pages of the file. So the
   image has the fewest sections the protections allow: code and read-only
   data in one read-only, executable section; the import tables and the
   writable data in one writable section that never executes (the loader
   writes the import address table); the zeroed data, which has no bytes in
   the file; the resources; and the base relocations. binutils points the import, resource and relocation
   directories at the sections named .idata, .rsrc and .reloc. The
   order and the symbols are those of binutils' default i386pe script.

   The base relocations keep .reloc only until the link is done: a page of
   the file for under 2 KB of blocks, while the code's or the resources'
   last page has room for them. binutils cannot put them there (its
   resource merge refuses anything else in .rsrc), so mirvo-postlink
   (postlink/relocation_fold.h) moves them after the link, marks the
   resources read-only and removes .reloc. */
OUTPUT_FORMAT(pei-i386)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    KEEP (*(SORT_NONE(.init)))
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    /* Always defined here, never PROVIDEd: libgcc's common symbols must
       give way to them (binutils PR 22762). */
    ___CTOR_LIST__ = .;
    __CTOR_LIST__ = .;
    LONG (-1);
    KEEP (*(.ctors));
    KEEP (*(.ctor));
    KEEP (*(SORT_BY_NAME(.ctors.*)));
    LONG (0);
    ___DTOR_LIST__ = .;
    __DTOR_LIST__ = .;
    LONG (-1);
    KEEP (*(.dtors));
    KEEP (*(.dtor));
    KEEP (*(SORT_BY_NAME(.dtors.*)));
    LONG (0);
    KEEP (*(SORT_NONE(.fini)))
    PROVIDE (etext = .);
    PROVIDE (_etext = .);
    *(.rdata)
    *(SORT(.rdata$*))
    . = ALIGN(4);
    __rt_psrelocs_start = .;
    KEEP (*(.rdata_runtime_pseudo_reloc))
    __rt_psrelocs_end = .;
  }
  __rt_psrelocs_size = __rt_psrelocs_end - __rt_psrelocs_start;
  ___RUNTIME_PSEUDO_RELOC_LIST_END__ = .;
  __RUNTIME_PSEUDO_RELOC_LIST_END__ = .;
  ___RUNTIME_PSEUDO_RELOC_LIST__ = . - __rt_psrelocs_size;
  __RUNTIME_PSEUDO_RELOC_LIST__ = . - __rt_psrelocs_size;
  /* The writable section is named .idata and begins with the import
     descriptors: binutils points the import directory at the section of
     that name, and the loaders read the descriptors from its start up to
     the zero one that ends them. */
  .idata BLOCK(__section_alignment__) :
  {
    /* In the order the loader reads them (binutils' pe.em sorts the
       .idata$ parts itself). */
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    /* These zeroes end the import list. */
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    KEEP (SORT(*)(.idata$4))
    __IAT_start__ = .;
    KEEP (SORT(*)(.idata$5))
    __IAT_end__ = .;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
    . = ALIGN(4);
    __data_start__ = .;
    *(.data)
    *(.data2)
    *(SORT(.data$*))
    __data_end__ = .;
  }
  /* A section of its own, which takes pages in memory but no bytes of the
     file: inside the writable one, its zeroes would be written out. */
  .bss BLOCK(__section_alignment__) :
  {
    __bss_start__ = .;
    *(.bss)
    *(COMMON)
    __bss_end__ = .;
  }
  /DISCARD/ :
  {
    *(.debug$S)
    *(.debug$T)
    *(.debug$F)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
    /* Nothing unwinds through this code (-fno-exceptions) and it exports
       nothing. */
    *(.eh_frame*)
    *(.pdata*)
    *(.edata)
  }
  .endjunk BLOCK(__section_alignment__) :
  {
    PROVIDE (end = .);
    PROVIDE (_end = .);
    __end__ = .;
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }
}
