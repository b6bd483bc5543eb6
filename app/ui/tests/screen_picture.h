// A window's pixels on the screen saved as a 24-bit BMP file, for the
// pictures the screen tests leave for a person to look at.
#ifndef SCREEN_PICTURE_H
#define SCREEN_PICTURE_H

#include <windows.h>

#include <stdlib.h>

#include <string>

#include "bmp_mem.h"
#include "suite_testing.h"

// The folder the pictures go to (SUITE_SCREENSHOTS); empty when the
// pictures are not wanted.
inline std::string ScreenshotFolder() {
  const char *folder = getenv("SUITE_SCREENSHOTS");
  return folder ? folder : "";
}

inline void SavePicture(HWND window, const std::string &path) {
  RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  WaitFor([] { return false; }, 500);  // let the X server draw it
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  MemoryCanvas canvas(w, h);
  HDC screen = GetDC(NULL);
  BitBlt(canvas.dc(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ReleaseDC(NULL, screen);
  uint32_t size = 0;
  void *file = BmpMemCreate(w, h, 24, &size);
  BmpMemDescription d;
  ASSERT_TRUE(file && BmpMemDescribe(file, &d));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = canvas.At(x, y);
      uint8_t *p = d.bits + (size_t)(h - 1 - y) * d.stride + (size_t)x * 3;
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  WriteBytes(path, std::string((const char *)file, size));
  BmpMemFree(file);
}

#endif
