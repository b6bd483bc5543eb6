// Drawing helpers of the print server's windows: icons cut from strips,
// aligned and tiled bitmaps, the horizontal gradient, texts with a font.
#include <vector>

#include "scoped_handle.h"
#include "ui_helpers.h"

// Draws through memory DCs and scoped handles, which free the temporary objects on every return.
// Helpers that change the caller's DC put its clip region, pen, font, text colour and background
// mode back before they return. Null handles or pointers that a helper needs make it return NULL
// or 0 without drawing. The icon cut here is 16 x 16 pixels and belongs to the caller.
extern "C" HICON BitmapToIcon(HBITMAP strip, int x, int y) {
  if (!strip || x < 0 || y < 0) return NULL;
  ScopedMemoryDC source(CreateCompatibleDC(NULL)), colourDc(CreateCompatibleDC(NULL)),
      maskDc(CreateCompatibleDC(NULL));
  if (!source || !colourDc || !maskDc) return NULL;
  HDC screen = GetDC(NULL);
  ScopedGdi<HBITMAP> colour(CreateCompatibleBitmap(screen, 16, 16));
  ReleaseDC(NULL, screen);
  ScopedGdi<HBITMAP> mask(CreateBitmap(16, 16, 1, 1, NULL));
  if (!colour || !mask) return NULL;
  {
    ScopedSelect a(source.get(), strip), b(colourDc.get(), colour.get()), c(maskDc.get(), mask.get());
    // The top left pixel of the cut-out names the transparent colour.
    const COLORREF transparent = GetPixel(source.get(), x, y);
    BitBlt(colourDc.get(), 0, 0, 16, 16, source.get(), x, y, SRCCOPY);
    for (int row = 0; row < 16; ++row)
      for (int column = 0; column < 16; ++column) {
        // An icon is drawn by AND with the mask and then XOR with the colours. White in the mask
        // keeps the background, and the colour must be black there, or it would invert what lies
        // behind.
        const bool clear = GetPixel(colourDc.get(), column, row) == transparent;
        SetPixel(maskDc.get(), column, row, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
        if (clear) SetPixel(colourDc.get(), column, row, RGB(0, 0, 0));
      }
  }
  // The block above has ended, so neither bitmap is still selected into a DC. CreateIconIndirect
  // copies them, and the scoped originals can go.
  ICONINFO info = {TRUE, 0, 0, mask.get(), colour.get()};
  return CreateIconIndirect(&info);
}

extern "C" int BitmapBlitAligned(HDC dc, const RECT *rect, HBITMAP bitmap, int sourceX, int sourceY, int width,
                                 int height, int alignment) {
  if (!dc || !rect || !bitmap) return 0;
  int x = rect->left, y = rect->top;
  // Centring wins when both flags are set; with neither, the bitmap stays at the left edge.
  if (alignment & BLIT_CENTER)
    x += ((rect->right - rect->left) - width) / 2;
  else if (alignment & BLIT_RIGHT)
    x = rect->right - width;
  // The added 1 rounds an odd remainder down the page: 20 high with a bitmap of 15 gives an offset
  // of 3, where the horizontal rule would give 2.
  if (alignment & BLIT_VCENTER)
    y += ((rect->bottom - rect->top) - height + 1) / 2;
  else if (alignment & BLIT_BOTTOM)
    y = rect->bottom - height;
  ScopedMemoryDC memory(CreateCompatibleDC(dc));
  if (!memory) return 0;
  ScopedSelect keep(memory.get(), bitmap);
  return BitBlt(dc, x, y, width, height, memory.get(), sourceX, sourceY, SRCCOPY) ? 1 : 0;
}

extern "C" int BitmapTile(HDC dc, HBITMAP bitmap, const RECT *rect, BOOL vertical) {
  if (!dc || !bitmap || !rect) return 0;
  BITMAP info;
  // A width or height below 1 would keep the tiling loops from advancing.
  if (!GetObjectA(bitmap, sizeof info, &info) || info.bmWidth < 1 || info.bmHeight < 1) return 0;
  ScopedMemoryDC memory(CreateCompatibleDC(dc));
  if (!memory) return 0;
  ScopedGdi<HRGN> previous(CreateRectRgn(0, 0, 0, 0));
  // GetClipRgn copies the region and returns 1 only if the DC had one. Otherwise the clip is
  // removed at the end instead of restored.
  const int hadClip = previous ? GetClipRgn(dc, previous.get()) : -1;
  // Cuts off the last tile where it reaches beyond the rectangle.
  IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  {
    ScopedSelect keep(memory.get(), bitmap);
    // Tiles run in one direction only, as a single column or a single row of the bitmap's own
    // size.
    if (vertical) {
      for (int y = rect->top; y < rect->bottom; y += info.bmHeight)
        BitBlt(dc, rect->left, y, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCCOPY);
    } else {
      for (int x = rect->left; x < rect->right; x += info.bmWidth)
        BitBlt(dc, x, rect->top, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCCOPY);
    }
  }
  SelectClipRgn(dc, hadClip == 1 ? previous.get() : NULL);
  return 1;
}

extern "C" int GradientFillHorizontal(HDC dc, const RECT *rect, COLORREF rightColour, COLORREF leftColour) {
  if (!dc || !rect) return 0;
  const int left = rect->left, right = rect->right;
  // An empty rectangle counts as done, and the division by span never meets 0.
  if (right <= left || rect->bottom <= rect->top) return 1;
  const int span = right - left;
  auto channel = [&](int shift, int x) {
    const int r = (int)((rightColour >> shift) & 0xFF), l = (int)((leftColour >> shift) & 0xFF);
    // Weighted by the distance from each edge: with left 0, right 100, l 0 and r 200, x 25 gives
    // 50. The last column, x 99, gives 198, just short of the right colour.
    return (r * (x - left) + l * (right - x)) / span;
  };
  // The stock DC pen changes colour without a new pen being made for each column.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DC_PEN));
  const COLORREF oldColour = GetDCPenColor(dc);
  for (int x = left; x < right; ++x) {
    SetDCPenColor(dc, RGB(channel(0, x), channel(8, x), channel(16, x)));
    MoveToEx(dc, x, rect->top, NULL);
    // LineTo leaves out its end point, so the bottom row stays outside, as in the rectangle.
    LineTo(dc, x, rect->bottom);
  }
  SetDCPenColor(dc, oldColour);
  SelectObject(dc, old);
  return 1;
}

extern "C" int TextDrawWithFont(HDC dc, int x, int y, int width, int height, const char *text, int fontHeight,
                                int fontWidth, COLORREF colour, int weight, UINT format, HFONT font,
                                RECT *measured) {
  if (!dc || !text) return 0;
  // Declared first so that a font made here is deleted only after the old one is selected back.
  ScopedGdi<HFONT> made;
  if (!font) {
    made.reset(CreateFontA(fontHeight, fontWidth, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, NULL));
    font = made.get();
  }
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : NULL;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, colour);
  RECT box = {x, y, x + width, y + height};
  DrawTextA(dc, text, -1, &box, format);
  // Measured in a second pass, since DT_CALCRECT computes the size without drawing. The result is
  // anchored at x and y.
  if (measured) {
    RECT size = {x, y, x + width, y + height};
    DrawTextA(dc, text, -1, &size, format | DT_CALCRECT);
    *measured = {x, y, x + (size.right - size.left), y + (size.bottom - size.top)};
  }
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  if (oldFont) SelectObject(dc, oldFont);
  return 1;
}
