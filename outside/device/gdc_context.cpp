// Drawing contexts: building the display list. Each export appends or
// changes state under the context's lock; copies are taken of everything
// passed by reference, since callers free their images on return.
#include <math.h>

#include "gdc_internal.h"

namespace {

// Runs body under the context's lock; failure for an invalid context or
// any exception.
template <typename F>
int WithContext(HGDC handle, F body) {
  if (!GdcValid(handle)) return 0;
  GdcContext *gdc = reinterpret_cast<GdcContext *>(handle);
  EnterCriticalSection(&gdc->lock);
  // NoThrow turns an exception into 0 here, so LeaveCriticalSection below still runs; letting it
  // unwind past this point would leave the lock held.
  int result = NoThrow(0, [&] { return body(gdc); });
  LeaveCriticalSection(&gdc->lock);
  return result;
}

// False for NaN as well as the infinities. Range tests such as width < 0 || width > limit are both
// false for NaN, so callers ask this first.
bool Finite(double v) { return isfinite(v) != 0; }

// Unpacks value into the byte order of a GdcPixel and writes colour only on success. RGB has red
// in the low byte: 0x00112233 becomes 33 22 11 00. Every other space is taken as C, M, Y, K from
// the top byte down: 0x10203040 becomes 40 10 20 30.
bool ColourFrom(int32_t space, uint32_t value, GdcColour *colour) {
  // 0 is the empty kind; 3 and 4 are read by the driver as spot references.
  if (space <= 0 || space > 255 || space == 3 || space == 4) return false;
  if (space == RENDCOL_RGB) {
    colour->value[0] = (uint8_t)value;
    colour->value[1] = (uint8_t)(value >> 8);
    colour->value[2] = (uint8_t)(value >> 16);
    colour->value[3] = 0;
  } else {
    colour->value[0] = (uint8_t)value;          // K
    colour->value[1] = (uint8_t)(value >> 24);  // C
    colour->value[2] = (uint8_t)(value >> 16);  // M
    colour->value[3] = (uint8_t)(value >> 8);   // Y
  }
  colour->kind = (uint8_t)space;
  return true;
}

// The reference points into the vector and holds only until the next append. Callers finish their
// checks and build the payload first, because RenderTile follows the pointer that belongs to the
// kind without testing it for null.
GdcObject &Append(GdcContext *gdc, GdcObjectKind kind) {
  gdc->objects.emplace_back();
  GdcObject &object = gdc->objects.back();
  object.kind = kind;
  object.layer = gdc->layer;
  return object;
}

// Points and types grow in step, since BuildPath reads types[i] for points[i]. A refused point
// changes nothing, the current point included.
bool AddPoint(GdcContext *gdc, float x, float y, uint8_t type) {
  if (!gdc->building || !Finite(x) || !Finite(y)) return false;
  gdc->building->points.push_back({x, y});
  gdc->building->types.push_back(type);
  gdc->current = {x, y};
  return true;
}

// A path segment needs a current point: one is started where none is.
void EnsureFigure(GdcContext *gdc) {
  // The current point outlives jGdcEndPath and jGdcBeginPath, so a path that opens with a line
  // starts where the previous one stopped, or at 0,0 in a new context. The caller must have
  // checked that building is set.
  if (gdc->building->points.empty()) AddPoint(gdc, gdc->current.x, gdc->current.y, PT_MOVETO);
}

void BoxOfCorners(const GdcPoint *corners, GdcBox *box) {
  for (int i = 0; i < 4; ++i) box->Add(corners[i].x, corners[i].y);
}

// The order is the one ImageMap expects, with y going up: corner 1 is the image's top-left, 1 to 2
// runs along the columns and 1 to 0 down the rows.
void RectCorners(float x0, float y0, float x1, float y1, GdcPoint *corners) {
  corners[0] = {x0, y0};
  corners[1] = {x0, y1};
  corners[2] = {x1, y1};
  corners[3] = {x1, y0};
}

// Only records the image: the file is first opened by OpenImage during rendering, so a missing or
// unreadable file still returns 1 here and then draws nothing.
int AddImageFile(GdcContext *gdc, const char *path, HREGS store, float x0, float y0, float x1, float y1) {
  if (!path || !*path || strlen(path) >= MAX_PATH) return 0;
  if (!Finite(x0) || !Finite(y0) || !Finite(x1) || !Finite(y1) || x0 == x1 || y0 == y1) return 0;
  if (store && !IsSettingsStoreHandle(store)) return 0;
  auto file = std::make_unique<GdcImageFile>();
  file->path = path;
  if (store) {
    // A scratch store, never written back.
    file->options = jRegsOpen("@gdctmp");
    // The private copy lets the caller change or close its store before the page is drawn. On
    // failure the unique_ptr destroys the file object, whose destructor closes the scratch store.
    if (!file->options || !jRegsClear(file->options) || !DeviceCopyWholeStore(file->options, store)) return 0;
  }
  // Rows are read from the top: the rectangle is kept upright, only a
  // mirror across is honoured.
  if (y0 > y1) std::swap(y0, y1);
  // With x0 = 50 and x1 = 10 the top-left corner lands at x 50 and the top-right at 10, so columns
  // run leftwards and the image comes out mirrored.
  RectCorners(x0, y0, x1, y1, file->corners);
  GdcObject &object = Append(gdc, GdcObjectKind::kImageFile);
  BoxOfCorners(file->corners, &object.box);
  object.imageFile = std::move(file);
  return 1;
}

}  // namespace

// The first point sets all four sides. Without the empty flag the initial zeros would count as a
// point and every box would reach to 0,0.
void GdcBox::Add(double x, double y) {
  if (empty) {
    x0 = x1 = x;
    y0 = y1 = y;
    empty = false;
    return;
  }
  if (x < x0) x0 = x;
  if (x > x1) x1 = x;
  if (y < y0) y0 = y;
  if (y > y1) y1 = y;
}

GdcImageFile::~GdcImageFile() {
  CloseReader();
  if (options) jRegsClose(options);
}

// Path, options and the failed flag are kept, so a later OpenImage can start the file again from
// its first row. The swap gives the row's memory back, which clear() would not do.
void GdcImageFile::CloseReader() {
  if (image && GdcHost()) GdcHost()->close(image);
  image = nullptr;
  rowRead = -1;
  std::vector<uint8_t>().swap(row);
}

extern "C" HGDC jGdcOpen(void) {
  return NoThrow<HGDC>(nullptr, [] {
    GdcContext *gdc = new GdcContext;
    InitializeCriticalSection(&gdc->lock);
    return reinterpret_cast<HGDC>(gdc);
  });
}

// The lock is destroyed without being taken, so the caller must make sure that no other call on
// this context is running or waiting.
extern "C" int jGdcClose(HGDC handle) {
  if (!GdcValid(handle)) return 0;
  GdcContext *gdc = reinterpret_cast<GdcContext *>(handle);
  DeleteCriticalSection(&gdc->lock);
  memset(gdc->magic, 0, sizeof gdc->magic);
  delete gdc;
  return 1;
}

// Dots per millimetre; 600 dots per inch is about 23.62. Objects stay in millimetres and are
// scaled when drawn, but jGdcEndPath works out a stroke's margin from the values in force at that
// moment, so set them before adding paths.
extern "C" int jGdcSetup(HGDC handle, double dotsX, double dotsY) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!Finite(dotsX) || !Finite(dotsY) || dotsX <= 0 || dotsY <= 0 || dotsX > 1e4 || dotsY > 1e4) return 0;
    gdc->dotsX = dotsX;
    gdc->dotsY = dotsY;
    return 1;
  });
}

// Frees what rendering holds open but keeps the display list: another jGdcDraw reopens the images
// and makes the tiles again.
extern "C" int jGdcEndPage(HGDC handle) {
  return WithContext(handle, [](GdcContext *gdc) {
    for (GdcObject &object : gdc->objects)
      if (object.imageFile) object.imageFile->CloseReader();
    gdc->tiles.Release();
    return 1;
  });
}

// Drops the objects and any path under way. Colours, pen style, layer, resolution, current point
// and transfer table stay as they were.
extern "C" int jGdcClear(HGDC handle) {
  return WithContext(handle, [](GdcContext *gdc) {
    gdc->objects.clear();
    gdc->building.reset();
    gdc->tiles.Release();
    return 1;
  });
}

extern "C" int jGdcSetLayer(HGDC handle, int32_t layer) {
  return WithContext(handle, [&](GdcContext *gdc) {
    gdc->layer = layer;
    return 1;
  });
}

// A path still under way is discarded. The count is only a hint: 0, -1 and anything from 1048576
// up are accepted without reserving, and the vectors grow as points arrive.
extern "C" int jGdcBeginPath(HGDC handle, int32_t count) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (count < -1) return 0;
    gdc->building = std::make_unique<GdcPath>();
    if (count > 0 && count < (1 << 20)) {
      gdc->building->points.reserve(count);
      gdc->building->types.reserve(count);
    }
    return 1;
  });
}

extern "C" int jGdcMoveTo(HGDC handle, float x, float y) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!AddPoint(gdc, x, y, PT_MOVETO)) return 0;
    gdc->figureStart = {x, y};
    return 1;
  });
}

extern "C" int jGdcLineTo(HGDC handle, float x, float y) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!gdc->building) return 0;
    EnsureFigure(gdc);
    return AddPoint(gdc, x, y, PT_LINETO) ? 1 : 0;
  });
}

extern "C" int jGdcBez2To(HGDC handle, const GdcPoint *points, int32_t count) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!gdc->building || !points || count != 2) return 0;
    EnsureFigure(gdc);
    // The quadratic segment as its cubic equivalent.
    GdcPoint p0 = gdc->current, c = points[0], e = points[1];
    // Each control point lies two thirds of the way from an end to the quadratic's control point.
    // From 0,0 through 3,6 to 6,0 this gives 2,4 and 4,4.
    GdcPoint c1{p0.x + 2.0f / 3.0f * (c.x - p0.x), p0.y + 2.0f / 3.0f * (c.y - p0.y)};
    GdcPoint c2{e.x + 2.0f / 3.0f * (c.x - e.x), e.y + 2.0f / 3.0f * (c.y - e.y)};
    // BuildPath consumes curve points in threes, so both control points and the end must follow
    // each other directly.
    return AddPoint(gdc, c1.x, c1.y, PT_BEZIERTO) && AddPoint(gdc, c2.x, c2.y, PT_BEZIERTO) &&
                   AddPoint(gdc, e.x, e.y, PT_BEZIERTO)
               ? 1
               : 0;
  });
}

extern "C" int jGdcBez3To(HGDC handle, const GdcPoint *points, int32_t count) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!gdc->building || !points || count != 3) return 0;
    EnsureFigure(gdc);
    for (int i = 0; i < 3; ++i)
      if (!AddPoint(gdc, points[i].x, points[i].y, PT_BEZIERTO)) return 0;
    return 1;
  });
}

extern "C" int jGdcClosePath(HGDC handle) {
  return WithContext(handle, [](GdcContext *gdc) {
    if (!gdc->building || gdc->building->points.empty()) return 0;
    // The flag sits on the last point's type; when that point ends a curve, BuildPath moves it to
    // the last of the flattened lines.
    gdc->building->types.back() |= PT_CLOSEFIGURE;
    gdc->current = gdc->figureStart;
    return 1;
  });
}

extern "C" int jGdcEndPath(HGDC handle, int32_t flags) {
  return WithContext(handle, [&](GdcContext *gdc) {
    // The path is taken out before the flags are checked, so a refused call ends the path too and
    // a new jGdcBeginPath is needed.
    std::unique_ptr<GdcPath> path = std::move(gdc->building);
    if (!path) return 0;
    int32_t fillRule = flags & (GDC_PATH_WINDING | GDC_PATH_ALTERNATE);
    if ((flags & ~(GDC_PATH_STROKE | GDC_PATH_MASK | GDC_PATH_WINDING | GDC_PATH_ALTERNATE)) ||
        fillRule == (GDC_PATH_WINDING | GDC_PATH_ALTERNATE) || flags == 0)
      return 0;
    // A mask alone clips by the winding rule.
    if (flags == GDC_PATH_MASK) flags |= GDC_PATH_WINDING;
    // A mask combined with a stroke must name its fill rule. Once accepted it acts purely as a
    // mask, because RenderTile tests the mask flag first.
    if ((flags & GDC_PATH_MASK) && !(flags & (GDC_PATH_WINDING | GDC_PATH_ALTERNATE))) return 0;
    path->flags = flags;
    // The colours and pen style at the end of the path are what count; changes made later do not
    // reach objects already in the list.
    path->pen = gdc->pen;
    path->fill = gdc->fill;
    path->penStyle = gdc->penStyle;
    GdcObject &object = Append(gdc, GdcObjectKind::kPath);
    // A mask draws nothing; a stroke reaches half its width beyond the path.
    if (!(flags & GDC_PATH_MASK)) {
      // Curve control points are included. A Bezier curve stays within the hull of its points, so
      // the box may be too large but never cuts the curve.
      for (const GdcPoint &p : path->points) object.box.Add(p.x, p.y);
      if (!object.box.empty && (flags & GDC_PATH_STROKE)) {
        // Join 0 is the mitre, whose spike may reach the mitre limit times half the width. Two
        // dots of the coarser axis are added for rounding and hairlines. Width 2, limit 10 and 10
        // dots per mm give 20 / 2 + 0.2 = 10.2 mm on each side.
        double half = path->penStyle.width * (path->penStyle.join == 0 ? path->penStyle.miterLimit : 1.0f);
        half = half / 2 + 2.0 / (gdc->dotsX < gdc->dotsY ? gdc->dotsX : gdc->dotsY);
        object.box.x0 -= half;
        object.box.y0 -= half;
        object.box.x1 += half;
        object.box.y1 += half;
      }
    }
    object.path = std::move(path);
    return 1;
  });
}

// Undoes the latest mask still in force. A rewind with no mask before it is stored all the same,
// and RenderTile passes over it.
extern "C" int jGdcRewindMask(HGDC handle) {
  return WithContext(handle, [](GdcContext *gdc) {
    Append(gdc, GdcObjectKind::kMaskPop);
    return 1;
  });
}

// A refused colour leaves the previous one in place. The last argument is ignored.
extern "C" int jGdcSetPenColorEx(HGDC handle, int32_t space, uint32_t value, int32_t) {
  return WithContext(handle, [&](GdcContext *gdc) { return ColourFrom(space, value, &gdc->pen) ? 1 : 0; });
}

extern "C" int jGdcSetFillColorEx(HGDC handle, int32_t space, uint32_t value, int32_t) {
  return WithContext(handle, [&](GdcContext *gdc) { return ColourFrom(space, value, &gdc->fill) ? 1 : 0; });
}

extern "C" int jGdcSetPenColor(HGDC handle, uint32_t rgb) { return jGdcSetPenColorEx(handle, RENDCOL_RGB, rgb, 0); }

extern "C" int jGdcSetFillColor(HGDC handle, uint32_t rgb) {
  return jGdcSetFillColorEx(handle, RENDCOL_RGB, rgb, 0);
}

// Millimetres; 0 makes MakePen choose a cosmetic pen one pixel wide.
extern "C" int jGdcSetPenWidth(HGDC handle, float width) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!Finite(width) || width < 0 || width > 1e5f) return 0;
    gdc->penStyle.width = width;
    return 1;
  });
}

// Reads exactly six lengths in millimetres and checks them all before copying, so a refused set
// leaves the old dash. MakePen stops at the last length above 0 and rounds the count up to even:
// 3,1,0,0,0,0 gives two lengths, and all zeros a solid line.
extern "C" int jGdcSetDash(HGDC handle, const float *lengths) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!lengths) return 0;
    for (int i = 0; i < 6; ++i)
      if (!Finite(lengths[i]) || lengths[i] < 0 || lengths[i] > 1e5f) return 0;
    memcpy(gdc->penStyle.dash, lengths, sizeof gdc->penStyle.dash);
    return 1;
  });
}

extern "C" int jGdcSetPenCap(HGDC handle, int32_t cap) {
  return WithContext(handle, [&](GdcContext *gdc) {
    // MakePen uses the cap as an index into a table of three, after handling the hairline value
    // separately; this test keeps the index in range.
    if ((cap < 0 || cap > 2) && cap != GDC_CAP_HAIRLINE) return 0;
    gdc->penStyle.cap = cap;
    return 1;
  });
}

extern "C" int jGdcSetPenJoin(HGDC handle, int32_t join) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (join < 0 || join > 2) return 0;
    gdc->penStyle.join = join;
    return 1;
  });
}

extern "C" int jGdcSetMiterLimit(HGDC handle, float limit) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!Finite(limit) || limit < 1.0f || limit > 1000.0f) return 0;
    gdc->penStyle.miterLimit = limit;
    return 1;
  });
}

extern "C" int jGdcSetBmpCsp(HGDC handle, int32_t space) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (space <= 0 || space > 255) return 0;
    gdc->bmpSpace = space;
    return 1;
  });
}

// The corners run bottom-left, top-left, top-right, bottom-right and may describe a turned image.
// The bitmap is parsed before anything is appended, so a damaged one leaves the list unchanged.
extern "C" int jGdcCreateBmp(HGDC handle, const void *bmp, const GdcPoint *corners, const void *blend) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!bmp || !corners) return 0;
    for (int i = 0; i < 4; ++i)
      if (!Finite(corners[i].x) || !Finite(corners[i].y)) return 0;
    auto bitmap = std::make_unique<GdcBitmap>();
    if (!GdcBitmapFromBmp(bmp, gdc->bmpSpace, bitmap.get())) return 0;
    if (blend) {
      const uint8_t *b = static_cast<const uint8_t *>(blend);
      // The bytes follow GDI's BLENDFUNCTION: byte 2 is the constant alpha and byte 3 the alpha
      // format. Without format 1 PutTexel ignores the constant as well and the image lands opaque.
      // With it, a constant of 128 over a texel alpha of 255 gives 128.
      bitmap->blend = b[3] == 1;
      bitmap->constantAlpha = b[2];
    }
    memcpy(bitmap->corners, corners, sizeof bitmap->corners);
    GdcObject &object = Append(gdc, GdcObjectKind::kBitmap);
    BoxOfCorners(corners, &object.box);
    object.bitmap = std::move(bitmap);
    return 1;
  });
}

extern "C" int jGdcCreateEmf(HGDC handle, const void *bits, int32_t size, float x0, float y0, float x1, float y1) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!bits || size < (int32_t)sizeof(ENHMETAHEADER)) return 0;
    if (!Finite(x0) || !Finite(y0) || !Finite(x1) || !Finite(y1) || x0 == x1 || y0 == y1) return 0;
    // The header's own size must agree with the bytes given.
    const ENHMETAHEADER *head = static_cast<const ENHMETAHEADER *>(bits);
    if (head->iType != EMR_HEADER || head->dSignature != ENHMETA_SIGNATURE || head->nBytes > (DWORD)size) return 0;
    auto metafile = std::make_unique<GdcMetafile>();
    const uint8_t *b = static_cast<const uint8_t *>(bits);
    // Only the length stated in the header is kept: from 5000 bytes given with nBytes 4800, the
    // last 200 are dropped.
    metafile->bits.assign(b, b + head->nBytes);
    // The sides are sorted, so swapped coordinates never mirror a metafile, unlike an image file
    // given with x0 above x1.
    metafile->x0 = x0 < x1 ? x0 : x1;
    metafile->x1 = x0 < x1 ? x1 : x0;
    metafile->y0 = y0 < y1 ? y0 : y1;
    metafile->y1 = y0 < y1 ? y1 : y0;
    GdcObject &object = Append(gdc, GdcObjectKind::kMetafile);
    object.box.Add(x0, y0);
    object.box.Add(x1, y1);
    object.metafile = std::move(metafile);
    return 1;
  });
}

extern "C" int jGdcDrawImageFileEx(HGDC handle, const char *path, HREGS store, float x0, float y0, float x1,
                                   float y1) {
  return WithContext(handle, [&](GdcContext *gdc) { return AddImageFile(gdc, path, store, x0, y0, x1, y1); });
}

// rect holds x0, y0, x1, y1 in millimetres. Both integer arguments are ignored, and the file is
// opened without loader options.
extern "C" int jGdcDrawImageLoader(HGDC handle, const char *path, int32_t, const float *rect, int32_t) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!rect) return 0;
    return AddImageFile(gdc, path, nullptr, rect[0], rect[1], rect[2], rect[3]);
  });
}

// Text is carried in the list for jGdcGetObjectText. It draws nothing, and its empty box keeps it
// out of the extent.
extern "C" int jGdcAppendXmlText(HGDC handle, const char *text) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!text) return 0;
    Append(gdc, GdcObjectKind::kText).text = text;
    return 1;
  });
}

// Takes the lock itself because WithContext reports failure as 0, which here would look like an
// empty list; an invalid context gives -1.
extern "C" int32_t jGdcGetObjectNum(HGDC handle) {
  if (!GdcValid(handle)) return -1;
  GdcContext *gdc = reinterpret_cast<GdcContext *>(handle);
  EnterCriticalSection(&gdc->lock);
  int32_t n = (int32_t)gdc->objects.size();
  LeaveCriticalSection(&gdc->lock);
  return n;
}

// The extent is in device pixels with y going up, so top is the larger value. A list without boxes
// succeeds with an all-zero rectangle.
extern "C" int jGdcGetExtent(HGDC handle, RECT *extent) {
  if (!extent) return 0;
  return WithContext(handle, [&](GdcContext *gdc) {
    GdcBox all;
    for (const GdcObject &object : gdc->objects)
      if (!object.box.empty) {
        all.Add(object.box.x0, object.box.y0);
        all.Add(object.box.x1, object.box.y1);
      }
    *extent = RECT{0, 0, 0, 0};
    if (all.empty) return 1;
    const double kLimit = 1e9;
    // Converting a double outside the range of LONG is undefined, so the value is held to a
    // thousand million either way first.
    auto clamp = [&](double v) { return (LONG)(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v); };
    // Sides are rounded outwards so that partly covered pixels count: at 10 dots per mm, 1.26 to
    // 2.31 mm becomes 12 to 24.
    extent->left = clamp(floor(all.x0 * gdc->dotsX));
    extent->bottom = clamp(floor(all.y0 * gdc->dotsY));
    extent->right = clamp(ceil(all.x1 * gdc->dotsX));
    extent->top = clamp(ceil(all.y1 * gdc->dotsY));
    return 1;
  });
}

// The text still belongs to the context. The pointer may go stale as soon as an object is
// appended, since the vector can move its strings, and it does so when the list is cleared or the
// context closed. Other kinds and indexes out of range give null.
extern "C" const char *jGdcGetObjectText(HGDC handle, int32_t index) {
  if (!GdcValid(handle)) return nullptr;
  GdcContext *gdc = reinterpret_cast<GdcContext *>(handle);
  const char *text = nullptr;
  EnterCriticalSection(&gdc->lock);
  if (index >= 0 && (size_t)index < gdc->objects.size() && gdc->objects[index].kind == GdcObjectKind::kText)
    text = gdc->objects[index].text.c_str();
  LeaveCriticalSection(&gdc->lock);
  return text;
}

// The buffer must hold (x1 - x0) * (y1 - y0) pixels; its first row is the one just below y1, as y
// goes up.
extern "C" int jGdcDraw(HGDC handle, GdcPixel *buffer, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        int32_t space) {
  if (!buffer || x1 <= x0 || y1 <= y0 || (space != RENDCOL_RGB && space != RENDCOL_CMYK)) return 0;
  // The differences are taken in 64 bits because extreme corners would overflow 32; GdcRender can
  // then subtract in 32 bits.
  if ((int64_t)x1 - x0 > (1 << 24) || (int64_t)y1 - y0 > (1 << 24)) return 0;
  return WithContext(handle, [&](GdcContext *gdc) {
    if (!GdcRender(gdc, buffer, x0, y0, x1, y1, space)) return 0;
    // Runs once over the finished buffer, so each CMYK pixel is mapped a single time however many
    // objects crossed it. The table holds 256 bytes per channel in the order K, C, M, Y: a cyan of
    // 128 is looked up at 256 + 128 = 384. RGB pixels and untouched background are skipped.
    if (!gdc->transfer.empty()) {
      const uint8_t *table = gdc->transfer.data();
      const size_t count = (size_t)(x1 - x0) * (size_t)(y1 - y0);
      for (size_t i = 0; i < count; ++i) {
        GdcPixel &p = buffer[i];
        if (p.kind != RENDCOL_CMYK) continue;
        for (int k = 0; k < 4; ++k) p.value[k] = table[k * 256 + p.value[k]];
      }
    }
    return 1;
  });
}

// Copies GDC_TRANSFER_SIZE bytes from the table, so the caller may free it afterwards; null
// removes the transfer. It acts at drawing time and therefore also on objects already in the list.
bool GdcSetTransfer(HGDC handle, const uint8_t *table) {
  return WithContext(handle, [&](GdcContext *gdc) {
    if (table)
      gdc->transfer.assign(table, table + GDC_TRANSFER_SIZE);
    else
      gdc->transfer.clear();
    return 1;
  }) != 0;
}
