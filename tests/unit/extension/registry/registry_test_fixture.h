#pragma once
// Each test works below a key of its own, HKCU\Software\Mirvo Tests\<program>
// \<test>, wiped when the test starts and when it ends. The program's name is
// part of the path because the NT-family and 9x-family copies of this program
// run at the same time.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/registry_fixture.h"
#include "tests/support/registry_snapshot.h"

namespace registry_tests {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The test's own key, and paths below it.
  const std::string& Base() const { return base_; }
  std::string Path(const std::string& below) const { return base_ + "\\" + below; }

  // An open handle (all access) to the test's key below, created if needed;
  // closed when the test ends.
  HKEY OpenKey(const std::string& below);

  bool Exists(const std::string& below) const {
    return test_support::RegKeyExists(HKEY_CURRENT_USER, Path(below));
  }
  test_support::RegTree Read(const std::string& below) const;
  void Write(const std::string& below, const test_support::RegTree& tree) const;

 private:
  std::string base_;
  std::unique_ptr<test_support::RegistryFixture> fixture_;
  std::vector<HKEY> opened_;
};

// True when this program runs as the NT family (its exe name says which).
bool RunsAsNtFamily();

// Grants only `rights` to everyone on key below (NT family: Wine checks key
// security there). Restore() puts the inherited default back so that the
// fixture can wipe it.
class KeyRights {
 public:
  KeyRights(HKEY root, const std::string& path, DWORD rights);
  ~KeyRights();
  KeyRights(const KeyRights&) = delete;
  KeyRights& operator=(const KeyRights&) = delete;
  void Restore();

 private:
  HKEY key_ = nullptr;
};

}  // namespace registry_tests
