// The rotation writer: every turn and mirror against the mapping of source
// pixels to output pixels, with budgets small enough to force many blocks
// and strips, through a real saver.
#include "rasterize_internal.h"
#include "rasterize_test_util.h"

namespace {

// Writes a w x h gray source of distinct values through the writer.
ReadBack Rotate(int w, int h, int code, bool mirror, size_t budget, int bits = 8) {
  const char *path = "rotation_test.kxb";
  PixorbSaver *saver = jImgSaver_CreateInstance(path);
  EXPECT_TRUE(saver);
  bool turned = code == 1 || code == 3;
  jImgSaver_SetImageWidth(saver, turned ? h : w);
  jImgSaver_SetImageHeight(saver, turned ? w : h);
  jImgSaver_SetColorSpace(saver, bits == 1 ? IMGCS_BILEVEL : IMGCS_GRAY);
  jImgSaver_SetResolution(saver, 72, 72);
  EXPECT_TRUE(jImgSaver_OpenImage(saver));
  bool ok;
  {
    RotationWriter writer(saver, path, nullptr, budget);
    ok = writer.Create(bits, w, h, code, mirror);
    std::vector<uint8_t> row(w);
    for (int r = 0; r < h && ok; ++r) {
      if (bits == 1) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < w; ++x)
          if ((x * 7 + r * 3) % 5 == 0) row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
      } else {
        for (int x = 0; x < w; ++x) row[x] = (uint8_t)(r * w + x + 1);
      }
      ok = writer.WriteRow(row.data());
    }
    ok = ok && writer.Finish();
  }
  EXPECT_TRUE(ok);
  EXPECT_TRUE(jImgSaver_Close(saver));
  ReadBack image = ReadImage(path);
  DeleteFileA(path);
  return image;
}

// Where source (x, r) of a w x h source lands.
void Target(int w, int h, int code, bool mirror, int x, int r, int *col, int *row) {
  switch (code) {
    case 0: *col = mirror ? w - 1 - x : x; *row = r; break;
    case 1: *col = r; *row = mirror ? x : w - 1 - x; break;
    case 2: *col = mirror ? x : w - 1 - x; *row = h - 1 - r; break;
    default: *col = h - 1 - r; *row = mirror ? w - 1 - x : x; break;
  }
}

TEST(RotationWriterTest, EveryTurnAndMirrorPlacesEveryPixel) {
  const int w = 13, h = 11;
  // A budget of 16 bytes holds one row of a block and strips of 8 columns.
  for (size_t budget : {kRotationBudget, (size_t)16}) {
    for (int code = 0; code < 4; ++code) {
      for (bool mirror : {false, true}) {
        SCOPED_TRACE(testing::Message() << "budget " << budget << " code " << code << " mirror " << mirror);
        ReadBack image = Rotate(w, h, code, mirror, budget);
        bool turned = code == 1 || code == 3;
        ASSERT_EQ(turned ? h : w, image.width);
        ASSERT_EQ(turned ? w : h, image.height);
        int wrong = 0;
        for (int r = 0; r < h; ++r)
          for (int x = 0; x < w; ++x) {
            int col, row;
            Target(w, h, code, mirror, x, r, &col, &row);
            wrong += image.rows[row][col] != (uint8_t)(r * w + x + 1);
          }
        EXPECT_EQ(0, wrong);
      }
    }
  }
  // No strip file is left behind.
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA("__rasterize*.tmp", &found);
  EXPECT_EQ(INVALID_HANDLE_VALUE, find);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

TEST(RotationWriterTest, BilevelPixelsSetTheirBits) {
  const int w = 19, h = 5;
  for (int code = 0; code < 4; ++code) {
    SCOPED_TRACE(code);
    ReadBack image = Rotate(w, h, code, code == 2, 8, 1);
    ASSERT_GT(image.width, 0);
    int wrong = 0;
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < w; ++x) {
        int col, row;
        Target(w, h, code, code == 2, x, r, &col, &row);
        bool set = (image.rows[row][col >> 3] & (0x80 >> (col & 7))) != 0;
        wrong += set != ((x * 7 + r * 3) % 5 == 0);
      }
    EXPECT_EQ(0, wrong);
  }
}

TEST(RotationWriterTest, RefusesBadShapesAndMissingRows) {
  RotationWriter writer(nullptr, "x.kxb", nullptr);
  EXPECT_FALSE(writer.Create(16, 2, 2, 0, false));
  EXPECT_FALSE(writer.Create(8, 0, 2, 0, false));
  EXPECT_FALSE(writer.Create(8, 2, 2, 4, false));
  ASSERT_TRUE(writer.Create(8, 2, 2, 1, false));
  EXPECT_FALSE(writer.WriteRow(nullptr));
  EXPECT_FALSE(writer.Finish());   // rows missing
}

TEST(RasterizeFitTest, HalvesTheLargerAxisUntilTheImageFits) {
  struct Case {
    double sx, sy;
    int xdpi, ydpi, quality, x, y;
  } cases[] = {
      {100, 100, 720, 720, 2, 720, 720},        // 2834 x 2834 fits
      {1000, 1000, 1200, 1200, 2, 600, 300},    // y first on equal axes, then x, then y
      {1000, 1000, 1200, 1200, 1, 300, 300},
      {1000, 1000, 1200, 1200, 0, 300, 150},
      {1000, 1000, 1200, 1100, 2, 600, 550},    // the larger axis first
      {100, 100, 720, 720, 5, 180, 180},        // quality outside 0..2
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx << " " << c.xdpi << "x" << c.ydpi << " q" << c.quality);
    int x = 0, y = 0;
    RastFitResolution(c.sx, c.sy, c.xdpi, c.ydpi, c.quality, &x, &y);
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
  }
}

}  // namespace
