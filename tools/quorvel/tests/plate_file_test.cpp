// Plate files: the TIFF header byte by byte and the band writing with its
// 3 x 3 smoothing; tone-curve files.
#include <string.h>

#include <string>
#include <vector>

#include "quorvel_test_util.h"
#include "tone_curve_file.h"
#include "suite_testing.h"

namespace {

// Feeds the plate file and tone curve functions small inputs and compares the bytes or table
// values that come out. Header checks read the file back after PlateFileClose; the smoothing test
// opens a bare file itself, so its output holds band rows and no header. Curve files are written
// by ToneCurveFileWrite or as plain text, then read back as points or expanded by ToneCurveLoad
// into a table of outputs per input value. The files lie in a TempDir of the test that makes them,
// so the tests share no state.
TEST(PlateFile, HeaderLayout) {
  TempDir dir;
  HANDLE file = PlateFileCreate((dir / "p.tif").c_str(), 10, 3, 720, 360, 1);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // Ten 1-bit pixels need 2 bytes a row, so 3 rows make 6 bytes. The buffer is zeroed by the
  // write, which is why the file check at the end spells the bytes out again instead of using
  // band.
  uint8_t band[6] = {0xFF, 0xC0, 0x00, 0x00, 0x80, 0x40};
  EXPECT_EQ(0, PlateBandWrite(file, band, 2, 3, PLATE_FIRST | PLATE_LAST));
  EXPECT_EQ(std::vector<uint8_t>(6, 0), std::vector<uint8_t>(band, band + 6));  // cleared
  PlateFileClose(file);
  const std::string s = ReadBytes(dir / "p.tif");
  // 8 header bytes, a 2-byte count and 14 entries of 12 bytes reach 178; the next-directory offset
  // takes it to 182, the 10-byte text to 192, two 8-byte rationals to 208, and the 6 band bytes to
  // 214.
  ASSERT_EQ(214u, s.size());
  // The cast to uint8_t matters where char is signed: 0xC0 would otherwise widen to a negative
  // number and spoil the upper bits.
  auto u16 = [&](size_t at) { return (uint8_t)s[at] | (uint8_t)s[at + 1] << 8; };
  auto u32 = [&](size_t at) { return (uint32_t)u16(at) | (uint32_t)u16(at + 2) << 16; };
  EXPECT_EQ("II", s.substr(0, 2));
  EXPECT_EQ(42, u16(2));
  EXPECT_EQ(8u, u32(4));
  EXPECT_EQ(14, u16(8));
  // Columns are tag, type, count and value. Where the data does not fit in four bytes the value is
  // a file offset: 182 for the text, 192 and 200 for the two resolutions.
  const uint32_t entries[14][4] = {
      {254, 4, 1, 0},   {256, 4, 1, 10},  {257, 4, 1, 3},   {258, 3, 1, 1},  {259, 3, 1, 1},
      {262, 3, 1, 0},   {270, 2, 10, 182}, {273, 4, 1, 208}, {277, 3, 1, 1},  {278, 4, 1, 3},
      {279, 4, 1, 6},   {282, 5, 1, 192}, {283, 5, 1, 200}, {296, 3, 1, 2},
  };
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(entries[i][0]);
    const size_t at = 10 + 12 * (size_t)i;
    EXPECT_EQ(entries[i][0], (uint32_t)u16(at));
    EXPECT_EQ(entries[i][1], (uint32_t)u16(at + 2));
    EXPECT_EQ(entries[i][2], u32(at + 4));
    EXPECT_EQ(entries[i][3], u32(at + 8));
  }
  EXPECT_EQ(0u, u32(178));
  // The explicit length keeps the closing zero byte in the comparison, since the entry counts 10
  // bytes for a 9-letter word.
  EXPECT_EQ(std::string("screening\0", 10), s.substr(182, 10));
  EXPECT_EQ(720u, u32(192));
  EXPECT_EQ(1u, u32(196));
  EXPECT_EQ(360u, u32(200));
  EXPECT_EQ(1u, u32(204));
  EXPECT_EQ(std::string("\xFF\xC0\x00\x00\x80\x40", 6), s.substr(208));
}

TEST(PlateFile, RefusesWhatCannotBeWritten) {
  TempDir dir;
  // The last case has valid sides, but 70000 x 70000 bytes is 4,900,000,000, more than a 32-bit
  // TIFF offset or length can hold.
  const struct {
    std::string path;
    int width, height, bits;
  } cases[] = {
      {dir / "missing\\p.tif", 10, 10, 1}, {dir / "p.tif", 0, 10, 1}, {dir / "p.tif", 10, -1, 8},
      {dir / "p.tif", 10, 10, 4},          {dir / "p.tif", 70000, 70000, 8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.width));
    EXPECT_EQ(INVALID_HANDLE_VALUE, PlateFileCreate(c.path.c_str(), c.width, c.height, 72, 72, c.bits));
  }
}

// The smoothing of one byte: weights 1 2 1 / 2 6 2 / 1 2 1 over the
// neighbours that exist, divided by the weights used.
int Smoothed(const std::vector<uint8_t> &band, int rowBytes, int rows, int r, int x) {
  static const int w[3][3] = {{1, 2, 1}, {2, 6, 2}, {1, 2, 1}};
  int sum = 0, weight = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int yy = r + dy, xx = x + dx;
      // A neighbour outside the band adds neither value nor weight, so edges do not darken. The
      // divisor is 18 inside, 14 along an edge and 11 in a corner; in a one-row band it is 10, or
      // 8 at the ends.
      if (yy < 0 || yy >= rows || xx < 0 || xx >= rowBytes) continue;
      sum += w[dy + 1][dx + 1] * band[(size_t)yy * rowBytes + xx];
      weight += w[dy + 1][dx + 1];
    }
  return sum / weight;
}

TEST(PlateFile, EightBitBandsAreSmoothedAndKeepTheirContextRows) {
  struct Case {
    int flags, rows;
    // Rows first to last of the band are expected in the file, and kept is the return value. A
    // middle band of 5 rows writes rows 1 to 3: row 0 serves only as the upper neighbour, and row
    // 4 still lacks its lower one. Rows 3 and 4 are therefore kept for the next call.
    int first, last, kept;
  } cases[] = {
      {PLATE_SMOOTH | PLATE_FIRST | PLATE_LAST, 5, 0, 4, 0},
      {PLATE_SMOOTH | PLATE_FIRST, 5, 0, 3, 2},
      {PLATE_SMOOTH, 5, 1, 3, 2},
      {PLATE_SMOOTH | PLATE_LAST, 5, 1, 4, 0},
      {PLATE_SMOOTH | PLATE_FIRST | PLATE_LAST, 1, 0, 0, 0},
  };
  const int rowBytes = 4;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    std::vector<uint8_t> band((size_t)rowBytes * c.rows);
    // 37 is odd, so the 20 bytes of a 5-row band all differ and a wrong neighbour changes the
    // result.
    for (size_t i = 0; i < band.size(); ++i) band[i] = (uint8_t)(i * 37 % 256);
    const std::vector<uint8_t> original = band;
    TempDir dir;
    HANDLE file = CreateFileA((dir / "b").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    EXPECT_EQ(c.kept, PlateBandWrite(file, band.data(), rowBytes, c.rows, c.flags));
    CloseHandle(file);
    std::string expected;
    for (int r = c.first; r <= c.last; ++r)
      for (int x = 0; x < rowBytes; ++x) expected += (char)Smoothed(original, rowBytes, c.rows, r, x);
    EXPECT_EQ(expected, ReadBytes(dir / "b"));
    if (c.kept == 2) {
      // The kept rows must return unsmoothed at the front, because the next band's smoothing needs
      // source values; the rest of the buffer is zeroed.
      EXPECT_EQ(std::vector<uint8_t>(original.end() - 2 * rowBytes, original.end()),
                std::vector<uint8_t>(band.begin(), band.begin() + 2 * rowBytes));
      EXPECT_EQ(std::vector<uint8_t>(band.size() - 2 * rowBytes, 0),
                std::vector<uint8_t>(band.begin() + 2 * rowBytes, band.end()));
    }
  }
}

TEST(PlatePath, NamesThePlatesAfterTheSource) {
  // Only the last extension is dropped, so photo.v2.tif keeps its .v2, and a name without folder
  // or extension works too.
  EXPECT_EQ("C:\\s\\photo._C.tif", PlatePath("C:\\s", "D:\\in\\photo.tif", 0));
  EXPECT_EQ("C:\\s\\photo.v2._K.tif", PlatePath("C:\\s", "D:\\in\\photo.v2.tif", 3));
  EXPECT_EQ("C:\\s\\noext._Y.tif", PlatePath("C:\\s", "noext", 2));
  // "表" ends in 0x5C: no folder separator.
  EXPECT_EQ("C:\\s\\\x95\x5C._M.tif", PlatePath("C:\\s", "D:\\\x95\x5C.tif", 1));
}

TEST(ToneCurveFile, WhatTheEditorSavesIsWhatTheSeparationReads) {
  TempDir dir;
  ToneCurveFile saved = {};
  // Every third point from 1 on is left open, including 16, which is then given a value beyond the
  // range on purpose.
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < TONE_FILE_POINTS; ++k) saved.value[c][k] = (k % 3 == 1) ? TONE_FILE_NO_POINT : (c + 1) * k * 60;
  saved.value[1][16] = 5000;  // written clamped
  ASSERT_TRUE(ToneCurveFileWrite((dir / "e.tc").c_str(), &saved));
  EXPECT_EQ(0u, ReadBytes(dir / "e.tc").find("TONE c = 0,+,120,180,+,"));
  ToneCurveFile read;
  ASSERT_TRUE(ToneCurveFileRead((dir / "e.tc").c_str(), &read));
  saved.value[1][16] = 4080;
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(1, read.present[c]);
    for (int k = 0; k < TONE_FILE_POINTS; ++k) EXPECT_EQ(saved.value[c][k], read.value[c][k]) << c << " " << k;
  }
  ToneTable t;
  ASSERT_EQ(1, ToneCurveLoad(&t, (dir / "e.tc").c_str()));
  // Point 3 stands at input 3 x 16 = 48, and channel 2 holds 3 x 3 x 60 = 540 there.
  EXPECT_EQ(3 * 60 * 3, t.value[2][48]);  // a control point of Y
  EXPECT_FALSE(ToneCurveFileRead((dir / "none.tc").c_str(), &read));
  EXPECT_FALSE(ToneCurveFileWrite((dir / "no\\e.tc").c_str(), &saved));
}

TEST(ToneCurveLoad, ReadsTheToneLinesOfEachChannel) {
  TempDir dir;
  struct Case {
    const char *name;
    std::string text;
    // Expected outputs at inputs 0, 16, 128, 255 of C, M, Y, K.
    int values[4][4];
  } cases[] = {
      {"linear curves",
       "TONE c = 0,256,512,768,1024,1280,1536,1792,2048,2304,2560,2816,3072,3328,3584,3840,4080\r\n"
       "tone K = 0,+,+,+,+,+,+,+,+,+,+,+,+,+,+,+,2040\r\n",
       {{0, 256, 2048, 4080}, {0, 256, 2048, 4080}, {0, 256, 2048, 4080}, {0, 128, 1024, 2040}}},
      {"only C: the others keep the identity",
       "TONE c = 4080,4080,4080,4080,4080,4080,4080,4080,4080,4080,4080,4080,4080,4080,4080,4080,4080\r\n",
       {{4080, 4080, 4080, 4080}, {0, 256, 2048, 4080}, {0, 256, 2048, 4080}, {0, 256, 2048, 4080}}},
      {"a short line fills with zeros; later lines win",
       "TONE y = 4080, 4080\r\nnoise\r\nTONE Y = 100,100\r\n",
       {{0, 256, 2048, 4080}, {0, 256, 2048, 4080}, {100, 100, 0, 0}, {0, 256, 2048, 4080}}},
      {"values are clamped", "TONE m = -500,+,+,+,+,+,+,+,+,+,+,+,+,+,+,+,9000\r\n",
       {{0, 256, 2048, 4080}, {0, 96, 4080, 4080}, {0, 256, 2048, 4080}, {0, 256, 2048, 4080}}},
  };
  // The clamping case shows that interpolation comes first: from -500 to 9000 over 255 steps,
  // input 16 gives about 96, and input 128 about 4268, cut to 4080. Clamping the end points first
  // would give 256 at input 16.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(dir / "t.tc", c.text));
    ToneTable t;
    EXPECT_EQ(1, ToneCurveLoad(&t, (dir / "t.tc").c_str()));
    const int inputs[4] = {0, 16, 128, 255};
    for (int ch = 0; ch < 4; ++ch)
      for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c.values[ch][i], t.value[ch][inputs[i]], 1) << "channel " << ch << " input " << inputs[i];
  }
  ToneTable t;
  EXPECT_EQ(0, ToneCurveLoad(&t, (dir / "missing.tc").c_str()));
  // A failed load still fills the table with the identity, 16 times the input.
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(255 * 16, t.value[ch][255]);
  EXPECT_EQ(0, ToneCurveLoad(&t, ""));
  EXPECT_EQ(0, ToneCurveLoad(NULL, NULL));
}

}  // namespace
