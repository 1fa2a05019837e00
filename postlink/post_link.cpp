#include "postlink/post_link.h"

#include "postlink/image_checksum.h"
#include "postlink/pe_headers.h"
#include "postlink/read_only_resources.h"
#include "postlink/relocation_fold.h"

namespace {

// The CheckSum over the bytes as they now are; the launcher checks its whole
// file against it before it writes anything.
void WriteChecksum(ImageBytes* bytes) {
  PeHeaders headers;
  std::string why;
  if (ReadPeHeaders(*bytes, &headers, &why) != HeadersOutcome::kPe32) return;
  const uint32_t field = headers.optionalHeader + pe32::kCheckSum;
  WriteU32(bytes, field, ImageChecksum(*bytes, field));
}

}  // namespace

PostLinkResult PostLink(ImageBytes* bytes) {
  PostLinkResult result;
  // The resources first: read-only, they can take the relocations.
  for (StepResult (*step)(ImageBytes*) : {MakeResourcesReadOnly, FoldRelocations}) {
    result.steps.push_back(step(bytes));
    const StepOutcome outcome = result.steps.back().outcome;
    if (outcome == StepOutcome::kMalformed) {
      result.malformed = true;
      return result;
    }
    if (outcome == StepOutcome::kChanged) result.changed = true;
  }
  if (result.changed) WriteChecksum(bytes);
  return result;
}
