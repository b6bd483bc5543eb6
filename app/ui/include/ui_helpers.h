/*
 * Window, menu and drawing helpers of the print server's windows. They run
 * on the user-interface thread. Every helper returns 0 (or NULL) for a
 * missing argument.
 */
#ifndef UI_HELPERS_H
#define UI_HELPERS_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Windows
 * ------------------------------------------------------------------- */

/* Centres the window on the other window (or the desktop), keeping its
 * size and Z order: left = (other width - own width) / 2 + other left. */
int WindowCenterOnDesktop(HWND window, HWND relativeTo);
/* The window's rectangle in its parent's client coordinates. */
int WindowRectInParent(HWND window, RECT *rect);
/* Resizes the window so that its client area is width x height. */
int WindowSetClientSize(HWND window, int width, int height);
/* Switches the window's visual theme off when the theme library has the
 * call; nothing otherwise. */
int WindowThemeSet(HWND window);

/* ---------------------------------------------------------------------
 * Menus
 * ------------------------------------------------------------------- */

/* Clears (enable) or sets the greyed and disabled bits of the item;
 * the result of the menu call. */
int MenuItemEnable(HMENU menu, UINT item, BOOL byPosition, BOOL enable);

/* ---------------------------------------------------------------------
 * Drawing
 * ------------------------------------------------------------------- */

/* The 16 x 16 cell at (x, y) of a strip bitmap as an icon; pixels of the
 * cell's top-left colour are transparent. The caller destroys it. */
HICON BitmapToIcon(HBITMAP strip, int x, int y);

#define BLIT_CENTER 1
#define BLIT_RIGHT 2
#define BLIT_VCENTER 4
#define BLIT_BOTTOM 8
/* Copies width x height of the bitmap from (sourceX, sourceY) into rect,
 * placed by the alignment bits (default left and top). */
int BitmapBlitAligned(HDC dc, const RECT *rect, HBITMAP bitmap, int sourceX, int sourceY, int width, int height,
                      int alignment);
/* Fills rect with copies of the bitmap from its top-left corner, across
 * (or downwards when vertical), clipped to rect; the clip region stays. */
int BitmapTile(HDC dc, HBITMAP bitmap, const RECT *rect, BOOL vertical);
/* One vertical line per column from left to right - 1, blended from the
 * left colour at the left edge towards the right colour. */
int GradientFillHorizontal(HDC dc, const RECT *rect, COLORREF rightColour, COLORREF leftColour);
/* Draws the text transparently into (x, y, x + width, y + height) with the
 * DrawText format; without a font one is made from height, width and
 * weight. With measured, the measured rectangle (x, y, x + text width,
 * y + text height). The context's font stays. Always 1 with a context. */
int TextDrawWithFont(HDC dc, int x, int y, int width, int height, const char *text, int fontHeight, int fontWidth,
                     COLORREF colour, int weight, UINT format, HFONT font, RECT *measured);

#ifdef __cplusplus
}
#endif

#endif /* UI_HELPERS_H */
