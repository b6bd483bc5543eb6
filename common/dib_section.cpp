// 32-bit top-down DIB sections.
#include "dib_section.h"

#include <string.h>

#include "scoped_handle.h"

// Makes 32-bit DIB sections whose first row in memory is the top line. CreateDib32 passes the
// header from Dib32Header to GDI, and CopyDib32 copies a DC's pixels into a bitmap made that way.
// The caller owns the returned bitmap, and the pixel pointer is valid only while that bitmap
// exists.
void Dib32Header(BITMAPINFO *info, int width, int height) {
  memset(info, 0, sizeof *info);
  info->bmiHeader.biSize = sizeof info->bmiHeader;
  info->bmiHeader.biWidth = width;
  info->bmiHeader.biHeight = -height;  // top-down
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 32;
  info->bmiHeader.biCompression = BI_RGB;
}

HBITMAP CreateDib32(HDC dc, int width, int height, uint32_t **bits) {
  *bits = nullptr;
  if (width <= 0 || height <= 0) return NULL;
  BITMAPINFO info;
  Dib32Header(&info, width, height);
  void *pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, NULL, 0);
  if (bitmap && !pixels) {
    DeleteObject(bitmap);
    return NULL;
  }
  *bits = static_cast<uint32_t *>(pixels);
  return bitmap;
}

HBITMAP CopyDib32(HDC source, int width, int height, uint32_t **bits) {
  *bits = nullptr;
  if (!source) return NULL;
  uint32_t *pixels = nullptr;
  ScopedGdi<HBITMAP> copy(CreateDib32(source, width, height, &pixels));
  ScopedMemoryDC dc(copy ? CreateCompatibleDC(source) : NULL);
  if (!dc) return NULL;
  {
    ScopedSelect keep(dc.get(), copy.get());
    if (!BitBlt(dc.get(), 0, 0, width, height, source, 0, 0, SRCCOPY)) return NULL;
  }
  // GDI may batch drawing calls, so the copy must be flushed before the caller reads the pixels
  // directly.
  GdiFlush();
  *bits = pixels;
  return copy.release();
}
