#pragma once
// What lies below a folder, for tests that compare a temporary root with the
// distribution it should hold.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/held_open.h"
#include "tests/support/temp_folder.h"

namespace end_to_end {

using test_support::TreeBelow;

// The folders and files an expansion of these listed files writes.
std::set<std::string> ExpansionPaths(const std::vector<std::string>& listedFiles);

using test_support::HeldOpen;

}  // namespace end_to_end
