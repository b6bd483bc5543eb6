#include <gtest/gtest.h>

#include "dib_image.h"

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

}  // namespace
