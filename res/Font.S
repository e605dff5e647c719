/* The credit line's face, DejaVu Sans Condensed Bold, built into the executable
   so the saver reads no file at run time. FONT_PATH comes from the build. */
    .section .rodata
    .global zorvane_font_data
    .global zorvane_font_size
    .balign 16
zorvane_font_data:
    .incbin FONT_PATH
zorvane_font_end:
    .balign 8
zorvane_font_size:
    .quad zorvane_font_end - zorvane_font_data
#ifdef __ELF__
    /* No executable stack wanted: ELF linkers read this note. */
    .section .note.GNU-stack,"",@progbits
#endif
