#include "tests/support/distribution_listing.h"

#include <algorithm>
#include <sstream>

#include "packer/listing_line.h"
#include "tests/support/temp_folder.h"

namespace test_support {

std::vector<std::string> ReadListing(const std::string& distribution) {
  std::string text;
  std::vector<std::string> files;
  if (!ReadFileBytes(distribution + "\\listing.txt", &text)) return files;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!TakeListingLine(&line)) continue;
    std::replace(line.begin(), line.end(), '/', '\\');
    files.push_back(line);
  }
  return files;
}

std::vector<std::string> ExpandedDifferences(const std::string& root,
                                             const std::string& distribution,
                                             const std::vector<std::string>& listed) {
  // Nothing to compare is never a match: an unread listing would otherwise
  // pass every comparison.
  if (listed.empty()) return {"(no listed file: the distribution's listing is missing or empty)"};
  std::vector<std::string> differ;
  for (const std::string& file : listed) {
    std::string expanded, carried;
    if (!ReadFileBytes(root + "\\" + file, &expanded) ||
        !ReadFileBytes(distribution + "\\" + file, &carried) || expanded != carried) {
      differ.push_back(file);
    }
  }
  return differ;
}

}  // namespace test_support
