// Painting of the preview's layers: rulers, background and sheet, bitmaps
// (each build has its own bitmap layer), sheet edge, guides, frames and
// the mouse area. Every layer after the rulers is clipped to the drawing
// area A; the rulers are clipped to themselves. GDI objects are made once
// per paint.
#include "preview_internal.h"
#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

// A ruler being painted: its rectangle, the line its ticks start from and
// the direction they point in.
struct Ruler {
  RECT rect;
  bool horizontal;
  int base;        // y of the base line (horizontal ruler) or its x
  int inward;      // +1 or -1: the direction from the base line into the ruler
  bool negate;     // labels negated
  bool opposite;        // ruler at the bottom (horizontal) or at the right (vertical)
};

struct RulerTools {
  HPEN linePen, markerPen;
  HBRUSH fillBrush, lineBrush, markerBrush;
  HFONT turnedFont;  // the label font turned to read downwards, or NULL
};

// Model units between two ticks for a scale in pixels per unit.
int TickStep(float scale) {
  if (scale >= 4.0f) return 1;
  if (scale >= 0.4f) return 10;
  if (scale >= 0.04f) return 100;
  return 1000;
}

// A tick or marker position on the ruler for a model value.
int RulerPixel(const PreviewState *s, const Ruler &r, float v) {
  return r.horizontal ? r.rect.left + TruncPixel((v - s->startX) * s->scaleX)
                      : r.rect.bottom - TruncPixel((v - s->startY) * s->scaleY);
}

void TickLine(HDC dc, const Ruler &r, int at, int length) {
  if (r.horizontal) {
    MoveToEx(dc, at, r.base, NULL);
    LineTo(dc, at, r.base + r.inward * length);
  } else {
    MoveToEx(dc, r.base, at, NULL);
    LineTo(dc, r.base + r.inward * length, at);
  }
}

// "%dm" of n / 1000 for a non-zero multiple of 1000, else "%-2d" of n / 10.
void LabelText(char *text, size_t size, int n, bool negate) {
  if (n != 0 && n % 1000 == 0) {
    int v = n / 1000;
    snprintf(text, size, "%dm", negate ? -v : v);
  } else {
    int v = n / 10;
    snprintf(text, size, "%-2d", negate ? -v : v);
  }
}

// A label stands after its tick (right of it, or below it); one that would
// run into the ruler's end stands before its tick instead, so that it is
// never cut there (the last label of a sheet fitted close to the end). A
// vertical label wider than its ruler is turned to read downwards along it.
void Label(HDC dc, const Ruler &r, const RulerTools &tools, int at, int n) {
  char text[32];
  LabelText(text, sizeof text, n, r.negate);
  int length = (int)strlen(text);
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, text, length, &size);
  RECT box;
  UINT format = DT_SINGLELINE | DT_NOPREFIX;
  if (r.horizontal) {
    if (at + 2 + size.cx > r.rect.right - 1 && at - 2 - size.cx > r.rect.left)
      SetRect(&box, at - 2 - size.cx, r.rect.top, at - 2, r.rect.bottom);
    else
      SetRect(&box, at + 2, r.rect.top, r.rect.right, r.rect.bottom);
    format |= DT_LEFT | (r.opposite ? DT_BOTTOM : DT_TOP);
    DrawTextA(dc, text, -1, &box, format);
    return;
  }
  const int left = r.rect.left + 2, right = r.rect.right - 2;
  const bool turned = size.cx > right - left && tools.turnedFont;
  const int along = turned ? size.cx : size.cy;  // pixels along the ruler
  int top = at + 2;
  if (at + 2 + along > r.rect.bottom - 1 && at - 2 - along > r.rect.top) top = at - 2 - along;
  if (!turned) {
    SetRect(&box, left, top, right, r.rect.bottom);
    format |= DT_TOP | (r.opposite ? DT_RIGHT : DT_LEFT);
    DrawTextA(dc, text, -1, &box, format);
    return;
  }
  // Turned a quarter clockwise, the text's top faces the ruler's right:
  // its reference point is the top-left of the unturned text.
  HGDIOBJ old = SelectObject(dc, tools.turnedFont);
  int x = r.opposite ? right : left + size.cy;
  TextOutA(dc, x, top, text, length);
  SelectObject(dc, old);
}

// More ticks than this on one ruler are not drawn: they would merge into
// a solid band long before.
const int kMaxTicks = 100000;

void Ticks(const PreviewState *s, HDC dc, const Ruler &r, const RulerTools &tools, int depth) {
  float start = r.horizontal ? s->startX : s->startY;
  float scale = r.horizontal ? s->scaleX : s->scaleY;
  if (!(scale > 0)) return;
  int step = TickStep(scale);
  int length = r.horizontal ? r.rect.right - r.rect.left : r.rect.bottom - r.rect.top;
  float first = ceilf(start / step) * step;
  float last = start + length / scale;
  int mediumTick = s->shortTick + 2;
  for (int k = 0; k < kMaxTicks; ++k) {
    float v = first + (float)k * step;
    if (!(v <= last)) break;
    if (!(fabsf(v) < 2.0e9f)) continue;
    int n = (int)v;
    int rest = n % (10 * step);
    int at = RulerPixel(s, r, v);
    if (rest == 0) {
      TickLine(dc, r, at, depth);
      Label(dc, r, tools, at, n);
    } else {
      TickLine(dc, r, at, abs(rest) == 5 * step ? mediumTick : s->shortTick);
    }
  }
}

// Guide markers: triangles pointing at the base line, "across" pixels
// deep and (along + 1) / 2 pixels to each side.
void Markers(const PreviewState *s, HDC dc, const Ruler &r) {
  const GuideList *list = r.horizontal ? s->xGuides : s->yGuides;
  if (!list) return;
  int half = (s->markerAlong + 1) / 2;
  int deep = r.base + r.inward * s->markerAcross;
  for (int i = 0; i < list->count; ++i) {
    int at = RulerPixel(s, r, list->items[i]);
    POINT tri[3];
    if (r.horizontal) {
      if (at < r.rect.left || at > r.rect.right) continue;
      tri[0] = {at, r.base};
      tri[1] = {at - half, deep};
      tri[2] = {at + half, deep};
    } else {
      if (at < r.rect.top || at > r.rect.bottom) continue;
      tri[0] = {r.base + r.inward, at};
      tri[1] = {deep, at - half};
      tri[2] = {deep, at + half};
    }
    Polygon(dc, tri, 3);
  }
}

void PaintRuler(const PreviewState *s, HDC dc, const Ruler &r, const RulerTools &tools) {
  if (IsRectEmpty(&r.rect)) return;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, r.rect.left, r.rect.top, r.rect.right, r.rect.bottom);
  FillRect(dc, &r.rect, tools.fillBrush);
  FrameRect(dc, &r.rect, tools.lineBrush);
  SelectObject(dc, tools.linePen);
  Ticks(s, dc, r, tools, s->rulerDepth);
  SelectObject(dc, tools.markerPen);
  SelectObject(dc, tools.markerBrush);
  Markers(s, dc, r);
  RestoreDC(dc, saved);
}

// Layer 2: takes the rulers' strips off the area and paints them.
void PaintRulers(PreviewState *s, HDC dc, RECT *area, bool record) {
  int d = s->rulerDepth;
  if (!s->rulerFlag || d <= 0) return;
  RECT &a = *area;
  bool bottom = (s->rulerStyle & PREVIEW_RULER_BOTTOM) != 0, right = (s->rulerStyle & PREVIEW_RULER_RIGHT) != 0;
  Ruler h = {a, true, 0, 0, (s->rulerStyle & PREVIEW_RULER_NEG_H) != 0, bottom};
  Ruler v = {a, false, 0, 0, (s->rulerStyle & PREVIEW_RULER_NEG_V) != 0, right};
  if (!bottom) {
    h.rect.bottom = a.top + d;
    v.rect.top += d;
    a.top += d;
    h.base = h.rect.bottom;
    h.inward = -1;
  } else {
    h.rect.top = a.bottom - d;
    v.rect.bottom = a.bottom - d;
    a.bottom -= d;
    h.base = h.rect.top;
    h.inward = 1;
  }
  if (!right) {
    v.rect.right = v.rect.left + d;
    h.rect.left += d;
    a.left += d;
    v.base = v.rect.right;
    v.inward = -1;
  } else {
    v.rect.left = v.rect.right - d;
    h.rect.right -= d;
    a.right -= d;
    v.base = v.rect.left;
    v.inward = 1;
  }
  if (record) {
    s->hRuler = h.rect;
    s->vRuler = v.rect;
  }
  RulerTools tools;
  tools.linePen = CreatePen(PS_SOLID, 1, s->rulerLineColor);
  tools.markerPen = CreatePen(PS_SOLID, 1, s->markerColor);
  tools.fillBrush = CreateSolidBrush(s->rulerFillColor);
  tools.lineBrush = CreateSolidBrush(s->rulerLineColor);
  tools.markerBrush = CreateSolidBrush(s->markerColor);
  tools.turnedFont = NULL;
  LOGFONTA turned;
  if (s->labelFont && GetObjectA(s->labelFont, sizeof turned, &turned) == (int)sizeof turned) {
    turned.lfEscapement = turned.lfOrientation = 2700;
    tools.turnedFont = CreateFontIndirectA(&turned);
  }
  int saved = SaveDC(dc);
  if (s->labelFont) SelectObject(dc, s->labelFont);
  SetTextColor(dc, s->rulerLineColor);
  SetBkMode(dc, TRANSPARENT);
  PaintRuler(s, dc, h, tools);
  PaintRuler(s, dc, v, tools);
  RestoreDC(dc, saved);
  DeleteObject(tools.linePen);
  DeleteObject(tools.markerPen);
  DeleteObject(tools.fillBrush);
  DeleteObject(tools.lineBrush);
  DeleteObject(tools.markerBrush);
  if (tools.turnedFont) DeleteObject(tools.turnedFont);
}

// The sheet's pixel rectangle.
RECT SheetRect(const PreviewState *s, const RECT &a) {
  RECT r = {MapX(s, a, s->domainX), MapY(s, a, s->domainY + s->domainHeight),
            MapX(s, a, s->domainX + s->domainWidth), MapY(s, a, s->domainY)};
  return r;
}

// Layer 3.
void PaintSheet(const PreviewState *s, HDC dc, const RECT &a) {
  HBRUSH background = CreateSolidBrush(s->backgroundColor);
  FillRect(dc, &a, background);
  DeleteObject(background);
  if (s->domainFillColor == kNoColor) return;
  RECT sheet = SheetRect(s, a);
  HBRUSH fill = CreateSolidBrush(s->domainFillColor);
  FillRect(dc, &sheet, fill);
  DeleteObject(fill);
}

// Layer 5.
void PaintSheetEdge(const PreviewState *s, HDC dc, const RECT &a) {
  if (s->domainEdgeColor == kNoColor) return;
  RECT r = SheetRect(s, a);
  POINT path[5] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
  HPEN pen = CreatePen(s->domainEdgeStyle, 0, s->domainEdgeColor);
  HGDIOBJ old = SelectObject(dc, pen);
  Polyline(dc, path, 5);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Layer 6.
void PaintGuides(const PreviewState *s, HDC dc, const RECT &a) {
  if (!s->guideFlag || (!s->xGuides && !s->yGuides)) return;
  HPEN pen = CreatePen(s->guideStyle, 0, s->guideColor);
  HGDIOBJ old = SelectObject(dc, pen);
  for (int i = 0; s->xGuides && i < s->xGuides->count; ++i) {
    int c = MapX(s, a, s->xGuides->items[i]);
    if (c < a.left || c > a.right) continue;
    MoveToEx(dc, c, a.top, NULL);
    LineTo(dc, c, a.bottom);
  }
  for (int i = 0; s->yGuides && i < s->yGuides->count; ++i) {
    int r = MapY(s, a, s->yGuides->items[i]);
    if (r < a.top || r > a.bottom) continue;
    MoveToEx(dc, a.left, r, NULL);
    LineTo(dc, a.right, r);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Layer 7: each shown frame is filled and outlined in a scratch bitmap
// and blended on at the frame opacity. Only the part inside A is built,
// so a frame far larger than the window costs no more than A.
void PaintFrames(const PreviewState *s, HDC dc, const RECT &a) {
  if (!s->frames || s->frames->count == 0) return;
  HDC scratch = NULL;
  HBITMAP bitmap = NULL;
  HGDIOBJ oldBitmap = NULL;
  HBRUSH fill = NULL, edge = NULL;
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, (BYTE)(s->frameOpacity < 0 ? 0 : s->frameOpacity > 255 ? 255 : s->frameOpacity), 0};
  for (int i = 0; i < s->frames->count; ++i) {
    const PreviewFrame &f = s->frames->items[i];
    if (!f.flag) continue;
    RECT r = {MapX(s, a, f.x0), MapY(s, a, f.y1), MapX(s, a, f.x1), MapY(s, a, f.y0)};
    RECT shown;
    if (!IntersectRect(&shown, &r, &a)) continue;
    if (!scratch) {
      scratch = CreateCompatibleDC(dc);
      bitmap = scratch ? CreateCompatibleBitmap(dc, a.right - a.left, a.bottom - a.top) : NULL;
      if (!bitmap) break;
      oldBitmap = SelectObject(scratch, bitmap);
      fill = CreateSolidBrush(s->frameFillColor);
      edge = CreateSolidBrush(s->frameEdgeColor);
    }
    int w = shown.right - shown.left, h = shown.bottom - shown.top;
    RECT inner = {0, 0, w, h};
    FillRect(scratch, &inner, fill);
    RECT outline = r;
    OffsetRect(&outline, -shown.left, -shown.top);
    FrameRect(scratch, &outline, edge);
    AlphaBlend(dc, shown.left, shown.top, w, h, scratch, 0, 0, w, h, blend);
  }
  if (fill) DeleteObject(fill);
  if (edge) DeleteObject(edge);
  if (oldBitmap) SelectObject(scratch, oldBitmap);
  if (bitmap) DeleteObject(bitmap);
  if (scratch) DeleteDC(scratch);
}

#if !PREVIEW_SMALL
// Layer 8: the dotted mouse-area rectangle.
void PaintMouseArea(const PreviewState *s, HDC dc, const RECT &a) {
  float x0 = s->mouseX0 < s->mouseX1 ? s->mouseX0 : s->mouseX1;
  float x1 = s->mouseX0 < s->mouseX1 ? s->mouseX1 : s->mouseX0;
  float y0 = s->mouseY0 < s->mouseY1 ? s->mouseY0 : s->mouseY1;
  float y1 = s->mouseY0 < s->mouseY1 ? s->mouseY1 : s->mouseY0;
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, MapX(s, a, x0), MapY(s, a, y1), MapX(s, a, x1), MapY(s, a, y0));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}
#endif

}  // namespace

void PaintLayers(PreviewState *s, HDC dc, RECT clientRect, bool record, RECT *area) {
  RECT a = clientRect;
  PaintRulers(s, dc, &a, record);
  *area = a;
  if (IsRectEmpty(&a)) return;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, a.left, a.top, a.right, a.bottom);
  PaintSheet(s, dc, a);
  if (s->bitmaps && s->bitmaps->count > 0) PaintBitmapLayer(s, dc, a);
  PaintSheetEdge(s, dc, a);
  PaintGuides(s, dc, a);
  PaintFrames(s, dc, a);
#if !PREVIEW_SMALL
  PaintMouseArea(s, dc, a);
#endif
  RestoreDC(dc, saved);
}
