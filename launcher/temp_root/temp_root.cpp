#include "launcher/temp_root/temp_root.h"

#include <string.h>

void FormatTempRoot(int drive, char (&out)[kTempRootLength + 1]) {
  memcpy(out, " :\\~mirvo.tmp", kTempRootLength + 1);
  out[0] = static_cast<char>('A' + drive);
}
