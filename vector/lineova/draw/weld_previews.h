// The pictures of the effect dialogs (inside the library, not exported):
// each paints a control's area on a device context of its outer size.
#ifndef LINEOVA_WELD_PREVIEWS_H
#define LINEOVA_WELD_PREVIEWS_H

#include <windows.h>

#include "weld_api.h"

// The shadow dialog's preview: the object in red on its shadow in black on
// white, within (1, 1)-(width - 3, height - 3). An object without size has
// no scale: only the white area is painted.
void ShadowPreviewPaint(HDC dc, int width, int height, const WeldShadowParams *params);

// One envelope shape applied to the outline of a box (y down), black on
// white, or on red for a code of shape + 100 (the selected cell), within
// (0, 0)-(width - 2, height - 2). A box without width or height has no
// shape: only the background is painted.
void ShapePreviewPaint(HDC dc, int width, int height, float x0, float y0, float x1, float y1, int code, float rate);

#endif
