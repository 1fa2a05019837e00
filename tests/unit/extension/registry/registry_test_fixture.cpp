#include "tests/unit/extension/registry/registry_test_fixture.h"

#include <aclapi.h>

#include <vector>

#include "tests/support/process_tools.h"

namespace registry_tests {

namespace {

std::string ProgramName() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path);
  name = name.substr(name.find_last_of('\\') + 1);
  return name.substr(0, name.find_last_of('.'));
}

}  // namespace

bool RunsAsNtFamily() {
  std::string name = ProgramName();
  return !(name.size() > 3 && name.compare(name.size() - 3, 3, "_9x") == 0);
}

void RegistryTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : test)
    if (c == '/') c = '-';
  base_ = "Software\\Mirvo Tests\\" + ProgramName() + "\\" + test;
  fixture_ = std::make_unique<test_support::RegistryFixture>(
      std::initializer_list<test_support::RegistryPlace>{{HKEY_CURRENT_USER, base_}});
  ASSERT_TRUE(test_support::RegCreatePath(HKEY_CURRENT_USER, base_));
}

void RegistryTest::TearDown() {
  for (HKEY key : opened_) RegCloseKey(key);
  opened_.clear();
  fixture_.reset();
  EXPECT_FALSE(test_support::RegKeyExists(HKEY_CURRENT_USER, base_)) << "fixture key not wiped";
}

HKEY RegistryTest::OpenKey(const std::string& below) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Path(below).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  opened_.push_back(key);
  return key;
}

test_support::RegTree RegistryTest::Read(const std::string& below) const {
  test_support::RegTree tree;
  test_support::ReadRegTree(HKEY_CURRENT_USER, Path(below), &tree);
  return tree;
}

void RegistryTest::Write(const std::string& below, const test_support::RegTree& tree) const {
  ASSERT_TRUE(test_support::WriteRegTree(HKEY_CURRENT_USER, Path(below), tree));
}

KeyRights::KeyRights(HKEY root, const std::string& path, DWORD rights) {
  // The handle keeps WRITE_DAC, so the rights can be put back later.
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS | WRITE_DAC, &key_) != ERROR_SUCCESS) {
    key_ = nullptr;
    ADD_FAILURE() << "cannot open " << path;
    return;
  }
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  std::vector<BYTE> aclBuffer(256);
  ACL* acl = reinterpret_cast<ACL*>(aclBuffer.data());
  InitializeAcl(acl, static_cast<DWORD>(aclBuffer.size()), ACL_REVISION);
  if (rights != 0) AddAccessAllowedAce(acl, ACL_REVISION, rights, everyone);
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
  EXPECT_EQ(RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, &sd), ERROR_SUCCESS);
  FreeSid(everyone);
}

KeyRights::~KeyRights() { Restore(); }

void KeyRights::Restore() {
  if (key_ == nullptr) return;
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&sd, FALSE, nullptr, FALSE);
  RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, &sd);
  RegCloseKey(key_);
  key_ = nullptr;
}

}  // namespace registry_tests
