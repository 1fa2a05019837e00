#pragma once
// Moves an image's base relocations out of a section of their own into the
// unused end of a read-only section's last file page.
//
// The image is linked with 4 KiB file alignment (the loader maps its
// sections from the file), so a section of its own costs the relocations a
// whole page of the file however few they are. GNU ld points the
// base-relocation directory at the section named .reloc only, so the move is
// made after the link: the blocks are copied behind the used part of the
// first read-only section (.text, then .rsrc) with room for them, the
// directory is pointed at them, that section's VirtualSize grows over them,
// and .reloc goes: its header, its page of memory and its page of the file.
// Nothing else moves, so every RVA the relocations name stays valid. The
// caller writes the CheckSum again.
//
// An image it cannot fold (no .reloc last, no room, bytes after .reloc such
// as a signature) is left exactly as it is, and the result says why; run on
// its own output it finds no .reloc and changes nothing.
#include "postlink/image_bytes.h"
#include "postlink/step_result.h"

StepResult FoldRelocations(ImageBytes* bytes);
