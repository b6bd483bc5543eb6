// What a person sees of a window, read back from a real screen (Xvfb with
// Wine's X11 driver): the pixels of a screen rectangle, the dark (text)
// pixels in it, and those of the same text drawn whole, to tell a clipped
// or partly missing text from a whole one.
#ifndef SUITE_SCREEN_PIXELS_H
#define SUITE_SCREEN_PIXELS_H

#include <windows.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "window_capture.h"

namespace screen_pixels {

// The pixels of a rectangle (screen coordinates) as the screen shows them.
class Picture {
 public:
  explicit Picture(const RECT &area) : area_(area) {
    width_ = area.right - area.left;
    height_ = area.bottom - area.top;
    if (width_ <= 0 || height_ <= 0) {
      width_ = height_ = 0;
      return;
    }
    pixels_.resize((size_t)width_ * height_);
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = NULL;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (dib && bits) {
      HGDIOBJ old = SelectObject(memory, dib);
      BitBlt(memory, 0, 0, width_, height_, screen, area.left, area.top, SRCCOPY);
      GdiFlush();
      const DWORD *p = (const DWORD *)bits;
      for (size_t i = 0; i < pixels_.size(); ++i)
        pixels_[i] = RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF);
      SelectObject(memory, old);
    }
    if (dib) DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  // A pixel relative to the rectangle's top-left corner.
  COLORREF At(int x, int y) const { return pixels_[(size_t)y * width_ + x]; }
  bool operator==(const Picture &other) const { return width_ == other.width_ && pixels_ == other.pixels_; }
  bool operator!=(const Picture &other) const { return !(*this == other); }

 private:
  RECT area_;
  int width_ = 0, height_ = 0;
  std::vector<COLORREF> pixels_;
};

inline bool IsDark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 110; }

// The dark (text) pixels of a picture: their box (relative to the
// picture's corner; empty when there are none) and their number.
struct Ink {
  RECT box;
  int pixels;
};

template <class Pixel>
Ink InkOf(int width, int height, Pixel at) {
  Ink ink = {{width, height, 0, 0}, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (IsDark(at(x, y))) {
        ++ink.pixels;
        if (x < ink.box.left) ink.box.left = x;
        if (y < ink.box.top) ink.box.top = y;
        if (x + 1 > ink.box.right) ink.box.right = x + 1;
        if (y + 1 > ink.box.bottom) ink.box.bottom = y + 1;
      }
  if (!ink.pixels) SetRectEmpty(&ink.box);
  return ink;
}

inline Ink InkOf(const Picture &picture) {
  return InkOf(picture.width(), picture.height(), [&](int x, int y) { return picture.At(x, y); });
}

// The ink of a text drawn whole: black on white, in the font, DrawText
// with the flags (ellipses left out), nothing clipped.
inline Ink TextInk(HFONT font, const std::string &text, UINT flags = DT_LEFT | DT_TOP | DT_SINGLELINE) {
  flags &= ~(DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS);
  HDC screen = GetDC(NULL);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ oldFont = font ? SelectObject(memory, font) : NULL;
  RECT need = {0, 0, 0, 0};
  DrawTextA(memory, text.c_str(), -1, &need, flags | DT_CALCRECT);
  const int width = need.right + 16, height = need.bottom + 16;
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = NULL;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  Ink ink = {{0, 0, 0, 0}, 0};
  if (dib && bits) {
    HGDIOBJ old = SelectObject(memory, dib);
    RECT all = {0, 0, width, height};
    FillRect(memory, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    RECT at = {8, 8, width, height};
    DrawTextA(memory, text.c_str(), -1, &at, flags);
    GdiFlush();
    const DWORD *p = (const DWORD *)bits;
    ink = InkOf(width, height, [&](int x, int y) {
      DWORD v = p[(size_t)y * width + x];
      return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    });
    SelectObject(memory, old);
  }
  if (dib) DeleteObject(dib);
  if (oldFont) SelectObject(memory, oldFont);
  DeleteDC(memory);
  ReleaseDC(NULL, screen);
  return ink;
}

// A client rectangle of a window in screen coordinates.
inline RECT OnScreen(HWND window, RECT r) {
  MapWindowPoints(window, NULL, (POINT *)&r, 2);
  return r;
}

// Lets the windows of this thread paint what they have to (no forced
// redraw): messages are let through for a while.
inline void Settle(int milliseconds = 300) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(20);
  }
}

// With SUITE_SCREENSHOTS naming a folder, the window (NULL: the whole
// screen) is saved there as name.bmp for looking at.
inline void SaveForLooking(HWND window, const std::string &name) {
  const char *folder = getenv("SUITE_SCREENSHOTS");
  if (folder && *folder)
    CaptureWindowBmp(window ? window : GetDesktopWindow(), std::string(folder) + "\\" + name + ".bmp");
}

}  // namespace screen_pixels

#endif
