#include "postlink/read_only_resources.h"

#include "postlink/pe_headers.h"

namespace {

constexpr char kResourceSection[] = ".rsrc";

}  // namespace

StepResult MakeResourcesReadOnly(ImageBytes* bytes) {
  PeHeaders headers;
  std::string why;
  switch (ReadPeHeaders(*bytes, &headers, &why)) {
    case HeadersOutcome::kPe32: break;
    case HeadersOutcome::kNotPe: return {StepOutcome::kLeftAsItIs, "resources: not a PE image"};
    case HeadersOutcome::kNotPe32: return {StepOutcome::kLeftAsItIs, "resources: not a PE32 image"};
    case HeadersOutcome::kMalformed: return {StepOutcome::kMalformed, why};
  }
  const DataDirectory resources = headers.Directory(*bytes, pe32::kResourceDirectory);
  for (const SectionHeader& section : headers.sections) {
    if (section.name != kResourceSection) continue;
    // Only the section that holds the resource directory, and only the
    // resources: a section of that name holding anything else is left alone.
    if (resources.virtualAddress != section.virtualAddress)
      return {StepOutcome::kLeftAsItIs,
              "resources: the resource directory does not open .rsrc, left as it is"};
    if ((section.characteristics & pe32::kMemoryWrite) == 0)
      return {StepOutcome::kLeftAsItIs, "resources: .rsrc is read-only already"};
    WriteU32(bytes, section.headerOffset + 36, section.characteristics & ~pe32::kMemoryWrite);
    return {StepOutcome::kChanged, "resources: .rsrc made read-only"};
  }
  return {StepOutcome::kLeftAsItIs, "resources: no .rsrc section"};
}
