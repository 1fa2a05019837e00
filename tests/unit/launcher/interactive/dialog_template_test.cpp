// Dialog template 101 as it is stored in the delivered MirvoDst.exe.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process_tools.h"

using namespace test_support;

namespace {

// A class, title or menu field of a template: an ordinal or a text.
struct NameOrOrdinal {
  WORD ordinal = 0;  // nonzero when given by number
  std::string text;
};

struct ControlTemplate {
  DWORD exStyle, style;
  short x, y, cx, cy;
  DWORD id;
  NameOrOrdinal windowClass, title;
};

struct DialogTemplate {
  WORD version = 0, signature = 0;
  DWORD exStyle = 0, style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu, windowClass;
  std::string title;
  WORD pointSize = 0, weight = 0;
  BYTE italic = 0;
  std::string face;
  std::vector<ControlTemplate> controls;
};

class TemplateReader {
 public:
  TemplateReader(const BYTE* bytes, DWORD size) : start_(bytes), at_(bytes), end_(bytes + size) {}
  bool ok() const { return ok_; }

  template <typename T>
  T Read() {
    T value{};
    if (at_ + sizeof(T) > end_) {
      ok_ = false;
      return value;
    }
    memcpy(&value, at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::string Text() {
    std::wstring wide;
    for (WCHAR c; ok_ && (c = Read<WCHAR>()) != 0;) wide += c;
    char narrow[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, narrow, sizeof narrow - 1, nullptr, nullptr);
    return narrow;
  }
  NameOrOrdinal Name() {
    NameOrOrdinal name;
    WORD first = Read<WORD>();
    if (first == 0xFFFF) {
      name.ordinal = Read<WORD>();
    } else if (first != 0) {
      at_ -= sizeof(WORD);
      name.text = Text();
    }
    return name;
  }
  void AlignToDword() {
    while ((at_ - start_) % 4 != 0) ++at_;
  }
  void Skip(size_t count) { at_ += count; }

 private:
  const BYTE* start_;
  const BYTE* at_;
  const BYTE* end_;
  bool ok_ = true;
};

bool ParseDialogTemplateEx(const BYTE* bytes, DWORD size, DialogTemplate* dialog) {
  TemplateReader r(bytes, size);
  dialog->version = r.Read<WORD>();
  dialog->signature = r.Read<WORD>();
  r.Read<DWORD>();  // help id
  dialog->exStyle = r.Read<DWORD>();
  dialog->style = r.Read<DWORD>();
  WORD count = r.Read<WORD>();
  dialog->x = r.Read<short>();
  dialog->y = r.Read<short>();
  dialog->cx = r.Read<short>();
  dialog->cy = r.Read<short>();
  dialog->menu = r.Name();
  dialog->windowClass = r.Name();
  dialog->title = r.Text();
  if (dialog->style & (DS_SETFONT | DS_SHELLFONT)) {
    dialog->pointSize = r.Read<WORD>();
    dialog->weight = r.Read<WORD>();
    dialog->italic = r.Read<BYTE>();
    r.Read<BYTE>();  // character set
    dialog->face = r.Text();
  }
  for (WORD i = 0; i < count && r.ok(); ++i) {
    r.AlignToDword();
    ControlTemplate c{};
    r.Read<DWORD>();  // help id
    c.exStyle = r.Read<DWORD>();
    c.style = r.Read<DWORD>();
    c.x = r.Read<short>();
    c.y = r.Read<short>();
    c.cx = r.Read<short>();
    c.cy = r.Read<short>();
    c.id = r.Read<DWORD>();
    c.windowClass = r.Name();
    c.title = r.Name();
    r.Skip(r.Read<WORD>());  // creation data
    dialog->controls.push_back(c);
  }
  return r.ok();
}

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kStaticAtom = 0x0082;

// A predefined class may be stored by its atom or by its name (windres keeps
// the name a CONTROL statement gives); window class names ignore case.
bool IsClass(const NameOrOrdinal& stored, WORD atom, const char* name) {
  if (stored.ordinal != 0) return stored.ordinal == atom;
  if (name == nullptr) name = atom == kButtonAtom ? "Button" : "Static";
  return lstrcmpiA(stored.text.c_str(), name) == 0;
}
constexpr DWORD kNoId = 0xFFFFFFFF;  // -1 in an extended template
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

struct ExpectedControl {
  const char* name;
  DWORD id;
  WORD classAtom;         // or 0 with className
  const char* className;
  const char* text;       // or nullptr with textOrdinal
  WORD textOrdinal;
  short x, y, cx, cy;
  DWORD style;
  DWORD exStyle;
};

const ExpectedControl kControls[] = {
    {"Next: default push button, tab stop, starts a group", IDOK, kButtonAtom, nullptr,
     "&Next >", 0, 196, 177, 50, 14, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0},
    {"Cancel: push button, tab stop", IDCANCEL, kButtonAtom, nullptr, "Cancel", 0, 255, 177, 50,
     14, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {"bitmap 102: sunken, with a static edge", kNoId, kStaticAtom, nullptr, nullptr, 102, 6, 6, 87,
     159, kChild | SS_BITMAP | SS_SUNKEN, WS_EX_STATICEDGE},
    {"icon 103 as control 1002", 1002, kStaticAtom, nullptr, nullptr, 103, 106, 6, 20, 20,
     kChild | SS_ICON, 0},
    {"the welcome line", kNoId, kStaticAtom, nullptr,
     "Welcome to the Velandrisca 1.4 Installation.", 0, 155, 6, 150, 8,
     kChild | WS_GROUP | SS_LEFT, 0},
    {"the Next or Cancel line", kNoId, kStaticAtom, nullptr,
     "Click Next to begin or Cancel to exit.", 0, 155, 18, 150, 8, kChild | WS_GROUP | SS_LEFT,
     0},
    {"what the program will do", kNoId, kStaticAtom, nullptr,
     "Installation program will expand distributive files to the temporary folder first, and "
     "will launch the Setup. All temporary setup files will be deleted after setup finishes.",
     0, 106, 35, 199, 32, kChild | WS_GROUP | SS_LEFT, 0},
    {"the advice to close programs", kNoId, kStaticAtom, nullptr,
     "It is recommended to exit all programs before starting the installation, especially any "
     "previous version of Velandrisca.",
     0, 106, 72, 199, 24, kChild | WS_GROUP | SS_LEFT, 0},
    {"1003: the expansion line, hidden at first", 1003, kStaticAtom, nullptr,
     "Expanding setup files to the temporary folder...", 0, 106, 139, 199, 8,
     WS_CHILD | WS_GROUP | SS_LEFT, 0},
    {"1001: bordered progress bar, visible", 1001, 0, PROGRESS_CLASSA, "", 0, 106, 150, 199, 14,
     kChild | WS_BORDER, 0},
    {"the sunken one-unit line above the buttons", kNoId, kStaticAtom, nullptr, "", 0, 6, 171,
     299, 1, kChild | SS_BLACKFRAME | SS_SUNKEN, 0},
};

class WelcomeTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA(BuildPath("dist/MirvoDst.exe").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
    HRSRC found = FindResourceExA(module_, RT_DIALOG, MAKEINTRESOURCEA(101),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(found, nullptr) << "dialog 101 stored as US English";
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module_, found)));
    ASSERT_NE(bytes, nullptr);
    ASSERT_TRUE(ParseDialogTemplateEx(bytes, SizeofResource(module_, found), &dialog_));
  }
  void TearDown() override { FreeLibrary(module_); }

  HMODULE module_ = nullptr;
  DialogTemplate dialog_;
};

TEST_F(WelcomeTemplate, IsAnExtendedTemplateWithCaptionFontSizeAndStyle) {
  EXPECT_EQ(dialog_.version, 1);
  EXPECT_EQ(dialog_.signature, 0xFFFF);
  EXPECT_EQ(dialog_.title, "Install Velandrisca 1.4");
  EXPECT_EQ(dialog_.face, "MS Sans Serif");
  EXPECT_EQ(dialog_.pointSize, 8);
  EXPECT_EQ(dialog_.italic, 0);
  EXPECT_EQ(dialog_.cx, 311);
  EXPECT_EQ(dialog_.cy, 197);
  EXPECT_EQ(dialog_.style & ~static_cast<DWORD>(DS_SETFONT),
            static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));
  EXPECT_EQ(dialog_.exStyle, 0u);
  EXPECT_EQ(dialog_.menu.ordinal, 0);
  EXPECT_EQ(dialog_.menu.text, "");
  EXPECT_EQ(dialog_.windowClass.ordinal, 0);
  EXPECT_EQ(dialog_.windowClass.text, "");
}

TEST_F(WelcomeTemplate, HoldsEveryControlInTabOrder) {
  ASSERT_EQ(dialog_.controls.size(), sizeof kControls / sizeof kControls[0]);
  for (size_t i = 0; i < dialog_.controls.size(); ++i) {
    const ExpectedControl& e = kControls[i];
    const ControlTemplate& c = dialog_.controls[i];
    EXPECT_EQ(c.id, e.id) << e.name;
    EXPECT_TRUE(IsClass(c.windowClass, e.classAtom, e.className))
        << e.name << ": class " << c.windowClass.ordinal << " " << c.windowClass.text;
    if (e.text != nullptr) {
      EXPECT_EQ(c.title.ordinal, 0) << e.name;
      EXPECT_EQ(c.title.text, e.text) << e.name;
    } else {
      EXPECT_EQ(c.title.ordinal, e.textOrdinal) << e.name;
    }
    EXPECT_EQ(c.x, e.x) << e.name;
    EXPECT_EQ(c.y, e.y) << e.name;
    EXPECT_EQ(c.cx, e.cx) << e.name;
    EXPECT_EQ(c.cy, e.cy) << e.name;
    EXPECT_EQ(c.style, e.style) << e.name << std::hex << ": style 0x" << c.style;
    EXPECT_EQ(c.exStyle, e.exStyle) << e.name << std::hex << ": extended style 0x" << c.exStyle;
  }
}

}  // namespace
