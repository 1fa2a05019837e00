// The library's resources, all under US English (1033): the update dialog's
// template, the icon group with the launcher's five images, and the version
// block.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/extension_library.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr WORD kUsEnglish = 1033;

BOOL CALLBACK AddLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
  reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
  return TRUE;
}

class ResourceTest : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA(test_support::BuildPath("dist/VlInst.dll").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // The resource's bytes under 1033 ("" when missing).
  std::string Resource(LPCSTR type, WORD id) const {
    HRSRC found = FindResourceExA(module_, type, MAKEINTRESOURCEA(id), kUsEnglish);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data == nullptr) return {};
    return std::string(static_cast<const char*>(data), SizeofResource(module_, found));
  }

  std::vector<WORD> Languages(LPCSTR type, WORD id) const {
    std::vector<WORD> languages;
    EnumResourceLanguagesA(module_, type, MAKEINTRESOURCEA(id), AddLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    return languages;
  }

  HMODULE module_ = nullptr;
};

// Reads a dialog template (the standard form) word by word.
class TemplateReader {
 public:
  explicit TemplateReader(const std::string& bytes) : bytes_(bytes) {}
  bool Fits(size_t n) const { return at_ + n <= bytes_.size(); }
  WORD Word() {
    WORD w = 0;
    if (Fits(2)) memcpy(&w, bytes_.data() + at_, 2);
    at_ += 2;
    return w;
  }
  DWORD Dword() {
    DWORD low = Word();
    return low | (static_cast<DWORD>(Word()) << 16);
  }
  short Short() { return static_cast<short>(Word()); }
  std::string WideString() {
    std::string s;
    for (WORD w = Word(); w != 0 && Fits(0); w = Word()) s += static_cast<char>(w);
    return s;
  }
  // A name-or-ordinal field: 0 none, 0xFFFF then an ordinal, else a string.
  std::string NameOrOrdinal() {
    WORD first = Word();
    if (first == 0) return "";
    if (first == 0xFFFF) return "#" + std::to_string(Word());
    at_ -= 2;
    return WideString();
  }
  void AlignDword() { at_ = (at_ + 3) & ~static_cast<size_t>(3); }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

struct StaticItem {
  const char* text;
  short x, y, cx, cy;
};

TEST_F(ResourceTest, UpdateDialogTemplateIsLaidOutAsTheUpdaterWaitsBehindIt) {
  EXPECT_EQ(Languages(RT_DIALOG, 101), std::vector<WORD>{kUsEnglish});
  std::string bytes = Resource(RT_DIALOG, 101);
  ASSERT_FALSE(bytes.empty());
  TemplateReader t(bytes);
  DWORD style = t.Dword();
  ASSERT_NE(style, 0xFFFF0001u) << "an extended template";
  // Popup with caption and modal frame, font set: no system menu (so no close
  // button), not visible when created.
  EXPECT_EQ(style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(t.Dword(), 0u) << "extended style";
  WORD items = t.Word();
  EXPECT_EQ(items, 2);
  EXPECT_EQ(t.Short(), 0);
  EXPECT_EQ(t.Short(), 0);
  EXPECT_EQ(t.Short(), 186);
  EXPECT_EQ(t.Short(), 34);
  EXPECT_EQ(t.NameOrOrdinal(), "") << "menu";
  EXPECT_EQ(t.NameOrOrdinal(), "") << "window class";
  EXPECT_EQ(t.WideString(), "Velandrisca Setup");
  EXPECT_EQ(t.Word(), 8) << "point size";
  EXPECT_EQ(t.WideString(), "MS Sans Serif");

  const StaticItem expected[] = {{"Updating Common Controls module...", 6, 6, 174, 8},
                                 {"Please wait.", 6, 20, 174, 8}};
  ASSERT_EQ(items, 2);
  for (const StaticItem& item : expected) {
    SCOPED_TRACE(item.text);
    t.AlignDword();
    ASSERT_TRUE(t.Fits(18));
    EXPECT_EQ(t.Dword(), static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER));
    EXPECT_EQ(t.Dword(), 0u) << "extended style";
    EXPECT_EQ(t.Short(), item.x);
    EXPECT_EQ(t.Short(), item.y);
    EXPECT_EQ(t.Short(), item.cx);
    EXPECT_EQ(t.Short(), item.cy);
    EXPECT_EQ(t.Word(), 0xFFFF) << "id -1";
    EXPECT_EQ(t.NameOrOrdinal(), "#130") << "the Static class";
    EXPECT_EQ(t.NameOrOrdinal(), item.text);
    EXPECT_EQ(t.Word(), 0) << "creation data";
  }
}

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
struct IconFileEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bitCount;
  DWORD bytes, offset;
};
#pragma pack(pop)

using ImageKind = std::tuple<int, int, int>;  // width, height, bits per pixel

// The images of the launcher's icon file, by kind.
std::map<ImageKind, std::string> IconFileImages(const std::string& file) {
  std::map<ImageKind, std::string> images;
  if (file.size() < 6) return images;
  WORD count = 0;
  memcpy(&count, file.data() + 4, 2);
  for (WORD i = 0; i < count; ++i) {
    IconFileEntry e;
    if (6 + 16 * (i + 1) > file.size()) break;
    memcpy(&e, file.data() + 6 + 16 * i, 16);
    if (e.offset + e.bytes > file.size()) break;
    images[{e.width ? e.width : 256, e.height ? e.height : 256, e.bitCount}] =
        file.substr(e.offset, e.bytes);
  }
  return images;
}

TEST_F(ResourceTest, IconGroupHoldsTheFiveImagesOfTheLaunchersIcon) {
  EXPECT_EQ(Languages(RT_GROUP_ICON, 102), std::vector<WORD>{kUsEnglish});
  std::string group = Resource(RT_GROUP_ICON, 102);
  ASSERT_GE(group.size(), 6u);
  WORD header[3];
  memcpy(header, group.data(), 6);
  EXPECT_EQ(header[0], 0);
  EXPECT_EQ(header[1], 1) << "icons, not cursors";
  ASSERT_EQ(header[2], 5);
  ASSERT_GE(group.size(), 6u + 5 * sizeof(GroupIconEntry));

  std::string iconFile;
  ASSERT_TRUE(test_support::ReadFileBytes(MIRVO_ICON_FILE, &iconFile));
  std::map<ImageKind, std::string> launcherImages = IconFileImages(iconFile);

  std::set<ImageKind> kinds;
  for (int i = 0; i < 5; ++i) {
    GroupIconEntry e;
    memcpy(&e, group.data() + 6 + i * sizeof e, sizeof e);
    ImageKind kind{e.width, e.height, e.bitCount};
    kinds.insert(kind);
    SCOPED_TRACE(testing::Message() << e.width << "x" << e.height << " " << e.bitCount << " bit");
    EXPECT_EQ(e.colors, e.bitCount == 4 ? 16 : 0);
    std::string image = Resource(RT_ICON, e.id);
    EXPECT_EQ(image.size(), e.bytes);
    EXPECT_TRUE(image == launcherImages[kind]) << "differs from the launcher's image";
  }
  // 32 x 32 and 16 x 16 in 16 and 256 colours, 48 x 48 in 256 colours.
  EXPECT_EQ(kinds,
            (std::set<ImageKind>{{32, 32, 4}, {32, 32, 8}, {16, 16, 4}, {16, 16, 8}, {48, 48, 8}}));
}

// Walks a version block: each node is length, value length, type, key, then
// its value and its children, each aligned to 32 bits.
struct VersionNode {
  std::string key;
  std::string text;  // for text values
  std::vector<VersionNode> children;
};

size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

bool ReadVersionNode(const std::string& block, size_t at, VersionNode* node, size_t* end) {
  if (at + 6 > block.size()) return false;
  WORD length, valueLength, type;
  memcpy(&length, block.data() + at, 2);
  memcpy(&valueLength, block.data() + at + 2, 2);
  memcpy(&type, block.data() + at + 4, 2);
  if (length < 6 || at + length > block.size()) return false;
  *end = at + length;
  size_t p = at + 6;
  for (;;) {
    if (p + 2 > *end) return false;
    WORD c;
    memcpy(&c, block.data() + p, 2);
    p += 2;
    if (c == 0) break;
    node->key += static_cast<char>(c);
  }
  p = Align4(p);
  if (type == 1) {  // text: valueLength counts characters with the terminator
    for (WORD i = 0; i < valueLength && p + 2 <= *end; ++i, p += 2) {
      WORD c;
      memcpy(&c, block.data() + p, 2);
      if (c != 0) node->text += static_cast<char>(c);
    }
  } else {
    p += valueLength;
  }
  p = Align4(p);
  while (p < *end) {
    VersionNode child;
    size_t childEnd;
    if (!ReadVersionNode(block, p, &child, &childEnd)) return false;
    node->children.push_back(child);
    p = Align4(childEnd);
  }
  return true;
}

TEST_F(ResourceTest, VersionBlockCarriesExactlyTheProductStrings) {
  EXPECT_EQ(Languages(RT_VERSION, 1), std::vector<WORD>{kUsEnglish});
  std::string block = Resource(RT_VERSION, 1);
  VersionNode root;
  size_t end;
  ASSERT_TRUE(ReadVersionNode(block, 0, &root, &end));
  EXPECT_EQ(root.key, "VS_VERSION_INFO");

  // Fixed part: 1.4.0.0 as file and product version.
  ASSERT_GE(block.size(), 40u + sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  memcpy(&fixed, block.data() + 40, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010004u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00010004u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);

  const VersionNode* strings = nullptr;
  for (const VersionNode& child : root.children)
    if (child.key == "StringFileInfo") strings = &child;
  ASSERT_NE(strings, nullptr);
  ASSERT_EQ(strings->children.size(), 1u) << "one string table";
  const VersionNode& table = strings->children[0];
  EXPECT_EQ(table.key, "040904b0");
  std::map<std::string, std::string> values;
  for (const VersionNode& v : table.children) values[v.key] = v.text;
  EXPECT_EQ(values, (std::map<std::string, std::string>{
                        {"CompanyName", "Zorvane Software"},
                        {"FileDescription", "Velandrisca Installation extension"},
                        {"FileVersion", "1.4.0.0"},
                        {"InternalName", "VlInst"},
                        {"OriginalFilename", "VlInst.dll"},
                        {"ProductName", "Velandrisca"},
                        {"ProductVersion", "1.4.0.0"}}));
}

TEST(VersionQuery, TheSystemReadsTheStringsFromTheFile) {
  std::string path = test_support::BuildPath("dist/VlInst.dll");
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
  char* text = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileDescription",
                             reinterpret_cast<void**>(&text), &length));
  EXPECT_STREQ(text, "Velandrisca Installation extension");
}

}  // namespace
