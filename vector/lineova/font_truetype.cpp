// Outlines of installed TrueType fonts, from the system's native glyph
// outline: polygons of line and quadratic-spline records in 16.16 fixed
// point. The font is selected at a height of one cell (10000 units), so the
// whole-number parts are cell units; the baseline is raised by the
// descent so that the cell starts at y = 0.
//
//   TTPOLYGONHEADER  cb (bytes of the polygon), dwType, pfxStart
//   TTPOLYCURVE      wType, cpfx, apfx[cpfx]       ... until cb is used
//
// A spline record holds its control points with the on-curve points
// between consecutive controls left out; they are put back as midpoints.
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "base.h"
#include "font_internal.h"
#include "scoped_handle.h"

namespace lineova {

namespace {

FIXED DoubleToFixed(double value) {
  LONG l = (LONG)(value * 65536.0);
  FIXED f;
  f.fract = (WORD)(l & 0xFFFF);
  f.value = (short)(l >> 16);
  return f;
}

MAT2 Matrix(int vertical, double unit) {
  MAT2 m;
  m.eM11 = DoubleToFixed(vertical ? 0 : unit);
  m.eM12 = DoubleToFixed(vertical ? -unit : 0);
  m.eM21 = DoubleToFixed(vertical ? unit : 0);
  m.eM22 = DoubleToFixed(vertical ? 0 : unit);
  return m;
}

// Appends the polygons of a native outline, each point placed in the cell.
class OutlineWriter {
 public:
  OutlineWriter(VectPath *path, int scale, int dx, int dy) : path_(path), scale_(scale), dx_(dx), dy_(dy) {}

  bool Polygons(const BYTE *buffer, DWORD size) {
    DWORD at = 0;
    while (at < size) {
      if (size - at < sizeof(TTPOLYGONHEADER)) return false;
      TTPOLYGONHEADER head;
      memcpy(&head, buffer + at, sizeof head);
      if (head.cb < sizeof head || head.cb > size - at) return false;
      if (!Polygon(head, buffer + at + sizeof head, head.cb - (DWORD)sizeof head)) return false;
      at += head.cb;
    }
    return true;
  }

 private:
  void Place(const POINTFX &p, int *x, int *y) const {
    *x = p.x.value * scale_ + dx_;
    *y = p.y.value * scale_ + dy_;
  }

  bool Add(int mode, int x, int y) {
    lastX_ = x, lastY_ = y;
    return Append(path_, mode, (float)x, (float)y, 0);
  }

  bool Polygon(const TTPOLYGONHEADER &head, const BYTE *curves, DWORD size) {
    int x0, y0;
    Place(head.pfxStart, &x0, &y0);
    if (!Add(VECT_START, x0, y0)) return false;
    const DWORD curveHead = offsetof(TTPOLYCURVE, apfx);
    DWORD at = 0;
    bool any = false;
    while (at < size) {
      if (size - at < curveHead) return false;
      TTPOLYCURVE curve;
      memcpy(&curve, curves + at, curveHead);
      DWORD n = curve.cpfx;
      if ((size - at - curveHead) / sizeof(POINTFX) < n) return false;
      const BYTE *points = curves + at + curveHead;
      int px = 0, py = 0;
      for (DWORD k = 0; k < n; ++k) {
        POINTFX p;
        memcpy(&p, points + k * sizeof p, sizeof p);
        int x, y;
        Place(p, &x, &y);
        bool ok = true;
        if (curve.wType != TT_PRIM_QSPLINE) {
          ok = Add(VECT_LINE, x, y);
        } else if (k == 0) {
          ok = Add(VECT_QUAD_CONTROL, x, y);
        } else if (k == n - 1) {
          ok = Add(VECT_QUAD_END, x, y);
        } else {
          ok = Add(VECT_QUAD_END, (px + x) / 2, (py + y) / 2) && Add(VECT_QUAD_CONTROL, x, y);
        }
        if (!ok) return false;
        px = x, py = y;
      }
      any = any || n > 0;
      at += curveHead + n * (DWORD)sizeof(POINTFX);
    }
    if (any && (lastX_ != x0 || lastY_ != y0)) return Add(VECT_LINE, x0, y0);
    return true;
  }

  VectPath *path_;
  int scale_, dx_, dy_;
  int lastX_ = 0, lastY_ = 0;
};

}  // namespace

bool GlyphTrueType(FontHandle *font, const GlyphRequest &request) {
  uint16_t code = request.code;
  int vertical = request.vertical;
  HDC dc = font->dc;
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  int descent = tm.tmDescent;

  // Some glyphs are refused at the full cell size: they are asked for at
  // half size and their coordinates doubled.
  int scale = 1;
  MAT2 matrix = Matrix(vertical, 1.0);
  GLYPHMETRICS gm = {};
  DWORD size = GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, 0, NULL, &matrix);
  if (size == GDI_ERROR) {
    scale = 2;
    matrix = Matrix(vertical, 0.5);
    size = GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, 0, NULL, &matrix);
    if (size == GDI_ERROR) return false;
  }
  ScopedBlock<BYTE, jMemFree> buffer(size ? static_cast<BYTE *>(jMemAlloc(size)) : nullptr);
  if (size && !buffer) return false;
  if (size && GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, size, buffer.get(), &matrix) == GDI_ERROR)
    return false;

  int advance = (int16_t)(abs(vertical ? gm.gmCellIncY : gm.gmCellIncX) * scale);
  if (advance == 0) advance = FONT_CELL;
  request.metrics->advance = (int16_t)advance;
  request.metrics->side = SideOffset(advance);
  if (size == 0) return true;

  OutlineWriter writer(request.path, scale, vertical ? descent : 0, vertical ? advance : descent);
  return writer.Polygons(buffer.get(), size);
}

}  // namespace lineova
