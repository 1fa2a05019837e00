#pragma once
// A distribution folder as the packer reads it (its listing.txt and the files
// it names) and a temporary root expanded from it.
#include <string>
#include <vector>

namespace test_support {

// The listed files as "disk1\os.dat", in expansion order, each line read by
// the packer's rule (packer/listing_line.h); empty when the listing cannot be
// read.
std::vector<std::string> ReadListing(const std::string& distribution);

// Listed files missing under root or not byte-identical to the
// distribution's; one entry saying so when nothing is listed (a listing that
// could not be read must fail a comparison, never pass it).
std::vector<std::string> ExpandedDifferences(const std::string& root,
                                             const std::string& distribution,
                                             const std::vector<std::string>& listed);

}  // namespace test_support
