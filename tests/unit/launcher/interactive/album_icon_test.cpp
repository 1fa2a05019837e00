// The album icon's five images, as MirvoDst.exe carries them. Each stored
// image is decoded here by the rules of the DIB format: a colour table of
// biClrUsed entries (2^bits when that is 0), the colour bits, then the AND
// mask, rows from the bottom. The icon the platform makes from the same bytes
// must draw that picture pixel for pixel over any background: where the mask
// is set the background shows through, XORed with the pixel's colour (black
// in every transparent pixel). Drawn over two backgrounds, a mask that is
// lost or a colour table read from the wrong place shows in one of them.
// The program runs as both families.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/data_file_module.h"
#include "tests/support/process_tools.h"
#include "tests/unit/launcher/interactive/artwork_pixels.h"

using namespace test_support;

namespace {

constexpr int kProgramIconGroup = 103;

// What a colour table holds: the 16 standard colours, or only the colours
// the image's pixels use, each once.
enum class ColourTable { kStandard16, kColoursUsed };

struct IconImage {
  const char* name;
  int size;  // width and height
  int bits;  // bits per pixel
  ColourTable table;
  // The 16-colour image that shows the same picture, by its size (0: none),
  // and how many pixels of this image one of its pixels spans: every
  // step-th pixel, from the middle of the first span, is drawn from the
  // same point of the album as that image's pixel.
  int sixteen;
  int step;
};

// The program icon's images: 32 x 32 and 16 x 16 in 16 and in 256 colours,
// 48 x 48 in 256 colours.
const IconImage kImages[] = {
    {"32 x 32 in 16 colours", 32, 4, ColourTable::kStandard16, 0, 0},
    {"32 x 32 in 256 colours", 32, 8, ColourTable::kColoursUsed, 32, 1},
    {"16 x 16 in 16 colours", 16, 4, ColourTable::kStandard16, 0, 0},
    {"16 x 16 in 256 colours", 16, 8, ColourTable::kColoursUsed, 16, 1},
    {"48 x 48 in 256 colours", 48, 8, ColourTable::kColoursUsed, 16, 3},
};

void PrintTo(const IconImage& image, std::ostream* out) { *out << image.name; }

// The 16 standard VGA colours, 0x00RRGGBB, in their usual order.
const DWORD kStandard16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                               0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Backgrounds the images are drawn over, 0x00RRGGBB: white, and a colour
// whose channels are neither all set nor all clear.
const DWORD kBackgrounds[] = {0xFFFFFF, 0x2A6B93};

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colorCount, reserved;
  WORD planes, bitCount;
  DWORD bytesInRes;
  WORD id;
};
#pragma pack(pop)

std::string ResourceBytes(HMODULE module, LPCSTR type, int id) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
  if (found == nullptr) return {};
  const DWORD size = SizeofResource(module, found);
  const void* data = LockResource(LoadResource(module, found));
  return data != nullptr ? std::string(static_cast<const char*>(data), size) : std::string();
}

// The entries of an icon group resource; empty when it is cut short.
std::vector<GroupIconEntry> GroupEntries(const std::string& group) {
  std::vector<GroupIconEntry> entries;
  if (group.size() < 6) return entries;
  WORD header[3];
  memcpy(header, group.data(), sizeof header);
  if (header[0] != 0 || header[1] != 1) return entries;  // an icon group, not cursors
  if (group.size() < 6 + header[2] * sizeof(GroupIconEntry)) return entries;
  entries.resize(header[2]);
  memcpy(entries.data(), group.data() + 6, entries.size() * sizeof(GroupIconEntry));
  return entries;
}

// A stored image as colours, rows from the top.
struct StoredImage {
  BITMAPINFOHEADER header = {};
  std::vector<DWORD> table;        // 0x00RRGGBB
  std::vector<int> index;          // into table, per pixel
  std::vector<bool> transparent;   // the AND mask's bit, per pixel
  std::string fault;               // why the bytes are not an image; empty when they are
};

DWORD ColourOf(const RGBQUAD& q) {
  return static_cast<DWORD>(q.rgbRed) << 16 | q.rgbGreen << 8 | q.rgbBlue;
}

// Bit-packed value of a row: the leftmost pixel in the highest bits.
int PackedValue(const unsigned char* row, int x, int bits) {
  const int bit = x * bits;
  return row[bit / 8] >> (8 - bits - bit % 8) & ((1 << bits) - 1);
}

// Decodes an icon image as the format describes it. The bytes must be
// exactly header, table, colour rows and mask rows (each row padded to 32
// bits), and every pixel must name an entry of the table.
StoredImage DecodeIconImage(const std::string& bytes) {
  StoredImage image;
  if (bytes.size() < sizeof(BITMAPINFOHEADER)) {
    image.fault = "shorter than its header";
    return image;
  }
  BITMAPINFOHEADER& h = image.header;
  memcpy(&h, bytes.data(), sizeof h);
  if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB) {
    image.fault = "not an uncompressed image with a BITMAPINFOHEADER";
    return image;
  }
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) {
    image.fault = "not a depth with a colour table";
    return image;
  }
  const int width = h.biWidth, height = h.biHeight / 2;
  if (width <= 0 || width > 256 || h.biHeight != 2 * width) {
    image.fault = "not a square image with its mask";
    return image;
  }
  const size_t colours = h.biClrUsed != 0 ? h.biClrUsed : 1u << h.biBitCount;
  if (colours > 1u << h.biBitCount) {
    image.fault = "more colours than its depth can name";
    return image;
  }
  const size_t colourRow = (width * h.biBitCount + 31) / 32 * 4;
  const size_t maskRow = (width + 31) / 32 * 4;
  const size_t tableAt = sizeof(BITMAPINFOHEADER);
  const size_t colourAt = tableAt + colours * sizeof(RGBQUAD);
  const size_t maskAt = colourAt + height * colourRow;
  const size_t end = maskAt + height * maskRow;
  if (bytes.size() != end) {
    image.fault = "holds " + std::to_string(bytes.size()) + " bytes, its header describes " +
                  std::to_string(end);
    return image;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < colours; ++i) {
    RGBQUAD q;
    memcpy(&q, s + tableAt + i * sizeof q, sizeof q);
    image.table.push_back(ColourOf(q));
  }
  for (int y = 0; y < height; ++y) {  // from the top; stored from the bottom
    const int stored = height - 1 - y;
    for (int x = 0; x < width; ++x) {
      const int i = PackedValue(s + colourAt + stored * colourRow, x, h.biBitCount);
      if (static_cast<size_t>(i) >= colours) {
        image.fault = "pixel " + std::to_string(x) + "," + std::to_string(y) + " names colour " +
                      std::to_string(i) + " of " + std::to_string(colours);
        return image;
      }
      image.index.push_back(i);
      image.transparent.push_back(PackedValue(s + maskAt + stored * maskRow, x, 1) != 0);
    }
  }
  return image;
}

// What drawing the image over background gives, by the rules of an icon:
// the background ANDed with the mask, then XORed with the colour.
std::vector<DWORD> Expected(const StoredImage& image, DWORD background) {
  std::vector<DWORD> pixels;
  for (size_t i = 0; i < image.index.size(); ++i) {
    const DWORD colour = image.table[image.index[i]];
    pixels.push_back(image.transparent[i] ? background ^ colour : colour);
  }
  return pixels;
}

// An icon made by the platform, destroyed when this goes.
class Icon {
 public:
  explicit Icon(HICON icon) : icon_(icon) {}
  ~Icon() {
    if (icon_ != nullptr) DestroyIcon(icon_);
  }
  Icon(const Icon&) = delete;
  Icon& operator=(const Icon&) = delete;
  HICON Get() const { return icon_; }

 private:
  HICON icon_;
};

// The icon drawn at its own size with DrawIconEx into a 32-bit DIB section
// filled with background first, rows from the top; empty when a call fails.
std::vector<DWORD> Drawn(HICON icon, int size, DWORD background) {
  BITMAPINFO info = TopDownRgbInfo(size, size);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr) return {};
  std::vector<DWORD> pixels;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc != nullptr) {
    HGDIOBJ old = SelectObject(dc, section);
    auto* p = static_cast<DWORD*>(bits);
    for (int i = 0; i < size * size; ++i) p[i] = background;
    if (DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL)) {
      GdiFlush();
      for (int i = 0; i < size * size; ++i) pixels.push_back(p[i] & 0xFFFFFF);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  DeleteObject(section);
  return pixels;
}

std::string Hex(DWORD colour) {
  std::string text(6, '0');
  for (int i = 5; i >= 0; --i, colour >>= 4) text[i] = "0123456789ABCDEF"[colour & 15];
  return text;
}

// The differing pixels of two pictures of width, the first few named.
std::string Differences(const std::vector<DWORD>& drawn, const std::vector<DWORD>& expected,
                        int width) {
  if (drawn.size() != expected.size())
    return std::to_string(drawn.size()) + " pixels drawn for " + std::to_string(expected.size());
  size_t count = 0;
  std::string named;
  for (size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i] == expected[i]) continue;
    if (++count <= 3)
      named += " (" + std::to_string(i % width) + "," + std::to_string(i / width) + ") " +
               Hex(drawn[i]) + " for " + Hex(expected[i]) + ";";
  }
  return count == 0 ? std::string() : std::to_string(count) + " pixels differ:" + named;
}

class AlbumIcon : public ::testing::Test {
 protected:
  // The stored image of a size and depth; empty when the group has none.
  std::string ImageBytes(int size, int bits) const {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].width == size && entries_[i].height == size && entries_[i].bitCount == bits)
        return images_[i];
    return {};
  }

  void SetUp() override {
    DataFileModule delivered(BuildPath("dist/MirvoDst.exe"));
    ASSERT_NE(delivered.Get(), nullptr);
    group_ = ResourceBytes(delivered.Get(), RT_GROUP_ICON, kProgramIconGroup);
    entries_ = GroupEntries(group_);
    for (const GroupIconEntry& e : entries_)
      images_.push_back(ResourceBytes(delivered.Get(), RT_ICON, e.id));
  }

  std::string group_;
  std::vector<GroupIconEntry> entries_;
  std::vector<std::string> images_;  // the image each entry names, in their order
};

TEST_F(AlbumIcon, GroupHoldsTheFiveImagesEachOnce) {
  ASSERT_FALSE(entries_.empty());
  std::multiset<std::tuple<int, int, int>> held, wanted;
  std::set<WORD> ids;
  for (const GroupIconEntry& e : entries_) {
    held.insert({e.width, e.height, e.bitCount});
    ids.insert(e.id);
  }
  for (const IconImage& image : kImages) wanted.insert({image.size, image.size, image.bits});
  EXPECT_EQ(held, wanted);
  EXPECT_EQ(ids.size(), entries_.size()) << "each entry names its own image";
}

class AlbumIconImage : public AlbumIcon, public ::testing::WithParamInterface<IconImage> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AlbumIcon::SetUp());
    const IconImage& wanted = GetParam();
    for (size_t i = 0; i < entries_.size(); ++i) {
      const GroupIconEntry& e = entries_[i];
      if (e.width == wanted.size && e.height == wanted.size && e.bitCount == wanted.bits) {
        entry_ = e;
        bytes_ = images_[i];
        break;
      }
    }
    ASSERT_EQ(entry_.width, wanted.size) << "no entry of the group names this image";
    ASSERT_FALSE(bytes_.empty());
  }

  GroupIconEntry entry_ = {};
  std::string bytes_;
};

TEST_P(AlbumIconImage, GroupEntryNamesAnImageOfItsSizeAndDepth) {
  const IconImage& wanted = GetParam();
  // The colour count is 16 for a 16-colour image and 0 for 256 colours,
  // which the directory entry's byte cannot hold.
  EXPECT_EQ(entry_.colorCount, wanted.bits == 4 ? 16 : 0);
  EXPECT_EQ(entry_.reserved, 0);
  EXPECT_EQ(entry_.planes, 1);
  EXPECT_EQ(entry_.bytesInRes, bytes_.size());
  const StoredImage image = DecodeIconImage(bytes_);
  ASSERT_EQ(image.fault, "");
  EXPECT_EQ(image.header.biWidth, wanted.size);
  EXPECT_EQ(image.header.biHeight, 2 * wanted.size) << "colour and mask halves";
  EXPECT_EQ(image.header.biBitCount, wanted.bits);
}

TEST_P(AlbumIconImage, ColourTableHoldsItsColours) {
  const StoredImage image = DecodeIconImage(bytes_);
  ASSERT_EQ(image.fault, "");
  if (GetParam().table == ColourTable::kStandard16) {
    EXPECT_EQ(image.table, std::vector<DWORD>(kStandard16, kStandard16 + 16));
    return;
  }
  // Every entry is a different colour and some pixel uses it, the first
  // (black) being that of the transparent pixels. They stand in ascending
  // order of their value, as the artwork script writes them: a table whose
  // entries changed places is another picture in the same colours.
  ASSERT_FALSE(image.table.empty());
  EXPECT_EQ(image.table[0], 0u);
  for (size_t i = 1; i < image.table.size(); ++i)
    EXPECT_LT(image.table[i - 1], image.table[i]) << "colours " << i - 1 << " and " << i;
  std::set<int> used(image.index.begin(), image.index.end());
  for (size_t i = 0; i < image.table.size(); ++i)
    EXPECT_TRUE(used.count(static_cast<int>(i))) << "colour " << i << " is stored and unused";
  for (size_t i = 0; i < image.index.size(); ++i)
    if (image.transparent[i]) EXPECT_EQ(image.index[i], 0) << "transparent pixel " << i;
}

// The nearest of the 16 standard colours, the first of equals.
DWORD NearestStandard(DWORD colour) {
  auto channel = [](DWORD c, int shift) { return static_cast<int>(c >> shift & 0xFF); };
  DWORD best = kStandard16[0];
  long bestDistance = -1;
  for (DWORD s : kStandard16) {
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      const long d = channel(s, shift) - channel(colour, shift);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      best = s;
      bestDistance = distance;
    }
  }
  return best;
}

// A 256-colour image shows the album in its own colours, the 16-colour
// image of the same picture in the nearest standard ones: at every point
// both are drawn from, the mask is the same and the standard colour nearest
// to this image's colour is that image's colour.
TEST_P(AlbumIconImage, ShowsThePictureOfTheSixteenColourImage) {
  const IconImage& wanted = GetParam();
  if (wanted.sixteen == 0) GTEST_SKIP() << "a 16-colour image";
  const StoredImage image = DecodeIconImage(bytes_);
  const StoredImage sixteen = DecodeIconImage(ImageBytes(wanted.sixteen, 4));
  ASSERT_EQ(image.fault, "");
  ASSERT_EQ(sixteen.fault, "");
  ASSERT_EQ(wanted.sixteen * wanted.step, wanted.size);
  size_t differences = 0;
  for (int y = 0; y < wanted.sixteen; ++y)
    for (int x = 0; x < wanted.sixteen; ++x) {
      const size_t at = static_cast<size_t>((y * wanted.step + wanted.step / 2) * wanted.size +
                                            x * wanted.step + wanted.step / 2);
      const size_t there = static_cast<size_t>(y * wanted.sixteen + x);
      const DWORD own = image.table[image.index[at]];
      const DWORD standard = sixteen.table[sixteen.index[there]];
      const bool same = image.transparent[at] == sixteen.transparent[there] &&
                        (image.transparent[at] || NearestStandard(own) == standard);
      if (!same && ++differences <= 3)
        ADD_FAILURE() << "at " << x << "," << y << " of the 16-colour image: " << Hex(own)
                      << (image.transparent[at] ? " transparent" : "") << " against "
                      << Hex(standard) << (sixteen.transparent[there] ? " transparent" : "");
    }
  EXPECT_EQ(differences, 0u);
}

TEST_P(AlbumIconImage, IsDrawnAsItsStoredPicture) {
  const int size = GetParam().size;
  const StoredImage image = DecodeIconImage(bytes_);
  ASSERT_EQ(image.fault, "");
  // The platform's own reading of the resource bytes, asked for at their
  // size, so that nothing is scaled.
  std::string copy = bytes_;  // the call takes a writable pointer
  Icon icon(CreateIconFromResourceEx(reinterpret_cast<BYTE*>(&copy[0]),
                                     static_cast<DWORD>(copy.size()), TRUE, 0x00030000, size,
                                     size, LR_DEFAULTCOLOR));
  ASSERT_NE(icon.Get(), nullptr);
  ICONINFO parts = {};
  ASSERT_TRUE(GetIconInfo(icon.Get(), &parts));
  BITMAP colour = {};
  GetObjectA(parts.hbmColor, sizeof colour, &colour);
  if (parts.hbmColor != nullptr) DeleteObject(parts.hbmColor);
  if (parts.hbmMask != nullptr) DeleteObject(parts.hbmMask);
  EXPECT_EQ(colour.bmWidth, size);
  EXPECT_EQ(colour.bmHeight, size);
  for (DWORD background : kBackgrounds) {
    SCOPED_TRACE(testing::Message() << "over " << std::hex << background);
    EXPECT_EQ(Differences(Drawn(icon.Get(), size, background), Expected(image, background), size),
              "");
  }
}

INSTANTIATE_TEST_SUITE_P(ProgramIcon, AlbumIconImage, ::testing::ValuesIn(kImages), CaseName());

}  // namespace
