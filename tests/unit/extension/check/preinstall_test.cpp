// _CheckVelandriscaBeforeInstall@12 as the setup engine calls it: a registry
// prepared per case, the message boxes read and answered from a second
// thread, and the host's value and folder buffer watched with sentinels.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/dialog_answerer.h"
#include "tests/support/extension_library.h"
#include "tests/support/process_tools.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::DialogSeen;

// BoxScript finds the boxes by this caption, so a box with another title would stay unanswered and
// block the calling thread.
constexpr char kCaption[] = "Velandrisca Setup";
constexpr char kProductKey[] = "SOFTWARE\\Zorvane Software\\Velandrisca";
constexpr char kProductKey11[] = "SOFTWARE\\Zorvane Software\\Velandrisca 1.1";
constexpr char kAppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe";
constexpr char kRunningText[] =
    "Velandrisca is running. It is recommended to exit it before installing.\r\n"
    "Continue anyway?";
constexpr UINT kQuestionIcon = 0x7F02;     // IDI_QUESTION
constexpr UINT kInformationIcon = 0x7F04;  // IDI_ASTERISK
// None of the expected version values equals this, so finding it afterwards means the export left
// the integer alone. The cast is needed because the constant does not fit a signed int.
constexpr int kUntouchedValue = static_cast<int>(0xdeadbeef);
// Not zero, so a stray terminator shows up as a change. It is above 0x7f, so a signed char holding
// it is negative and must be cast to unsigned char before comparing.
constexpr unsigned char kFill = 0xbd;

// Both kinds of box share this text. The information box ends with the blank line, and the
// question adds its 22 characters after it.
std::string FolderText(const std::string& version, const std::string& folder, bool question) {
  std::string text = "Setup detected previous installation of Velandrisca " + version +
                     " in the folder \"" + folder +
                     "\" and will continue current installation into this folder.\r\n\r\n";
  if (question) text += "Continue installation?";
  return text;
}

// Answers the boxes with the caption, in order, until stopped; an
// unexpected box gets its default button.
class BoxScript {
 public:
  explicit BoxScript(std::vector<int> answers) : answers_(std::move(answers)) {
    // The export blocks its caller while a box is open, so the answers have to come from another
    // thread. It starts in the constructor body, when every member it uses is already initialised.
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~BoxScript() { Stop(); }
  BoxScript(const BoxScript&) = delete;
  BoxScript& operator=(const BoxScript&) = delete;

  // May be called repeatedly: the first call joins the thread and clears the handle, later ones
  // just return the list. The reference lives only as long as this object, so callers copy it.
  const std::vector<DialogSeen>& Stop() {
    if (thread_ != nullptr) {
      InterlockedExchange(&stop_, 1);
      // The join makes reading seen_ possible without a lock, since the worker is the only one to
      // touch it until then.
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    return seen_;
  }

 private:
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<BoxScript*>(param);
    // A compare-exchange of 0 with 0 changes nothing and serves as an atomic read of the flag.
    while (InterlockedCompareExchange(&self->stop_, 0, 0) == 0) {
      // The short timeout brings the loop back to the stop flag when no box appears; a long one
      // would delay the end of every test.
      DialogSeen seen = test_support::WaitForDialog(kCaption, 50);
      if (!seen.found) continue;
      int answer = IDOK;
      // The number of boxes seen so far is the index of the next answer: the first box takes
      // answers_[0], the second answers_[1]. That is why the box is recorded only after its answer
      // has been chosen.
      if (self->seen_.size() < self->answers_.size()) {
        answer = self->answers_[self->seen_.size()];
      } else if (seen.DefaultButton() != nullptr) {
        answer = seen.DefaultButton()->id;
      }
      self->seen_.push_back(seen);
      test_support::ClickButton(seen.window, answer);
      // Without this wait the next round could find the same box still closing, count it twice and
      // use up an answer.
      test_support::WaitForWindowGone(seen.window, 5000);
    }
    return 0;
  }

  std::vector<int> answers_;
  std::vector<DialogSeen> seen_;
  volatile LONG stop_ = 0;
  HANDLE thread_ = nullptr;
};

// The host's side of the call: an integer and a 260-byte folder buffer,
// followed by a guard, all filled with sentinels.
struct HostBuffers {
  int value = kUntouchedValue;
  char text[260];
  // Lies directly behind text, as byte arrays need no padding between them, so a write past the
  // 260 bytes lands here first.
  unsigned char guard[32];
  HostBuffers() {
    memset(text, kFill, sizeof text);
    memset(guard, kFill, sizeof guard);
  }
  bool GuardIntact() const {
    for (unsigned char b : guard)
      if (b != kFill) return false;
    return true;
  }
  // Stricter than ExpectFolder with an empty folder: there a terminator must have been written,
  // here not one byte may have changed.
  bool TextUntouched() const {
    for (char c : text)
      if (static_cast<unsigned char>(c) != kFill) return false;
    return GuardIntact();
  }
  // The folder handed back: a terminated text, and not a byte more written.
  void ExpectFolder(const std::string& folder) const {
    // A folder may have at most 259 characters, as the terminator needs the last byte. A failed
    // assertion leaves this helper only; the calling test goes on.
    ASSERT_LT(folder.size(), sizeof text);
    // The bounded length keeps the read inside the buffer even when no terminator was written.
    EXPECT_EQ(std::string(text, strnlen(text, sizeof text)), folder);
    // Starts one past the terminator. For D:\Album, 8 characters, bytes 0 to 8 belong to the
    // result and 9 to 259 must still hold the fill; with 259 characters the loop has nothing to
    // check and the guard alone catches an overrun.
    for (size_t i = folder.size() + 1; i < sizeof text; ++i) {
      if (static_cast<unsigned char>(text[i]) != kFill) {
        ADD_FAILURE() << "byte " << i << " after the folder's terminator was written";
        break;
      }
    }
    EXPECT_TRUE(GuardIntact()) << "written past the 260-byte buffer";
  }
};

void ExpectQuestionBox(const DialogSeen& box, const std::string& text, HWND owner) {
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.iconId, kQuestionIcon);
  ASSERT_EQ(box.buttons.size(), 2u);
  EXPECT_TRUE(box.HasButton(IDYES));
  EXPECT_TRUE(box.HasButton(IDNO));
  // Asserted before the pointer is used on the next line. No has to be the default, so that a
  // quick Enter does not continue the setup.
  ASSERT_NE(box.DefaultButton(), nullptr);
  EXPECT_EQ(box.DefaultButton()->id, IDNO);
  EXPECT_EQ(box.owner, owner);
}

void ExpectInformationBox(const DialogSeen& box, const std::string& text, HWND owner) {
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.iconId, kInformationIcon);
  // Exactly one button, so the user has no choice to make and the box cannot be mistaken for the
  // question.
  ASSERT_EQ(box.buttons.size(), 1u);
  EXPECT_TRUE(box.HasButton(IDOK));
  EXPECT_EQ(box.owner, owner);
}

// A plain top-level window of a class of the test's own.
class TestWindow {
 public:
  explicit TestWindow(const char* className) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    // The class stays registered for the life of the process, so a later window of the same class
    // finds it already there. The result is ignored for that reason: creating the window works
    // either way.
    RegisterClassA(&wc);
    // Never made visible, which is enough here: FindWindow also finds hidden top-level windows.
    window_ = CreateWindowA(className, "", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  }
  // Ending the scope removes the window, so a pretended running application is gone before the
  // next check looks for one.
  ~TestWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND Get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

void CreateSubkeys(const char* keyPath, const std::vector<std::string>& names) {
  HKEY parent;
  // The parent is created even when names is empty, which is how a product key without subkeys
  // comes about. An existing key is opened and keeps its content.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &parent, nullptr),
            ERROR_SUCCESS);
  for (const std::string& name : names) {
    // Under the opened parent: a long name in a full path would exceed what
    // RegCreateKeyEx accepts.
    HKEY child;
    ASSERT_EQ(RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child,
                              nullptr),
              ERROR_SUCCESS)
        << name;
    RegCloseKey(child);
  }
  RegCloseKey(parent);
}

class PreinstallCheck : public testing::Test {
 protected:
  void SetUp() override {
    // Such a window would make the export ask about a running application first, and the prepared
    // answers would go to the wrong boxes.
    ASSERT_EQ(FindWindowA("MirvoMasterWindow", nullptr), nullptr)
        << "an application window is left from elsewhere";
    ASSERT_NE(check_, nullptr);
    ASSERT_NE(host_.Get(), nullptr);
  }

  // Calls the export with these answers ready and returns its result.
  int Check(HostBuffers& buffers, std::vector<int> answers, HWND owner = nullptr) {
    // The script must be running before the export is called, because the call does not return
    // until its boxes are answered.
    BoxScript script(std::move(answers));
    // A null owner stands for the fixture's own window, so no test passes a null owner to the
    // export.
    int result = check_(owner != nullptr ? owner : host_.Get(), &buffers.value, buffers.text);
    // Copied into the fixture, as the list inside the script dies with it. Each call replaces the
    // boxes of the one before.
    boxes_ = script.Stop();
    return result;
  }

  test_support::RegistryFixture registry_{{HKEY_LOCAL_MACHINE, kProductKey},
                                          {HKEY_LOCAL_MACHINE, kProductKey11},
                                          {HKEY_LOCAL_MACHINE, kAppPathKey}};
  test_support::ExtensionLibrary library_;
  // The member order counts: library_ must be constructed before its export is looked up, and
  // members are destroyed in reverse. The decorated name is that of a stdcall function with 12
  // bytes of arguments, here three of four bytes each.
  test_support::SetupExtensionCall check_ = library_.Export("_CheckVelandriscaBeforeInstall@12");
  TestWindow host_{"PreinstallTestHost"};
  std::vector<DialogSeen> boxes_;
};

enum class Box { kNone, kInformation, kQuestion };

struct AppPath {
  std::string data;  // the bytes stored, the terminator included when wanted
  DWORD type;
};

// Adding the character puts a real zero byte into the string and counts it in its size, so
// D:\Album is stored as 9 bytes.
AppPath Sz(const std::string& folder) { return {folder + '\0', REG_SZ}; }

struct RegistryCase {
  const char* name;
  // An empty list and nullopt are different cases: the key exists without subkeys, or it does not
  // exist at all.
  std::optional<std::vector<std::string>> firstKey;  // its subkeys; nullopt: no key
  std::optional<std::vector<std::string>> secondKey;
  std::optional<AppPath> appPath;  // nullopt: no App Paths entry
  // The major number sits in the high 16 bits and the minor in the low ones: 1.4 is 0x10004, and
  // 1.40.000 is 0x10028 because 40 is 0x28. 1.10.000 is the exception in the table and counts as
  // 1.1, 0x10001.
  DWORD value;
  std::string folder;
  Box box;
  // Kept apart from the subkey name because the two can differ: 1.10.000 is shown as 1.1, while
  // 1.40.000 is shown in full.
  std::string shownVersion;
  int answer;
  // 0 lets the setup go on, 1 stops it.
  int result;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const RegistryCase& row, std::ostream* out) { *out << row.name; }

const std::string kAlbum = "D:\\Album";

std::vector<RegistryCase> RegistryCases() {
  // The length is given so that exactly four bytes are taken, the size of a REG_DWORD; without it
  // the string would be measured up to a terminator.
  std::string dword("\x78\x56\x34\x12", 4);
  return {
      {"no product keys: no message, nothing found", std::nullopt, std::nullopt, Sz(kAlbum), 0, "",
       Box::kNone, "", 0, 0},
      {"empty product keys: nothing found", std::vector<std::string>{}, std::vector<std::string>{},
       Sz(kAlbum), 0, "", Box::kNone, "", 0, 0},
      {"General and 1.4 in the first key: 1.4 in D:\\Album",
       std::vector<std::string>{"General", "1.4"}, std::nullopt, Sz(kAlbum), 0x10004, kAlbum,
       Box::kInformation, "1.4", IDOK, 0},
      {"1.10.000 in the second key only is shown as 1.1", std::nullopt,
       std::vector<std::string>{"1.10.000"}, Sz(kAlbum), 0x10001, kAlbum, Box::kInformation, "1.1",
       IDOK, 0},
      {"1.10.000 in the first key is 1.1 as well", std::vector<std::string>{"1.10.000"},
       std::nullopt, Sz(kAlbum), 0x10001, kAlbum, Box::kInformation, "1.1", IDOK, 0},
      {"2.0 alone is no earlier installation", std::vector<std::string>{"2.0"}, std::nullopt,
       Sz(kAlbum), 0, "", Box::kNone, "", 0, 0},
      {"1.5 asks; No stops after value and folder were handed back",
       std::vector<std::string>{"1.5"}, std::nullopt, Sz(kAlbum), 0x10005, kAlbum, Box::kQuestion,
       "1.5", IDNO, 1},
      {"1.5 asks; Yes goes on", std::vector<std::string>{"1.5"}, std::nullopt, Sz(kAlbum), 0x10005,
       kAlbum, Box::kQuestion, "1.5", IDYES, 0},
      {"1.40.000 is later than 1.4 and asks", std::vector<std::string>{"1.40.000"}, std::nullopt,
       Sz(kAlbum), 0x10028, kAlbum, Box::kQuestion, "1.40.000", IDNO, 1},
      {"1.0 is earlier and only informs", std::vector<std::string>{"1.0"}, std::nullopt, Sz(kAlbum),
       0x10000, kAlbum, Box::kInformation, "1.0", IDOK, 0},
      {"a qualifying version without App Paths is none", std::vector<std::string>{"1.4"},
       std::nullopt, std::nullopt, 0, "", Box::kNone, "", 0, 0},
      {"a Path of type REG_EXPAND_SZ is none", std::vector<std::string>{"1.4"}, std::nullopt,
       AppPath{kAlbum + '\0', REG_EXPAND_SZ}, 0, "", Box::kNone, "", 0, 0},
      {"a Path of type REG_DWORD is none", std::vector<std::string>{"1.4"}, std::nullopt,
       AppPath{dword, REG_DWORD}, 0, "", Box::kNone, "", 0, 0},
      {"both keys qualify: the first key wins", std::vector<std::string>{"1.3"},
       std::vector<std::string>{"1.10.000"}, Sz(kAlbum), 0x10003, kAlbum, Box::kInformation, "1.3",
       IDOK, 0},
      {"nothing qualifies in the first key: the second is searched",
       std::vector<std::string>{"General", "2.0"}, std::vector<std::string>{"1.2"}, Sz(kAlbum),
       0x10002, kAlbum, Box::kInformation, "1.2", IDOK, 0},
      {"subkeys that do not qualify do not end the search",
       std::vector<std::string>{"0.9", "1.0b", "1.x", "Albums", "1.3"}, std::nullopt, Sz(kAlbum),
       0x10003, kAlbum, Box::kInformation, "1.3", IDOK, 0},
      {"the first qualifying subkey in enumeration order wins",
       std::vector<std::string>{"1.2", "1.3"}, std::nullopt, Sz(kAlbum), 0x10002, kAlbum,
       Box::kInformation, "1.2", IDOK, 0},
      {"a major version of 65537 is 1 modulo 65536", std::vector<std::string>{"65537.4"},
       std::nullopt, Sz(kAlbum), 0x10004, kAlbum, Box::kInformation, "65537.4", IDOK, 0},
      {"the folder is handed back as registered", std::vector<std::string>{"1.4"}, std::nullopt,
       Sz("Q:\\Not There\\"), 0x10004, "Q:\\Not There\\", Box::kInformation, "1.4", IDOK, 0},
      {"an empty Path is an installation in no folder", std::vector<std::string>{"1.4"},
       std::nullopt, Sz(""), 0x10004, "", Box::kInformation, "1.4", IDOK, 0},
      {"a Path of 259 characters fills the folder buffer", std::vector<std::string>{"1.4"},
       std::nullopt, Sz("C:\\" + std::string(256, 'p')), 0x10004, "C:\\" + std::string(256, 'p'),
       Box::kInformation, "1.4", IDOK, 0},
      {"a Path too long for the folder buffer is none", std::vector<std::string>{"1.4"},
       std::nullopt, Sz("C:\\" + std::string(297, 'p')), 0, "", Box::kNone, "", 0, 0},
      {"a Path of 260 characters without terminator is none", std::vector<std::string>{"1.4"},
       std::nullopt, AppPath{"C:\\" + std::string(257, 'p'), REG_SZ}, 0, "", Box::kNone, "", 0, 0},
  };
}

// Each row a case of its own, so that every row reports.
class RegistryOutcome : public PreinstallCheck,
                        public testing::WithParamInterface<RegistryCase> {};

TEST_P(RegistryOutcome, ReportsTheEarlierInstallationTheRegistryHolds) {
  const RegistryCase& c = GetParam();
  registry_.Wipe();
  if (c.firstKey) CreateSubkeys(kProductKey, *c.firstKey);
  if (c.secondKey) CreateSubkeys(kProductKey11, *c.secondKey);
  if (c.appPath) {
    // Written as raw bytes with a type of its own, since the table needs values an ordinary string
    // write would not produce: a wrong type, or a REG_SZ without its terminator.
    ASSERT_TRUE(test_support::RegSetBinary(HKEY_LOCAL_MACHINE, kAppPathKey, "Path",
                                           c.appPath->data.data(),
                                           static_cast<DWORD>(c.appPath->data.size()),
                                           c.appPath->type));
  }

  HostBuffers host;
  // One answer is always handed over; in the rows without a box it is simply never used.
  int result = Check(host, {c.answer});
  EXPECT_EQ(result, c.result);
  // When nothing is found the row expects 0 and an empty folder, not the sentinels, so the export
  // has to write both results in that case too.
  EXPECT_EQ(static_cast<DWORD>(host.value), c.value);
  host.ExpectFolder(c.folder);
  if (c.box == Box::kNone) {
    // The message, and with it the access to the first box, is evaluated only when the check
    // fails, which means that there is a box.
    EXPECT_TRUE(boxes_.empty()) << "a message was shown: " << boxes_[0].text;
    return;
  }
  ASSERT_EQ(boxes_.size(), 1u);
  bool question = c.box == Box::kQuestion;
  std::string text = FolderText(c.shownVersion, c.folder, question);
  if (question) {
    ExpectQuestionBox(boxes_[0], text, host_.Get());
  } else {
    ExpectInformationBox(boxes_[0], text, host_.Get());
  }
}

INSTANTIATE_TEST_SUITE_P(Registry, RegistryOutcome, testing::ValuesIn(RegistryCases()),
                         test_support::CaseName());

// --- Nobody there: MIRVO_UNATTENDED=1, as an unattended launcher sets it ---

// A log line's text after its time stamp, line breaks as one space each.
std::string Flat(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A carriage return before a line feed is dropped and the line feed becomes the space, so a CR
    // LF pair gives one space and the blank line in the folder text gives two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
  }
  return out;
}

class NobodyThere : public PreinstallCheck {
 protected:
  void SetUp() override {
    PreinstallCheck::SetUp();
    // Set in the environment of the test process, where the library is loaded too, so it has to
    // happen before Check is called.
    SetEnvironmentVariableA("MIRVO_UNATTENDED", "1");
    SetEnvironmentVariableA("MIRVO_LOG", log_.c_str());
  }
  void TearDown() override {
    // Passing null removes the variable. Left set, it would make later tests in this process run
    // unattended and wait for boxes that never come.
    SetEnvironmentVariableA("MIRVO_UNATTENDED", nullptr);
    SetEnvironmentVariableA("MIRVO_LOG", nullptr);
  }
  // The log's lines without their time stamps.
  std::vector<std::string> LogLines() const {
    std::string text;
    // The result is not checked: when there is no log, text stays empty and the list of lines does
    // too, which is what SomebodyThere expects.
    test_support::ReadFileBytes(log_, &text);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      // A last line without a line break is still taken; the position then passes the end and the
      // loop stops.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      // The first 20 characters are the time stamp. A line of 20 or fewer is kept whole, so that a
      // malformed one shows in the comparison instead of vanishing.
      lines.push_back(line.size() > 20 ? line.substr(20) : line);
      at = end + 2;
    }
    return lines;
  }

  test_support::TempFolder folder_;
  // Declared after folder_, whose path it uses while the members are being initialised.
  std::string log_ = folder_.Join("launcher.log");
};

TEST_F(NobodyThere, ANewerVersionIsAnsweredNoWithValueAndFolderHandedBackAndNoBox) {
  CreateSubkeys(kProductKey, {"1.5"});
  ASSERT_TRUE(test_support::RegSetString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", kAlbum));
  HostBuffers host;
  EXPECT_EQ(Check(host, {}), 1);
  EXPECT_TRUE(boxes_.empty()) << "a box was shown: " << boxes_[0].text;
  EXPECT_EQ(static_cast<DWORD>(host.value), 0x10005u);
  host.ExpectFolder(kAlbum);
  // The whole list is compared, so a second log line would fail the test as well.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"extension: " +
                                                 Flat(FolderText("1.5", kAlbum, true)) +
                                                 " (unattended: No)"});
}

TEST_F(NobodyThere, AnEarlierVersionIsNotedWithOkAndTheSetupGoesOn) {
  CreateSubkeys(kProductKey, {"1.1"});
  ASSERT_TRUE(test_support::RegSetString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", kAlbum));
  HostBuffers host;
  EXPECT_EQ(Check(host, {}), 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(static_cast<DWORD>(host.value), 0x10001u);
  // The information text ends with two line breaks, so three spaces stand before the bracket: two
  // from Flat and one from the suffix.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"extension: " +
                                                 Flat(FolderText("1.1", kAlbum, false)) +
                                                 " (unattended: OK)"});
}

TEST_F(NobodyThere, ARunningApplicationIsAnsweredNoAndStopsTheSetup) {
  CreateSubkeys(kProductKey, {"1.4"});
  ASSERT_TRUE(test_support::RegSetString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", kAlbum));
  TestWindow application("MirvoMasterWindow");
  ASSERT_NE(application.Get(), nullptr);
  HostBuffers host;
  // Version 1.4 by itself lets the setup go on, so the 1 can only come from the running
  // application. The single log line shows that the folder message did not follow.
  EXPECT_EQ(Check(host, {}), 1);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(LogLines(),
            std::vector<std::string>{"extension: " + Flat(kRunningText) + " (unattended: No)"});
}

// --- Why the setup stopped, for the launcher (MIRVO_RESULT) -----------------

// The file an unattended launcher names in MIRVO_RESULT holds one line when
// the check stops the setup, so that a deployment tool can tell "try again
// later" from "not applicable"; a setup that goes on leaves no file.
struct StopReasonCase {
  const char* name;
  std::vector<std::string> versionKeys;  // subkeys of the product key
  bool applicationRunning;
  int result;
  // The exact bytes of the file, line break included.
  std::optional<std::string> written;  // nullopt: no file
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const StopReasonCase& row, std::ostream* out) { *out << row.name; }

// The running application takes precedence: with 1.5 installed as well, the reason is still
// running. Otherwise the version is written under its full key name, so 1.40.000 is not shortened.
const StopReasonCase kStopReasonCases[] = {
    {"a running application writes running", {"1.4"}, true, 1, "running\r\n"},
    {"a running application on a first installation writes running", {}, true, 1,
     "running\r\n"},
    {"a running application with a newer version is told as running", {"1.5"}, true, 1,
     "running\r\n"},
    {"1.5 installed writes newer 1.5", {"1.5"}, false, 1, "newer 1.5\r\n"},
    {"the newer version is named as its key is", {"1.40.000"}, false, 1,
     "newer 1.40.000\r\n"},
    {"1.1 installed goes on and writes nothing", {"1.1"}, false, 0, std::nullopt},
    {"1.4 installed goes on and writes nothing", {"1.4"}, false, 0, std::nullopt},
    {"a first installation writes nothing", {}, false, 0, std::nullopt},
};

class StopReason : public NobodyThere, public testing::WithParamInterface<StopReasonCase> {
 protected:
  void SetUp() override {
    NobodyThere::SetUp();
    SetEnvironmentVariableA("MIRVO_RESULT", result_.c_str());
  }
  void TearDown() override {
    // Cleared before the base class clears its own variables, the reverse of SetUp. Left behind,
    // it would name a file in a folder belonging to a finished test.
    SetEnvironmentVariableA("MIRVO_RESULT", nullptr);
    NobodyThere::TearDown();
  }
  std::string result_ = folder_.Join("result.txt");
};

TEST_P(StopReason, TheCheckWritesWhyItStoppedTheSetupAndNothingWhenItGoesOn) {
  const StopReasonCase& c = GetParam();
  CreateSubkeys(kProductKey, c.versionKeys);
  ASSERT_TRUE(test_support::RegSetString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", kAlbum));
  std::optional<TestWindow> application;
  // Built in place because TestWindow cannot be copied. The optional keeps the window alive until
  // the test ends, and so throughout the check.
  if (c.applicationRunning) application.emplace("MirvoMasterWindow");
  HostBuffers host;
  EXPECT_EQ(Check(host, {}), c.result);
  EXPECT_TRUE(boxes_.empty());
  std::string written;
  if (!c.written) {
    // The read has to fail: an empty file would count as written too.
    EXPECT_FALSE(test_support::ReadFileBytes(result_, &written)) << "written: " << written;
    return;
  }
  ASSERT_TRUE(test_support::ReadFileBytes(result_, &written)) << "no file";
  EXPECT_EQ(written, *c.written);
}

INSTANTIATE_TEST_SUITE_P(Rows, StopReason, testing::ValuesIn(kStopReasonCases),
                         test_support::CaseName());

// A person who answers No was told by the box; no file is written for them,
// even with MIRVO_RESULT in the environment.
TEST_F(PreinstallCheck, WithAPersonThereNoReasonIsWritten) {
  test_support::TempFolder folder;
  const std::string result = folder.Join("result.txt");
  SetEnvironmentVariableA("MIRVO_RESULT", result.c_str());
  ASSERT_TRUE(test_support::RegSetString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", kAlbum));
  CreateSubkeys(kProductKey, {"1.5"});
  {
    SCOPED_TRACE("a newer version answered No");
    HostBuffers host;
    EXPECT_EQ(Check(host, {IDNO}), 1);
    // Counts this call's box only, as Check replaces the list each time.
    EXPECT_EQ(boxes_.size(), 1u);
  }
  {
    SCOPED_TRACE("the running application answered No");
    TestWindow application("MirvoMasterWindow");
    HostBuffers host;
    EXPECT_EQ(Check(host, {IDNO}), 1);
    // The newer version is still registered, so one box means that No to the first question ended
    // the check before the second.
    EXPECT_EQ(boxes_.size(), 1u);
  }
  SetEnvironmentVariableA("MIRVO_RESULT", nullptr);
  EXPECT_FALSE(test_support::FileExists(result));
}

// Only "1" means nobody is there: any other value, or none, is a user who
// sees the box, and nothing is logged for nobody.
struct SomebodyCase {
  const char* name;
  const char* unattended;  // MIRVO_UNATTENDED; null: not set
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const SomebodyCase& row, std::ostream* out) { *out << row.name; }

// Takes its log file and clean-up from NobodyThere, although the tests are about the opposite
// situation.
class SomebodyThere : public NobodyThere, public testing::WithParamInterface<SomebodyCase> {};

TEST_P(SomebodyThere, TheBoxIsShownAndNothingLogged) {
  // Replaces the "1" from SetUp; a null pointer removes the variable altogether.
  SetEnvironmentVariableA("MIRVO_UNATTENDED", GetParam().unattended);
  CreateSubkeys(kProductKey, {"1.5"});
  ASSERT_TRUE(test_support::RegSetString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", kAlbum));
  HostBuffers host;
  // Yes is not the default button, so a result of 0 also shows that the given answer was used.
  EXPECT_EQ(Check(host, {IDYES}), 0) << "the user's Yes goes on";
  ASSERT_EQ(boxes_.size(), 1u);
  ExpectQuestionBox(boxes_[0], FolderText("1.5", kAlbum, true), host_.Get());
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Variable, SomebodyThere,
    testing::Values(SomebodyCase{"Zero", "0"}, SomebodyCase{"Empty", ""},
                    SomebodyCase{"Yes", "yes"}, SomebodyCase{"True", "TRUE"},
                    SomebodyCase{"Two", "2"}, SomebodyCase{"OneWithALeadingZero", "01"},
                    SomebodyCase{"OneAndABlank", "1 "}, SomebodyCase{"OneTwice", "11"},
                    SomebodyCase{"NotSet", nullptr}),
    test_support::CaseName());

TEST_F(PreinstallCheck, RunningApplicationAnsweredNoStopsAndLeavesValueAndTextAlone) {
  CreateSubkeys(kProductKey, {"1.4"});
  ASSERT_TRUE(test_support::RegSetString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", kAlbum));
  TestWindow application("MirvoMasterWindow");
  ASSERT_NE(application.Get(), nullptr);

  HostBuffers host;
  EXPECT_EQ(Check(host, {IDNO}), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  ExpectQuestionBox(boxes_[0], kRunningText, host_.Get());
  // The registry holds a version that would give 0x10004, so the untouched sentinel shows that the
  // check stopped before handing anything back.
  EXPECT_EQ(host.value, kUntouchedValue);
  EXPECT_TRUE(host.TextUntouched());
}

TEST_F(PreinstallCheck, RunningApplicationAnsweredYesSearchesAsUsual) {
  CreateSubkeys(kProductKey, {"General", "1.4"});
  ASSERT_TRUE(test_support::RegSetString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", kAlbum));
  // The application as its own process, found by its window class alone.
  test_support::ChildProcess application;
  ASSERT_TRUE(
      application.Start("\"" + test_support::BuildPath("standins/mirvo_app/Mirvo.exe") + "\""));
  // Waits until the new process is ready for input; asking for its window any sooner could be too
  // early.
  ASSERT_EQ(WaitForInputIdle(application.Handle(), 15000), 0u);
  ASSERT_NE(FindWindowA("MirvoMasterWindow", nullptr), nullptr);

  HostBuffers host;
  // The answers are used in the order of the boxes: Yes to the running application, then OK to the
  // folder message.
  EXPECT_EQ(Check(host, {IDYES, IDOK}), 0);
  ASSERT_EQ(boxes_.size(), 2u);
  ExpectQuestionBox(boxes_[0], kRunningText, host_.Get());
  ExpectInformationBox(boxes_[1], FolderText("1.4", kAlbum, false), host_.Get());
  EXPECT_EQ(host.value, 0x10004);
  host.ExpectFolder(kAlbum);

  TerminateProcess(application.Handle(), 0);
  // Termination is only requested by the call above, so the wait makes sure the window is gone
  // before the next SetUp looks for it.
  application.Wait(15000);
}

TEST_F(PreinstallCheck, ABoxThatCannotBeShownStopsTheSetup) {
  CreateSubkeys(kProductKey, {"1.4"});
  ASSERT_TRUE(test_support::RegSetString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", kAlbum));
  // A handle that was valid and is now destroyed: it is not null, so Check passes it on, and a
  // message box with such an owner fails without appearing.
  HWND gone = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);

  {
    SCOPED_TRACE("the information box");
    HostBuffers host;
    // With a valid owner the same registry gives 0, so the 1 comes from the failed box alone.
    EXPECT_EQ(Check(host, {}, gone), 1);
    EXPECT_TRUE(boxes_.empty());
    // Handed back before the box was tried.
    EXPECT_EQ(host.value, 0x10004);
    host.ExpectFolder(kAlbum);
  }
  {
    SCOPED_TRACE("the question about the running application");
    TestWindow application("MirvoMasterWindow");
    HostBuffers host;
    EXPECT_EQ(Check(host, {}, gone), 1);
    EXPECT_TRUE(boxes_.empty());
    // Unlike the block before, nothing has been handed back, because this question comes ahead of
    // the registry search.
    EXPECT_EQ(host.value, kUntouchedValue);
    EXPECT_TRUE(host.TextUntouched());
  }
}

struct LongCase {
  const char* name;
  std::string versionName;
  DWORD value;
  bool question;
  int answer;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const LongCase& row, std::ostream* out) { *out << row.name; }

const LongCase kLongCases[] = {
    {"a later 1.x asks", "1.5." + std::string(251, 'n'), 0x10005, true, IDYES},
    {"an earlier 1.x informs", "1.3." + std::string(251, 'n'), 0x10003, false, IDOK},
};

class LongestVersionName : public PreinstallCheck, public testing::WithParamInterface<LongCase> {};

TEST_P(LongestVersionName, LongestVersionNameAndFolderAreShownWhole) {
  // A registry key name has at most 255 characters; the folder buffer holds
  // 259 and the terminator.
  const std::string folder = "C:\\" + std::string(256, 'f');
  ASSERT_TRUE(test_support::RegSetString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", folder));
  const LongCase& c = GetParam();
  SCOPED_TRACE(c.name);
  ASSERT_EQ(c.versionName.size(), 255u);
  // Only the long name may be under the key, since the first qualifying subkey wins.
  test_support::RegDeleteTreeAll(HKEY_LOCAL_MACHINE, kProductKey);
  CreateSubkeys(kProductKey, {c.versionName});

  HostBuffers host;
  EXPECT_EQ(Check(host, {c.answer}), 0);
  EXPECT_EQ(static_cast<DWORD>(host.value), c.value);
  host.ExpectFolder(folder);
  ASSERT_EQ(boxes_.size(), 1u);
  std::string text = FolderText(c.versionName, folder, c.question);
  if (c.question) {
    // The fixed words take 152 characters with the question and 130 without it, so the whole text
    // has 666 or 644. A box text cut at a smaller buffer would differ from it.
    EXPECT_EQ(text.size(), 152u + 255 + 259);
    ExpectQuestionBox(boxes_[0], text, host_.Get());
  } else {
    EXPECT_EQ(text.size(), 130u + 255 + 259);
    ExpectInformationBox(boxes_[0], text, host_.Get());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, LongestVersionName, testing::ValuesIn(kLongCases),
                         test_support::CaseName());

}  // namespace
