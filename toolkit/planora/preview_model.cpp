// The preview's settings: the sheet and its colours, guide and ruler
// looks, the scope (start point and scale) and its fit to an area, and the
// conversion of a window pixel back to a model point.
#include "preview_internal.h"

namespace {

// Sets a flag by the setters' rule and returns the old one.
int SwapFlag(int32_t *field, int flag) {
  // The old value must be read before the store, because it both feeds the toggle and is the
  // result.
  int old = *field;
  *field = NextFlag(old, flag);
  return old;
}

// The getters test all four pointers before writing through one, so a failed call leaves the
// caller's variables untouched.
bool HasFourOuts(const float *a, const float *b, const float *c, const float *d) { return a && b && c && d; }

}  // namespace

extern "C" int jPreviewSetDomain(HWND window, float x0, float y0, float x1, float y1) {
  PreviewState *s = PreviewFind(window);
  // Equal edges are accepted and give a sheet of zero width or height; only reversed ones are
  // refused.
  if (!s || x0 > x1 || y0 > y1) return 0;
  s->domainX = x0;
  s->domainY = y0;
  s->domainWidth = x1 - x0;
  s->domainHeight = y1 - y0;
  return 1;
}

// The far corner is rebuilt from origin plus size, so float rounding can make it differ slightly
// from the value that was set.
extern "C" int jPreviewGetDomain(HWND window, float *x0, float *y0, float *x1, float *y1) {
  PreviewState *s = PreviewFind(window);
  if (!s || !HasFourOuts(x0, y0, x1, y1)) return 0;
  *x0 = s->domainX;
  *y0 = s->domainY;
  *x1 = s->domainX + s->domainWidth;
  *y1 = s->domainY + s->domainHeight;
  return 1;
}

extern "C" int jPreviewSetDomainColor(HWND window, COLORREF background, COLORREF fill, COLORREF edge,
                                      int edgePenStyle) {
  PreviewState *s = PreviewFind(window);
  if (!s) return 0;
  s->backgroundColor = background;
  s->domainFillColor = fill;
  s->domainEdgeColor = edge;
  s->domainEdgeStyle = edgePenStyle;
  return 1;
}

extern "C" int jPreviewGetGuideFlag(HWND window) {
  PreviewState *s = PreviewFind(window);
  return s ? s->guideFlag : -1;
}

extern "C" int jPreviewSetGuideFlag(HWND window, int flag) {
  PreviewState *s = PreviewFind(window);
  // -1 reports a window without state; otherwise the result is the flag as it was before this
  // call.
  return s ? SwapFlag(&s->guideFlag, flag) : -1;
}

extern "C" int jPreviewSetGuideColor(HWND window, COLORREF marker, COLORREF line, int linePenStyle) {
  PreviewState *s = PreviewFind(window);
  if (!s) return 0;
  s->markerColor = marker;
  s->guideColor = line;
  s->guideStyle = linePenStyle;
  return 1;
}

extern "C" int jPreviewSetGuideMarker(HWND window, int along, int across) {
  PreviewState *s = PreviewFind(window);
  if (!s) return 0;
  // A negative size leaves that measure as it is, so one can be changed alone. Zero is stored.
  if (along >= 0) s->markerAlong = along;
  if (across >= 0) s->markerAcross = across;
  return 1;
}

extern "C" int jPreviewSetFrameColor(HWND window, COLORREF fill, COLORREF edge, int opacity) {
  PreviewState *s = PreviewFind(window);
  if (!s) return 0;
  s->frameFillColor = fill;
  s->frameEdgeColor = edge;
  s->frameOpacity = opacity;
  return 1;
}

extern "C" int jPreviewGetRulerFlag(HWND window) {
  PreviewState *s = PreviewFind(window);
  return s ? s->rulerFlag : -1;
}

extern "C" int jPreviewSetRulerFlag(HWND window, int flag) {
  PreviewState *s = PreviewFind(window);
  return s ? SwapFlag(&s->rulerFlag, flag) : -1;
}

extern "C" int jPreviewSetRulerDepth(HWND window, int depth) {
  PreviewState *s = PreviewFind(window);
  // A negative depth is refused with -1, which cannot be mistaken for an old depth set through
  // this call. Zero is allowed and makes jPreviewFitScopeToArea reserve no ruler space.
  if (!s || depth < 0) return -1;
  int old = s->rulerDepth;
  s->rulerDepth = depth;
  return old;
}

extern "C" WORD jPreviewSetRulerStyle(HWND window, WORD style) {
  PreviewState *s = PreviewFind(window);
  // The result is unsigned, so all bits set stands in for the -1 of the other setters.
  if (!s) return 0xFFFF;
  WORD old = s->rulerStyle;
  s->rulerStyle = style;
  return old;
}

extern "C" int jPreviewSetRulerColor(HWND window, COLORREF line, COLORREF fill, COLORREF windowFill) {
  PreviewState *s = PreviewFind(window);
  if (!s) return 0;
  s->rulerLineColor = line;
  s->rulerFillColor = fill;
  s->windowFillColor = windowFill;
  return 1;
}

extern "C" int jPreviewSetRulerLabel(HWND window, int fontHeight, int shortTick) {
  PreviewState *s = PreviewFind(window);
  if (!s) return 0;
  if (fontHeight > 0) {
    // The new font is made before anything changes; if that fails, the old font and the old tick
    // length both remain.
    HFONT font = PreviewCreateLabelFont(fontHeight);
    if (!font) return 0;
    // The state owns its label font, so the old one is deleted here once its replacement exists.
    if (s->labelFont) DeleteObject(s->labelFont);
    s->labelFont = font;
  }
  if (shortTick > 0) s->shortTick = shortTick;
  return 1;
}

extern "C" int jPreviewSetScope(HWND window, float startX, float startY, float scaleX, float scaleY) {
  PreviewState *s = PreviewFind(window);
  // A zero scale passes, but jPreviewGetPointByScope then fails, because it has to divide by the
  // scale.
  if (!s || scaleX < 0 || scaleY < 0) return 0;
  s->startX = startX;
  s->startY = startY;
  s->scaleX = scaleX;
  s->scaleY = scaleY;
  return 1;
}

#if !PREVIEW_SMALL
extern "C" int jPreviewGetScope(HWND window, float *scaleX, float *scaleY) {
  PreviewState *s = PreviewFind(window);
  if (!s || !scaleX || !scaleY) return 0;
  *scaleX = s->scaleX;
  *scaleY = s->scaleY;
  return 1;
}

extern "C" int jPreviewGetStartPoint(HWND window, float *startX, float *startY) {
  PreviewState *s = PreviewFind(window);
  if (!s || !startX || !startY) return 0;
  *startX = s->startX;
  *startY = s->startY;
  return 1;
}

extern "C" int jPreviewGetGuideMarker(HWND window, int *along, int *across) {
  PreviewState *s = PreviewFind(window);
  if (!s || !along || !across) return 0;
  *along = s->markerAlong;
  *across = s->markerAcross;
  return 1;
}

extern "C" int jPreviewGetHRulerRect(HWND window, RECT *rect) {
  PreviewState *s = PreviewFind(window);
  if (!s || !rect) return 0;
  *rect = s->hRuler;
  return 1;
}

extern "C" int jPreviewGetVRulerRect(HWND window, RECT *rect) {
  PreviewState *s = PreviewFind(window);
  if (!s || !rect) return 0;
  *rect = s->vRuler;
  return 1;
}

extern "C" int jPreviewSetMouseArea(HWND window, float x0, float y0, float x1, float y1) {
  PreviewState *s = PreviewFind(window);
  if (!s) return 0;
  // The corners are stored in the order given, so a drag in any direction can be passed on;
  // jPreviewGetMouseArea sorts them when read.
  s->mouseX0 = x0;
  s->mouseY0 = y0;
  s->mouseX1 = x1;
  s->mouseY1 = y1;
  return 1;
}

extern "C" int jPreviewGetMouseArea(HWND window, float *x0, float *y0, float *x1, float *y1) {
  PreviewState *s = PreviewFind(window);
  // Each axis is sorted on its own: corners set as (30, 5) and (10, 20) are read back as (10, 5)
  // and (30, 20).
  if (!s || !HasFourOuts(x0, y0, x1, y1)) return 0;
  *x0 = s->mouseX0 < s->mouseX1 ? s->mouseX0 : s->mouseX1;
  *y0 = s->mouseY0 < s->mouseY1 ? s->mouseY0 : s->mouseY1;
  *x1 = s->mouseX0 < s->mouseX1 ? s->mouseX1 : s->mouseX0;
  *y1 = s->mouseY0 < s->mouseY1 ? s->mouseY1 : s->mouseY0;
  return 1;
}
#endif

// Fits the box (x0, y0)-(x1, y1) into the client area less a margin and
// the ruler: the tighter axis decides the one scale of both axes, and the
// other axis is centred.
extern "C" int jPreviewFitScopeToArea(HWND window, float x0, float y0, float x1, float y1, int margin) {
  PreviewState *s = PreviewFind(window);
  // Both sides must be positive because the scale is found by dividing by one of them; NaN fails
  // the test too.
  if (!s || !(x0 < x1) || !(y0 < y1)) return 0;
  RECT client;
  if (!GetClientRect(window, &client)) return 0;
  int m = margin < 0 ? 0 : margin;
  // Space is reserved only for a flag of exactly 1, and the same depth is taken from the width and
  // the height.
  int ruler = s->rulerFlag == 1 && s->rulerDepth > 0 ? s->rulerDepth : 0;
  int fullW = client.right - client.left - ruler, fullH = client.bottom - client.top - ruler;
  float w = (float)(fullW - 2 * m), h = (float)(fullH - 2 * m);
  // A margin or ruler that leaves no room ends the call before the scope is touched.
  if (w <= 0 || h <= 0) return 0;
  float scale;
  // Compares w / (x1 - x0) with h / (y1 - y0) by cross products. With a full area of 400 by 300, a
  // margin of 10 and a box from (0, 0) to (190, 100), 53200 >= 38000 makes the width decide: the
  // scale is 380 / 190 = 2, startX is -5 and startY is (100 - 150) / 2 = -25, leaving 50 pixels
  // above and below the box.
  if (h * (x1 - x0) >= w * (y1 - y0)) {
    scale = w / (x1 - x0);
    s->startX = x0 - m / scale;
    s->startY = (y0 + y1 - fullH / scale) / 2;
  } else {
    // The height decides here: the margin is turned into model units below the box, and the spare
    // width is split evenly.
    scale = h / (y1 - y0);
    s->startY = y0 - m / scale;
    s->startX = (x0 + x1 - fullW / scale) / 2;
  }
  s->scaleX = scale;
  s->scaleY = scale;
  return 1;
}

extern "C" int jPreviewGetScopingRect(HWND window, RECT *rect) {
  PreviewState *s = PreviewFind(window);
  if (!s || !rect) return 0;
  *rect = s->scopingRect;
  return 1;
}

extern "C" int jPreviewGetPointByScope(HWND window, int x, int y, float *modelX, float *modelY) {
  PreviewState *s = PreviewFind(window);
  if (!s || !modelX || !modelY) return 0;
  // Undoes MapX and MapY, apart from their truncation, so it needs positive scales and a recorded
  // drawing area that is not empty. With a bottom of 300, a scale of 2 and startY -25, pixel row
  // 100 gives 200 / 2 - 25 = 75.
  if (!(s->scaleX > 0) || !(s->scaleY > 0) || IsRectEmpty(&s->scopingRect)) return 0;
  *modelX = (x - s->scopingRect.left) / s->scaleX + s->startX;
  *modelY = (s->scopingRect.bottom - y) / s->scaleY + s->startY;
  return 1;
}
