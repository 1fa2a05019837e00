// The whole-image check: the PE checksum against the word-by-word rule, and
// files made from the built launcher with one thing changed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "launcher/payload/image_check.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace test_support;

// The rule as the PE format states it, word by word: each 16-bit word added,
// the carry folded back in at once, an odd last byte a word of its own, the
// file's length added at the end.
uint32_t ReferenceChecksum(const std::string& bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint32_t word = static_cast<unsigned char>(bytes[i]);
    if (i + 1 < bytes.size()) word |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return sum + static_cast<uint32_t>(bytes.size());
}

uint32_t Checksum(const std::string& bytes) {
  ImageChecksum checksum;
  checksum.Add(bytes.data(), bytes.size());
  return checksum.Value(static_cast<uint32_t>(bytes.size()));
}

struct SumCase {
  const char* name;
  std::string bytes;
  uint32_t expected;
};

TEST(ImageChecksum, AddsWordsWithTheCarryFoldedBackAndTheLengthLast) {
  const SumCase cases[] = {
      {"nothing", std::string(), 0},
      {"zero words stay zero", std::string(4, '\0'), 0 + 4},
      {"an odd last byte is a word of its own", "\x01", 1 + 1},
      {"a word and an odd byte", "\x01\x02\x03", 0x0201 + 3 + 3},
      {"words that make 0xFFFF stay 0xFFFF", "\xFF\xFF", 0xFFFF + 2},
      {"a carry out of 16 bits comes back as 1", std::string("\xFF\xFF\x01\x00", 4), 1 + 4},
      {"0xFFFF twice is 0xFFFF, never 0", "\xFF\xFF\xFF\xFF", 0xFFFF + 4},
  };
  for (const SumCase& c : cases) {
    EXPECT_EQ(Checksum(c.bytes), c.expected) << c.name;
    EXPECT_EQ(ReferenceChecksum(c.bytes), c.expected) << c.name << " (the reference)";
  }
}

TEST(ImageChecksum, AgreesWithTheRuleOverAMegabyteWholeAndInPieces) {
  std::string bytes(1024 * 1024 + 3, '\0');
  uint32_t x = 0x2545F491u;
  for (char& b : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = static_cast<char>(x);
  }
  EXPECT_EQ(Checksum(bytes), ReferenceChecksum(bytes));
  ImageChecksum pieces;
  for (size_t at = 0; at < bytes.size(); at += 64 * 1024)
    pieces.Add(bytes.data() + at, std::min<size_t>(64 * 1024, bytes.size() - at));
  EXPECT_EQ(pieces.Value(static_cast<uint32_t>(bytes.size())), ReferenceChecksum(bytes));
}

// --- Files -------------------------------------------------------------------

uint32_t HeadersAt(const std::string& file) {
  uint32_t at = 0;
  memcpy(&at, file.data() + 0x3C, 4);
  return at;
}

struct FileCase {
  const char* name;
  void (*change)(std::string* file);  // null: the built launcher as it is
  LauncherError expected;
};

const FileCase kFiles[] = {
    {"the built launcher as it is", nullptr, LauncherError::kNone},
    {"one byte changed at the end", [](std::string* f) { f->back() ^= 1; },
     LauncherError::kImageChecksumIncorrect},
    {"one byte more", [](std::string* f) { f->push_back('\0'); },
     LauncherError::kImageChecksumIncorrect},
    {"the last byte cut off", [](std::string* f) { f->pop_back(); },
     LauncherError::kImageChecksumIncorrect},
    {"the stored checksum zeroed",
     [](std::string* f) { memset(&(*f)[HeadersAt(*f) + 24 + 64], 0, 4); },
     LauncherError::kImageChecksumIncorrect},
    {"the header's checksum recomputed for a changed byte (no other check would tell)",
     [](std::string* f) {
       (*f)[0x4E] ^= 1;  // in the MS-DOS stub's text
       char* field = &(*f)[HeadersAt(*f) + 24 + 64];
       memset(field, 0, 4);
       const uint32_t value = ReferenceChecksum(*f);
       memcpy(field, &value, 4);
     },
     LauncherError::kNone},
    {"headers said to lie beyond the first 64 KB",
     [](std::string* f) {
       const uint32_t beyond = 0x20000;
       memcpy(&(*f)[0x3C], &beyond, 4);
     },
     LauncherError::kImageChecksumIncorrect},
    {"no MZ at the start", [](std::string* f) { (*f)[0] = 'X'; },
     LauncherError::kImageChecksumIncorrect},
    {"an empty file", [](std::string* f) { f->clear(); }, LauncherError::kImageChecksumIncorrect},
    {"a text file", [](std::string* f) { *f = "not a program\r\n"; },
     LauncherError::kImageChecksumIncorrect},
};

LauncherError CheckFile(const std::string& path, DWORD access) {
  HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return LauncherError::kCount;
  const LauncherError error = CheckImageFile(file);
  CloseHandle(file);
  return error;
}

TEST(CheckImageFile, TakesTheBuiltLauncherAndRefusesEveryChangeToIt) {
  std::string built;
  ASSERT_TRUE(ReadFileBytes(BuildPath("dist/MirvoDst.exe"), &built));
  ASSERT_GT(built.size(), 0x1000u);
  TempFolder folder;
  for (const FileCase& c : kFiles) {
    std::string file = built;
    if (c.change != nullptr) c.change(&file);
    const std::string path = folder.Join("image.exe");
    ASSERT_TRUE(WriteFileBytes(path, file)) << c.name;
    EXPECT_EQ(CheckFile(path, GENERIC_READ), c.expected) << c.name;
  }
}

TEST(CheckImageFile, AFileThatCannotBeReadIsNotTakenForChecked) {
  // A handle that may look at the file's size but not read it.
  EXPECT_EQ(CheckFile(BuildPath("dist/MirvoDst.exe"), FILE_READ_ATTRIBUTES),
            LauncherError::kImageNotRead);
}

TEST(CheckLauncherImage, ReadsTheRunningProgramsOwnFile) {
  // This test program's own file: linked by the same linker, which writes
  // the checksum into every image it makes.
  EXPECT_EQ(CheckLauncherImage(), LauncherError::kNone);
}

}  // namespace
