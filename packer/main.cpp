// mirvo-pack <listing> <output-folder>
// Turns a distribution listing into the launcher's generated manifest, totals
// and payload resource script. Refuses what the launcher could not carry.
#include <cstdio>
#include <string>

#include "packer/listing.h"
#include "packer/manifest_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mirvo-pack <listing> <output-folder>\n");
    return 2;
  }
  Listing listing;
  std::string error;
  if (!ReadListing(argv[1], &listing, &error) || !WriteManifest(listing, argv[2], &error)) {
    std::fprintf(stderr, "mirvo-pack: %s\n", error.c_str());
    return 1;
  }
  std::printf("mirvo-pack: %u files, %u bytes\n", listing.fileCount, listing.byteCount);
  return 0;
}
