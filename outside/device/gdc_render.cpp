// Drawing contexts: rendering. The display list is replayed over tiles of
// the requested rectangle. For each object GDI marks what it covers on a
// 32-bit tile (under the clip masks in force, kept as the tile DC's clip
// region: a mask is SaveDC plus SelectClipPath, a rewind RestoreDC), then
// the covered pixels receive the object's colour or its sampled image.
// Only the object's own box within the tile is cleared and scanned.
#include <math.h>
#include <stddef.h>
#include <string.h>

#include <vector>

#include "gdc_internal.h"

namespace {

const double kCoordLimit = 1 << 26;   // GDI's coordinate space

struct Tile {
  GdcContext *gdc;
  GdcPixel *rows;        // top row of the tile in the caller's buffer
  int32_t stride;        // pixels of a buffer row
  int32_t x0;            // device x of tile column 0
  int32_t top;           // device y just above tile row 0
  int32_t width;
  int32_t height;
  int32_t space;         // 255 or 254
};

// Tile pixel coordinates of a point in mm.
double TileX(const Tile &t, double x) { return x * t.gdc->dotsX - t.x0; }
double TileY(const Tile &t, double y) { return t.top - y * t.gdc->dotsY; }

LONG ClampCoord(double v) {
  if (!(v > -kCoordLimit)) return (LONG)-kCoordLimit;
  if (v > kCoordLimit) return (LONG)kCoordLimit;
  return (LONG)floor(v + 0.5);   // the same on every tile, unlike rounding away from 0
}

// The object's box in tile pixels, clipped to the tile; false when empty.
bool BoxInTile(const Tile &t, const GdcBox &box, RECT *r) {
  if (box.empty) return false;
  double left = floor(TileX(t, box.x0)), right = ceil(TileX(t, box.x1));
  double up = floor(TileY(t, box.y1)), down = ceil(TileY(t, box.y0));
  r->left = (LONG)(left < 0 ? 0 : left);
  r->top = (LONG)(up < 0 ? 0 : up);
  r->right = (LONG)(right > t.width ? t.width : right);
  r->bottom = (LONG)(down > t.height ? t.height : down);
  return r->left < r->right && r->top < r->bottom;
}

void ClearCoverage(const Tile &t, const RECT &r, uint32_t *bits, uint32_t value) {
  GdiFlush();
  GdcTiles &tiles = t.gdc->tiles;
  for (LONG y = r.top; y < r.bottom; ++y) {
    uint32_t *p = bits + (size_t)y * tiles.width;
    for (LONG x = r.left; x < r.right; ++x) p[x] = value;
  }
}

// A CMYK colour seen as RGB where an RGB band is asked for.
void CmykToRgb(const uint8_t *kcmy, uint8_t *rgb) {
  for (int i = 0; i < 3; ++i) {
    int v = kcmy[1 + i] + kcmy[0];
    rgb[i] = (uint8_t)(v >= 255 ? 0 : 255 - v);
  }
}

// The colour as delivered in a band of `space`.
GdcColour Delivered(const GdcColour &c, int32_t space) {
  GdcColour out = c;
  if (c.kind == RENDCOL_CMYK && space == RENDCOL_RGB) {
    CmykToRgb(c.value, out.value);
    out.value[3] = 0;
    out.kind = RENDCOL_RGB;
  }
  return out;
}

inline void Put(GdcPixel &p, const GdcColour &c) {
  memcpy(p.value, c.value, 4);
  p.reserved[0] = p.reserved[1] = p.reserved[2] = 0;
  p.kind = c.kind;
}

// Source-over of a premultiplied RGB colour with alpha a (1..254).
void BlendRgb(GdcPixel &p, const uint8_t *rgb, uint32_t a) {
  uint8_t under[3] = {255, 255, 255};
  if (p.kind == RENDCOL_RGB) {
    memcpy(under, p.value, 3);
  } else if (p.kind == RENDCOL_CMYK) {
    CmykToRgb(p.value, under);
  }
  GdcColour c;
  for (int i = 0; i < 3; ++i) {
    uint32_t v = rgb[i] + under[i] * (255 - a) / 255;
    c.value[i] = (uint8_t)(v > 255 ? 255 : v);
  }
  c.value[3] = 0;
  c.kind = RENDCOL_RGB;
  Put(p, c);
}

void ComposeSolid(const Tile &t, const RECT &r, const GdcColour &colour) {
  GdiFlush();
  GdcColour c = Delivered(colour, t.space);
  const GdcTiles &tiles = t.gdc->tiles;
  for (LONG y = r.top; y < r.bottom; ++y) {
    const uint32_t *cover = tiles.coverageBits + (size_t)y * tiles.width;
    GdcPixel *row = t.rows + (size_t)y * t.stride;
    for (LONG x = r.left; x < r.right; ++x)
      if (cover[x] & 0xFFFFFF) Put(row[x], c);
  }
}

// The path in tile pixels as GDI's path. Curves are flattened here, from
// the same values on every tile, so that bands join without seams.
bool BuildPath(const Tile &t, const GdcPath &path) {
  HDC dc = t.gdc->tiles.dc;
  std::vector<POINT> &points = t.gdc->tiles.points;
  std::vector<uint8_t> &types = t.gdc->tiles.types;
  size_t n = path.points.size();
  if (n == 0) return false;
  points.clear();
  types.clear();
  double px = 0, py = 0;   // current point, tile pixels
  for (size_t i = 0; i < n; ++i) {
    double x = TileX(t, path.points[i].x), y = TileY(t, path.points[i].y);
    uint8_t type = path.types[i];
    if ((type & ~PT_CLOSEFIGURE) == PT_BEZIERTO && i + 2 < n) {
      double x1 = x, y1 = y;
      double x2 = TileX(t, path.points[i + 1].x), y2 = TileY(t, path.points[i + 1].y);
      double x3 = TileX(t, path.points[i + 2].x), y3 = TileY(t, path.points[i + 2].y);
      double length = hypot(x1 - px, y1 - py) + hypot(x2 - x1, y2 - y1) + hypot(x3 - x2, y3 - y2);
      int steps = length < 4 ? 2 : length > 4096 ? 512 : (int)(sqrt(length) * 4);
      if (steps > 512) steps = 512;
      for (int k = 1; k <= steps; ++k) {
        double u = (double)k / steps, v = 1 - u;
        double bx = v * v * v * px + 3 * v * v * u * x1 + 3 * v * u * u * x2 + u * u * u * x3;
        double by = v * v * v * py + 3 * v * v * u * y1 + 3 * v * u * u * y2 + u * u * u * y3;
        points.push_back(POINT{ClampCoord(bx), ClampCoord(by)});
        types.push_back(PT_LINETO);
      }
      types.back() |= path.types[i + 2] & PT_CLOSEFIGURE;
      px = x3;
      py = y3;
      i += 2;
      continue;
    }
    points.push_back(POINT{ClampCoord(x), ClampCoord(y)});
    types.push_back((type & ~PT_CLOSEFIGURE) == PT_MOVETO ? PT_MOVETO : (uint8_t)(PT_LINETO | (type & PT_CLOSEFIGURE)));
    px = x;
    py = y;
  }
  if (!BeginPath(dc)) return false;
  BOOL drawn = PolyDraw(dc, points.data(), types.data(), (int)points.size());
  EndPath(dc);
  return drawn != FALSE;
}

HPEN MakePen(const Tile &t, const GdcPen &style) {
  LOGBRUSH brush{BS_SOLID, RGB(255, 255, 255), 0};
  DWORD lengths[6];
  int count = 0;
  for (int i = 0; i < 6; ++i)
    if (style.dash[i] > 0) count = i + 1;
  if (count & 1) ++count;
  double dots = t.gdc->dotsX;
  for (int i = 0; i < count; ++i) {
    double v = style.dash[i] * dots;
    lengths[i] = v < 1 ? 1 : v > 1e6 ? 1000000 : (DWORD)lround(v);
  }
  DWORD dashStyle = count ? PS_USERSTYLE : PS_SOLID;
  if (style.width <= 0 || style.cap == GDC_CAP_HAIRLINE)
    return ExtCreatePen(PS_COSMETIC | dashStyle, 1, &brush, count, count ? lengths : nullptr);
  static const DWORD kCaps[3] = {PS_ENDCAP_FLAT, PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE};
  static const DWORD kJoins[3] = {PS_JOIN_MITER, PS_JOIN_ROUND, PS_JOIN_BEVEL};
  double w = style.width * dots;
  DWORD width = w < 1 ? 1 : w > 1e6 ? 1000000 : (DWORD)lround(w);
  return ExtCreatePen(PS_GEOMETRIC | dashStyle | kCaps[style.cap] | kJoins[style.join], width, &brush, count,
                      count ? lengths : nullptr);
}

void DrawPath(const Tile &t, const GdcObject &object) {
  const GdcPath &path = *object.path;
  HDC dc = t.gdc->tiles.dc;
  RECT r;
  if (!BoxInTile(t, object.box, &r)) return;
  if (path.flags & (GDC_PATH_WINDING | GDC_PATH_ALTERNATE)) {
    ClearCoverage(t, r, t.gdc->tiles.coverageBits, 0);
    SetPolyFillMode(dc, (path.flags & GDC_PATH_WINDING) ? WINDING : ALTERNATE);
    if (BuildPath(t, path)) {
      HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
      FillPath(dc);
      SelectObject(dc, old);
      ComposeSolid(t, r, path.fill);
    }
  }
  if (path.flags & GDC_PATH_STROKE) {
    ClearCoverage(t, r, t.gdc->tiles.coverageBits, 0);
    HPEN pen = MakePen(t, path.penStyle);
    if (pen && BuildPath(t, path)) {
      SetMiterLimit(dc, path.penStyle.miterLimit, nullptr);
      HGDIOBJ old = SelectObject(dc, pen);
      StrokePath(dc);
      SelectObject(dc, old);
      ComposeSolid(t, r, path.pen);
    }
    if (pen) DeleteObject(pen);
  }
}

void PushMask(const Tile &t, const GdcPath &path) {
  HDC dc = t.gdc->tiles.dc;
  SaveDC(dc);
  SetPolyFillMode(dc, (path.flags & GDC_PATH_WINDING) ? WINDING : ALTERNATE);
  if (!BuildPath(t, path) || !SelectClipPath(dc, RGN_AND)) {
    // A mask that cannot be made lets nothing through.
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    ExtSelectClipRgn(dc, none, RGN_AND);
    DeleteObject(none);
  }
}

// Marks the quadrilateral of the corners on the coverage tile.
bool CoverCorners(const Tile &t, const GdcPoint *corners, const RECT &r) {
  HDC dc = t.gdc->tiles.dc;
  ClearCoverage(t, r, t.gdc->tiles.coverageBits, 0);
  POINT p[4];
  for (int i = 0; i < 4; ++i) p[i] = POINT{ClampCoord(TileX(t, corners[i].x)), ClampCoord(TileY(t, corners[i].y))};
  if (!BeginPath(dc)) return false;
  Polygon(dc, p, 4);
  EndPath(dc);
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SetPolyFillMode(dc, WINDING);
  BOOL filled = FillPath(dc);
  SelectObject(dc, old);
  GdiFlush();
  return filled != FALSE;
}

// Maps tile pixel centres into an image of w x h placed on the corners:
// a = column, b = row from the top.
struct ImageMap {
  double ox, oy;         // top-left corner in tile pixels
  double ax, ay, bx, by; // inverse basis
  bool Make(const Tile &t, const GdcPoint *c, int32_t w, int32_t h) {
    ox = TileX(t, c[1].x);
    oy = TileY(t, c[1].y);
    double e1x = (TileX(t, c[2].x) - ox) / w, e1y = (TileY(t, c[2].y) - oy) / w;
    double e2x = (TileX(t, c[0].x) - ox) / h, e2y = (TileY(t, c[0].y) - oy) / h;
    double det = e1x * e2y - e1y * e2x;
    if (!(fabs(det) > 1e-12)) return false;
    ax = e2y / det;
    ay = -e2x / det;
    bx = -e1y / det;
    by = e1x / det;
    return true;
  }
  void At(double px, double py, double *a, double *b) const {
    double dx = px - ox, dy = py - oy;
    *a = dx * ax + dy * ay;
    *b = dx * bx + dy * by;
  }
};

inline int32_t Index(double v, int32_t n) {
  int32_t i = (int32_t)floor(v);
  return i < 0 ? 0 : i >= n ? n - 1 : i;
}

void PutTexel(GdcPixel &p, const uint8_t *texel, bool cmyk, bool alpha, uint32_t constant, int32_t space) {
  if (cmyk) {
    GdcColour c;
    memcpy(c.value, texel, 4);
    c.kind = RENDCOL_CMYK;
    Put(p, Delivered(c, space));
    return;
  }
  uint32_t a = alpha ? texel[3] * constant / 255 : 255;
  if (a == 0) return;
  uint8_t rgb[3];
  for (int i = 0; i < 3; ++i) rgb[i] = alpha && constant != 255 ? (uint8_t)(texel[i] * constant / 255) : texel[i];
  if (a == 255) {
    GdcColour c;
    memcpy(c.value, rgb, 3);
    c.value[3] = 0;
    Put(p, c);
    return;
  }
  BlendRgb(p, rgb, a);
}

// Reads row j of an image file into its texel row; false when it fails.
bool ImageRow(GdcImageFile &file, int32_t j) {
  if (file.rowRead == j) return true;
  if (file.rowRead > j) file.CloseReader();
  if (!file.image) return false;
  const void *bits = GdcHost()->readImage(file.image, j, nullptr);
  if (!bits) return false;
  GdcRowToTexels(static_cast<const uint8_t *>(bits), file.width, file.colorSpace, file.row.data());
  file.rowRead = j;
  return true;
}

bool OpenImage(GdcImageFile &file) {
  if (file.image) return true;
  if (file.failed) return false;
  file.failed = true;
  const GdcLoaderHost *host = GdcHost();
  if (!host) return false;
  file.image = host->createInstance(file.path.c_str());
  if (!file.image) return false;
  if ((file.options && !host->setup(file.image, file.options)) || !host->openImage(file.image)) {
    file.CloseReader();
    return false;
  }
  file.width = host->width(file.image);
  file.height = host->height(file.image);
  file.colorSpace = host->colorSpace(file.image);
  if (file.width <= 0 || file.height <= 0 || !GdcSpaceKnown(file.colorSpace) ||
      (int64_t)file.width * 4 > (1 << 30)) {
    file.CloseReader();
    return false;
  }
  file.cmyk = GdcSpaceIsCmyk(file.colorSpace);
  file.row.assign((size_t)file.width * 4, 0);
  file.rowRead = -1;
  file.failed = false;
  return true;
}

// An opaque RGB texel as it lands: the three values, then zeros, and the
// kind last.
inline bool PutOpaqueRgb(GdcPixel &p, const uint8_t *texel) {
  uint32_t v;
  memcpy(&v, texel, 4);
  if ((v >> 24) != 255) return false;
  uint64_t pixel = (uint64_t)(v & 0xFFFFFF) | ((uint64_t)RENDCOL_RGB << 56);
  static_assert(sizeof(GdcPixel) == 8 && offsetof(GdcPixel, kind) == 7, "GdcPixel layout");
  memcpy(&p, &pixel, 8);
  return true;
}

// Samples an image of w x h placed on the corners into the pixels it
// covers: texelRow(row) gives the image's row of texels, NULL to stop. A
// row is asked for only when a pixel it covers is met.
template <typename TexelRow>
void SampleImage(const Tile &t, const RECT &r, const GdcPoint *corners, int32_t w, int32_t h, bool cmyk, bool alpha,
                 uint32_t constant, TexelRow texelRow) {
  ImageMap map;
  if (!map.Make(t, corners, w, h) || !CoverCorners(t, corners, r)) return;
  const GdcTiles &tiles = t.gdc->tiles;
  if (map.ay == 0 && map.bx == 0 && r.right > r.left) {
    // Not turned: the column depends on x alone and the row on y alone
    // (the other term is an exact zero), so each is worked out once.
    std::vector<size_t> columns((size_t)(r.right - r.left));   // byte offsets in a row
    for (LONG x = r.left; x < r.right; ++x) {
      double a, b;
      map.At(x + 0.5, r.top + 0.5, &a, &b);
      columns[(size_t)(x - r.left)] = (size_t)Index(a, w) * 4;
    }
    // Texels whose alpha is whole land as they are.
    const bool opaque = !cmyk && (!alpha || constant == 255);
    for (LONG y = r.top; y < r.bottom; ++y) {
      const uint32_t *cover = tiles.coverageBits + (size_t)y * tiles.width;
      GdcPixel *row = t.rows + (size_t)y * t.stride;
      double a, b;
      map.At(r.left + 0.5, y + 0.5, &a, &b);
      const int32_t line = Index(b, h);
      const size_t *column = columns.data() - r.left;
      const uint8_t *texels = nullptr;
      for (LONG x = r.left; x < r.right; ++x) {
        if (!(cover[x] & 0xFFFFFF)) continue;
        if (!texels && !(texels = texelRow(line))) return;
        const uint8_t *p = texels + column[x];
        if (!(opaque && PutOpaqueRgb(row[x], p))) PutTexel(row[x], p, cmyk, alpha, constant, t.space);
      }
    }
    return;
  }
  for (LONG y = r.top; y < r.bottom; ++y) {
    const uint32_t *cover = tiles.coverageBits + (size_t)y * tiles.width;
    GdcPixel *row = t.rows + (size_t)y * t.stride;
    for (LONG x = r.left; x < r.right; ++x) {
      if (!(cover[x] & 0xFFFFFF)) continue;
      double a, b;
      map.At(x + 0.5, y + 0.5, &a, &b);
      const uint8_t *texels = texelRow(Index(b, h));
      if (!texels) return;
      PutTexel(row[x], texels + (size_t)Index(a, w) * 4, cmyk, alpha, constant, t.space);
    }
  }
}

void DrawBitmap(const Tile &t, const GdcObject &object) {
  const GdcBitmap &bitmap = *object.bitmap;
  RECT r;
  if (!BoxInTile(t, object.box, &r)) return;
  SampleImage(t, r, bitmap.corners, bitmap.width, bitmap.height, bitmap.cmyk, bitmap.blend, bitmap.constantAlpha,
              [&](int32_t row) { return bitmap.texels.data() + (size_t)row * bitmap.width * 4; });
}

void DrawImageFile(const Tile &t, GdcObject &object) {
  GdcImageFile &file = *object.imageFile;
  RECT r;
  if (!BoxInTile(t, object.box, &r) || !OpenImage(file)) return;
  SampleImage(t, r, file.corners, file.width, file.height, file.cmyk, true, 255,
              [&](int32_t row) -> const uint8_t * {
                // A row above the last one read: the file is read from its start.
                if (row != file.rowRead && !ImageRow(file, row) && (!OpenImage(file) || !ImageRow(file, row)))
                  return nullptr;
                return file.row.data();
              });
}

void DrawMetafile(const Tile &t, const GdcObject &object) {
  const GdcMetafile &m = *object.metafile;
  RECT r;
  if (!BoxInTile(t, object.box, &r)) return;
  GdcTiles &tiles = t.gdc->tiles;
  HENHMETAFILE emf = SetEnhMetaFileBits((UINT)m.bits.size(), m.bits.data());
  if (!emf) return;
  RECT frame{ClampCoord(TileX(t, m.x0)), ClampCoord(TileY(t, m.y1)), ClampCoord(TileX(t, m.x1)),
             ClampCoord(TileY(t, m.y0))};
  // Played once on black and once on white: a pixel drawn has the same
  // colour on both.
  ClearCoverage(t, r, tiles.coverageBits, 0);
  ClearCoverage(t, r, tiles.secondBits, 0xFFFFFF);
  PlayEnhMetaFile(tiles.dc, emf, &frame);
  SelectObject(tiles.dc, tiles.second);
  PlayEnhMetaFile(tiles.dc, emf, &frame);
  SelectObject(tiles.dc, tiles.coverage);
  DeleteEnhMetaFile(emf);
  GdiFlush();
  for (LONG y = r.top; y < r.bottom; ++y) {
    const uint32_t *black = tiles.coverageBits + (size_t)y * tiles.width;
    const uint32_t *white = tiles.secondBits + (size_t)y * tiles.width;
    GdcPixel *row = t.rows + (size_t)y * t.stride;
    for (LONG x = r.left; x < r.right; ++x) {
      uint32_t v = black[x] & 0xFFFFFF;
      if (v != (white[x] & 0xFFFFFF)) continue;
      GdcColour c;
      c.value[0] = (uint8_t)(v >> 16);
      c.value[1] = (uint8_t)(v >> 8);
      c.value[2] = (uint8_t)v;
      c.value[3] = 0;
      Put(row[x], c);
    }
  }
}

void RenderTile(const Tile &t) {
  HDC dc = t.gdc->tiles.dc;
  SelectClipRgn(dc, nullptr);
  int base = SaveDC(dc);
  int masks = 0;
  for (GdcObject &object : t.gdc->objects) {
    switch (object.kind) {
      case GdcObjectKind::kText:
        break;
      case GdcObjectKind::kMaskPop:
        if (masks > 0) {
          RestoreDC(dc, -1);
          --masks;
        }
        break;
      case GdcObjectKind::kPath:
        if (object.path->flags & GDC_PATH_MASK) {
          PushMask(t, *object.path);
          ++masks;
        } else {
          DrawPath(t, object);
        }
        break;
      case GdcObjectKind::kBitmap:
        DrawBitmap(t, object);
        break;
      case GdcObjectKind::kMetafile:
        DrawMetafile(t, object);
        break;
      case GdcObjectKind::kImageFile:
        DrawImageFile(t, object);
        break;
    }
  }
  RestoreDC(dc, base);
}

}  // namespace

GdcTiles::~GdcTiles() { Release(); }

void GdcTiles::Release() {
  if (dc) {
    if (original) SelectObject(dc, original);
    DeleteDC(dc);
  }
  if (coverage) DeleteObject(coverage);
  if (second) DeleteObject(second);
  dc = nullptr;
  coverage = second = nullptr;
  original = nullptr;
  coverageBits = secondBits = nullptr;
  width = height = 0;
  std::vector<POINT>().swap(points);
  std::vector<uint8_t>().swap(types);
}

bool GdcTiles::Ensure(int32_t w, int32_t h) {
  if (dc && width >= w && height >= h) return true;
  Release();
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr, *bits2 = nullptr;
  dc = CreateCompatibleDC(nullptr);
  coverage = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  second = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits2, nullptr, 0);
  if (!dc || !coverage || !second) {
    Release();
    return false;
  }
  coverageBits = static_cast<uint32_t *>(bits);
  secondBits = static_cast<uint32_t *>(bits2);
  original = SelectObject(dc, coverage);
  width = w;
  height = h;
  return true;
}

bool GdcRender(GdcContext *gdc, GdcPixel *buffer, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t space) {
  int32_t w = x1 - x0, h = y1 - y0;
  GdcPixel empty;
  memset(&empty, 0, sizeof empty);
  empty.value[0] = empty.value[1] = empty.value[2] = 255;
  size_t count = (size_t)w * h;
  for (size_t i = 0; i < count; ++i) buffer[i] = empty;

  int32_t tileRows = kGdcTilePixels / w;
  if (tileRows < 1) tileRows = 1;
  if (tileRows > h) tileRows = h;
  if (!gdc->tiles.Ensure(w, tileRows)) return false;
  for (int32_t top = y1; top > y0; top -= tileRows) {
    int32_t bottom = top - tileRows < y0 ? y0 : top - tileRows;
    Tile t{gdc, buffer + (size_t)(y1 - top) * w, w, x0, top, w, top - bottom, space};
    RenderTile(t);
  }
  // Images that lie wholly above the rest of the page are done with.
  for (GdcObject &object : gdc->objects)
    if (object.imageFile && object.imageFile->image && object.box.y0 * gdc->dotsY >= y0)
      object.imageFile->CloseReader();
  return true;
}
