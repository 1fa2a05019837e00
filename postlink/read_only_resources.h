#pragma once
// Marks the resource section read-only. GNU ld gives .rsrc the protections
// of the resource compiler's object, which are those of writable data; the
// system's own linker makes it read-only, and nothing writes there: the
// loader reads resources, and LoadResource hands out their bytes in place.
// Read-only, the embedded files' pages stay the file's on every family (the
// NT family charges a writable image page to the commit limit whether it is
// ever written or not), and the section can take the base relocations
// (relocation_fold.h).
#include "postlink/image_bytes.h"
#include "postlink/step_result.h"

StepResult MakeResourcesReadOnly(ImageBytes* bytes);
