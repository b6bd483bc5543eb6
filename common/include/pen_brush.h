// A pen and a brush made and selected for one drawing, and put back.
//
//   HPEN pen; HBRUSH brush;
//   PenBrushSelect(dc, PS_SOLID, 1, penColour, brushColour, BS_SOLID, &pen, &brush);
//   Rectangle(dc, ...);
//   PenBrushRestore(dc, pen, brush);   // selects them back, deletes the made ones
#ifndef SUITE_PEN_BRUSH_H
#define SUITE_PEN_BRUSH_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Creates a pen (style, width, colour) and a brush (style, colour, hatch 0),
// selects both and hands back the objects they replaced. 1, or 0 with
// nothing changed for a missing argument or when either cannot be made.
int PenBrushSelect(HDC dc, int penStyle, int penWidth, COLORREF penColour, COLORREF brushColour, int brushStyle,
                   HPEN *previousPen, HBRUSH *previousBrush);
// Selects each given previous object back and deletes the object that was
// selected instead. 1; 0 without a device context.
int PenBrushRestore(HDC dc, HPEN previousPen, HBRUSH previousBrush);

#ifdef __cplusplus
}
#endif

#endif
