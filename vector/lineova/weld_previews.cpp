// The previews of the shadow and envelope dialogs, drawn with the
// library's filled polygon and Base's rectangle.
#include <math.h>

#include "base.h"
#include "envelope_internal.h"
#include "lineova_draw.h"
#include "weld_previews.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);

// Clips the device context to a rectangle for the life of the holder.
class Clip {
 public:
  Clip(HDC dc, int left, int top, int right, int bottom) : dc_(dc), region_(CreateRectRgn(left, top, right, bottom)) {
    SelectClipRgn(dc_, region_);
  }
  ~Clip() {
    SelectClipRgn(dc_, NULL);
    if (region_) DeleteObject(region_);
  }
  Clip(const Clip &) = delete;
  Clip &operator=(const Clip &) = delete;

 private:
  HDC dc_;
  HRGN region_;
};

void Quad(HDC dc, int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy) {
  const POINT p[4] = {{ax, ay}, {bx, by}, {cx, cy}, {dx, dy}};
  jPolygon(dc, p, 4, kBlack, kBlack, BS_SOLID);
}

}  // namespace

void ShadowPreviewPaint(HDC dc, int cw, int ch, const WeldShadowParams *p) {
  if (!dc || !p) return;
  Clip clip(dc, 1, 1, cw - 3, ch - 3);
  jRectangle(dc, 1, 1, cw - 3, ch - 3, kWhite, kWhite, BS_SOLID);
  const float larger = p->width > p->height ? p->width : p->height;
  // 100 pixels for the larger side: an object without size has no scale.
  if (!(larger > 0) || !std::isfinite(larger)) return;
  const float scale = 100 / larger;
  const int w = (int)(p->width * scale), h = (int)(p->height * scale);
  const int x0 = (cw - w - 4) / 2, y0 = (ch - h - 4) / 2;
  const int dx = (int)(p->x * scale), dy = (int)(p->y * scale);
  switch (p->kind) {
    case WELD_SHADOW_BLOCK:
    case WELD_SHADOW_PERSPECTIVE: {
      const float k = p->kind == WELD_SHADOW_BLOCK ? 0 : 1 - p->reduction / 100;
      const int l = x0 + (int)(k * w / 2) + dx, r = x0 + w - (int)(k * w / 2) + dx;
      const int t = y0 + (int)(k * h / 2) - dy, b = y0 + h - (int)(k * h / 2) - dy;
      Quad(dc, x0, y0, x0 + w, y0, r, t, l, t);                  // top
      Quad(dc, x0 + w, y0, x0 + w, y0 + h, r, b, r, t);          // right
      Quad(dc, x0 + w, y0 + h, x0, y0 + h, l, b, r, b);          // bottom
      Quad(dc, x0, y0 + h, x0, y0, l, t, l, b);                  // left
      break;
    }
    case WELD_SHADOW_DROP:
      jRectangle(dc, x0 + dx, y0 - dy, x0 + dx + w - 1, y0 - dy + h - 1, kBlack, kBlack, BS_SOLID);
      break;
    case WELD_SHADOW_CAST:
      Quad(dc, x0, y0 + h, x0 + dx, y0 + h - dy, x0 + dx + w, y0 + h - dy, x0 + w, y0 + h);
      break;
    default:
      break;
  }
  // w by h pixels: the rectangle's right column and bottom row are its own.
  jRectangle(dc, x0, y0, x0 + w - 1, y0 + h - 1, kRed, kRed, BS_SOLID);
}

void ShapePreviewPaint(HDC dc, int width, int height, float x0, float y0, float x1, float y1, int code, float rate) {
  if (!dc) return;
  Clip clip(dc, 0, 0, width - 2, height - 2);
  jRectangle(dc, 0, 0, width - 3, height - 3, kWhite, kWhite, BS_SOLID);
  int shape = code;
  if (code > 100) {
    shape = code - 100;
    jRectangle(dc, 0, 0, width - 3, height - 3, kRed, kRed, BS_SOLID);
  }
  const float w = x1 - x0, h = y1 - y0;
  // The waves and the fitting divide by the box's size.
  if (!(w != 0) || !(h != 0)) return;
  const bool movesY = lineova::EnvelopeMovesY(shape);
  const float fitW = movesY ? w : 3 * w, fitH = movesY ? 3 * h : h;
  const float k = fitH < fitW ? 0.8f * (width - 2) / fitW : 0.8f * (height - 2) / fitH;
  const float ox = ((width - 2) - k * w) / 2, oy = ((height - 2) - k * h) / 2;
  const float a = rate * 0.25f;
  POINT points[128];
  for (int i = 0; i < 128; ++i) {
    const float t = (float)(i % 32) / 32, u = 1 - t;
    float X, Y;
    switch (i / 32) {
      case 0: X = t * w, Y = 0; break;
      case 1: X = w, Y = t * h; break;
      case 2: X = u * w, Y = h; break;
      default: X = 0, Y = u * h; break;
    }
    // The formulas take y upward.
    float up = h - Y;
    lineova::EnvelopeMove(shape, a, w, h, &X, &up);
    Y = h - up;
    points[i].x = (LONG)(k * X + ox);
    points[i].y = (LONG)(k * Y + oy);
  }
  jPolygon(dc, points, 128, kBlack, kBlack, BS_SOLID);
}
