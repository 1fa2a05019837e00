#pragma once
// Symbolic links of the host made under Wine, which reports a link to a
// folder as a folder with FILE_ATTRIBUTE_REPARSE_POINT (Wine 8 has no
// CreateSymbolicLinkA of its own: it returns TRUE and makes nothing). The
// link is made by the host's ln, which a Wine process can start.
#include <string>

namespace test_support {

// Makes linkPath a link to targetPath (both Windows paths). True once Wine
// sees the link.
bool MakeHostLink(const std::string& linkPath, const std::string& targetPath);

// Makes a file of the host at path (a Windows path) holding `word` (letters
// and digits only), by the host's shell: a name Wine would not make itself
// (it looks every name up without letter case). True once Wine sees it.
bool MakeHostFile(const std::string& path, const std::string& word);

// Removes the link itself (with the host's rm, which never follows it). True
// once it is gone; false at once where there is no host to ask (on Windows).
bool RemoveHostLink(const std::string& linkPath);

// A link made on construction and removed, never what it points to, when
// this goes.
class HostLink {
 public:
  HostLink(const std::string& linkPath, const std::string& targetPath);
  ~HostLink();
  HostLink(const HostLink&) = delete;
  HostLink& operator=(const HostLink&) = delete;

  bool Made() const { return made_; }

 private:
  std::string path_;
  bool made_;
};

}  // namespace test_support
