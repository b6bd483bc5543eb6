// Small GDI drawing calls on a caller's device context (each makes, selects,
// restores and deletes its own pen and brush), the colour clamps, and a
// minimal loader and viewer of bitmap files kept whole in memory.
//
// A bitmap file image, as stored:
//   0  'B' 'M'            14-byte file header
//   2  total size         (uint32)
//  10  pixel data offset  (uint32)
//  14  information header (biSize bytes, at least 40)
//      colour table       (RGBQUAD x entries)
//      pixel rows         (bottom-up, each padded to 4 bytes)
#include "base_internal.h"
#include <stdint.h>
#include "scoped_handle.h"

namespace {

#pragma pack(push, 1)
struct BmpFileHeader {
  uint8_t signature[2];
  uint32_t size;
  uint16_t reserved1, reserved2;
  uint32_t pixelOffset;
};
struct BmpInfoHeader {
  uint32_t size;
  int32_t width, height;
  uint16_t planes, bitCount;
  uint32_t compression, imageSize;
  int32_t xResolution, yResolution;
  uint32_t coloursUsed, coloursImportant;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14, "file header");
static_assert(sizeof(BmpInfoHeader) == 40, "information header");
static_assert(offsetof(BmpInfoHeader, bitCount) == 14 && offsetof(BmpInfoHeader, coloursUsed) == 32, "layout");

const uint32_t kHeadersSize = sizeof(BmpFileHeader) + sizeof(BmpInfoHeader);

struct BmpLayout {
  const BITMAPINFO *info;
  const uint8_t *bits;
  int32_t width, height;
};

uint32_t ColourTableEntries(const BmpInfoHeader &h) {
  if (h.coloursUsed) return h.coloursUsed;
  switch (h.bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Checks a file image of `size` bytes: signature, header size, bit depth,
// compression and that the colour table and the pixel rows lie inside it.
bool ParseBmp(const uint8_t *image, uint64_t size, BmpLayout *out) {
  if (size < kHeadersSize) return false;
  BmpFileHeader f;
  BmpInfoHeader h;
  memcpy(&f, image, sizeof f);
  memcpy(&h, image + sizeof f, sizeof h);
  if (f.signature[0] != 'B' || f.signature[1] != 'M') return false;
  if (h.size < sizeof(BmpInfoHeader) || h.size > size - sizeof f) return false;
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return false;
  uint16_t bpp = h.bitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  uint64_t rows = (uint64_t)(h.height < 0 ? -(int64_t)h.height : h.height);
  uint64_t data;
  if (h.compression == BI_RGB || (h.compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
    data = ((uint64_t)h.width * bpp + 31) / 32 * 4 * rows;
  else if ((h.compression == BI_RLE8 && bpp == 8) || (h.compression == BI_RLE4 && bpp == 4))
    data = h.imageSize;
  else
    return false;
  uint64_t masks = (h.compression == BI_BITFIELDS && h.size == sizeof(BmpInfoHeader)) ? 12 : 0;
  uint64_t entries = ColourTableEntries(h);
  if (bpp <= 8 && entries > (1u << bpp)) return false;
  uint64_t tableEnd = sizeof f + (uint64_t)h.size + masks + entries * 4;
  uint64_t start = f.pixelOffset > tableEnd ? f.pixelOffset : tableEnd;
  if (tableEnd > size || data == 0 || start + data > size) return false;
  out->info = (const BITMAPINFO *)(image + sizeof f);
  out->bits = image + start;
  out->width = h.width;
  out->height = (int32_t)rows;
  return true;
}

// A pen and a brush made for one drawing, selected while it lasts; the
// old ones are selected back before these are deleted.
struct GdiSelection {
  ScopedGdi<HPEN> pen;
  ScopedGdi<HBRUSH> brush;
  ScopedSelect usePen, useBrush;
  GdiSelection(HDC dc, HPEN p, HBRUSH b) : pen(p), brush(b), usePen(dc, p), useBrush(dc, b) {}
};

}  // namespace

extern "C" int jRectangle(HDC dc, int left, int top, int right, int bottom, COLORREF penColour,
                          COLORREF brushColour, int brushStyle) {
  if (!dc) return 1;
  if (left == right || top == bottom) {
    // One pixel wide or high: only the pen's line shows. Filled directly,
    // since not every GDI draws so thin a Rectangle.
    RECT r = {left < right ? left : right, top < bottom ? top : bottom, 0, 0};
    r.right = (left < right ? right : left) + 1;
    r.bottom = (top < bottom ? bottom : top) + 1;
    HBRUSH pen = CreateSolidBrush(penColour);
    FillRect(dc, &r, pen);
    DeleteObject(pen);
    return 1;
  }
  LOGBRUSH lb = {(UINT)brushStyle, brushColour, HS_HORIZONTAL};
  GdiSelection use(dc, CreatePen(PS_SOLID, 1, penColour), CreateBrushIndirect(&lb));
  Rectangle(dc, left, top, right + 1, bottom + 1);
  return 1;
}

extern "C" int jLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int penStyle) {
  if (!dc) return 1;
  GdiSelection use(dc, CreatePen(penStyle, 1, colour), NULL);
  MoveToEx(dc, x1, y1, NULL);
  LineTo(dc, x2, y2);
  return 1;
}

// Only whole segments are converted and drawn: a point count that is not
// 3k + 1 would make the last control point read past the array.
extern "C" int jBezier(HDC dc, POINT *points, int count, COLORREF colour) {
  if (!dc || !points || count <= 1) return 1;
  GdiSelection use(dc, CreatePen(PS_SOLID, 1, colour), NULL);
  if (count == 2) {
    MoveToEx(dc, points[0].x, points[0].y, NULL);
    LineTo(dc, points[1].x, points[1].y);
    return 1;
  }
  int n = (count - 1) / 3 * 3 + 1;
  for (int i = 1; i < n; ++i) {
    const POINT *anchor = i % 3 == 1 ? &points[i - 1] : i % 3 == 2 ? &points[i + 1] : NULL;
    if (!anchor) continue;
    points[i].x = anchor->x + (points[i].x - anchor->x) * 4 / 3;
    points[i].y = anchor->y + (points[i].y - anchor->y) * 4 / 3;
  }
  if (n > 1) {
    MoveToEx(dc, points[0].x, points[0].y, NULL);
    PolyBezierTo(dc, points + 1, (DWORD)(n - 1));
  }
  return 1;
}

extern "C" int jSpline(HDC dc, const POINT *points, int count, COLORREF colour) {
  if (!dc || !points || count <= 1) return 1;
  GdiSelection use(dc, CreatePen(PS_SOLID, 1, colour), NULL);
  MoveToEx(dc, points[0].x, points[0].y, NULL);
  if (count == 2) {
    LineTo(dc, points[1].x, points[1].y);
    return 1;
  }
  POINT *list = (POINT *)jMemAlloc((DWORD)(sizeof(POINT) * 3 * (size_t)count));
  if (!list) return 1;
  auto d = [&](int i) {
    return POINT{(points[i + 1].x - points[i - 1].x) / 6, (points[i + 1].y - points[i - 1].y) / 6};
  };
  auto add = [](POINT p, POINT delta, int sign) { return POINT{p.x + sign * delta.x, p.y + sign * delta.y}; };
  int k = 0;
  list[k++] = points[0];
  list[k++] = add(points[1], d(1), -1);
  list[k++] = points[1];
  for (int i = 1; i <= count - 3; ++i) {
    list[k++] = add(points[i], d(i), 1);
    list[k++] = add(points[i + 1], d(i + 1), -1);
    list[k++] = points[i + 1];
  }
  list[k++] = add(points[count - 2], d(count - 2), 1);
  list[k++] = points[count - 1];
  list[k++] = points[count - 1];
  PolyBezierTo(dc, list, (DWORD)k);
  jMemFree(list);
  return 1;
}

namespace {
int32_t Clamp255(int32_t *v) {
  if (*v < 0) *v = 0;
  if (*v > 255) *v = 255;
  return *v;
}
}  // namespace

extern "C" uint32_t jCMYKcorrect(int32_t *c, int32_t *m, int32_t *y, int32_t *k) {
  if (!c || !m || !y || !k) return 0;
  return (uint32_t)Clamp255(c) << 24 | (uint32_t)Clamp255(m) << 16 | (uint32_t)Clamp255(y) << 8 |
         (uint32_t)Clamp255(k);
}

extern "C" COLORREF jRGBcorrect(int32_t *r, int32_t *g, int32_t *b) {
  if (!r || !g || !b) return 0;
  return (COLORREF)Clamp255(r) | (COLORREF)Clamp255(g) << 8 | (COLORREF)Clamp255(b) << 16;
}

// The file is read whole into a block of the size its header records, and
// refused unless that block holds what the headers describe.
extern "C" void *jDrawLoadBMP(const char *path) {
  if (!path) return NULL;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return NULL;
  uint8_t *block = NULL;
  uint8_t headers[kHeadersSize];
  DWORD got = 0;
  LARGE_INTEGER fileSize;
  if (ReadFile(file, headers, sizeof headers, &got, NULL) && got == sizeof headers &&
      GetFileSizeEx(file, &fileSize)) {
    uint32_t total;
    memcpy(&total, headers + 2, sizeof total);
    if (total >= kHeadersSize && (uint64_t)total <= (uint64_t)fileSize.QuadPart &&
        (block = (uint8_t *)jMemAlloc(total)) != NULL) {
      memcpy(block, headers, sizeof headers);
      DWORD rest = total - kHeadersSize;
      BmpLayout layout;
      if (!ReadFile(file, block + kHeadersSize, rest, &got, NULL) || got != rest || !ParseBmp(block, total, &layout)) {
        jMemFree(block);
        block = NULL;
      }
    }
  }
  CloseHandle(file);
  return block;
}

extern "C" void jDrawDeleteBMP(void *image) {
  if (image) jMemFree(image);
}

// The image's own recorded size bounds every read; an image whose headers
// do not fit that size is not drawn.
extern "C" void jDrawStretchBMP(HWND window, const void *image, int mode) {
  if (!window || !image) return;
  const uint8_t *bytes = (const uint8_t *)image;
  uint32_t total;
  memcpy(&total, bytes + 2, sizeof total);
  BmpLayout b;
  if (!ParseBmp(bytes, total, &b)) return;
  RECT r;
  if (!GetWindowRect(window, &r)) return;
  int w = r.right - r.left - 3, h = r.bottom - r.top - 3;
  if (w <= 0 || h <= 0) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  SetStretchBltMode(dc, COLORONCOLOR);
  if (mode == 1) {
    StretchDIBits(dc, 0, 0, w, h, 0, 0, b.width, b.height, b.bits, b.info, DIB_RGB_COLORS, SRCCOPY);
  } else {
    // The picture's top-left corner at 100 %: rows counted from the bottom.
    int cw = w < b.width ? w : b.width, ch = h < b.height ? h : b.height;
    StretchDIBits(dc, 0, 0, cw, ch, 0, b.height - ch, cw, ch, b.bits, b.info, DIB_RGB_COLORS, SRCCOPY);
  }
  ReleaseDC(window, dc);
}
