// The filled polygon with which the effect dialogs paint their previews.
#include "lineova_draw.h"

#include "pen_brush.h"

int jPolygon(HDC dc, const POINT *points, int count, COLORREF penColour, COLORREF brushColour, int brushStyle) {
  if (!dc || !points || count < 2) return 0;
  HPEN pen;
  HBRUSH brush;
  if (!PenBrushSelect(dc, PS_SOLID, 1, penColour, brushColour, brushStyle, &pen, &brush)) return 0;
  Polygon(dc, points, count);
  PenBrushRestore(dc, pen, brush);
  return 1;
}
