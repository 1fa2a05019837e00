#pragma once
// Reading and checking a distribution listing: one "folder/file" line per
// file, relative to the listing's own folder, in expansion order.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "launcher/payload/distributive_limits.h"

struct ListedFile {
  std::string name;    // file name inside its folder
  std::string source;  // host path of the file's bytes
  uint64_t size;       // as the file system reported it
  std::vector<unsigned char> bytes;
};

struct ListedFolder {
  std::string name;
  std::vector<ListedFile> files;  // expansion order
  std::set<std::string> lowerNames;  // names already used, letter case ignored
};

struct Listing {
  std::vector<ListedFolder> folders;  // order of first appearance
  uint32_t fileCount = 0;
  uint32_t byteCount = 0;
};

// Every file gets a resource id from kFirstDistributiveResourceId up; the
// limits of what the launcher can carry (kMaxDistributiveFiles,
// kMaxDistributiveBytes) are explained in launcher/payload/distributive_limits.h.

// Reads the listing and checks it and every limit from the files' sizes
// alone, without reading a file's bytes. On a refusal returns false and puts
// the reason (with the line number where there is one) into error.
bool CheckListing(const std::string& listingPath, Listing* listing, std::string* error);

// Reads the bytes of every file of a checked listing.
bool LoadListingBytes(Listing* listing, std::string* error);

// CheckListing, then LoadListingBytes.
bool ReadListing(const std::string& listingPath, Listing* listing, std::string* error);

// A folder or file name the launcher can carry: 1..15 printable ASCII
// characters that Windows accepts in a file name, no separator, not . or ..
bool IsCarryableName(const std::string& name, std::string* why);
