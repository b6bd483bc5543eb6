// The frame of the page composition: rectangle arrays, the callback table
// of a pass, the single and division layouts, the path helpers and the
// output step that sends one page to the device as one document.
//
// Single layout: the image box hangs from the origin, (0, -h, w, 0); the
// paper is placed so that the box's top-left corner lies OFSX right of and
// OFSY below the paper's top-left corner. Division layout: the box lies in
// the frame of reference of the partition frames (by REV and ROTATE) and
// every selected part is a page of its own, in row-major order.
#include <math.h>
#include <string.h>

#include "page_compose_internal.h"

namespace {

// Items of a RectArray that one jMemAlloc block can hold.
const int32_t kRectArrayLimit = 0x7FFFFFFF / (int32_t)sizeof(FloatRect);

FloatRect *NewItems(int32_t capacity) {
  if (capacity < 1 || capacity > kRectArrayLimit) return nullptr;
  return static_cast<FloatRect *>(jMemAlloc((DWORD)capacity * (DWORD)sizeof(FloatRect)));
}

bool Finite(const FloatRect &r) { return isfinite(r.x0) && isfinite(r.y0) && isfinite(r.x1) && isfinite(r.y1); }

// The box buffer cleared and the job's image as output on a single sheet
// or divided: its real size, exchanged when the data is rotated. False
// without a job.
bool OutputSize(FloatRect *buffer, const PrintDevice *device, float *w, float *h) {
  *buffer = FloatRect{0, 0, 0, 0};
  if (!device || !device->job) return false;
  const JobRecord *job = device->job;
  bool rotated = job->layout.ROTATE == 1;
  *w = rotated ? job->realHeight : job->realWidth;
  *h = rotated ? job->realWidth : job->realHeight;
  return true;
}

// ---------------------------------------------------------------------
// Single layout

FloatRect *SingleBox(FloatRect *buffer, PrintDevice *device) {
  float w, h;
  if (!buffer) return nullptr;
  if (!OutputSize(buffer, device, &w, &h)) return buffer;
  const PrintLayoutParam &l = device->job->layout;
  if (l.SCFLG) {
    w = w * (float)l.SCALE / 100.0f;
    h = h * (float)l.SCALE / 100.0f;
  }
  *buffer = FloatRect{0, -h, w, 0};
  return buffer;
}

int32_t SinglePages(PrintDevice *device, const FloatRect *box, RectArray *pages) {
  if (!device || !device->job || !box || !pages) return -1;
  const PrintLayoutParam &l = device->job->layout;
  FloatRect paper{-l.OFSX, -l.PH + l.OFSY, l.PW - l.OFSX, l.OFSY};
  return RectArrayAppend(pages, &paper) ? 1 : -1;
}

// The visible part of the image: what the crop marks frame.
int32_t BoxOnPage(PrintDevice *device, const FloatRect *box, const FloatRect *page, RectArray *items) {
  if (!device || !box || !page || !items) return -1;
  FloatRect visible;
  if (!FloatRectIntersect(&visible, box, page)) return 0;
  return RectArrayAppend(items, &visible) ? 1 : -1;
}

// ---------------------------------------------------------------------
// Division layout

// The parts SELECT and FRAME describe: XNUM x YNUM within the record.
bool PartsFitRecord(const PrintLayoutParam &l) {
  return l.XNUM >= 0 && l.YNUM >= 0 && (int64_t)l.XNUM * l.YNUM <= PRINT_LAYOUT_MAX_PARTS;
}

FloatRect *DivisionBox(FloatRect *buffer, PrintDevice *device) {
  float w, h;
  if (!buffer) return nullptr;
  if (!OutputSize(buffer, device, &w, &h)) return buffer;
  const PrintLayoutParam &l = device->job->layout;
  bool rev = l.REV == 1, rotate = l.ROTATE == 1;
  if (rev && rotate)
    *buffer = FloatRect{-w, -h, 0, 0};
  else if (rev || rotate)
    *buffer = FloatRect{-w, 0, 0, h};
  else
    *buffer = FloatRect{0, 0, w, h};
  return buffer;
}

int32_t DivisionPages(PrintDevice *device, const FloatRect *box, RectArray *pages) {
  if (!device || !device->job || !box || !pages) return -1;
  const PrintLayoutParam &l = device->job->layout;
  // A hand-edited layout could name more parts than the record holds.
  if (!PartsFitRecord(l)) return -1;
  int32_t n = 0;
  for (int32_t y = 0; y < l.YNUM; ++y)
    for (int32_t x = 0; x < l.XNUM; ++x) {
      int32_t i = y * l.XNUM + x;
      if (!l.SELECT[i]) continue;
      FloatRect part{l.FRAME[i][0], l.FRAME[i][1], l.FRAME[i][2], l.FRAME[i][3]};
      FloatRectNormalize(&part);
      if (!RectArrayAppend(pages, &part)) return -1;
      ++n;
    }
  return n;
}

// ---------------------------------------------------------------------
// Output step, the same for every layout

int OutputPage(PrintDevice *device, const FloatRect *page) {
  if (!device || !device->device || !page || !Finite(*page)) return 0;
  PrintDeviceRecord *d = device->device;
  DeviceRect rect{page->x0, page->y0, page->x1, page->y1};
  if (!jPdeviceSetup(d) || !jPdeviceStartDoc(d)) return 0;
  int result = 0;
  if (jPdeviceStartPage(d, &rect)) {
    result = jPdeviceDrawPage(d, &rect) ? 1 : 0;
    jPdeviceEndPage(d, result ? 0 : 1);
  }
  jPdeviceEndDoc(d);
  if (result) ++device->pagesOutput;
  return result;
}

}  // namespace

// ---------------------------------------------------------------------
// Rectangle arrays

extern "C" RectArray *RectArrayCreate(int32_t capacity) {
  FloatRect *items = NewItems(capacity);
  if (!items) return nullptr;
  RectArray *array = static_cast<RectArray *>(jMemAlloc(sizeof(RectArray)));
  if (!array) {
    jMemFree(items);
    return nullptr;
  }
  array->count = 0;
  array->capacity = capacity;
  array->items = items;
  return array;
}

extern "C" int RectArrayReset(RectArray *array) {
  if (!array || !array->items) return 0;
  memset(array->items, 0, (size_t)array->capacity * sizeof(FloatRect));
  array->count = 0;
  return 1;
}

extern "C" void RectArrayFree(RectArray *array) {
  if (!array) return;
  if (array->items) jMemFree(array->items);
  jMemFree(array);
}

extern "C" int RectArrayGrow(RectArray *array, int32_t extra) {
  if (!array || !array->items || extra < 1 || array->capacity > kRectArrayLimit - extra) return 0;
  FloatRect *items = NewItems(array->capacity + extra);
  if (!items) return 0;
  memcpy(items, array->items, (size_t)array->count * sizeof(FloatRect));
  jMemFree(array->items);
  array->items = items;
  array->capacity += extra;
  return 1;
}

extern "C" int RectArrayAppend(RectArray *array, const FloatRect *rect) {
  if (!array || !array->items || !rect) return 0;
  if (array->count >= array->capacity && !RectArrayGrow(array, array->capacity)) return 0;
  array->items[array->count++] = *rect;
  return 1;
}

extern "C" FloatRect *RectArrayGet(RectArray *array, int32_t index, FloatRect *out) {
  if (!array || !array->items || index < 0 || index >= array->count) return nullptr;
  if (out) *out = array->items[index];
  return &array->items[index];
}

// ---------------------------------------------------------------------
// Drawing helpers

extern "C" int RectPath(HGDC gdc, const FloatRect *rect, int32_t mode) {
  if (!gdc || !rect) return 0;
  // Five points: the figure runs back to its first corner.
  FloatPoint corners[5] = {{rect->x0, rect->y0}, {rect->x1, rect->y0}, {rect->x1, rect->y1}, {rect->x0, rect->y1},
                           {rect->x0, rect->y0}};
  return PolygonPath(gdc, corners, 5, mode);
}

extern "C" int PolygonPath(HGDC gdc, const FloatPoint *points, int32_t count, int32_t mode) {
  if (!gdc || !points || count < 3) return 0;
  if (!jGdcBeginPath(gdc, count)) return 0;
  jGdcMoveTo(gdc, points[0].x, points[0].y);
  for (int32_t i = 1; i < count; ++i) jGdcLineTo(gdc, points[i].x, points[i].y);
  jGdcClosePath(gdc);
  return jGdcEndPath(gdc, mode);
}

extern "C" int SetFillColour(HGDC gdc, int32_t space, uint32_t colour) {
  if (!gdc) return 0;
  jGdcSetFillColorEx(gdc, space, colour, 0);
  return 1;
}

HGDC PassContext(const PrintDevice *device) {
  return device && device->device ? device->device->drawingContext : nullptr;
}

int MaskedDraw(PrintDevice *device, const FloatRect *box, const FloatRect *page) {
  HGDC gdc = PassContext(device);
  if (!gdc || !device->imageDrawer || !device->job || !box || !page) return 0;
  jGdcSetLayer(gdc, 0);
  if (!RectPath(gdc, page, PAGE_PATH_MASK)) return 0;
  int result = device->imageDrawer(device->job, device->device, box) ? 1 : 0;
  jGdcSetLayer(gdc, 0);
  jGdcRewindMask(gdc);
  return result;
}

// ---------------------------------------------------------------------
// The table of a pass

extern "C" PageCallbackTable *PageCallbackTableCreate(const JobRecord *job) {
  int32_t kind = JobLayoutKind(job);
  if (kind < 0) return nullptr;
  if (kind == PAGE_LAYOUT_DIVISION && !PartsFitRecord(job->layout)) return nullptr;
  PageCallbackTable *table = static_cast<PageCallbackTable *>(jMemAlloc(sizeof(PageCallbackTable)));
  if (!table) return nullptr;
  switch (kind) {
    case PAGE_LAYOUT_SINGLE:
      *table = PageCallbackTable{SingleBox, SinglePages, MaskedDraw, BoxOnPage, nullptr, nullptr, nullptr};
      break;
    case PAGE_LAYOUT_TILE:
      *table = PageCallbackTable{SheetBox, SheetPages, TileDraw, TileItems, nullptr, nullptr, nullptr};
      break;
    case PAGE_LAYOUT_STEP_REPEAT:
      *table = PageCallbackTable{SheetBox, SheetPages, StepRepeatDraw, StepRepeatItems, nullptr, nullptr, nullptr};
      break;
    default:
      *table = PageCallbackTable{DivisionBox, DivisionPages, MaskedDraw, BoxOnPage, nullptr, nullptr, nullptr};
      break;
  }
  table->mark = PageMarkProcOf(job->layout.TOMBO);
  table->extras = PageExtras;
  table->output = OutputPage;
  return table;
}

extern "C" void PageCallbackTableFree(PageCallbackTable *table) {
  if (table) jMemFree(table);
}
