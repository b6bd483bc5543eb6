// The container test, the preview picture and the paper rectangle, through
// the exports.
#include <gtest/gtest.h>

#include "suite_testing.h"
#include "zmr_writer.h"
#include "zmrbind_internal.h"

namespace {

std::string Small(int version = kZm66) {
  return ZmrWriter(version).Document({true}, 5, 6, 100, 200).Finish();
}

// Sets the length at byte 4 to the size less 8, plus delta; a delta of 0 gives a matching length
// after bytes were added or cut. The string must have at least 8 bytes.
std::string WithLength(std::string bytes, int64_t delta) {
  uint32_t length = (uint32_t)((int64_t)bytes.size() - 8 + delta);
  memcpy(&bytes[4], &length, 4);
  return bytes;
}

TEST(ZmrContainer, ValidityOfHeadersAndChunkWalks) {
  TempDir dir;
  std::string good = Small();
  std::string digits67 = good, digits40 = good, noDigits = good;
  // Bytes 8 to 11 hold the container's version tag, so 10 and 11 are its digits; the document
  // chunk keeps its own tag zm66.
  digits67[10] = '6', digits67[11] = '7';
  digits40[10] = '4', digits40[11] = '0';
  noDigits[10] = 'x', noDigits[11] = 'y';
  // A tag with its length cut off, and a chunk whose data runs short.
  std::string cutLength = good + std::string("OBJC\x01\x00", 6);
  // The chunk claims 16 bytes and has 2. The explicit count 10 keeps the zero bytes, at which a
  // plain C string would end.
  std::string shortData = good + std::string("XXXX\x10\x00\x00\x00\x01\x02", 10);
  std::string magicN = good;
  memcpy(&magicN[0], "NDSX", 4);
  std::string magicBad = good;
  magicBad[0] = 'B';
  // The container length must equal the file size less 8. A remainder of one or three bytes after
  // the last chunk is accepted, as is a last chunk with short data, but a whole tag with a broken
  // length is not.
  const struct {
    const char *name;
    std::string bytes;
    int expected;
  } cases[] = {
      {"good", good, 1},
      {"length minus one", WithLength(good, -1), 0},
      {"length plus one", WithLength(good, 1), 0},
      {"digits 67", digits67, 0},
      {"digits 40", digits40, 1},
      {"non-digits", noDigits, 1},
      {"tag without length", WithLength(cutLength, 0), 0},
      {"last chunk short", WithLength(shortData, 0), 1},
      {"one trailing byte", WithLength(good + "a", 0), 1},
      {"three trailing bytes", WithLength(good + "abc", 0), 1},
      {"NDSX", magicN, 1},
      {"bad magic", magicBad, 0},
      {"header only", WithLength(good.substr(0, 12), 0), 1},
      {"eleven bytes", good.substr(0, 11), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / "f.zmr";
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    EXPECT_EQ(c.expected, jZmrIsValidFile(path.c_str()));
  }
  EXPECT_EQ(0, jZmrIsValidFile((dir / "missing.zmr").c_str()));
  EXPECT_EQ(0, jZmrIsValidFile(nullptr));
}

TEST(ZmrContainer, PaperFromTheFirstVersionChunkOfEveryLayout) {
  TempDir dir;
  std::string path = dir / "p.zmr";
  for (int v = kZm40; v <= kZm66; ++v) {
    SCOPED_TRACE(kZmrTags[v]);
    ASSERT_TRUE(WriteBytes(path, Small(v)));
    float rect[4] = {};
    ASSERT_EQ(1, jZmrGetPaper(path.c_str(), rect));
    EXPECT_FLOAT_EQ(5, rect[0]);
    EXPECT_FLOAT_EQ(6, rect[1]);
    // The chunk stores width and height while the export returns edges: 5 + 100 here and 6 + 200
    // below.
    EXPECT_FLOAT_EQ(105, rect[2]);
    EXPECT_FLOAT_EQ(206, rect[3]);
  }
  float rect[4];
  EXPECT_EQ(0, jZmrGetPaper(path.c_str(), nullptr));
  // No version chunk: no paper.
  ASSERT_TRUE(WriteBytes(path, ZmrWriter(kZm66).Chunk("PREV", Bytes().U16(1).U16(1).U32(0)).Finish()));
  EXPECT_EQ(0, jZmrGetPaper(path.c_str(), rect));
  // A document chunk shorter than its header.
  ASSERT_TRUE(WriteBytes(path, ZmrWriter(kZm66).Chunk("zm66", Bytes().Zeros(20)).Finish()));
  // 20 bytes end inside the paper rectangle, which takes bytes 16 to 31 of the chunk's data.
  EXPECT_EQ(0, jZmrGetPaper(path.c_str(), rect));
}

TEST(ZmrContainer, PreviewRowsAreBlueGreenRedWithPaddedStride) {
  TempDir dir;
  std::string path = dir / "v.zmr";
  std::vector<uint32_t> pixels;
  // Every colour byte differs, so a swapped channel or pixel shows: pixel 1 holds 3, 4, 5 from the
  // low byte up. The high byte 0xAA must not turn up in the output.
  for (uint32_t i = 0; i < 6; ++i) pixels.push_back(0xAA000000u | (i * 3) | (i * 3 + 1) << 8 | (i * 3 + 2) << 16);
  ASSERT_TRUE(WriteBytes(path, ZmrWriter(kZm66).Document({true}).Preview(3, 2, pixels).Finish()));
  int w = 0, h = 0;
  // Three pixels take 9 bytes, padded to 12 a row, so two rows need 24. Passing a null buffer asks
  // for the size alone.
  EXPECT_EQ(24, jZmrLoadPreviewBitmap(path.c_str(), nullptr, &w, &h));
  EXPECT_EQ(3, w);
  EXPECT_EQ(2, h);
  std::vector<uint8_t> out(24, 0xEE);
  ASSERT_EQ(24, jZmrLoadPreviewBitmap(path.c_str(), out.data(), nullptr, nullptr));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      int i = y * 3 + x;
      EXPECT_EQ(i * 3 + 2, out[y * 12 + 3 * x]);
      EXPECT_EQ(i * 3 + 1, out[y * 12 + 3 * x + 1]);
      EXPECT_EQ(i * 3, out[y * 12 + 3 * x + 2]);
    }
  EXPECT_EQ(0xEE, out[9]);  // padding untouched
}

TEST(ZmrContainer, PreviewsWhoseSizesDoNotMatchAreRefused) {
  TempDir dir;
  std::string path = dir / "v.zmr";
  // A chunk's length should be 4 plus 4 bytes a pixel. Some cases break that; others meet it with
  // sizes that must still be refused: -5 by -1 gives 5 pixels, 20 bytes and a matching length of
  // 24.
  const struct {
    const char *name;
    Bytes data;
  } cases[] = {
      {"width 0, length 4", Bytes().U16(0).U16(5)},
      {"length one short", Bytes().U16(2).U16(1).U32(0)},
      {"length one long", Bytes().U16(1).U16(1).U32(0).Zeros(1)},
      // Negative sizes whose product fits the length: -5 x -1 pixels.
      {"negative sizes", Bytes().U16(0xFFFB).U16(0xFFFF).Zeros(20)},
      {"negative width", Bytes().U16(0xFFFF).U16(1).Zeros(4)},
      {"size only", Bytes().U16(1)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(path, ZmrWriter(kZm66).Document({true}).Chunk("PREV", c.data).Finish()));
    std::vector<uint8_t> out(256);
    EXPECT_EQ(0, jZmrLoadPreviewBitmap(path.c_str(), nullptr, nullptr, nullptr));
    EXPECT_EQ(0, jZmrLoadPreviewBitmap(path.c_str(), out.data(), nullptr, nullptr));
  }
  // A preview chunk whose data is cut by the end of the file.
  std::string cut = ZmrWriter(kZm66).Document({true}).Chunk("PREV", Bytes().U16(2).U16(2).Zeros(16)).Finish();
  // This cuts into the preview's pixels. WithLength then makes the container length match again,
  // so the chunk's own length is the one thing wrong.
  cut.resize(cut.size() - 4);
  ASSERT_TRUE(WriteBytes(path, WithLength(cut, 0)));
  std::vector<uint8_t> out(64);
  EXPECT_EQ(0, jZmrLoadPreviewBitmap(path.c_str(), out.data(), nullptr, nullptr));
  // A sound file without a preview chunk gives 0 as well.
  ASSERT_TRUE(WriteBytes(path, Small()));
  EXPECT_EQ(0, jZmrLoadPreviewBitmap(path.c_str(), nullptr, nullptr, nullptr));
  EXPECT_EQ(0, jZmrLoadPreviewBitmap(nullptr, nullptr, nullptr, nullptr));
}

// A preview chunk whose header and length claim more pixels than the file
// holds: the last chunk of a 100-byte file, its length matching the sizes.
TEST(ZmrContainer, PreviewsBeyondTheFileAreRefused) {
  TempDir dir;
  std::string path = dir / "big.zmr";
  const struct {
    const char *name;
    uint16_t width, height;
  } cases[] = {
      {"16384 x 16384", 16384, 16384},
      {"32767 x 32767 (24-bit size past 2 GiB)", 32767, 32767},
      {"2 x 30 (one pixel row past the end)", 2, 30},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = ZmrWriter(kZm66).Chunk("PREV", Bytes().U16(c.width).U16(c.height)).Finish();
    // Without pixels the file is 12 + 8 + 4 = 24 bytes. Padding it to 100 leaves 76 bytes for
    // pixels, while even 2 x 30 needs 240.
    ASSERT_LT(bytes.size(), 100u);
    bytes.resize(100, '\0');
    // The chunk's length as the sizes want it, and the container's length
    // set for the 100 bytes.
    const uint64_t wanted = (uint64_t)c.width * c.height * 4 + 4;
    // 32767 x 32767 wants 4294705160 bytes, which still fits the 32-bit length field; the product
    // is taken in 64 bits so that it cannot wrap before this check.
    ASSERT_LE(wanted, 0xFFFFFFFFu);
    const size_t lengthAt = bytes.find("PREV") + 4;
    const uint32_t length = (uint32_t)wanted;
    memcpy(&bytes[lengthAt], &length, 4);
    ASSERT_TRUE(WriteBytes(path, WithLength(bytes, 0)));
    // The container check accepts a short last chunk, so the refusals below have to come from the
    // preview export itself.
    ASSERT_EQ(1, jZmrIsValidFile(path.c_str()));
    int w = 0, h = 0;
    EXPECT_EQ(0, jZmrLoadPreviewBitmap(path.c_str(), nullptr, &w, &h));
    std::vector<uint8_t> out(4096, 0xEE);
    EXPECT_EQ(0, jZmrLoadPreviewBitmap(path.c_str(), out.data(), nullptr, nullptr));
    EXPECT_EQ(0xEE, out[0]);
  }
  // The largest preview a file can hold is still answered: 255 x 3 in a
  // chunk that ends the file exactly.
  std::vector<uint32_t> pixels(255 * 3, 0x070707);
  ASSERT_TRUE(WriteBytes(path, ZmrWriter(kZm66).Document({true}).Preview(255, 3, pixels).Finish()));
  // 255 pixels take 765 bytes, padded to 768 a row.
  EXPECT_EQ(3 * 768, jZmrLoadPreviewBitmap(path.c_str(), nullptr, nullptr, nullptr));
}

}  // namespace
