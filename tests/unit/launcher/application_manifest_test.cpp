// The launcher's application manifest, read back from the built program: once
// through the platform's own parser (an activation context made from the
// resource) and once as text, because Wine's parser accepts forms that
// Windows XP refuses or fails on.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

using namespace test_support;

namespace {

constexpr WORD kManifestType = 24;  // RT_MANIFEST
constexpr WORD kManifestId = 1;     // the process's own manifest
constexpr WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// The platforms the launcher declares itself written for, Vista to 10/11.
const char* const kSupportedOs[] = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Windows Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
};

std::string GuidText(const GUID& id) {
  char text[40] = {};
  snprintf(text, sizeof text, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
           static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
           id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

// ---- The manifest as text --------------------------------------------------

// One start tag or empty-element tag: its name and its attributes' names.
struct Tag {
  std::string name;
  std::vector<std::string> attributes;
};

// The tags of an XML text, comments and the declaration left out. Quoted
// attribute values are skipped, so the colons of namespace names in them do
// not count as prefixes.
std::vector<Tag> ReadTags(const std::string& text) {
  std::vector<Tag> tags;
  size_t at = 0;
  while ((at = text.find('<', at)) != std::string::npos) {
    if (text.compare(at, 4, "<!--") == 0) {
      size_t end = text.find("-->", at);
      at = end == std::string::npos ? text.size() : end + 3;
      continue;
    }
    if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "</") == 0) {
      at = text.find('>', at);
      if (at == std::string::npos) break;
      continue;
    }
    ++at;
    Tag tag;
    auto isNameChar = [](char c) {
      return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '>' && c != '/' && c != '=';
    };
    while (at < text.size() && isNameChar(text[at])) tag.name += text[at++];
    while (at < text.size() && text[at] != '>') {
      char c = text[at];
      if (c == '"' || c == '\'') {
        size_t close = text.find(c, at + 1);
        at = close == std::string::npos ? text.size() : close + 1;
      } else if (isNameChar(c)) {
        std::string attribute;
        while (at < text.size() && isNameChar(text[at])) attribute += text[at++];
        tag.attributes.push_back(attribute);
      } else {
        ++at;
      }
    }
    tags.push_back(tag);
  }
  return tags;
}

// What Windows XP would not take, or the launcher's rules forbid, in the
// manifest's bytes; empty when there is nothing.
std::vector<std::string> ManifestTextFaults(const std::string& text) {
  std::vector<std::string> faults;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0 || text.compare(0, 2, "\xFF\xFE") == 0 ||
      text.compare(0, 2, "\xFE\xFF") == 0) {
    faults.push_back("byte order mark");
  }
  for (unsigned char c : text) {
    if (c > 0x7E || (c < 0x20 && c != '\t' && c != '\r' && c != '\n')) {
      faults.push_back("not ASCII");
      break;
    }
  }
  int trustInfos = 0;
  for (const Tag& tag : ReadTags(text)) {
    int declarations = 0;
    for (const std::string& attribute : tag.attributes) {
      if (attribute.find(':') != std::string::npos) faults.push_back("prefixed " + attribute);
      if (attribute.compare(0, 5, "xmlns") == 0) ++declarations;
    }
    if (tag.name.find(':') != std::string::npos) faults.push_back("prefixed " + tag.name);
    if (declarations > 1) faults.push_back("two namespaces on " + tag.name);
    if (tag.name == "trustInfo") {
      ++trustInfos;
      if (declarations == 0) faults.push_back("trustInfo without its namespace");
    }
  }
  if (trustInfos != 1) faults.push_back("not one trustInfo");
  const std::string v3 = "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"";
  if (trustInfos == 1 && text.find(v3) == std::string::npos) {
    faults.push_back("trustInfo outside asm.v3");
  }
  return faults;
}

// The checks themselves, on the forms that Wine's parser takes but XP does
// not, so that a clean result on the launcher means something.
TEST(ApplicationManifestText, TheChecksFindWhatWindowsXpRefuses) {
  const std::string good =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
      "<!-- <x:comment xmlns:x=\"urn:y\"> is no tag -->\n"
      "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security/></trustInfo>\n"
      "</assembly>\n";
  struct Case {
    const char* name;
    std::string text;
    std::string fault;
  } cases[] = {
      {"a byte order mark before the declaration", "\xEF\xBB\xBF" + good, "byte order mark"},
      {"a character outside ASCII in a comment",
       good.substr(0, good.size() - 1) + "<!-- \xC3\xA9 -->\n", "not ASCII"},
      {"a second declaration on trustInfo",
       "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\"><trustInfo "
       "xmlns=\"urn:schemas-microsoft-com:asm.v3\" xmlns:v2=\"urn:schemas-microsoft-com:asm.v2\">"
       "</trustInfo></assembly>",
       "two namespaces on trustInfo"},
      {"a prefixed trustInfo",
       "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" "
       "xmlns:asmv3=\"urn:schemas-microsoft-com:asm.v3\"><asmv3:trustInfo></asmv3:trustInfo>"
       "</assembly>",
       "prefixed asmv3:trustInfo"},
      {"a trustInfo without a namespace",
       "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\"><trustInfo></trustInfo></assembly>",
       "trustInfo without its namespace"},
      {"a trustInfo in the asm.v2 namespace",
       "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\"><trustInfo "
       "xmlns=\"urn:schemas-microsoft-com:asm.v2\"></trustInfo></assembly>",
       "trustInfo outside asm.v3"},
  };
  EXPECT_EQ(ManifestTextFaults(good), std::vector<std::string>{});
  for (const Case& c : cases) {
    std::vector<std::string> faults = ManifestTextFaults(c.text);
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
        << c.name << ": expected \"" << c.fault << "\"";
  }
}

// ---- The manifest in the built program ---------------------------------------

class LauncherManifest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = BuildPath("dist/MirvoDst.exe");
    module_ = LoadLibraryExA(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
    FreeLibrary(module_);
  }

  // The activation context the platform builds from the program's manifest,
  // as it does when the program starts.
  HANDLE Context() {
    if (context_ == INVALID_HANDLE_VALUE) {
      ACTCTXA request = {};
      request.cbSize = sizeof request;
      request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
      request.lpSource = path_.c_str();
      request.lpResourceName = MAKEINTRESOURCEA(kManifestId);
      context_ = CreateActCtxA(&request);
    }
    return context_;
  }

  std::string path_;
  HMODULE module_ = nullptr;
  HANDLE context_ = INVALID_HANDLE_VALUE;
};

BOOL CALLBACK AddName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
  reinterpret_cast<std::set<ULONG_PTR>*>(names)->insert(reinterpret_cast<ULONG_PTR>(name));
  return TRUE;
}

BOOL CALLBACK AddLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::set<WORD>*>(languages)->insert(language);
  return TRUE;
}

TEST_F(LauncherManifest, IsTheOneManifestResourceIdOneInUsEnglish) {
  std::set<ULONG_PTR> names;
  EnumResourceNamesA(module_, MAKEINTRESOURCEA(kManifestType), AddName,
                     reinterpret_cast<LONG_PTR>(&names));
  EXPECT_EQ(names, std::set<ULONG_PTR>{kManifestId});
  std::set<WORD> languages;
  EnumResourceLanguagesA(module_, MAKEINTRESOURCEA(kManifestType), MAKEINTRESOURCEA(kManifestId),
                         AddLanguage, reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages, std::set<WORD>{kUsEnglish});
}

TEST_F(LauncherManifest, TextIsPlainAsciiWithTrustInfoInAsmV3DeclaredOnce) {
  HRSRC found = FindResourceExA(module_, MAKEINTRESOURCEA(kManifestType),
                                MAKEINTRESOURCEA(kManifestId), kUsEnglish);
  ASSERT_NE(found, nullptr);
  const DWORD size = SizeofResource(module_, found);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module_, found)));
  ASSERT_NE(bytes, nullptr);
  const std::string text(bytes, size);
  EXPECT_EQ(text.compare(0, 6, "<?xml "), 0) << "the declaration comes first";
  EXPECT_EQ(ManifestTextFaults(text), std::vector<std::string>{});
  // No display-scaling setting, and no dependency (Common Controls 6 would be
  // one): comctl32 is the system folder's, loaded by its path.
  for (const Tag& tag : ReadTags(text)) {
    EXPECT_NE(tag.name, "dpiAware");
    EXPECT_NE(tag.name, "dpiAwareness");
    EXPECT_NE(tag.name, "dependency");
  }
}

TEST_F(LauncherManifest, PlatformBuildsAnActivationContextFromIt) {
  EXPECT_NE(Context(), INVALID_HANDLE_VALUE) << "error " << GetLastError();
}

TEST_F(LauncherManifest, AsksToRunAsAdministratorWithoutUiAccess) {
  ASSERT_NE(Context(), INVALID_HANDLE_VALUE);
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level;
  memset(&level, 0xbd, sizeof level);
  SIZE_T written = 0;
  ASSERT_TRUE(QueryActCtxW(0, Context(), nullptr, RunlevelInformationInActivationContext, &level,
                           sizeof level, &written))
      << "error " << GetLastError();
  EXPECT_EQ(written, sizeof level);
  EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_REQUIRE_ADMIN);
  EXPECT_EQ(level.UiAccess, 0u);
}

// Windows' own headers give each element a MaxVersionTested field (32 bytes,
// 8-aligned after the count), Debian's mingw headers only Id and Type (20
// bytes); Wine returns the longer form. The elements are read at the stride
// the returned size shows.
TEST_F(LauncherManifest, DeclaresExactlyTheFivePlatformsFromVistaTo11) {
  ASSERT_NE(Context(), INVALID_HANDLE_VALUE);
  alignas(8) unsigned char buffer[1024];
  memset(buffer, 0xbd, sizeof buffer);
  SIZE_T written = 0;
  ASSERT_TRUE(QueryActCtxW(0, Context(), nullptr, CompatibilityInformationInActivationContext,
                           buffer, sizeof buffer, &written))
      << "error " << GetLastError();
  ASSERT_GE(written, sizeof(DWORD));
  ASSERT_LT(written, sizeof buffer);
  EXPECT_EQ(buffer[written], 0xbd) << "written past the size it reports";
  DWORD count = 0;
  memcpy(&count, buffer, sizeof count);
  ASSERT_EQ(count, 5u);

  struct Form {
    size_t offset, stride;
  };
  const Form forms[] = {{4, 20}, {8, 32}};
  const Form* form = nullptr;
  for (const Form& f : forms) {
    if (written == f.offset + count * f.stride) form = &f;
  }
  ASSERT_NE(form, nullptr) << written << " bytes for " << count << " elements";

  std::set<std::string> ids;
  for (DWORD i = 0; i < count; ++i) {
    COMPATIBILITY_CONTEXT_ELEMENT element;
    memcpy(&element, buffer + form->offset + i * form->stride, sizeof element);
    EXPECT_EQ(element.Type, ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) << i;
    ids.insert(GuidText(element.Id));
  }
  EXPECT_EQ(ids, std::set<std::string>(std::begin(kSupportedOs), std::end(kSupportedOs)));
}

// The query does answer for a manifest that sets the value, so its failure on
// the launcher's says that the launcher's sets none.
TEST_F(LauncherManifest, LeavesTheProgramUnawareOfDisplayScaling) {
  TempFolder folder;
  const std::string aware = folder.Join("aware.manifest");
  ASSERT_TRUE(WriteFileBytes(aware,
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
      "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>"
      "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>"
      "</windowsSettings></application></assembly>\n"));
  ACTCTXA request = {};
  request.cbSize = sizeof request;
  request.lpSource = aware.c_str();
  HANDLE awareContext = CreateActCtxA(&request);
  ASSERT_NE(awareContext, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  WCHAR value[64] = {};
  SIZE_T written = 0;
  EXPECT_TRUE(QueryActCtxSettingsW(0, awareContext, nullptr, L"dpiAware", value,
                                   ARRAYSIZE(value), &written));
  EXPECT_STREQ(value, L"true");
  ReleaseActCtx(awareContext);

  ASSERT_NE(Context(), INVALID_HANDLE_VALUE);
  written = 0;
  EXPECT_FALSE(QueryActCtxSettingsW(0, Context(), nullptr, L"dpiAware", value, ARRAYSIZE(value),
                                    &written));
}

}  // namespace
