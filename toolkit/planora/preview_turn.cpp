// Placed images on a screen parallelogram. Quarter turns and mirrors (the
// sides on the axes) are done here: the image is turned once per
// orientation, kept with its entry, and stretched onto the box; only other
// angles go to PlgBlt (which some systems draw unturned).
#include "preview_internal.h"
#include "dib_section.h"
#include "scoped_handle.h"

namespace {

// Orientation bits of an axis-aligned parallelogram.
const int kSwap = 1;   // the image's rows run down the screen (a quarter turn)
const int kFlipX = 2;  // the image's x axis runs backwards
const int kFlipY = 4;  // the image's y axis runs backwards

// The orientation of the parallelogram pt[0..2]; -1 when its sides are not
// on the axes.
int Orientation(const POINT *pt) {
  long ux = pt[1].x - pt[0].x, uy = pt[1].y - pt[0].y;
  long vx = pt[2].x - pt[0].x, vy = pt[2].y - pt[0].y;
  if (uy == 0 && vx == 0 && ux != 0 && vy != 0) return (ux < 0 ? kFlipX : 0) | (vy < 0 ? kFlipY : 0);
  if (ux == 0 && vy == 0 && uy != 0 && vx != 0)
    return kSwap | (uy < 0 ? kFlipX : 0) | (vx < 0 ? kFlipY : 0);
  return -1;
}

// One screen axis of the box from its start along extent: a backward
// extent covers (start + extent, start], as a mirrored stretch does.
void Span(long start, long extent, int *from, int *size) {
  *from = (int)(extent < 0 ? start + extent + 1 : start);
  *size = (int)(extent < 0 ? -extent : extent);
}

// The image selected into `image` (width x height) turned and mirrored
// into a 32-bit DIB section; NULL on failure. The pixels are read from a
// copy: the image's bitmap stays selected into `image`, where GetDIBits
// may not read it.
HBITMAP TurnImage(HDC image, int width, int height, int orientation) {
  uint32_t *pixels = NULL;
  ScopedGdi<HBITMAP> copy(CopyDib32(image, width, height, &pixels));
  if (!copy) return NULL;
  const bool swap = (orientation & kSwap) != 0;
  const int outWidth = swap ? height : width, outHeight = swap ? width : height;
  uint32_t *out = NULL;
  HBITMAP turned = CreateDib32(image, outWidth, outHeight, &out);
  if (!turned) return NULL;
  const bool flipX = (orientation & kFlipX) != 0, flipY = (orientation & kFlipY) != 0;
  // Screen pixel (tx, ty) shows image pixel (sx, sy): without a swap sx
  // runs along tx, with one along ty.
  for (int ty = 0; ty < outHeight; ++ty) {
    uint32_t *row = out + (size_t)ty * (size_t)outWidth;
    for (int tx = 0; tx < outWidth; ++tx) {
      int sx = swap ? ty : tx, sy = swap ? tx : ty;
      if (flipX) sx = width - 1 - sx;
      if (flipY) sy = height - 1 - sy;
      row[tx] = pixels[(size_t)sy * (size_t)width + (size_t)sx];
    }
  }
  GdiFlush();
  return turned;
}

}  // namespace

void FreeTurnedImages(const PreviewBitmap &b) {
  for (HBITMAP &turned : b.turned) {
    if (turned) DeleteObject(turned);
    turned = NULL;
  }
}

void DrawPlacedImage(HDC dc, const POINT *pt, HDC image, const PreviewBitmap &b) {
  long long cross = (long long)(pt[1].x - pt[0].x) * (pt[2].y - pt[0].y) -
                    (long long)(pt[1].y - pt[0].y) * (pt[2].x - pt[0].x);
  if (cross == 0) return;
  int orientation = Orientation(pt);
  if (orientation < 0) {
    PlgBlt(dc, pt, image, 0, 0, b.width, b.height, NULL, 0, 0);
    SetBrushOrgEx(dc, 0, 0, NULL);
    return;
  }
  const bool swap = (orientation & kSwap) != 0;
  int x, y, width, height;
  Span(pt[0].x, swap ? pt[2].x - pt[0].x : pt[1].x - pt[0].x, &x, &width);
  Span(pt[0].y, swap ? pt[1].y - pt[0].y : pt[2].y - pt[0].y, &y, &height);
  if (orientation == 0) {
    StretchBlt(dc, x, y, width, height, image, 0, 0, b.width, b.height, SRCCOPY);
  } else {
    HBITMAP &turned = b.turned[orientation];
    if (!turned) turned = TurnImage(image, b.width, b.height, orientation);
    HDC source = turned ? CreateCompatibleDC(dc) : NULL;
    if (source) {
      HGDIOBJ old = SelectObject(source, turned);
      StretchBlt(dc, x, y, width, height, source, 0, 0, swap ? b.height : b.width,
                 swap ? b.width : b.height, SRCCOPY);
      SelectObject(source, old);
      DeleteDC(source);
    } else {
      // No turned copy (no memory for it): the system turns the image.
      PlgBlt(dc, pt, image, 0, 0, b.width, b.height, NULL, 0, 0);
    }
  }
  SetBrushOrgEx(dc, 0, 0, NULL);
}
