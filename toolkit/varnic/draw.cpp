// Drawing helpers of the toolkit: background tiling, plain fills and
// outlines that skip "no colour", the rotation coefficients of side tabs,
// the icon callback of DrawState and the pixels of the frame shadow.
#include "varnic_internal.h"
#include <math.h>

// Draws backgrounds, outlines, menu marks and shadow pixels for the controls. A background runs
// through PaintBackground: it fills the colour, asks TileAxis for the first position and number of
// copies on each axis, and hands both to DrawBitmapGrid. FrameColor and the tick of DrawMenuMark
// are built from FillColor rectangles, so kNoColor draws nothing there. Colours, objects and clips
// set on the caller's context are put back before returning. The rotation and shadow routines use
// no device context and only fill the caller's arrays.
void TileAxis(int offset, int extent, int size, bool repeat, int *start, int *count) {
  if (!repeat || size <= 0) {
    *start = offset;
    *count = 1;
    return;
  }
  // The start is brought into (-size, 0] so that copies cover from the edge.
  long long s = offset;
  // With size 8, an offset of 10 moves back two steps to -6, and -10 moves forward one step to -2.
  // The extra copy in the count makes up for the part lying before the edge: an extent of 20 from
  // -6 gets 3 + 1 = 4 copies, reaching 26.
  if (s > 0)
    s -= ((s + size - 1) / size) * size;
  else if (s < 0)
    s += ((-s + size - 1) / size - 1) * size;
  *start = (int)s;
  *count = (extent > 0 ? (extent + size - 1) / size : 0) + 1;
}

void FillColor(HDC dc, const RECT *rect, COLORREF color) {
  if (color == kNoColor) return;
  COLORREF old = SetBkColor(dc, color);
  // ETO_OPAQUE with no text fills the rectangle in the background colour, so no brush has to be
  // made and deleted; the old colour is restored after it.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, rect, NULL, 0, NULL);
  SetBkColor(dc, old);
}

void FrameColor(HDC dc, const RECT *rect, COLORREF color) {
  // Right and bottom are exclusive, so the outline lies wholly inside the rectangle. An empty or
  // inverted one is refused, as its edges would fall outside it.
  if (color == kNoColor || rect->right <= rect->left || rect->bottom <= rect->top) return;
  RECT edges[4] = {{rect->left, rect->top, rect->right, rect->top + 1},
                   {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                   {rect->left, rect->top, rect->left + 1, rect->bottom},
                   {rect->right - 1, rect->top, rect->right, rect->bottom}};
  for (const RECT &edge : edges) FillColor(dc, &edge, color);
}

void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y) {
  if (bitmap) DrawStateA(dc, NULL, NULL, (LPARAM)bitmap, 0, x, y, 0, 0, DST_BITMAP | DSS_NORMAL);
}

// One source context for the whole grid of copies: the same picture as a
// DrawState per copy, without setting up a context each time.
void DrawBitmapGrid(HDC dc, const DesignImage *image, int x, int y, int columns, int rows) {
  if (!dc || !image || !image->bitmap || columns <= 0 || rows <= 0) return;
  if (columns == 1 && rows == 1) {
    DrawBitmapAt(dc, image->bitmap, x, y);
    return;
  }
  HDC source = CreateCompatibleDC(dc);
  if (!source) return;
  HGDIOBJ old = SelectObject(source, image->bitmap);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      BitBlt(dc, x + column * image->width, y + row * image->height, image->width, image->height,
             source, 0, 0, SRCCOPY);
  // The bitmap has to leave the context before the context is deleted; the image still owns it and
  // will select it again at the next paint.
  SelectObject(source, old);
  DeleteDC(source);
}

// Steps needed to reach limit from start, rounded up: from 3 to 20 in steps of 8 gives (17 + 7) /
// 8 = 3. An empty span or a step that is not positive gives 0.
int TileCount(int start, int limit, int step) {
  return step > 0 && limit > start ? (limit - start + step - 1) / step : 0;
}

void PaintBackground(HDC dc, const RECT *client, const DesignBackground *background,
                     const RECT *clip, bool fill) {
  if (!dc || !client || !background) return;
  int saved = 0;
  if (clip) {
    saved = SaveDC(dc);
    IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  }
  // The colour goes first because the picture is drawn over it; gaps around a picture that does
  // not repeat keep this fill.
  if (fill) FillColor(dc, client, background->color);
  const DesignImage &image = background->image;
  if (image.bitmap && image.width > 0 && image.height > 0) {
    int x0, nx, y0, ny;
    // Offsets are relative to the client rectangle, so its left and top are added only when the
    // grid is drawn.
    TileAxis(background->xpos, client->right - client->left, image.width,
             background->repeat & 1, &x0, &nx);
    TileAxis(background->ypos, client->bottom - client->top, image.height,
             (background->repeat & 2) != 0, &y0, &ny);
    DrawBitmapGrid(dc, &image, client->left + x0, client->top + y0, nx, ny);
  }
  if (clip) RestoreDC(dc, saved);
}

namespace {

// Row by row 2x2 product a * b. out must not be a or b, because their elements are still read
// after out[0] is written.
void Multiply(const int32_t a[4], const int32_t b[4], int32_t out[4]) {
  out[0] = a[0] * b[0] + a[1] * b[2];
  out[1] = a[0] * b[1] + a[1] * b[3];
  out[2] = a[2] * b[0] + a[3] * b[2];
  out[3] = a[2] * b[1] + a[3] * b[3];
}

void RotationMatrix(int quarterTurns, int32_t m[4]) {
  static const int32_t kTurns[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
  int r = quarterTurns >= 0 && quarterTurns <= 3 ? quarterTurns : 0;
  for (int i = 0; i < 4; ++i) m[i] = kTurns[r][i];
}

}  // namespace

int RotationCoefficients(int quarterTurns, int mirror, int32_t forward[4], int32_t inverse[4]) {
  if (!forward && !inverse) return 0;
  static const int32_t kMirrors[3][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {1, 0, 0, -1}};
  const int32_t *m = kMirrors[mirror >= 0 && mirror <= 2 ? mirror : 0];
  int r = quarterTurns >= 0 && quarterTurns <= 3 ? quarterTurns : 0;
  int32_t rotation[4], back[4];
  RotationMatrix(r, rotation);
  // Undoing r quarter turns takes 4 - r more; the modulo maps r = 0 to itself.
  RotationMatrix((4 - r) % 4, back);
  if (forward) Multiply(m, rotation, forward);
  // The inverse takes the factors in reverse order, and a mirror undoes itself, so m serves both
  // products. For one turn with mirror 1, both results are {0, 1, 1, 0}, which multiplied together
  // give the identity.
  if (inverse) Multiply(back, m, inverse);
  return 1;
}

BOOL CALLBACK IconDrawProc(HDC dc, LPARAM icon, WPARAM, int width, int height) {
  if (!dc || !icon) return FALSE;
  DrawIconEx(dc, 0, 0, (HICON)icon, width, height, 0, NULL, DI_NORMAL);
  return TRUE;
}

void ShadowPixels(uint32_t *pixels, int width, int height, float depth, int length,
                  const int radii[4], COLORREF color) {
  if (!pixels || width <= 0 || height <= 0 || !radii) return;
  // Colour channels are scaled by alpha beforehand, the premultiplied form that AlphaBlend and
  // layered windows expect, with blue in the low byte. Building the 256 entries once spares three
  // divisions a pixel.
  uint32_t table[256];
  for (uint32_t a = 0; a < 256; ++a)
    table[a] = a << 24 | (GetRValue(color) * a / 255) << 16 | (GetGValue(color) * a / 255) << 8 |
               (GetBValue(color) * a / 255);
  for (int y = 0; y < height; ++y) {
    // Distances count from the nearest edge, so one set of formulas serves all four sides. Row 0
    // is taken as the top, which matters once the corner radii differ.
    int gy = y < height / 2 ? y : height - 1 - y;
    bool top = y < height / 2;
    uint32_t *row = pixels + (size_t)y * width;
    for (int x = 0; x < width; ++x) {
      bool left = x < width / 2;
      int gx = left ? x : width - 1 - x;
      // Radii come in the order top left, bottom left, top right, bottom right.
      int r = left ? (top ? radii[0] : radii[1]) : (top ? radii[2] : radii[3]);
      // Under the frame the shadow is clear: it never covers its window.
      float a = 0.0f;
      // Along a straight side alpha grows with the square of the distance from the outer edge:
      // depth 0.5 at distance 10 gives 50.
      if (gx < length && gy >= r) a = depth * (float)gx * (float)gx;
      if (gy < length && gx >= r) a = depth * (float)gy * (float)gy;
      if (gx < r && gy < r) {
        float dx = (float)(gx - r), dy = (float)(gy - r);
        // In a corner the distance is measured inwards from the arc round (r, r). With r = 10, the
        // pixel at (4, 2) is 10 away from that centre, so d is 0 and it stays clear; pixels beyond
        // the arc are held at 0.
        float d = (float)r - sqrtf(dx * dx + dy * dy);
        if (d < 0.0f) d = 0.0f;
        a = depth * d * d;
      }
      if (gx >= length && gy >= length) a = 0.0f;
      // The result indexes table, so it has to stay within 0..255.
      int alpha = a >= 255.0f ? 255 : a <= 0.0f ? 0 : (int)a;
      row[x] = table[alpha];
    }
  }
}

void DrawMenuMark(HDC dc, const RECT *box, COLORREF color, bool radio) {
  int width = box->right - box->left, height = box->bottom - box->top;
  int n = width < height ? width : height;
  if (n < 6 || color == kNoColor) return;
  int left = box->left + (width - n) / 2, top = box->top + (height - n) / 2;
  if (radio) {
    // A filled dot of half the box.
    HBRUSH brush = CreateSolidBrush(color);
    // A pen in the same colour keeps the context's current pen from outlining the dot.
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    Ellipse(dc, left + n / 4, top + n / 4, left + n - n / 4, top + n - n / 4);
    // Both old objects go back before the deletes, since GDI does not delete a pen or brush that
    // is still selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    return;
  }
  // A tick on a 16-unit grid: down from (3, 8) to (6, 11), up to (12, 5),
  // drawn as columns of a thickness that grows with the box.
  int thick = n / 8 < 2 ? 2 : n / 8;
  // For a box of 16 the corners fall on the grid itself and thick is 2. At x = 9 on the rising
  // stroke, y = 11 - 3 * 6 / 6 = 8, and the column covers rows 7 and 8.
  int ax = left + 3 * n / 16, ay = top + 8 * n / 16;
  int bx = left + 6 * n / 16, by = top + 11 * n / 16;
  int cx = left + 12 * n / 16, cy = top + 5 * n / 16;
  for (int x = ax; x <= cx; ++x) {
    int y = x <= bx ? ay + (bx == ax ? 0 : (x - ax) * (by - ay) / (bx - ax))
                    : by - (cx == bx ? 0 : (x - bx) * (by - cy) / (cx - bx));
    RECT column = {x, y - thick / 2, x + 1, y - thick / 2 + thick};
    FillColor(dc, &column, color);
  }
}
