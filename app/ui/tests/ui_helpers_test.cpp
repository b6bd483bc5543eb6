/*
 * Checks the drawing, icon, window and menu helpers against real GDI and USER objects instead of
 * mocks. Drawing tests paint on a white memory surface and read single pixels back, just inside
 * and just outside the expected area, so that both a missing and a spilled pixel show up. Source
 * bitmaps are made in one solid colour for the same reason. The window and menu tests compare the
 * helpers' results with what the system itself reports. Scoped handles release most GDI objects,
 * and a bitmap has to leave its DC before it is used elsewhere or deleted.
 */
#include <gtest/gtest.h>

#include "scoped_handle.h"
#include "ui_helpers.h"

namespace {

// A 32-bit memory surface to draw on and read back.
class Surface {
 public:
  Surface(int width, int height) : dc_(CreateCompatibleDC(NULL)) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, with row 0 as the top row in memory.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap_.reset(CreateDIBSection(NULL, &info, DIB_RGB_COLORS, NULL, NULL, 0));
    // The previous bitmap is kept because the destructor must select it back before bitmap_ is
    // deleted.
    old_ = SelectObject(dc_.get(), bitmap_.get());
    RECT all = {0, 0, width, height};
    FillRect(dc_.get(), &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  }
  ~Surface() { SelectObject(dc_.get(), old_); }
  HDC dc() const { return dc_.get(); }
  COLORREF At(int x, int y) const { return GetPixel(dc_.get(), x, y); }

 private:
  // Members are destroyed in reverse order, so the bitmap goes before the DC. The destructor body
  // has already taken it out of the DC by then.
  ScopedMemoryDC dc_;
  ScopedGdi<HBITMAP> bitmap_;
  HGDIOBJ old_ = NULL;
};

// The caller owns the bitmap returned. It is already out of the DC, so it can be selected into
// another one.
HBITMAP SolidBitmap(int width, int height, COLORREF colour) {
  // A new memory DC holds a monochrome bitmap, and a bitmap compatible with it would lose the
  // colour. The 32-bit surface gives CreateCompatibleBitmap a colour format to follow.
  Surface s(1, 1);
  HBITMAP bitmap = CreateCompatibleBitmap(s.dc(), width, height);
  ScopedMemoryDC dc(CreateCompatibleDC(NULL));
  HGDIOBJ old = SelectObject(dc.get(), bitmap);
  ScopedGdi<HBRUSH> brush(CreateSolidBrush(colour));
  RECT all = {0, 0, width, height};
  FillRect(dc.get(), &all, brush.get());
  SelectObject(dc.get(), old);
  return bitmap;
}

// The rect is 20 wide and 11 high. Centred, the copy starts at 10 + (20 - 4) / 2 = 18; at the
// right edge at 30 - 4 = 26; at the bottom at 21 - 4 = 17. The odd height shows the rounding: (11
// - 4 + 1) / 2 = 4 gives 14, where plain halving would give 13.
TEST(BitmapBlitAligned, PlacesByTheAlignmentBits) {
  struct Case {
    int alignment;
    int x, y;  // expected top-left of a 4 x 4 copy in the rect {10, 10, 30, 21}
  } cases[] = {
      {0, 10, 10},
      {BLIT_CENTER, 18, 10},
      {BLIT_RIGHT, 26, 10},
      {BLIT_VCENTER, 10, 14},  // (11 - 4 + 1) / 2
      {BLIT_BOTTOM, 10, 17},
      {BLIT_CENTER | BLIT_BOTTOM, 18, 17},
  };
  ScopedGdi<HBITMAP> red(SolidBitmap(4, 4, RGB(255, 0, 0)));
  const RECT rect = {10, 10, 30, 21};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.alignment);
    // A new white surface per case, so that no copy from an earlier alignment can satisfy or spoil
    // the checks.
    Surface s(40, 40);
    ASSERT_EQ(1, BitmapBlitAligned(s.dc(), &rect, red.get(), 0, 0, 4, 4, c.alignment));
    EXPECT_EQ(RGB(255, 0, 0), s.At(c.x, c.y));
    EXPECT_EQ(RGB(255, 0, 0), s.At(c.x + 3, c.y + 3));
    // The pixels left of and above the corner must stay white, which pins the position to the
    // exact pixel.
    EXPECT_EQ(RGB(255, 255, 255), s.At(c.x - 1, c.y));
    EXPECT_EQ(RGB(255, 255, 255), s.At(c.x, c.y - 1));
  }
  Surface s(4, 4);
  EXPECT_EQ(0, BitmapBlitAligned(s.dc(), nullptr, red.get(), 0, 0, 4, 4, 0));
}

TEST(BitmapTile, FillsTheRectOnlyAndKeepsTheClip) {
  ScopedGdi<HBITMAP> blue(SolidBitmap(3, 2, RGB(0, 0, 255)));
  Surface s(20, 20);
  // Narrower than the surface, so that a clip that was removed instead of restored would show in
  // the clip box as 20.
  ScopedGdi<HRGN> clip(CreateRectRgn(0, 0, 15, 20));
  SelectClipRgn(s.dc(), clip.get());
  // The rect is 8 x 3 and the tile 3 x 2, so neither side divides evenly. Tiles start at x = 2, 5
  // and 8, and the last one is cut at 10.
  const RECT rect = {2, 2, 10, 5};
  ASSERT_EQ(1, BitmapTile(s.dc(), blue.get(), &rect, FALSE));
  EXPECT_EQ(RGB(0, 0, 255), s.At(2, 2));
  EXPECT_EQ(RGB(0, 0, 255), s.At(9, 3));
  EXPECT_EQ(RGB(255, 255, 255), s.At(10, 2));  // clipped at the rect's right
  EXPECT_EQ(RGB(255, 255, 255), s.At(2, 4));   // one row of tiles: height 2
  RECT box;
  EXPECT_EQ(SIMPLEREGION, GetClipBox(s.dc(), &box));
  EXPECT_EQ(15, box.right);  // the caller's clip is back
  // With TRUE the tiles go down instead of across: row 4 is filled at x = 2, while x = 5, where a
  // second column would start, stays white there.
  ASSERT_EQ(1, BitmapTile(s.dc(), blue.get(), &rect, TRUE));
  EXPECT_EQ(RGB(0, 0, 255), s.At(2, 4));
  EXPECT_EQ(RGB(255, 255, 255), s.At(5, 4));
}

TEST(GradientFillHorizontal, StartsWithTheLeftColour) {
  Surface s(120, 4);
  const RECT rect = {10, 0, 110, 4};
  // The colour for the left edge is the second one passed. Over 100 pixels, x = 109 is 99 steps
  // in: red 200 * 99 / 100 = 198, green 100 - 99 = 1, blue 99.
  ASSERT_EQ(1, GradientFillHorizontal(s.dc(), &rect, RGB(200, 0, 100), RGB(0, 100, 0)));
  EXPECT_EQ(RGB(0, 100, 0), s.At(10, 1));
  EXPECT_EQ(RGB(100, 50, 50), s.At(60, 1));      // halfway
  EXPECT_EQ(RGB(198, 1, 99), s.At(109, 1));      // one before the right edge
  EXPECT_EQ(RGB(255, 255, 255), s.At(110, 1));
  // A rect whose right lies before its left has nothing to fill and still counts as success.
  const RECT inverted = {50, 0, 40, 4};
  EXPECT_EQ(1, GradientFillHorizontal(s.dc(), &inverted, 0, 0));
}

TEST(TextDrawWithFont, MeasuresAndRestoresTheFont) {
  Surface s(200, 40);
  // Kept to show that the helper selects its own font out again; otherwise the DC would go on
  // using it.
  HGDIOBJ before = GetCurrentObject(s.dc(), OBJ_FONT);
  RECT measured = {};
  ASSERT_EQ(1, TextDrawWithFont(s.dc(), 5, 6, 190, 30, "ABC", 16, 0, RGB(0, 0, 0), FW_NORMAL, DT_LEFT | DT_TOP,
                                NULL, &measured));
  EXPECT_EQ(5, measured.left);
  EXPECT_EQ(6, measured.top);
  EXPECT_GT(measured.right, 5);
  EXPECT_GT(measured.bottom, 6);
  EXPECT_EQ(before, GetCurrentObject(s.dc(), OBJ_FONT));
  EXPECT_EQ(0, TextDrawWithFont(s.dc(), 0, 0, 1, 1, nullptr, 16, 0, 0, 0, 0, NULL, NULL));
}

TEST(BitmapToIcon, TopLeftColourBecomesTransparent) {
  ScopedGdi<HBITMAP> strip(SolidBitmap(32, 16, RGB(255, 255, 255)));
  {
    ScopedMemoryDC dc(CreateCompatibleDC(NULL));
    ScopedSelect keep(dc.get(), strip.get());
    RECT cell = {20, 4, 24, 8};
    FillRect(dc.get(), &cell, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
  HBITMAP bitmap = strip.get();
  // The 16 picks the right half of the strip, so the black square at x = 20 to 23 lands at 4 to 7
  // in the icon and covers pixel (5, 5).
  HICON icon = BitmapToIcon(bitmap, 16, 0);
  ASSERT_NE(nullptr, icon);
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(icon, &info));
  // GetIconInfo creates both bitmaps for the caller, who has to delete them. White in the mask
  // means that the screen shows through.
  ScopedGdi<HBITMAP> mask(info.hbmMask), colour(info.hbmColor);
  ScopedMemoryDC dc(CreateCompatibleDC(NULL));
  {
    ScopedSelect keep(dc.get(), mask.get());
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc.get(), 0, 0));  // white cell background: transparent
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc.get(), 5, 5));        // the black square stays
  }
  DestroyIcon(icon);
  EXPECT_EQ(nullptr, BitmapToIcon(bitmap, -1, 0));
  EXPECT_EQ(nullptr, BitmapToIcon(NULL, 0, 0));
}

TEST(Windows, PlacementAndClientSize) {
  HWND parent = CreateWindowA("STATIC", "parent", WS_OVERLAPPEDWINDOW, 100, 80, 400, 300, NULL, NULL, NULL, NULL);
  HWND child = CreateWindowA("STATIC", "", WS_CHILD, 30, 20, 50, 40, parent, NULL, NULL, NULL);
  HWND popup = CreateWindowA("STATIC", "popup", WS_POPUP | WS_CAPTION, 0, 0, 100, 60, NULL, NULL, NULL, NULL);
  ASSERT_TRUE(parent && child && popup);
  RECT r;
  ASSERT_EQ(1, WindowRectInParent(child, &r));
  EXPECT_EQ(30, r.left);
  EXPECT_EQ(20, r.top);
  EXPECT_EQ(80, r.right);
  // The popup has a caption, so its outer size must exceed 120 x 70 for the client area to match
  // exactly.
  ASSERT_EQ(1, WindowSetClientSize(popup, 120, 70));
  GetClientRect(popup, &r);
  EXPECT_EQ(120, r.right);
  EXPECT_EQ(70, r.bottom);
  ASSERT_EQ(1, WindowCenterOnDesktop(popup, parent));
  RECT p, o;
  GetWindowRect(parent, &p);
  GetWindowRect(popup, &o);
  // Compares outer rects: half of the width left over is added to the parent's left edge, and
  // likewise for the height.
  EXPECT_EQ(((p.right - p.left) - (o.right - o.left)) / 2 + p.left, o.left);
  EXPECT_EQ(((p.bottom - p.top) - (o.bottom - o.top)) / 2 + p.top, o.top);
  EXPECT_EQ(1, WindowThemeSet(popup));
  EXPECT_EQ(0, WindowRectInParent(nullptr, &r));
  EXPECT_EQ(0, WindowCenterOnDesktop(nullptr, NULL));
  DestroyWindow(popup);
  // Destroys the child along with the parent.
  DestroyWindow(parent);
}

TEST(MenuItemEnable, ClearsAndSetsTheGreyedBits) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 10, "A");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 11, "B");
  // With both flags TRUE the 1 is a position and means item "B"; with both FALSE below, the 10 is
  // a command id and means item "A".
  EXPECT_NE(0, MenuItemEnable(menu, 1, TRUE, TRUE));
  EXPECT_EQ(0u, GetMenuState(menu, 11, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  EXPECT_NE(0, MenuItemEnable(menu, 10, FALSE, FALSE));
  EXPECT_EQ((UINT)(MF_GRAYED | MF_DISABLED), GetMenuState(menu, 10, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  EXPECT_EQ(0, MenuItemEnable(menu, 99, FALSE, TRUE));
  EXPECT_EQ(0, MenuItemEnable(NULL, 0, TRUE, TRUE));
  DestroyMenu(menu);
}

}  // namespace
