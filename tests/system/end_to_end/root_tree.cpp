#include "tests/system/end_to_end/root_tree.h"

namespace end_to_end {

std::set<std::string> ExpansionPaths(const std::vector<std::string>& listedFiles) {
  std::set<std::string> out;
  for (const std::string& file : listedFiles) {
    out.insert(file);
    out.insert(file.substr(0, file.find('\\')));
  }
  return out;
}

}  // namespace end_to_end
