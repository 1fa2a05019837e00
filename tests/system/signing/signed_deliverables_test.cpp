// The deliverables that signing_checks.sh signed, under Wine: the
// certificate table lies after the image, the signed VlInst.dll loads with
// its exports, and the signed MirvoDst.exe runs a whole setup of the
// distribution it carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/system/end_to_end/launcher_run.h"

namespace end_to_end {
namespace {

using namespace test_support;

std::string Signed(const std::string& file) { return BuildPath("tests/system/signing/signed/" + file); }

// Where the image's sections end and where the certificate table lies (the
// security directory holds a file offset, not an address).
struct CertificatePlace {
  bool parsed = false;
  size_t fileSize = 0;
  size_t imageEnd = 0;
  DWORD tableOffset = 0;
  DWORD tableSize = 0;
  WORD certificateType = 0;
  WORD revision = 0;
};

CertificatePlace ReadCertificatePlace(const std::string& path) {
  CertificatePlace place;
  std::string bytes;
  if (!ReadFileBytes(path, &bytes) || bytes.size() < sizeof(IMAGE_DOS_HEADER)) return place;
  place.fileSize = bytes.size();
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  if (dos->e_lfanew <= 0 || dos->e_lfanew + sizeof(IMAGE_NT_HEADERS32) > bytes.size()) return place;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes.data() + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& security =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
  place.tableOffset = security.VirtualAddress;
  place.tableSize = security.Size;
  const auto* sections = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
    place.imageEnd = std::max<size_t>(place.imageEnd,
                                      sections[i].PointerToRawData + sections[i].SizeOfRawData);
  }
  if (place.tableSize >= 8 && place.tableOffset + 8 <= bytes.size()) {
    // WIN_CERTIFICATE: dwLength, wRevision, wCertificateType.
    memcpy(&place.revision, bytes.data() + place.tableOffset + 4, 2);
    memcpy(&place.certificateType, bytes.data() + place.tableOffset + 6, 2);
  }
  place.parsed = true;
  return place;
}

TEST(SignedDeliverables, CertificateTableFollowsTheImage) {
  for (const char* file : {"MirvoDst.exe", "VlInst.dll"}) {
    CertificatePlace place = ReadCertificatePlace(Signed(file));
    ASSERT_TRUE(place.parsed) << file;
    EXPECT_NE(place.tableSize, 0u) << file << " carries no signature";
    EXPECT_GE(place.tableOffset, place.imageEnd) << file << ": the table overlaps a section";
    EXPECT_EQ(place.tableOffset + place.tableSize, place.fileSize)
        << file << ": the table is not the end of the file";
    EXPECT_EQ(place.revision, 0x0200) << file;
    EXPECT_EQ(place.certificateType, 2) << file << ": not a PKCS#7 signed-data certificate";
  }
}

TEST(SignedDeliverables, SignedExtensionLoadsWithItsFiveExports) {
  HMODULE extension = LoadLibraryA(Signed("VlInst.dll").c_str());
  ASSERT_NE(extension, nullptr) << GetLastError();
  for (const char* name : {"_CheckVelandriscaBeforeInstall@12", "_CloseVelandriscaBeforeMovingFiles@12",
                           "_InstallComctl32dll@12", "_ModifyVelandriscaRegistry@12",
                           "_StartVelandriscaAndRunner@12"}) {
    EXPECT_NE(GetProcAddress(extension, name), nullptr) << name;
  }
  FreeLibrary(extension);
}

TEST(SignedDeliverables, SignedLauncherRunsAWholeSetup) {
  LauncherRun run({Signed("MirvoDst.exe"), Signed("distribution")});
  run.HoldEngine();
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ClickButton(welcome.window, IDOK);

  ASSERT_NE(run.WaitForEngineWindow(60000), nullptr);
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{})
      << "every embedded file expands as it was packed";
  EXPECT_EQ(run.ExpandedFiles().size(), run.ListedFiles().size());
  ASSERT_TRUE(run.WaitForLogLine("engine: finish page shown", 60000));

  run.ReleaseEngine();
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(60000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists(run.TempRoot())) << run.TempRoot() << " left behind";
  EXPECT_EQ(run.LogLinesStartingWith("engine: _").size(), 5u);
  EXPECT_EQ(run.LogLines().back(), "engine: finished");
}

}  // namespace
}  // namespace end_to_end
