#include <gtest/gtest.h>

#include "dib_image.h"
#include "dib_section.h"

namespace {

// What GDI draws into the canvas's context is in its pixels, top row first.
TEST(DibImage, DrawingLandsInThePixels) {
  DibImage image(NULL, 4, 3);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 3);
  RECT top = {0, 0, 4, 1};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(image.dc, &top, red);
  DeleteObject(red);
  GdiFlush();
  EXPECT_EQ(image.bits[0] & 0xFFFFFF, 0xFF0000u);   // BGRA: red in the third byte
  EXPECT_EQ(image.bits[3] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.bits[4] & 0xFFFFFF, 0x000000u);   // the second row untouched
}

TEST(DibImage, EmptySidesGiveNoCanvas) {
  const int sides[][2] = {{0, 5}, {5, 0}, {-1, 3}, {3, -2}};
  for (const auto &side : sides) {
    SCOPED_TRACE(testing::Message() << side[0] << " x " << side[1]);
    DibImage image(NULL, side[0], side[1]);
    EXPECT_FALSE(image.ok());
    EXPECT_EQ(image.dc, (HDC)NULL);
    EXPECT_EQ(image.width, 0);
  }
}

// A copy of what a context shows, read while its bitmap stays selected
// into it (where GetDIBits may not read that bitmap).
TEST(DibSection, CopyReadsAContextWhoseBitmapStaysSelected) {
  HDC screen = GetDC(NULL);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 5, 4);
  ReleaseDC(NULL, screen);
  ASSERT_TRUE(dc && bitmap);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, 5, 4}, corner = {4, 3, 5, 4};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255)), blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &all, white);
  FillRect(dc, &corner, blue);
  uint32_t *bits = NULL;
  HBITMAP copy = CopyDib32(dc, 5, 4, &bits);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(bits);
  EXPECT_EQ(0xFFFFFFu, bits[0] & 0xFFFFFF);
  EXPECT_EQ(0x0000FFu, bits[3 * 5 + 4] & 0xFFFFFF);  // the bottom-right pixel, top row first
  EXPECT_EQ((HGDIOBJ)bitmap, GetCurrentObject(dc, OBJ_BITMAP)) << "the context's own bitmap stays";
  EXPECT_FALSE(CopyDib32(dc, 0, 4, &bits));
  EXPECT_EQ(NULL, bits);
  EXPECT_FALSE(CopyDib32(NULL, 5, 4, &bits));
  DeleteObject(copy);
  DeleteObject(white);
  DeleteObject(blue);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
