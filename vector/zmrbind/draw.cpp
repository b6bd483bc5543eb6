// Drawing the object tree on a device drawing context: the walk over
// layers, visibility and clip masks, the emission of paths through the
// caller's matrix, the fill and stroke of path objects, bitmaps and
// metafiles (rasterised when the matrix turns them).
#include <math.h>

#include "bmp_mem.h"
#include "zmrbind_text.h"

namespace {

bool Visible(const ZmrTree &tree, const ZmrNode &node) {
  // Both low flag bits must be set: flags of 1 or 2 hide the node, 3 or 7 let it through. A layer
  // number outside the table also hides it, which keeps the index below in range.
  if ((node.flags & 3) != 3) return false;
  if (node.layer < 0 || (size_t)node.layer >= tree.layerFlags.size()) return false;
  return (tree.layerFlags[node.layer] & 0x8) != 0;
}

bool IsOnCurveLine(int mode) { return mode == 2 || mode == 3 || mode == 11 || mode == 12 || mode == 13; }

void SetFill(const ZmrDraw &draw, const ZmrColor &color) {
  int32_t space;
  uint32_t value;
  ZmrDeviceColor(color, &space, &value);
  jGdcSetFillColorEx(draw.gdc, space, value, color.attribute);
}

// Draws the line of a path as a filled shape: a copy is dashed if needed, widened to its outline
// and filled with the line colour. Line kinds 0 and 10 and clip masks have no line here, and a
// solid line without width is left to the caller, which strokes it as a hairline.
void StrokePath(const ZmrDraw &draw, const VectPath *path, const ZmrStyle &style) {
  int kind = style.lineKind;
  if (kind == 0 || kind == 10 || (style.fillKind & 0xF) == 2) return;
  if (kind == 1 && !(style.lineWidth > 0)) return;
  // Dashing and widening rewrite the path they are given, so they work on a duplicate and the node
  // keeps its own geometry.
  VectPath *outline = jVectDuplicate(path);
  if (!outline) return;
  if (kind >= 2 && kind <= 4) jVectDash(outline, kind, style.dash);
  int flags;
  // A dashed line of width 0 gets past the tests above and skips the widening; its dashes are then
  // stroked as hairlines. A failed widening takes the same branch.
  if (style.lineWidth > 0 && jVectWidenPath(outline, style.lineWidth, style.cap, style.join, style.miterLimit)) {
    SetFill(draw, style.lineColor);
    flags = GDC_PATH_ALTERNATE;
  } else {
    ZmrSetHairline(draw, style.lineColor);
    flags = GDC_PATH_STROKE;
  }
  jGdcBeginPath(draw.gdc, -1);
  ZmrEmitPath(draw, outline);
  jGdcEndPath(draw.gdc, flags);
  jVectClose(outline);
}

// Text objects draw through their laid-out glyph children; a numbered
// group first lays its text out anew for the target page (when it cannot,
// its stored glyphs are drawn).
void UpdateTextGroup(const ZmrDraw &draw, ZmrNode &node) {
  if (draw.fonts) ZmrUpdateTextGroup(&node, *draw.fonts);
}

void DrawByType(const ZmrDraw &draw, ZmrNode &node) {
  // The layer is set again for each node because its children were drawn first and may have
  // selected another one.
  jGdcSetLayer(draw.gdc, node.layer);
  switch (node.type) {
    case kZmrPath:
    case kZmrShapePath:
      if (node.path && node.style) ZmrDrawPathObject(draw, node.path, *node.style);
      break;
    case kZmrBitmap:
      if (node.bitmap) ZmrDrawBitmap(draw, *node.bitmap);
      break;
    case kZmrMetafile:
    case kZmrMetafileAlt:
      if (node.metafile) ZmrDrawMetafile(draw, *node.metafile);
      break;
    case kZmrTiledPath:
      if (node.path && node.style && node.hasTile) ZmrDrawTiledPath(draw, node.path, *node.style, node.tile);
      break;
    case kZmrSolid:
      if (node.solid) ZmrDrawSolid(draw, *node.solid);
      break;
    case kZmrText:
    case kZmrTextGroup:
      // Drawn through their laid-out glyph children (walked above).
      break;
    default:
      break;
  }
}

// One sibling list: each visible node's children first, then the node; a
// mask clips what follows it up to the end of its list.
void DrawList(const ZmrDraw &draw, ZmrNode &parent) {
  std::vector<ZmrNode *> masks;
  for (auto &child : parent.children) {
    ZmrNode &node = *child;
    // A hidden node takes its whole subtree with it, since the recursion comes after this test.
    if (!Visible(*draw.tree, node)) continue;
    // Must come before the recursion, which draws the glyph children that the new layout may
    // replace.
    if (node.type == kZmrTextGroup) UpdateTextGroup(draw, node);
    DrawList(draw, node);
    if (ZmrIsMask(node)) {
      // An empty mask sets no clip and is not remembered, so each entry in masks matches one
      // ZmrSetMask and the rewinds below stay in step.
      if (jVectGetNum(node.path) <= 0) continue;
      jGdcSetLayer(draw.gdc, node.layer);
      ZmrSetMask(draw, node.path, *node.style);
      masks.push_back(&node);
    } else {
      DrawByType(draw, node);
    }
  }
  // Masks are undone last to first. Each outline is drawn after its own mask is rewound, so it is
  // not cut by that mask, but masks set earlier in the list still clip it.
  for (auto it = masks.rbegin(); it != masks.rend(); ++it) {
    ZmrNode &node = **it;
    jGdcSetLayer(draw.gdc, node.layer);
    jGdcRewindMask(draw.gdc);
    if (node.style->lineKind != 0) {
      ZmrStyle outline = *node.style;
      // With fill kind 2 ZmrDrawPathObject and StrokePath would both return without drawing; 0
      // leaves just the line.
      outline.fillKind = 0;
      ZmrDrawPathObject(draw, node.path, outline);
    }
  }
}

// A BMP file image that fits the bytes given: its own size (u32 at byte 2)
// lies between its headers' 54 bytes and the bytes at hand.
bool BmpFits(const uint8_t *image, size_t size) {
  if (size < 54 || image[0] != 'B' || image[1] != 'M') return false;
  uint32_t own = ZmrU32(image + 2);
  return own >= 54 && own <= size;
}

}  // namespace

// A true result also guarantees that style and path are present; DrawList dereferences both
// without testing again.
bool ZmrIsMask(const ZmrNode &node) {
  return (node.type == kZmrPath || node.type == kZmrShapePath) && node.style && node.path &&
         (node.style->fillKind & 0xF) == 2;
}

void ZmrSetHairline(const ZmrDraw &draw, const ZmrColor &color) {
  int32_t space;
  uint32_t value;
  ZmrDeviceColor(color, &space, &value);
  jGdcSetPenColorEx(draw.gdc, space, value, color.attribute);
  ZmrSetPlainPen(draw.gdc, 0, 3.0f);
}

// Sets width, dash, cap, join and miter limit together, so that none of them carries over from an
// object drawn before.
void ZmrSetPlainPen(HGDC gdc, float width, float miterLimit) {
  jGdcSetPenWidth(gdc, width);
  const float zeros[6] = {0, 0, 0, 0, 0, 0};
  jGdcSetDash(gdc, zeros);
  jGdcSetPenCap(gdc, GDC_CAP_HAIRLINE);
  jGdcSetPenJoin(gdc, 1);
  jGdcSetMiterLimit(gdc, miterLimit);
}

void ZmrEmitCubic(const ZmrDraw &draw, ZmrPointF p0, ZmrPointF c1, ZmrPointF c2, ZmrPointF end) {
  // Stored controls lie three quarters of the way from their end point to
  // the standard ones.
  ZmrPointF b1{(4 * c1.x - p0.x) / 3, (4 * c1.y - p0.y) / 3};
  // Same conversion, measured from the end point: an end at 4 with a stored control at 7 gives (28
  // - 4) / 3 = 8, and 7 is indeed three quarters of the way from 4 to 8.
  ZmrPointF b2{(4 * c2.x - end.x) / 3, (4 * c2.y - end.y) / 3};
  ZmrPointF m1 = draw.Map(b1.x, b1.y), m2 = draw.Map(b2.x, b2.y), m3 = draw.Map(end.x, end.y);
  const GdcPoint points[3] = {{m1.x, m1.y}, {m2.x, m2.y}, {m3.x, m3.y}};
  jGdcBez3To(draw.gdc, points, 3);
}

// Walks the points by mode and keeps the controls until the end point of their curve arrives. The
// current point is held in drawing coordinates, not mapped ones, because arcs and cubics are
// computed from it before the matrix is applied.
void ZmrEmitPath(const ZmrDraw &draw, const VectPath *path) {
  int n = jVectGetNum(path);
  if (n <= 0) return;
  const VectPoint *points = path->points;
  ZmrPointF current{0, 0}, through{0, 0}, first{0, 0}, second{0, 0};
  bool closed = false;
  for (int i = 0; i < n; ++i) {
    int mode = points[i].mode;
    ZmrPointF p{points[i].x, points[i].y};
    if (mode == VECT_START) {
      ZmrPointF m = draw.Map(p.x, p.y);
      jGdcMoveTo(draw.gdc, m.x, m.y);
      int last = jVectGetEndPos(path, i);
      // A subpath counts as closed when its last point equals its start exactly; no tolerance is
      // applied.
      closed = last >= 0 && last < n && points[last].x == p.x && points[last].y == p.y;
      current = p;
    } else if (IsOnCurveLine(mode)) {
      ZmrPointF m = draw.Map(p.x, p.y);
      jGdcLineTo(draw.gdc, m.x, m.y);
      current = p;
    } else if (mode == VECT_ARC_THROUGH) {
      through = p;
    } else if (mode == VECT_ARC_END) {
      // Room for ten points: the start, then up to three cubics of three points each. The three
      // points of the arc go in, and jMathArcToBez puts its result in the same array.
      float arc[20] = {current.x, current.y, through.x, through.y, p.x, p.y};
      int count = jMathArcToBez(arc);
      if (count > 3) {
        ZmrPointF from = current;
        // Caps the walk at the array's ten points; k then takes 1, 4 and 7. The controls go
        // through ZmrEmitCubic, so they are treated as being in the stored three-quarter form.
        int limit = count < 10 ? count : 10;
        for (int k = 1; k + 2 < limit; k += 3) {
          ZmrPointF c1{arc[2 * k], arc[2 * k + 1]}, c2{arc[2 * k + 2], arc[2 * k + 3]},
              e{arc[2 * k + 4], arc[2 * k + 5]};
          ZmrEmitCubic(draw, from, c1, c2, e);
          from = e;
        }
      } else {
        for (int k = 1; k < count && k < 10; ++k) {
          ZmrPointF m = draw.Map(arc[2 * k], arc[2 * k + 1]);
          jGdcLineTo(draw.gdc, m.x, m.y);
        }
      }
      current = p;
    } else if (mode == VECT_QUAD_CONTROL || mode == VECT_CUBIC_FIRST) {
      first = p;
    } else if (mode == VECT_CUBIC_SECOND) {
      second = p;
    } else if (mode == VECT_QUAD_END || mode == VECT_QUAD_END_ALT) {
      // Quadratic controls are mapped as stored, without the conversion that cubic ones need.
      ZmrPointF c = draw.Map(first.x, first.y), e = draw.Map(p.x, p.y);
      const GdcPoint quad[2] = {{c.x, c.y}, {e.x, e.y}};
      jGdcBez2To(draw.gdc, quad, 2);
      current = p;
    } else if (mode == VECT_CUBIC_END || mode == VECT_CUBIC_END_ALT) {
      ZmrEmitCubic(draw, current, first, second, p);
      current = p;
    } else {
      continue;
    }
    // The close is sent after the last point of the subpath, which is either the end of the path
    // or the point before the next start.
    if (closed && (i == n - 1 || points[i + 1].mode == VECT_START)) jGdcClosePath(draw.gdc);
  }
}

void ZmrSetMask(const ZmrDraw &draw, VectPath *path, const ZmrStyle &style) {
  int flags = GDC_PATH_WINDING | GDC_PATH_MASK;
  // Rule 0 passes the node's own path, not a copy, to jVectSetLoopDir and then clips by winding.
  // Rule 1 clips by alternate, and other values use winding with the loops as they are.
  if (style.fillRule == 0)
    jVectSetLoopDir(path, 1);
  else if (style.fillRule == 1)
    flags = GDC_PATH_ALTERNATE | GDC_PATH_MASK;
  jGdcBeginPath(draw.gdc, -1);
  ZmrEmitPath(draw, path);
  jGdcEndPath(draw.gdc, flags);
}

// Returns 0 just for an empty path; a path that has nothing to show still gives 1. Fill and
// hairline share one device path, while a wide or dashed line is drawn afterwards, on top of the
// fill.
int ZmrDrawPathObject(const ZmrDraw &draw, VectPath *path, const ZmrStyle &style) {
  if (jVectGetNum(path) <= 0) return 0;
  int fill = style.fillKind & 0xF;
  if (style.lineKind == 10 || fill == 2) return 1;
  int flags = 0;
  if (fill == 1) {
    flags = style.fillRule == 1 ? GDC_PATH_ALTERNATE : GDC_PATH_WINDING;
    SetFill(draw, style.colors[0]);
  } else if (fill == 3) {
    // The gradient paints by itself and leaves flags at 0, so the path below is emitted again only
    // if a hairline is wanted.
    ZmrDrawGradient(draw, path, style);
  }
  bool hairline = style.lineKind == 1 && style.lineWidth == 0;
  if (hairline) {
    ZmrSetHairline(draw, style.lineColor);
    flags |= GDC_PATH_STROKE;
  }
  if (flags) {
    jGdcBeginPath(draw.gdc, -1);
    ZmrEmitPath(draw, path);
    jGdcEndPath(draw.gdc, flags);
  }
  if (!hairline) StrokePath(draw, path, style);
  return 1;
}

int ZmrDrawBitmap(const ZmrDraw &draw, const ZmrBitmapData &bitmap) {
  const uint8_t *image = bitmap.image.data();
  size_t size = bitmap.image.size();
  if (!BmpFits(image, size)) return 0;
  GdcPoint corners[4];
  for (int i = 0; i < 4; ++i) {
    ZmrPointF m = draw.Map(bitmap.corners[i].x, bitmap.corners[i].y);
    corners[i] = {m.x, m.y};
  }
  if (ZmrU16(image + 28) == 32 && bitmap.kind == 2) {
    // The level counts the opposite way to the blend byte: 0 becomes 255 and 55 becomes 200.
    const uint8_t blend[4] = {0, 0, (uint8_t)(255 - bitmap.level), 1};
    jGdcSetBmpCsp(draw.gdc, bitmap.colorSpace);
    jGdcCreateBmp(draw.gdc, image, corners, blend);
    return 1;
  }
  // Two images back to back: the second is drawn.
  uint32_t own = ZmrU32(image + 2);
  // With a first image of 1000 bytes, a second is looked for only when more than 1054 are present.
  // A shorter tail is ignored and the first image is drawn.
  if (size > (size_t)own + 54) {
    if (!BmpFits(image + own, size - own)) return 0;
    image += own;
  }
  jGdcSetBmpCsp(draw.gdc, bitmap.colorSpace);
  jGdcCreateBmp(draw.gdc, image, corners, nullptr);
  return 1;
}

int ZmrRasterDpi(double w, double h) {
  int r = 360;
  // At three bytes a pixel the raster may take 50 MiB; beyond that the root solves for the
  // resolution that just fits. A 210 x 297 mm picture needs about 37.6 million bytes and keeps
  // 360, while 420 x 297 mm would need twice that and drops to 300.
  if ((int64_t)(3 * (w * r / 25.4) * (h * r / 25.4)) > 52428800) r = (int)sqrt(33824964608.0 / (3 * w * h));
  return r;
}

int ZmrDrawMetafile(const ZmrDraw &draw, const ZmrMetafileData &metafile) {
  if (metafile.image.empty()) return 0;
  const uint8_t *data = metafile.image.data();
  int32_t size = (int32_t)metafile.image.size();
  ZmrPointF t[4];
  for (int i = 0; i < 4; ++i) t[i] = draw.Map(metafile.corners[i].x, metafile.corners[i].y);
  // True when the mapped corners still form an upright rectangle, with 0 and 1 sharing one x and 2
  // and 3 the other. The metafile is then passed on as it is; a quarter turn fails the test and is
  // rasterised.
  if (t[0].x == t[1].x && t[2].x == t[3].x && t[0].y == t[3].y && t[1].y == t[2].y)
    return jGdcCreateEmf(draw.gdc, data, size, t[0].x, t[0].y, t[2].x, t[2].y) ? 1 : 0;
  const ZmrPointF *c = metafile.corners;
  // Sides are measured before the matrix, so the raster's resolution does not depend on how far
  // the drawing is scaled.
  double w = hypot(c[3].x - c[0].x, c[3].y - c[0].y), h = hypot(c[1].x - c[0].x, c[1].y - c[0].y);
  // Written as a negated test so that NaN sizes are refused as well.
  if (!(w > 0 && h > 0 && w < 1e6 && h < 1e6)) return 0;
  int r = ZmrRasterDpi(w, h);
  double px = floor(w * r / 25.4 + 0.5), py = floor(h * r / 25.4 + 0.5);
  // A sliver may still be long: at most 64 Mi pixels in all.
  if (px < 1 || py < 1 || px * py > (double)(1 << 26)) return 0;
  HGDC raster = jGdcOpen();
  if (!raster) return 0;
  int result = 0;
  uint32_t bmpSize = 0;
  void *bmp = nullptr;
  BmpMemDescription view;
  if (jGdcCreateEmf(raster, data, size, 0, 0, (float)w, (float)h) && jGdcSetup(raster, r / 25.4, r / 25.4) &&
      (bmp = BmpMemCreate((int32_t)px, (int32_t)py, 24, &bmpSize)) != nullptr && BmpMemDescribe(bmp, &view)) {
    // Rendered in bands; device rows come top first, the BMP's rows bottom up.
    const int32_t band = 64;
    std::vector<GdcPixel> pixels((size_t)view.width * band);
    bool drawn = true;
    for (int32_t y0 = 0; y0 < view.height && drawn; y0 += band) {
      int32_t y1 = y0 + band < view.height ? y0 + band : view.height;
      drawn = jGdcDraw(raster, pixels.data(), 0, y0, view.width, y1, RENDCOL_RGB) != 0;
      for (int32_t k = 0; drawn && k < y1 - y0; ++k) {
        uint8_t *row = view.bits + (size_t)(y1 - 1 - k) * view.stride;
        const GdcPixel *s = &pixels[(size_t)k * view.width];
        for (int32_t x = 0; x < view.width; ++x) {
          // BMP pixels are stored blue, green, red, so the channels are written in reverse order.
          row[3 * x] = s[x].value[2];
          row[3 * x + 1] = s[x].value[1];
          row[3 * x + 2] = s[x].value[0];
        }
      }
    }
    GdcPoint corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = {t[i].x, t[i].y};
    if (drawn) {
      jGdcSetBmpCsp(draw.gdc, RENDCOL_RGB);
      // The raster itself is upright; the mapped corners give it its turn or slant on the page.
      result = jGdcCreateBmp(draw.gdc, bmp, corners, nullptr) ? 1 : 0;
    }
  }
  BmpMemFree(bmp);
  jGdcClose(raster);
  return result;
}

// The root is only a container: its own flags and type are not looked at. The result is 1 as soon
// as it has children, even if all of them are hidden.
int ZmrDrawTree(ZmrDraw &draw) {
  if (draw.tree->root.children.empty()) return 0;
  DrawList(draw, draw.tree->root);
  return 1;
}
