/*
 * Draws into an 8 by 8 bitmap in a memory device context to check a pair of calls that put a new
 * pen and brush into a context and later take them out. The first test follows a full round: the
 * old objects come back through the out parameters, the new colours show in real pixels, and the
 * restore reinstates the old pair and deletes the new one. The second test fixes the return values
 * for null arguments.
 */
#include <gtest/gtest.h>

#include "pen_brush.h"
#include "scoped_handle.h"

namespace {

TEST(PenBrush, SelectsAndRestores) {
  ScopedMemoryDC dc(CreateCompatibleDC(NULL));
  ASSERT_TRUE(dc);
  ScopedGdi<HBITMAP> bitmap(CreateBitmap(8, 8, 1, 32, NULL));
  HGDIOBJ oldBitmap = SelectObject(dc.get(), bitmap.get());
  HGDIOBJ penBefore = GetCurrentObject(dc.get(), OBJ_PEN);
  HGDIOBJ brushBefore = GetCurrentObject(dc.get(), OBJ_BRUSH);
  HPEN previousPen = NULL;
  HBRUSH previousBrush = NULL;
  ASSERT_EQ(1, PenBrushSelect(dc.get(), PS_SOLID, 1, RGB(255, 0, 0), RGB(0, 0, 255), BS_SOLID, &previousPen,
                              &previousBrush));
  EXPECT_EQ(penBefore, previousPen);
  EXPECT_EQ(brushBefore, previousBrush);
  HGDIOBJ madePen = GetCurrentObject(dc.get(), OBJ_PEN);
  HGDIOBJ madeBrush = GetCurrentObject(dc.get(), OBJ_BRUSH);
  LOGPEN lp;
  ASSERT_EQ((int)sizeof lp, GetObjectA(madePen, sizeof lp, &lp));
  EXPECT_EQ(RGB(255, 0, 0), lp.lopnColor);
  LOGBRUSH lb;
  ASSERT_EQ((int)sizeof lb, GetObjectA(madeBrush, sizeof lb, &lb));
  EXPECT_EQ(RGB(0, 0, 255), lb.lbColor);
  // Rectangle outlines with the pen and fills with the brush, so (4, 4) shows the brush colour and
  // the corner (0, 0) the one-pixel pen.
  Rectangle(dc.get(), 0, 0, 8, 8);
  EXPECT_EQ(RGB(0, 0, 255), GetPixel(dc.get(), 4, 4));
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc.get(), 0, 0));
  EXPECT_EQ(1, PenBrushRestore(dc.get(), previousPen, previousBrush));
  EXPECT_EQ(penBefore, GetCurrentObject(dc.get(), OBJ_PEN));
  EXPECT_EQ(brushBefore, GetCurrentObject(dc.get(), OBJ_BRUSH));
  EXPECT_EQ(0u, GetObjectType(madePen));  // deleted
  EXPECT_EQ(0u, GetObjectType(madeBrush));
  // The bitmap leaves the context first, because locals are destroyed in reverse order and its
  // holder goes before the context's.
  SelectObject(dc.get(), oldBitmap);
}

TEST(PenBrush, MissingArguments) {
  HPEN pen = NULL;
  HBRUSH brush = NULL;
  EXPECT_EQ(0, PenBrushSelect(NULL, PS_SOLID, 1, 0, 0, BS_SOLID, &pen, &brush));
  ScopedMemoryDC dc(CreateCompatibleDC(NULL));
  EXPECT_EQ(0, PenBrushSelect(dc.get(), PS_SOLID, 1, 0, 0, BS_SOLID, nullptr, &brush));
  EXPECT_EQ(0, PenBrushRestore(NULL, pen, brush));
  EXPECT_EQ(1, PenBrushRestore(dc.get(), NULL, NULL));
}

}  // namespace
