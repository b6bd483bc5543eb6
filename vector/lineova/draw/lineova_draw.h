// Drawing inside the library (not exported).
#ifndef LINEOVA_DRAW_H
#define LINEOVA_DRAW_H

#include <windows.h>

// A polygon outlined with a solid pen one unit wide in the pen colour and
// filled with a brush of the style and colour (hatch 0); the device
// context's pen and brush are put back. 1; 0 for a missing argument.
int jPolygon(HDC dc, const POINT *points, int count, COLORREF penColour, COLORREF brushColour, int brushStyle);

#endif
