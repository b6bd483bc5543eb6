// A pen and a brush selected for one drawing and put back.
#include "pen_brush.h"

// Selects a newly made pen and brush and hands back the displaced pair, which the restore needs to
// put back before it deletes the made ones.
extern "C" int PenBrushSelect(HDC dc, int penStyle, int penWidth, COLORREF penColour, COLORREF brushColour,
                              int brushStyle, HPEN *previousPen, HBRUSH *previousBrush) {
  if (!dc || !previousPen || !previousBrush) return 0;
  HPEN pen = CreatePen(penStyle, penWidth, penColour);
  LOGBRUSH lb = {(UINT)brushStyle, brushColour, 0};
  HBRUSH brush = CreateBrushIndirect(&lb);
  // Checked before anything is selected, so a failure leaves the context and both outputs
  // unchanged.
  if (!pen || !brush) {
    if (pen) DeleteObject(pen);
    if (brush) DeleteObject(brush);
    return 0;
  }
  *previousPen = (HPEN)SelectObject(dc, pen);
  *previousBrush = (HBRUSH)SelectObject(dc, brush);
  return 1;
}

extern "C" int PenBrushRestore(HDC dc, HPEN previousPen, HBRUSH previousBrush) {
  if (!dc) return 0;
  if (previousPen) {
    // SelectObject returns what it displaces, here the made pen, now out of the context and
    // deletable.
    HGDIOBJ made = SelectObject(dc, previousPen);
    if (made && made != previousPen) DeleteObject(made);
  }
  if (previousBrush) {
    HGDIOBJ made = SelectObject(dc, previousBrush);
    if (made && made != previousBrush) DeleteObject(made);
  }
  return 1;
}
