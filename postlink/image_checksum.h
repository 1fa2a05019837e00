#pragma once
// The PE header's CheckSum of a whole file, as the linker and the signing
// tools write it and the launcher's whole-image check reads it: the file's
// 16-bit words (an odd last byte a word of its own) added with the carry
// folded back in, the CheckSum field counted as zero, then the file's
// length added.
#include <stdint.h>

#include "postlink/image_bytes.h"

uint32_t ImageChecksum(const ImageBytes& bytes, uint32_t checksumOffset);
