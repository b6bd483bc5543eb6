// Helpers of the preview tests (Planora and Glimpet): a shown top-level
// host window, solid-colour bitmaps, a 32-bit canvas to paint into and
// the pixels of a painted window.
#ifndef PREVIEW_TEST_UTIL_H
#define PREVIEW_TEST_UTIL_H

#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include "base.h"
#include "suite_testing.h"
#include "dib_section.h"

inline bool operator==(const RECT &a, const RECT &b) { return EqualRect(&a, &b) != 0; }

// A top-level window that holds the preview under test.
inline HWND CreateHost(int width, int height) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "PreviewTestHost";
    RegisterClassA(&wc);
    registered = true;
  }
  // Shown without taking activation from other tests' windows.
  HWND host = CreateWindowExA(WS_EX_NOACTIVATE, "PreviewTestHost", "", WS_POPUP, 0, 0, width + 40, height + 40,
                              NULL, NULL, GetModuleHandleA(NULL), NULL);
  if (host) ShowWindow(host, SW_SHOWNOACTIVATE);
  return host;
}

// Sizes the preview's client area and shows it.
inline void PlacePreview(HWND preview, int width, int height) {
  SetWindowPos(preview, NULL, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// A 32-bit top-down DIB section of one colour; blocks of other colours
// can be painted into it.
inline HBITMAP SolidBitmap(int width, int height, COLORREF color) {
  uint32_t *bits = NULL;
  HBITMAP bitmap = CreateDib32(NULL, width, height, &bits);
  if (!bitmap) return NULL;
  DWORD pixel = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  for (int i = 0; i < width * height; ++i) bits[i] = pixel;
  return bitmap;
}

// Paints a block of another colour into a bitmap made by SolidBitmap.
inline void PaintBlock(HBITMAP bitmap, RECT block, COLORREF color) {
  HDC dc = CreateCompatibleDC(NULL);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &block, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
}

// A memory device context with a 32-bit bitmap to paint into.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(NULL);
    bitmap_ = SolidBitmap(width, height, RGB(1, 2, 3));
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // Copies what a window shows (after it has painted).
  void CopyWindow(HWND window) {
    HDC screen = GetDC(window);
    BitBlt(dc_, 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
    ReleaseDC(window, screen);
  }
  // Pixels of colour c in the rectangle.
  int Count(RECT r, COLORREF c) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == c;
    return n;
  }
  // The rectangle's pixels, row by row, as 'x' where the colour is c.
  std::string Mask(RECT r, COLORREF c) const {
    std::string out;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) out += At(x, y) == c ? 'x' : '.';
      out += '\n';
    }
    return out;
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// Paints a window now and copies its client area into the canvas.
inline void PaintInto(HWND window, Canvas *canvas) {
  InvalidateRect(window, NULL, FALSE);
  UpdateWindow(window);
  canvas->CopyWindow(window);
}

// Checks at tear-down that the preview freed every block it took.
class MemoryCheck {
 public:
  MemoryCheck() : blocks_(LiveMemBlocks()) {}
  void ExpectBalanced() const { EXPECT_EQ(blocks_, LiveMemBlocks()) << "blocks left allocated"; }

 private:
  unsigned long blocks_;
};

// A preview of either build in a shown host window; the derived fixture
// creates it. Tear-down destroys the host and checks that every block the
// preview took is freed.
class PreviewFixture : public ::testing::Test {
 public:
  static const int kWidth = 620, kHeight = 420;

 protected:
  virtual HWND CreatePreview(HWND host) = 0;
  void SetUp() override {
    host_ = CreateHost(kWidth, kHeight);
    ASSERT_TRUE(host_ != NULL);
    preview_ = CreatePreview(host_);
    ASSERT_TRUE(preview_ != NULL);
  }
  void TearDown() override {
    DestroyWindow(host_);
    memory_.ExpectBalanced();
  }

  MemoryCheck memory_;
  HWND host_ = NULL;
  HWND preview_ = NULL;
};

#endif
