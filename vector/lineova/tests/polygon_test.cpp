// The filled polygon of the effect dialogs' previews.
#include "lineova_draw.h"
#include "suite_testing.h"

namespace {

// Draws a right triangle on a 40 x 40 canvas and reads back pixels and selected objects, to check
// that jPolygon fills only the inside and leaves the previous pen and brush selected.
TEST(Polygon, FillsAndPutsPenAndBrushBack) {
  MemoryCanvas canvas(40, 40);
  HGDIOBJ pen = GetCurrentObject(canvas.dc(), OBJ_PEN), brush = GetCurrentObject(canvas.dc(), OBJ_BRUSH);
  const POINT triangle[3] = {{5, 5}, {35, 5}, {5, 35}};
  EXPECT_EQ(1, jPolygon(canvas.dc(), triangle, 3, RGB(0, 0, 0), RGB(0, 0, 0), BS_SOLID));
  // Inside, since 10 + 10 < 40; (30, 30) lies beyond the slanted edge x + y = 40.
  EXPECT_EQ(RGB(0, 0, 0), canvas.At(10, 10));
  EXPECT_EQ(RGB(255, 255, 255), canvas.At(30, 30));
  EXPECT_EQ(pen, GetCurrentObject(canvas.dc(), OBJ_PEN));
  EXPECT_EQ(brush, GetCurrentObject(canvas.dc(), OBJ_BRUSH));
  EXPECT_EQ(1, jPolygon(canvas.dc(), triangle, 3, RGB(255, 0, 0), RGB(0, 0, 255), BS_HOLLOW));
  EXPECT_EQ(0, jPolygon(nullptr, triangle, 3, 0, 0, BS_SOLID));
  EXPECT_EQ(0, jPolygon(canvas.dc(), nullptr, 3, 0, 0, BS_SOLID));
}

}  // namespace
