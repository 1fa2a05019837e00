#pragma once
// Writes the launcher's generated sources for a listing: the manifest arrays,
// the totals and the resource script that embeds every file.
#include <string>

#include "packer/listing.h"

// Writes into outDir: distributive_manifest.cpp, distributive_totals.h,
// distributive_payload.rc, distributive_summary.txt and padded/ (one-byte
// stand-ins for empty files, since a resource of size 0 cannot be expanded).
bool WriteManifest(const Listing& listing, const std::string& outDir, std::string* error);
