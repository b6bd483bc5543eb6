// An off-screen canvas: a 32-bit top-down DIB section selected into a
// memory context of its own, its pixels at hand. Drawing goes into dc with
// GDI; bits reads and writes the pixels (row after row, width each).
#ifndef SUITE_DIB_IMAGE_H
#define SUITE_DIB_IMAGE_H

#include <windows.h>
#include <stdint.h>

#include "dib_section.h"

class DibImage {
 public:
  HDC dc = NULL;
  HBITMAP bitmap = NULL;
  HGDIOBJ old = NULL;
  uint32_t *bits = nullptr;
  int width = 0, height = 0;

  // A canvas of w x h pixels with a context compatible with like (the
  // screen when NULL); not ok() when either side is not positive or the
  // system refuses.
  DibImage(HDC like, int w, int h) {
    if (w <= 0 || h <= 0) return;
    dc = CreateCompatibleDC(like);
    if (dc) bitmap = CreateDib32(dc, w, h, &bits);
    if (bitmap) {
      old = SelectObject(dc, bitmap);
      width = w;
      height = h;
    } else {
      bits = nullptr;
    }
  }
  ~DibImage() {
    if (old) SelectObject(dc, old);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
  DibImage(const DibImage &) = delete;
  DibImage &operator=(const DibImage &) = delete;
  bool ok() const { return bits != nullptr; }
};

#endif
