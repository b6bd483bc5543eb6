// Crop marks, colour strip and print information: what a page gets around
// its content. Each of them lies outside the page rectangle the layout made
// and grows that rectangle in place, so the device receives a page that
// also covers them.
//
// Mark shapes (mm), filled black, placed at an item's corners by a matrix
// {a, b, c, d, e, f}: x' = a x + b y + e, y' = c x + d y + f.
//
//   corner L (styles 1, 3)          bar (style 2)
//        +-+                          3            12
//        | |  arm 11, line 0.4        +------------+  0.3 thick, 3 away
//        | +--------+                 +------------+  from the corner
//        +----------+
//
// Style 1 puts the L outside every corner, its arms running away from the
// item along its edges; style 2 continues every edge outward with a bar;
// style 3 puts the L inside the corner.
//
// The information lines are metafiles of text at 72 units to the inch, so
// a text n units wide is n x 25.4 / 72 mm.
#include <stdio.h>
#include <string.h>

#include "app_context.h"
#include "no_throw.h"
#include "page_compose_internal.h"

namespace {

const float kLineWidth = 0.4f, kArm = 11.0f;
const FloatPoint kCornerL[7] = {{-kLineWidth / 2, -kLineWidth / 2}, {kArm, -kLineWidth / 2}, {kArm, kLineWidth / 2},
                                {kLineWidth / 2, kLineWidth / 2},   {kLineWidth / 2, kArm},  {-kLineWidth / 2, kArm},
                                {-kLineWidth / 2, -kLineWidth / 2}};
const FloatPoint kBar[5] = {{3, -0.15f}, {12, -0.15f}, {12, 0.15f}, {3, 0.15f}, {3, -0.15f}};

// A placement: the rotation part and which corner of the item it sits on.
struct Placement {
  float a, b, c, d;
  bool right, top;
};

const Placement kOuterCorners[4] = {
    {1, 0, 0, 1, true, true}, {0, -1, 1, 0, false, true}, {-1, 0, 0, -1, false, false}, {0, 1, -1, 0, true, false}};
const Placement kCornerBars[8] = {
    {1, 0, 0, 1, true, true},     {1, 0, 0, 1, true, false},   {0, -1, 1, 0, false, true}, {0, -1, 1, 0, true, true},
    {-1, 0, 0, -1, false, false}, {-1, 0, 0, -1, false, true}, {0, 1, -1, 0, true, false}, {0, 1, -1, 0, false, false}};
const Placement kInnerCorners[4] = {
    {1, 0, 0, 1, false, false}, {0, -1, 1, 0, true, false}, {-1, 0, 0, -1, true, true}, {0, 1, -1, 0, false, true}};

// More metre labels than this down one sheet are not written.
const int32_t kMaxMetreLabels = 100000;

int DrawMarks(PrintDevice *device, const FloatRect *item, FloatRect *page, const FloatPoint *shape, int32_t points,
              const Placement *placements, int32_t count) {
  HGDC gdc = PassContext(device);
  if (!gdc || !item || FloatRectIsEmpty(item)) return 0;
  SetFillColour(gdc, RENDCOL_RGB, 0);
  FloatPoint placed[8];
  for (int32_t i = 0; i < count; ++i) {
    const Placement &p = placements[i];
    float matrix[6] = {p.a, p.b, p.c, p.d, p.right ? item->x1 : item->x0, p.top ? item->y1 : item->y0};
    TransformPoints(matrix, placed, shape, points);
    if (!PolygonPath(gdc, placed, points, PAGE_PATH_FILL)) return 0;
    if (page)
      for (int32_t k = 0; k < points; ++k) jMinMaxJudge(&page->x0, placed[k].x, placed[k].y);
  }
  return 1;
}

int OuterCornerMarks(PrintDevice *device, const FloatRect *item, FloatRect *page) {
  return DrawMarks(device, item, page, kCornerL, 7, kOuterCorners, 4);
}

int CornerBars(PrintDevice *device, const FloatRect *item, FloatRect *page) {
  return DrawMarks(device, item, page, kBar, 5, kCornerBars, 8);
}

int InnerCornerMarks(PrintDevice *device, const FloatRect *item, FloatRect *page) {
  return DrawMarks(device, item, page, kCornerL, 7, kInnerCorners, 4);
}

int NoMarks(PrintDevice *device, const FloatRect *item, FloatRect *) { return device && item ? 1 : 0; }

// The information font, or the system's message font at the same height.
HFONT InformationFont() {
  HFONT font = CreateFontA(11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, NULL);
  if (font) return font;
  NONCLIENTMETRICSA metrics;
  memset(&metrics, 0, sizeof metrics);
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return NULL;
  metrics.lfMessageFont.lfHeight = 11;
  return CreateFontIndirectA(&metrics.lfMessageFont);
}

// The enhanced metafile of one line of text in the box (0, 0) - (w, h):
// white behind, the text filled as a path.
HENHMETAFILE TextMetafile(const char *text, HFONT font, COLORREF colour, SIZE *size) {
  HDC dc = CreateEnhMetaFileA(NULL, NULL, NULL, NULL);
  if (!dc) return NULL;
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT box = {0, 0, 0, 0};
  DrawTextA(dc, text, -1, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  OffsetRect(&box, -box.left, -box.top);
  size->cx = box.right;
  size->cy = box.bottom;
  if (box.right > 0 && box.bottom > 0) {
    IntersectClipRect(dc, 0, 0, box.right, box.bottom);
    FillRect(dc, &box, (HBRUSH)GetStockObject(WHITE_BRUSH));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = brush ? SelectObject(dc, brush) : NULL;
    if (BeginPath(dc)) {
      DrawTextA(dc, text, -1, &box, DT_SINGLELINE | DT_NOPREFIX);
      EndPath(dc);
      FillPath(dc);
    }
    if (oldBrush) SelectObject(dc, oldBrush);
    if (brush) DeleteObject(brush);
    SetBkMode(dc, oldMode);
    SelectClipRgn(dc, NULL);
  }
  SelectObject(dc, oldFont);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  if (emf && (size->cx <= 0 || size->cy <= 0)) {
    DeleteEnhMetaFile(emf);
    emf = NULL;
  }
  return emf;
}

int WriteLine(HGDC gdc, const char *text, HFONT font, float x, float y, FloatRect *out) {
  return TextToEmf(gdc, text, font, RGB(0, 0, 0), x, y, out);
}

int InfoLines(PrintDevice *device, FloatRect *page, HFONT font) {
  HGDC gdc = PassContext(device);
  const JobRecord *job = device->job;
  float left = HasSheetMargins(job) ? job->layout.OFS_LEFT : 0.0f;
  char text[512];
  FloatRect line;

  if (JobLayoutKind(job) == PAGE_LAYOUT_STEP_REPEAT) {
    float x = page->x1 + 3;
    for (int32_t n = 1; n <= kMaxMetreLabels; ++n) {
      float y = page->y1 - 1000.0f * (float)n;
      if (!(y >= page->y0 + 4)) break;
      snprintf(text, sizeof text, "%dm", (int)n);
      if (!WriteLine(gdc, text, font, x, y, &line)) return 0;
      if (line.x1 > page->x1) page->x1 = line.x1;
    }
  }
  if (PrintInfoCounterText(device, text, sizeof text)) {
    if (!WriteLine(gdc, text, font, page->x0 + left, page->y0 - 3, &line)) return 0;
    left += line.x1 - line.x0;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  char formatted[1024];
  snprintf(formatted, sizeof formatted, AppLangConv("%04d-%02d-%02d %02d:%02d:%02d [%s]"), now.wYear, now.wMonth,
           now.wDay, now.wHour, now.wMinute, now.wSecond, job->sourceFile);
  StrCopyN(text, sizeof text, formatted);
  if (!WriteLine(gdc, text, font, page->x0 + left, page->y0 - 3, &line)) return 0;
  page->y0 = line.y0;

  MachineEntry *machine = device->device->machine;
  int32_t length = machine ? jPdeviceGetSetupText(machine, NULL) : 0;
  if (length <= 0) return 1;
  char *setup = static_cast<char *>(jMemAlloc((DWORD)length + 1));
  if (!setup) return 0;
  int result = 0;
  if (jPdeviceGetSetupText(machine, setup) > 0) {
    setup[length] = '\0';
    result = WriteLine(gdc, setup, font, page->x0 + left, page->y0, &line);
    if (result) page->y0 = line.y0;
  }
  jMemFree(setup);
  return result;
}

}  // namespace

extern "C" int TransformPoints(const float *matrix, FloatPoint *destination, const FloatPoint *source, int32_t count) {
  if (!matrix || !destination || !source || count < 1) return 0;
  for (int32_t i = 0; i < count; ++i) {
    float x = source[i].x, y = source[i].y;
    destination[i].x = matrix[0] * x + matrix[1] * y + matrix[4];
    destination[i].y = matrix[2] * x + matrix[3] * y + matrix[5];
  }
  return 1;
}

extern "C" PageMarkProc PageMarkProcOf(int32_t tombo) {
  switch (tombo) {
    case 1:
      return OuterCornerMarks;
    case 2:
      return CornerBars;
    case 3:
      return InnerCornerMarks;
    default:
      return NoMarks;
  }
}

extern "C" int ColourStrip(PrintDevice *device, FloatRect *page) {
  HGDC gdc = PassContext(device);
  if (!gdc || !device->job || !page) return 0;
  const PrintLayoutParam &l = device->job->layout;
  bool margins = HasSheetMargins(device->job);
  float left = margins ? l.OFS_LEFT : 0.0f, top = margins ? l.OFS_TOP : 0.0f, bottom = margins ? l.OFS_BOTTOM : 0.0f;
  float x = page->x0 - l.STRIPE_DIS - 4 * l.STRIPE_W;
  int64_t density = (int64_t)l.STRIPE_DEN * 255 / 100;
  uint32_t v = density < 0 ? 0 : density > 255 ? 255 : (uint32_t)density;
  // Black, cyan, magenta, yellow as PackedCmyk (C << 24 | M << 16 | Y << 8 | K).
  const uint32_t inks[4] = {v, v << 24, v << 16, v << 8};
  for (int i = 0; i < 4; ++i) {
    FloatRect patch{x + left + (float)i * l.STRIPE_W, page->y0 + bottom, x + left + (float)(i + 1) * l.STRIPE_W,
                    page->y1 - top};
    SetFillColour(gdc, RENDCOL_CMYK, inks[i]);
    if (!RectPath(gdc, &patch, PAGE_PATH_FILL)) return 0;
  }
  page->x0 = x;
  return 1;
}

extern "C" int PrintInfoText(PrintDevice *device, FloatRect *page) {
  if (!PassContext(device) || !device->job || !page) return 0;
  HFONT font = InformationFont();
  if (!font) return 0;
  int result = NoThrowAt(__func__, 0, [&] { return InfoLines(device, page, font); });
  DeleteObject(font);
  return result;
}

extern "C" int PageExtras(PrintDevice *device, FloatRect *page) {
  if (!device || !device->job || !page) return 0;
  const PrintLayoutParam &l = device->job->layout;
  if (l.STRIPE && !ColourStrip(device, page)) return 0;
  if (l.PRINT_INFO && !PrintInfoText(device, page)) return 0;
  return 1;
}

extern "C" int TextToEmf(HGDC gdc, const char *text, HFONT font, COLORREF colour, float x, float y, FloatRect *out) {
  if (!gdc || !text || !text[0] || !font) return 0;
  SIZE size;
  HENHMETAFILE emf = TextMetafile(text, font, colour, &size);
  if (!emf) return 0;
  float width = (float)size.cx * 25.4f / 72.0f, height = (float)size.cy * 25.4f / 72.0f;
  FloatRect placed{x, y - height, x + width, y};
  int result = 0;
  UINT bytes = GetEnhMetaFileBits(emf, 0, NULL);
  void *bits = bytes ? jMemAlloc(bytes) : NULL;
  if (bits && GetEnhMetaFileBits(emf, bytes, static_cast<BYTE *>(bits)) == bytes)
    result = jGdcCreateEmf(gdc, bits, (int32_t)bytes, placed.x0, placed.y0, placed.x1, placed.y1) ? 1 : 0;
  if (bits) jMemFree(bits);
  DeleteEnhMetaFile(emf);
  if (result && out) *out = placed;
  return result;
}

int PrintInfoCounterText(const PrintDevice *device, char *text, int size) {
  if (!text || size < 1) return 0;
  text[0] = '\0';
  if (!device || device->copies <= 1) return 0;
  // The copy being printed, not the pages output so far: a divided job
  // outputs several pages per copy.
  char formatted[512];
  snprintf(formatted, sizeof formatted, AppLangConv("[ %d / %d ]"), (int)device->copyIndex + 1, (int)device->copies);
  StrCopyN(text, size, formatted);
  return 1;
}
