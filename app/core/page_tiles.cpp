// The sheet layouts: the job's image on a sheet of SW x SH with margins.
// The tile layout places NUM copies in a grid and sends the sheet as one
// page; the step-and-repeat layout draws the image once and adds the
// STEP_N_REPEAT job text, from which the printer driver repeats the image
// over the sheet itself:
//
//   <STEP_N_REPEAT>area=x0,y0,x1,y1;width=w;height=h;xlap=a;ylap=b;invert=n</STEP_N_REPEAT>
//
// area: the image box in page coordinates; width, height: the sheet less
// its margins; xlap, ylap: LAPX, LAPY; invert: INVERT. Reals "%.2f".
//
// The grid: w0, h0 the box's size; columns = (sheet width - OFS_LEFT -
// OFS_RIGHT + DISX) / (w0 + DISX) truncated; rows = NUM / columns rounded
// up; tile (r, c) is the box moved c x (w0 + DISX) right and r x (h0 +
// DISY) down. A row whose top lies below the bottom margin, and every row
// after it, is not used; the walk ends once NUM tiles are counted.
#include <math.h>
#include <stdio.h>

#include "page_compose_internal.h"

namespace {

struct TileGrid {
  int64_t columns = 0;
  int64_t rows = 0;
  float stepX = 0, stepY = 0;
  float bottomLimit = 0;
};

TileGrid GridOf(const PrintLayoutParam &l, const FloatRect &box, const FloatRect &page) {
  TileGrid g;
  float w0 = box.x1 - box.x0, h0 = box.y1 - box.y0;
  g.stepX = w0 + l.DISX;
  g.stepY = h0 + l.DISY;
  g.bottomLimit = page.y0 + l.OFS_BOTTOM;
  float across = (page.x1 - page.x0) - l.OFS_LEFT - l.OFS_RIGHT + l.DISX;
  float columns = g.stepX > 0 ? across / g.stepX : 0.0f;
  if (!(columns >= 1.0f)) return g;   // also NaN: no column
  // More columns than tiles change nothing: the first row ends the walk.
  int64_t limit = l.NUM > 0 ? l.NUM : 1;
  g.columns = columns >= (float)limit ? limit : (int64_t)columns;
  g.rows = (g.columns + l.NUM - 1) / g.columns;
  return g;
}

// Walks the tiles that fit, in rows from the top: visit(tile) returns
// false to stop. The number of tiles visited.
template <typename Visit>
int32_t WalkTiles(const PrintLayoutParam &l, const FloatRect &box, const TileGrid &g, Visit visit) {
  int32_t counted = 0;
  for (int64_t r = 0; r < g.rows; ++r) {
    float top = box.y1 - (float)r * g.stepY;
    if (top < g.bottomLimit) break;
    for (int64_t c = 0; c < g.columns; ++c) {
      float dx = (float)c * g.stepX, dy = (float)r * g.stepY;
      FloatRect tile{box.x0 + dx, box.y0 - dy, box.x1 + dx, box.y1 - dy};
      if (!visit(tile)) return counted;
      if (++counted >= l.NUM) return counted;
    }
  }
  return counted;
}

}  // namespace

bool HasSheetMargins(const JobRecord *job) {
  int32_t kind = JobLayoutKind(job);
  return kind == PAGE_LAYOUT_TILE || kind == PAGE_LAYOUT_STEP_REPEAT;
}

FloatRect *SheetBox(FloatRect *buffer, PrintDevice *device) {
  if (!buffer) return nullptr;
  *buffer = FloatRect{0, 0, 0, 0};
  if (device && device->job) *buffer = FloatRect{0, -device->job->realHeight, device->job->realWidth, 0};
  return buffer;
}

int32_t SheetPages(PrintDevice *device, const FloatRect *box, RectArray *pages) {
  if (!device || !device->job || !box || !pages) return -1;
  const PrintLayoutParam &l = device->job->layout;
  FloatRect sheet{box->x0 - l.OFS_LEFT, box->y1 - l.SH + l.OFS_TOP, box->x0 + l.SW - l.OFS_LEFT, box->y1 + l.OFS_TOP};
  return RectArrayAppend(pages, &sheet) ? 1 : -1;
}

int TileDraw(PrintDevice *device, const FloatRect *box, const FloatRect *page) {
  HGDC gdc = PassContext(device);
  if (!gdc || !device->imageDrawer || !device->job || !box || !page || FloatRectIsEmpty(box)) return 0;
  const PrintLayoutParam &l = device->job->layout;
  TileGrid grid = GridOf(l, *box, *page);
  if (grid.columns <= 0) return 1;   // wider than the sheet: the sheet goes out empty
  jGdcSetLayer(gdc, 0);
  if (!RectPath(gdc, page, PAGE_PATH_MASK)) return 0;
  int result = 0;
  WalkTiles(l, *box, grid, [&](const FloatRect &tile) {
    result = device->imageDrawer(device->job, device->device, &tile) ? 1 : 0;
    return result == 1;
  });
  jGdcSetLayer(gdc, 0);
  jGdcRewindMask(gdc);
  return result;
}

int32_t TileItems(PrintDevice *device, const FloatRect *box, const FloatRect *page, RectArray *items) {
  if (!device || !device->job || !box || !page || !items) return -1;
  if (FloatRectIsEmpty(box)) return 0;
  const PrintLayoutParam &l = device->job->layout;
  TileGrid grid = GridOf(l, *box, *page);
  if (grid.columns <= 0) return 1;
  bool appended = true;
  int32_t n = WalkTiles(l, *box, grid, [&](const FloatRect &tile) {
    FloatRect item = tile;
    if (item.y0 < grid.bottomLimit) item.y0 = grid.bottomLimit;
    appended = RectArrayAppend(items, &item) == 1;
    return appended;
  });
  return appended ? n : -1;
}

int StepRepeatText(const JobRecord *job, const FloatRect *box, const FloatRect *page, char *text, int size) {
  if (!job || !box || !page || !text || size < 1) return 0;
  const PrintLayoutParam &l = job->layout;
  char piece[128];
  text[0] = '\0';
  StrCatN(text, size, "<STEP_N_REPEAT>");
  snprintf(piece, sizeof piece, "area=%.2f,%.2f,%.2f,%.2f;", box->x0, box->y0, box->x1, box->y1);
  StrCatN(text, size, piece);
  snprintf(piece, sizeof piece, "width=%.2f;height=%.2f;", (page->x1 - page->x0) - l.OFS_LEFT - l.OFS_RIGHT,
           (page->y1 - page->y0) - l.OFS_TOP - l.OFS_BOTTOM);
  StrCatN(text, size, piece);
  snprintf(piece, sizeof piece, "xlap=%.2f;ylap=%.2f;", l.LAPX, l.LAPY);
  StrCatN(text, size, piece);
  snprintf(piece, sizeof piece, "invert=%d", (int)l.INVERT);
  StrCatN(text, size, piece);
  StrCatN(text, size, "</STEP_N_REPEAT>");
  return 1;
}

int StepRepeatDraw(PrintDevice *device, const FloatRect *box, const FloatRect *page) {
  HGDC gdc = PassContext(device);
  if (!gdc || !device->imageDrawer || !device->job || !box || !page) return 0;
  if (!device->imageDrawer(device->job, device->device, box)) return 0;
  char text[1024];
  StepRepeatText(device->job, box, page, text, sizeof text);
  return jGdcAppendXmlText(gdc, text) ? 1 : 0;
}

int32_t StepRepeatItems(PrintDevice *device, const FloatRect *box, const FloatRect *page, RectArray *items) {
  if (!device || !device->job || !box || !page || !items) return -1;
  const PrintLayoutParam &l = device->job->layout;
  FloatRect area{page->x0 + l.OFS_LEFT, page->y0 + l.OFS_BOTTOM, page->x1 - l.OFS_RIGHT, page->y1 - l.OFS_TOP};
  return RectArrayAppend(items, &area) ? 1 : -1;
}
