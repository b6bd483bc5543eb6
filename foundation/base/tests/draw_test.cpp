// Drawing primitives on a memory bitmap, the colour clamps, and bitmap
// files (valid and damaged ones made by the tests).
#include <gtest/gtest.h>
#include <stdint.h>
#include <memory>
#include <string>
#include <vector>
#include "base.h"
#include "test_util.h"

namespace {

// The pixel checks below count on untouched canvas pixels reading as kWhite, so red marks what a
// call has drawn.
const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0);

TEST(Draw, RectangleIncludesRightAndBottomAndRestoresTheContext) {
  Canvas c(20, 20);
  // The selected pen and brush are noted before any drawing; the same handles must be selected
  // again after each kind of call.
  HGDIOBJ pen = GetCurrentObject(c.dc(), OBJ_PEN), brush = GetCurrentObject(c.dc(), OBJ_BRUSH);
  EXPECT_EQ(jRectangle(c.dc(), 5, 5, 5, 5, kRed, kRed, BS_SOLID), 1);
  EXPECT_EQ(c.at(5, 5), kRed);
  EXPECT_EQ(c.Count(kRed), 1) << "left = right and top = bottom fill one pixel";
  jRectangle(c.dc(), 2, 1, 2, 3, kRed, kWhite, BS_SOLID);
  // The count is cumulative: one pixel from the first call plus rows 1 to 3 of column 2.
  EXPECT_EQ(c.Count(kRed), 4) << "one pixel wide: the pen's column";
  EXPECT_EQ(jRectangle(c.dc(), 8, 8, 12, 10, kRed, kWhite, BS_NULL), 1);
  EXPECT_EQ(c.at(12, 10), kRed);
  EXPECT_EQ(c.at(10, 9), kWhite) << "null brush leaves the inside";
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BRUSH), brush);
  EXPECT_EQ(jLine(c.dc(), 0, 15, 4, 15, kRed, PS_SOLID), 1);
  EXPECT_EQ(c.at(3, 15), kRed);
  EXPECT_EQ(c.at(4, 15), kWhite) << "the end point is not drawn";
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), pen);
}

TEST(Draw, BezierTurnsShapedPointsIntoControlPoints) {
  Canvas c(60, 60), expected(60, 60);
  POINT p[4] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  EXPECT_EQ(jBezier(c.dc(), p, 4, kRed), 1);
  // Each inner point moves away from its nearer end point by 4/3 of their difference: 10 + (40 -
  // 10) * 4 / 3 = 50 for both x values, while y has no difference and stays. The results are
  // written back into the caller's array.
  POINT control[4] = {{10, 10}, {50, 10}, {50, 40}, {10, 40}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p[i].x, control[i].x) << i;
    EXPECT_EQ(p[i].y, control[i].y) << i;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(expected.dc(), pen);
  MoveToEx(expected.dc(), 10, 10, NULL);
  // PolyBezierTo starts at the current position, so the first point goes to MoveToEx and only the
  // other three are passed.
  PolyBezierTo(expected.dc(), control + 1, 3);
  EXPECT_TRUE(c.SameAs(expected));
  // Two blank canvases would also compare equal, so this proves that a curve was drawn.
  EXPECT_GT(c.Count(kRed), 40);

  // Truncation toward zero on negative differences: -7 * 4 / 3 = -9.
  POINT n[4] = {{20, 20}, {13, 20}, {13, 27}, {20, 27}};
  jBezier(c.dc(), n, 4, kRed);
  // 20 - 9 = 11; rounding down instead would take -28 / 3 to -10 and give 10.
  EXPECT_EQ(n[1].x, 11);
  EXPECT_EQ(n[2].x, 11);
  EXPECT_EQ(n[2].y, 27);

  POINT two[2] = {{0, 55}, {30, 55}};
  jBezier(c.dc(), two, 2, kRed);
  EXPECT_EQ(two[1].x, 30);
  // Both curves above stay within rows 10 to 40, so red in row 55 can only come from the two-point
  // call.
  EXPECT_EQ(c.at(15, 55), kRed);

  // Three points make no whole segment: nothing is read past them or drawn.
  Canvas blank(60, 60);
  POINT three[3] = {{0, 0}, {30, 0}, {30, 30}};
  jBezier(blank.dc(), three, 3, kRed);
  EXPECT_EQ(three[1].x, 30);
  EXPECT_EQ(three[2].y, 30);
  // The count needs a fresh canvas, as c already holds red from the calls above.
  EXPECT_EQ(blank.Count(kRed), 0);
  // The pen must be deselected before it is deleted, since GDI objects may not be deleted while
  // selected into a context.
  SelectObject(expected.dc(), old);
  DeleteObject(pen);
}

TEST(Draw, SplineThroughEveryPoint) {
  Canvas c(130, 70), expected(130, 70);
  const POINT p[3] = {{0, 0}, {60, 60}, {120, 0}};
  EXPECT_EQ(jSpline(c.dc(), p, 3, kRed), 1);
  EXPECT_EQ(p[1].x, 60) << "the caller's points stay";
  // D1 = (20, 0): control points (40, 60) and (80, 60) around the middle point.
  POINT list[6] = {{0, 0}, {40, 60}, {60, 60}, {80, 60}, {120, 0}, {120, 0}};
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(expected.dc(), pen);
  MoveToEx(expected.dc(), 0, 0, NULL);
  // Six points after the start make two cubic segments of three points each. The outer control
  // points coincide with the curve's ends, (0, 0) and (120, 0).
  PolyBezierTo(expected.dc(), list, 6);
  EXPECT_TRUE(c.SameAs(expected));
  EXPECT_EQ(c.at(60, 60), kRed);
  SelectObject(expected.dc(), old);
  DeleteObject(pen);
  DWORD live = jMemGetMemorySize(1);
  const POINT four[4] = {{0, 0}, {30, 40}, {90, 40}, {120, 0}};
  jSpline(c.dc(), four, 4, kRed);
  EXPECT_EQ(jMemGetMemorySize(1), live) << "the control list is freed";
}

TEST(Draw, ColourClamps) {
  // Values are clamped to 0..255 and packed with the first in the highest byte: -5, 300, 12, 255
  // become 0, 255, 12, 255 and pack to 0x00FF0CFF.
  struct Case {
    int32_t in[4], out[4];
    uint32_t packed;
  } cmyk[] = {
      {{-5, 300, 12, 255}, {0, 255, 12, 255}, 0x00FF0CFFu},
      {{1, 2, 3, 4}, {1, 2, 3, 4}, 0x01020304u},
      {{256, -1, 0, 1000}, {255, 0, 0, 255}, 0xFF0000FFu},
  };
  for (const Case &c : cmyk) {
    // The function writes the clamped values back through its pointers, so it gets copies and the
    // case table stays constant.
    int32_t v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    SCOPED_TRACE(c.packed);
    EXPECT_EQ(jCMYKcorrect(&v[0], &v[1], &v[2], &v[3]), c.packed);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.out[i]) << i;
  }
  int32_t r = 1, g = 2, b = 3;
  // Red sits in the lowest byte here, as in a COLORREF, the reverse of the CMYK order above.
  EXPECT_EQ(jRGBcorrect(&r, &g, &b), 3u * 65536 + 2 * 256 + 1);
  r = -9, g = 999, b = 128;
  EXPECT_EQ(jRGBcorrect(&r, &g, &b), RGB(0, 255, 128));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 255);
  // b still holds 128, so 0 cannot be a colour packed from the values passed.
  EXPECT_EQ(jRGBcorrect(&r, nullptr, &b), 0u);
}

// A bottom-up 24-bit bitmap file: each pixel's colour from its position.
std::string BmpFile(int w, int h, COLORREF (*colour)(int x, int y)) {
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  int stride = (w * 3 + 3) / 4 * 4;
  // 54 is the 14-byte file header plus the 40-byte info header; 24-bit pixels need no colour
  // table.
  uint32_t size = 54 + (uint32_t)(stride * h);
  std::string f(size, '\0');
  // memcpy is used because header fields such as the one at offset 2 are not aligned for their
  // type. Fields not written stay zero, which for the compression field means uncompressed.
  auto put32 = [&](size_t at, uint32_t v) { memcpy(&f[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { memcpy(&f[at], &v, 2); };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, (uint32_t)w);
  put32(22, (uint32_t)h);
  put16(26, 1);
  put16(28, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = colour(x, y);
      // The top row is stored last: in an 80 x 60 picture, row 0 starts at 54 + 59 * 240 = 14214.
      // Each pixel is stored blue, green, red.
      size_t at = 54 + (size_t)(h - 1 - y) * stride + (size_t)x * 3;
      f[at] = (char)GetBValue(c);
      f[at + 1] = (char)GetGValue(c);
      f[at + 2] = (char)GetRValue(c);
    }
  return f;
}

// The four colours meet at (40, 30), so a picture no larger than 40 x 30 is plain red.
COLORREF Quadrants(int x, int y) {
  return x < 40 ? (y < 30 ? RGB(255, 0, 0) : RGB(0, 0, 255)) : (y < 30 ? RGB(0, 255, 0) : RGB(0, 0, 0));
}

TEST(Draw, LoadBmpKeepsTheFileWhole) {
  TempDir dir;
  std::string file = BmpFile(80, 60, Quadrants);
  WriteBytes(dir / "q.bmp", file);
  DWORD live = jMemGetMemorySize(1);
  void *image = jDrawLoadBMP((dir / "q.bmp").c_str());
  ASSERT_NE(image, nullptr);
  // The image pointer must be the start of a process heap block for HeapSize to work, and the
  // block may be larger than the file.
  EXPECT_GE(HeapSize(GetProcessHeap(), 0, image), file.size());
  EXPECT_EQ(memcmp(image, file.data(), file.size()), 0);
  jDrawDeleteBMP(image);
  jDrawDeleteBMP(nullptr);
  EXPECT_EQ(jMemGetMemorySize(1), live);
}

TEST(Draw, LoadBmpRefusesDamagedFiles) {
  TempDir dir;
  const std::string good = BmpFile(8, 4, Quadrants);
  // Each case patches a copy of the good file at one header offset, so the cases stay independent.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::string f = good;
    for (size_t i = 0; i < bytes.size(); ++i) f[at + i] = (char)bytes[i];
    return f;
  };
  // Numbers are little-endian and the good file has 54 + 4 * 24 = 150 bytes. So {0, 1, 0, 0} is
  // 256: too large as a recorded size, and as a height it needs 256 * 24 = 6144 pixel bytes. As a
  // colour count it needs a 1024-byte table.
  struct Case {
    const char *name;
    std::string file;
  } cases[] = {
      {"signature", with(0, {'X', 'M'})},
      {"recorded size below 54", with(2, {40, 0, 0, 0})},
      {"recorded size beyond the file", with(2, {0, 1, 0, 0})},
      {"short file", good.substr(0, 30)},
      {"core header", with(14, {12, 0, 0, 0})},
      {"header larger than the file", with(14, {0, 0, 1, 0})},
      {"bit depth 7", with(28, {7, 0})},
      {"pixel rows past the end", with(22, {0, 1, 0, 0})},
      {"width 0", with(18, {0, 0, 0, 0})},
      {"huge width", with(18, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"pixel offset past the end", with(10, {0, 0, 1, 0})},
      {"colour table past the end", with(46, {0, 1, 0, 0})},
      {"unknown compression", with(30, {9, 0, 0, 0})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir / "bad.bmp", c.file);
    void *image = jDrawLoadBMP((dir / "bad.bmp").c_str());
    EXPECT_EQ(image, nullptr);
    // An image loaded against expectation is still released, and the loop goes on to the remaining
    // cases.
    if (image) jDrawDeleteBMP(image);
  }
  EXPECT_EQ(jDrawLoadBMP((dir / "missing.bmp").c_str()), nullptr);
  EXPECT_EQ(jDrawLoadBMP(nullptr), nullptr);
}

// A frameless window whose client area is its whole rectangle.
class Window {
 public:
  Window(int w, int h) {
    // STATIC is a system window class, so nothing has to be registered. The window must be
    // visible, because drawing to a hidden window is clipped away.
    hwnd_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, NULL, NULL, NULL, NULL);
  }
  ~Window() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  // The window's pixels, copied into a canvas.
  void Snapshot(Canvas *c, int w, int h) const {
    HDC dc = GetDC(hwnd_);
    BitBlt(c->dc(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
    ReleaseDC(hwnd_, dc);
  }

 private:
  HWND hwnd_;
};

// What jDrawStretchBMP shows in a fresh w x h window.
std::unique_ptr<Canvas> Shown(const void *image, int w, int h, int mode) {
  Window window(w, h);
  jDrawStretchBMP(window.hwnd(), image, mode);
  auto c = std::make_unique<Canvas>(w, h);
  // The pixels are copied out here because the window is destroyed on return.
  window.Snapshot(c.get(), w, h);
  return c;
}

TEST(Draw, StretchBmpOneToOneAndFit) {
  TempDir dir;
  WriteBytes(dir / "q.bmp", BmpFile(80, 60, Quadrants));
  void *image = jDrawLoadBMP((dir / "q.bmp").c_str());
  ASSERT_NE(image, nullptr);
  // 1:1 in a 63 x 53 window: the 60 x 50 target shows the picture's top
  // left part unscaled (the quadrants meet at 40, 30).
  auto oneToOne = Shown(image, 63, 53, 0);
  EXPECT_EQ(oneToOne->at(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(oneToOne->at(38, 28), RGB(255, 0, 0));
  EXPECT_EQ(oneToOne->at(41, 10), RGB(0, 255, 0));
  EXPECT_EQ(oneToOne->at(10, 31), RGB(0, 0, 255));
  // The last pixel of the 60 x 50 target; at picture position (59, 49) it lies in the black
  // quadrant.
  EXPECT_EQ(oneToOne->at(59, 49), RGB(0, 0, 0));
  // Fit into a 23 x 93 window: the whole picture, distorted to 20 x 90.
  auto fit = Shown(image, 23, 93, 1);
  // Scaled to 20 x 90, the quadrants meet at (10, 45), so these four points lie well inside one
  // colour each.
  EXPECT_EQ(fit->at(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(fit->at(18, 2), RGB(0, 255, 0));
  EXPECT_EQ(fit->at(2, 80), RGB(0, 0, 255));
  EXPECT_EQ(fit->at(18, 80), RGB(0, 0, 0));
  // A block whose headers were damaged after loading is not drawn.
  {
    Window w(43, 33);
    // Both snapshots come from the same window, with only the draw call between them, so a
    // difference would be its doing.
    Canvas before(43, 33), after(43, 33);
    w.Snapshot(&before, 43, 33);
    uint8_t *bytes = (uint8_t *)image;
    // Offset 22 is the low byte of the height, which goes from 60 to 255: 255 rows of 240 bytes
    // need 61200, while the file holds 14400 bytes of pixels.
    bytes[22] = 0xFF;  // height far beyond the block
    jDrawStretchBMP(w.hwnd(), image, 1);
    w.Snapshot(&after, 43, 33);
    EXPECT_TRUE(before.SameAs(after));
  }
  jDrawStretchBMP(NULL, image, 1);
  jDrawDeleteBMP(image);
}

}  // namespace
