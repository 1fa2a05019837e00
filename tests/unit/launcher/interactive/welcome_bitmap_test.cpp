// The welcome bitmap is stored run-length encoded (BI_RLE4): the platform
// decodes it when it loads it. Here the stored stream is decoded by the
// rules of the format, and the picture that LoadBitmap gives, and that the
// dialog's static draws on the screen, must be that picture pixel for pixel.
// The program runs as both families.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process_tools.h"
#include "tests/unit/launcher/interactive/artwork_pixels.h"

using namespace test_support;

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 256;
constexpr int kWelcomeBitmap = 102;
constexpr int kWelcomeDialog = 101;

// Bitmap 102 of a module, header, colour table and pixel stream.
std::string BitmapResource(HMODULE module) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kWelcomeBitmap), RT_BITMAP);
  if (found == nullptr) return {};
  const DWORD size = SizeofResource(module, found);
  const void* data = LockResource(LoadResource(module, found));
  return data != nullptr ? std::string(static_cast<const char*>(data), size) : std::string();
}

// The picture as colours, rows from the top, 0x00RRGGBB.
struct Picture {
  std::vector<DWORD> pixels;
  std::string fault;  // why the stream does not decode; empty when it does
};

// Decodes a BI_RLE4 stream as the format describes it: a run is a count and
// a byte whose two nibbles it repeats; 0,0 ends a row, 0,1 the bitmap, 0,2
// moves; 0,n (n >= 3) gives n pixels as they stand, padded to a word. Rows
// go from the bottom. Any run past a row's end or the stream's end is a
// fault, and so is a bitmap that does not end or leaves a row unfilled.
Picture DecodeRle4(const std::string& resource) {
  Picture picture;
  if (resource.size() < sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD)) {
    picture.fault = "shorter than its header";
    return picture;
  }
  BITMAPINFOHEADER info;
  memcpy(&info, resource.data(), sizeof info);
  RGBQUAD colours[16];
  memcpy(colours, resource.data() + info.biSize, sizeof colours);
  const size_t start = info.biSize + sizeof colours;
  const auto* s = reinterpret_cast<const unsigned char*>(resource.data()) + start;
  const size_t size = resource.size() - start;
  std::vector<int> index(kWidth * kHeight, -1);
  size_t at = 0;
  int x = 0, row = 0;  // row 0 is the bottom one
  auto put = [&](int nibble) {
    if (x >= kWidth || row >= kHeight) return false;
    index[(kHeight - 1 - row) * kWidth + x++] = nibble;
    return true;
  };
  for (;;) {
    if (at + 2 > size) {
      picture.fault = "ends without the end of the bitmap";
      return picture;
    }
    const unsigned count = s[at], value = s[at + 1];
    at += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i)
        if (!put(i % 2 == 0 ? value >> 4 : value & 15)) {
          picture.fault = "a run goes past its row";
          return picture;
        }
    } else if (value == 0) {
      ++row;
      x = 0;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (at + 2 > size) {
        picture.fault = "a move past the stream";
        return picture;
      }
      x += s[at];
      row += s[at + 1];
      at += 2;
    } else {
      const size_t bytes = ((value + 1) / 2 + 1) / 2 * 2;
      if (at + bytes > size) {
        picture.fault = "pixels past the stream";
        return picture;
      }
      for (unsigned i = 0; i < value; ++i)
        if (!put(i % 2 == 0 ? s[at + i / 2] >> 4 : s[at + i / 2] & 15)) {
          picture.fault = "pixels go past their row";
          return picture;
        }
      at += bytes;
    }
  }
  for (int i : index)
    if (i < 0) {
      picture.fault = "leaves pixels unset";
      return picture;
    }
  for (int i : index)
    picture.pixels.push_back(static_cast<DWORD>(colours[i].rgbRed) << 16 |
                             colours[i].rgbGreen << 8 | colours[i].rgbBlue);
  return picture;
}

// The picture of a device-dependent bitmap, as GetDIBits gives it.
std::vector<DWORD> PixelsOf(HBITMAP bitmap) {
  BITMAPINFO info = TopDownRgbInfo(kWidth, kHeight);
  std::vector<DWORD> pixels(kWidth * kHeight);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, kHeight, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != kHeight) pixels.clear();
  for (DWORD& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// What a window shows in its client area's top-left 128 x 256 pixels.
std::vector<DWORD> ShownPixels(HWND window) {
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP copy = CreateCompatibleBitmap(dc, kWidth, kHeight);
  HGDIOBJ old = SelectObject(memory, copy);
  const BOOL copied = BitBlt(memory, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  std::vector<DWORD> pixels = copied ? PixelsOf(copy) : std::vector<DWORD>();
  DeleteObject(copy);
  return pixels;
}

// A bitmap drawn into width x height pixels as a static draws it into its
// client area, in the top-left corner of a 128 x 256 picture.
std::vector<DWORD> Fitted(HBITMAP bitmap, int width, int height) {
  HDC screen = GetDC(nullptr);
  HDC source = CreateCompatibleDC(screen);
  HDC target = CreateCompatibleDC(screen);
  HBITMAP copy = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldSource = SelectObject(source, bitmap);
  HGDIOBJ oldTarget = SelectObject(target, copy);
  const BOOL drawn = StretchBlt(target, 0, 0, width, height, source, 0, 0, kWidth, kHeight, SRCCOPY);
  SelectObject(source, oldSource);
  SelectObject(target, oldTarget);
  DeleteDC(source);
  DeleteDC(target);
  std::vector<DWORD> pixels = drawn ? PixelsOf(copy) : std::vector<DWORD>();
  DeleteObject(copy);
  return pixels;
}

size_t Differences(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  if (a.size() != b.size()) return a.size() > b.size() ? a.size() : b.size();
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

BOOL CALLBACK FindBitmapStatic(HWND child, LPARAM found) {
  char name[16] = {};
  GetClassNameA(child, name, sizeof name);
  if (lstrcmpiA(name, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
  }
  return TRUE;
}

class WelcomeBitmap : public ::testing::Test {
 protected:
  void SetUp() override {
    HMODULE delivered = LoadLibraryExA(BuildPath("dist/MirvoDst.exe").c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(delivered, nullptr);
    stored_ = BitmapResource(delivered);
    FreeLibrary(delivered);
    ASSERT_FALSE(stored_.empty());
    // This program carries the launcher's resource script: its dialog and
    // bitmap are the delivered ones.
    ASSERT_EQ(BitmapResource(GetModuleHandleA(nullptr)), stored_);
    expected_ = DecodeRle4(stored_);
    ASSERT_EQ(expected_.fault, "");
  }

  std::string stored_;
  Picture expected_;
};

TEST_F(WelcomeBitmap, IsStoredRunLengthEncodedAt4BitsPerPixel) {
  BITMAPINFOHEADER info;
  memcpy(&info, stored_.data(), sizeof info);
  EXPECT_EQ(info.biWidth, kWidth);
  EXPECT_EQ(info.biHeight, kHeight) << "bottom-up: a compressed bitmap cannot be top-down";
  EXPECT_EQ(info.biBitCount, 4);
  EXPECT_EQ(info.biCompression, static_cast<DWORD>(BI_RLE4));
  EXPECT_EQ(info.biSizeImage, stored_.size() - info.biSize - 16 * sizeof(RGBQUAD));
}

TEST_F(WelcomeBitmap, LoadsAsThePictureItEncodes) {
  HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kWelcomeBitmap));
  ASSERT_NE(bitmap, nullptr);
  BITMAP shape = {};
  ASSERT_EQ(GetObjectA(bitmap, sizeof shape, &shape), static_cast<int>(sizeof shape));
  EXPECT_EQ(shape.bmWidth, kWidth);
  EXPECT_EQ(shape.bmHeight, kHeight);
  const std::vector<DWORD> loaded = PixelsOf(bitmap);
  DeleteObject(bitmap);
  EXPECT_EQ(Differences(loaded, expected_.pixels), 0u);
}

TEST_F(WelcomeBitmap, IsDrawnByTheDialogsStatic) {
  InitCommonControls();
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kWelcomeDialog),
                                   nullptr, QuietProc, 0);
  ASSERT_NE(dialog, nullptr);
  // Above every other window, so the screen shows this one.
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  HWND picture = nullptr;
  EnumChildWindows(dialog, FindBitmapStatic, reinterpret_cast<LPARAM>(&picture));
  ASSERT_NE(picture, nullptr);
  UpdateWindow(dialog);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);

  const auto held = reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(Differences(PixelsOf(held), expected_.pixels), 0u);
  // The static is the bitmap's size; its sunken edge takes a pixel of each
  // side, and the client area left shows the whole picture fitted into it.
  RECT frame, client;
  GetWindowRect(picture, &frame);
  GetClientRect(picture, &client);
  EXPECT_EQ(frame.right - frame.left, kWidth);
  EXPECT_EQ(frame.bottom - frame.top, kHeight);
  ASSERT_GT(client.right, kWidth / 2);
  ASSERT_GT(client.bottom, kHeight / 2);
  const std::vector<DWORD> shown = ShownPixels(picture);
  const std::vector<DWORD> fitted = Fitted(held, client.right, client.bottom);
  ASSERT_EQ(shown.size(), expected_.pixels.size());
  ASSERT_EQ(fitted.size(), expected_.pixels.size());
  size_t differences = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x)
      differences += shown[y * kWidth + x] != fitted[y * kWidth + x];
  EXPECT_EQ(differences, 0u);
  DestroyWindow(dialog);
}

}  // namespace
