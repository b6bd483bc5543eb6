// What the composition tests share: a job with its pre-RIP output, a pass
// over a bare drawing context, the context rendered through Device into
// bands and read back by millimetre, a drawer that records where it was
// asked to draw, and the print worker's page loop printing through the
// built-in printer driver into a file whose raster is read back.
#ifndef COMPOSE_TEST_UTIL_H
#define COMPOSE_TEST_UTIL_H

#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "loader_test_util.h"
#include "page_compose.h"
#include "pcl_raster.h"

// ---------------------------------------------------------------------
// Bands

// The rectangle x0..x1, y0..y1 (mm) of a drawing context rendered at
// dotsPerMm; At gives the pixel that covers a point.
class Rendered {
 public:
  Rendered(HGDC gdc, float x0, float y0, float x1, float y1, double dotsPerMm = 4, int32_t space = RENDCOL_RGB)
      : dots_(dotsPerMm) {
    left_ = (int32_t)floor(x0 * dots_);
    bottom_ = (int32_t)floor(y0 * dots_);
    right_ = (int32_t)ceil(x1 * dots_);
    top_ = (int32_t)ceil(y1 * dots_);
    pixels_.resize((size_t)(right_ - left_) * (top_ - bottom_));
    ok_ = jGdcSetup(gdc, dots_, dots_) && jGdcDraw(gdc, pixels_.data(), left_, bottom_, right_, top_, space);
  }
  bool ok() const { return ok_; }
  GdcPixel At(float x, float y) const {
    int32_t px = (int32_t)floor(x * dots_), py = (int32_t)floor(y * dots_);
    if (px < left_ || px >= right_ || py < bottom_ || py >= top_) {
      ADD_FAILURE() << "outside the rendered area: " << x << ", " << y;
      return GdcPixel{};
    }
    return pixels_[(size_t)(top_ - 1 - py) * (right_ - left_) + (px - left_)];
  }

 private:
  double dots_;
  int32_t left_, bottom_, right_, top_;
  std::vector<GdcPixel> pixels_;
  bool ok_ = false;
};

inline bool IsEmpty(const GdcPixel &p) { return p.kind == 0; }
inline bool IsRgb(const GdcPixel &p, COLORREF c, int tolerance = 8) {
  return p.kind == RENDCOL_RGB && abs(p.value[0] - GetRValue(c)) <= tolerance &&
         abs(p.value[1] - GetGValue(c)) <= tolerance && abs(p.value[2] - GetBValue(c)) <= tolerance;
}
inline bool IsCmyk(const GdcPixel &p, int c, int m, int y, int k) {
  return p.kind == RENDCOL_CMYK && p.value[0] == k && p.value[1] == c && p.value[2] == m && p.value[3] == y;
}

inline std::string Describe(const GdcPixel &p) {
  char text[64];
  snprintf(text, sizeof text, "kind %d: %d %d %d %d", p.kind, p.value[0], p.value[1], p.value[2], p.value[3]);
  return text;
}

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0), kWhite = RGB(255, 255, 255),
               kBlack = RGB(0, 0, 0);

inline bool SameRect(const FloatRect &a, const FloatRect &b, float tolerance = 1e-3f) {
  return fabsf(a.x0 - b.x0) <= tolerance && fabsf(a.y0 - b.y0) <= tolerance && fabsf(a.x1 - b.x1) <= tolerance &&
         fabsf(a.y1 - b.y1) <= tolerance;
}

inline std::string Text(const FloatRect &r) {
  char text[128];
  snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.x0, r.y0, r.x1, r.y1);
  return text;
}

// ---------------------------------------------------------------------
// A drawer that records its targets and fills each with a colour

struct DrawRecord {
  std::vector<FloatRect> targets;
  int failAt = -1;   // the call (from 0) that fails, -1 none
  COLORREF colour = RGB(0, 0, 255);
};
extern DrawRecord *gDrawRecord;

inline int RecordingDrawer(JobRecord *, PrintDeviceRecord *device, const FloatRect *rect) {
  if (!gDrawRecord || !device || !rect) return 0;
  if ((int)gDrawRecord->targets.size() == gDrawRecord->failAt) return 0;
  gDrawRecord->targets.push_back(*rect);
  SetFillColour(device->drawingContext, RENDCOL_RGB,
                GetRValue(gDrawRecord->colour) | GetGValue(gDrawRecord->colour) << 8 |
                    GetBValue(gDrawRecord->colour) << 16);
  return RectPath(device->drawingContext, rect, PAGE_PATH_FILL);
}

// ---------------------------------------------------------------------
// A job of the loader tests' place with a pass over a bare drawing context

class ComposeTest : public LoaderTest {
 protected:
  // The printer driver keeps its models from its first use to the end of
  // the process: that first use comes before any test's leak check.
  static void SetUpTestSuite() {
    LoaderTest::SetUpTestSuite();
    std::vector<MachineEntry> entries((size_t)jPdeviceGetDirMachine(ProgramFolder().c_str(), nullptr) + 1);
    jPdeviceGetDirMachineEx(ProgramFolder().c_str(), entries.data(), (int32_t)entries.size());
  }
  void SetUp() override {
    LoaderTest::SetUp();
    memset(&record, 0, sizeof record);
    record.drawingContext = jGdcOpen();
    ASSERT_TRUE(record.drawingContext);
    pass.job = job();
    pass.device = &record;
    pass.copies = 1;
    gDrawRecord = &drawn;
    job()->realWidth = 100;
    job()->realHeight = 50;
  }
  void TearDown() override {
    PageCallbackTableFree(table);
    table = nullptr;
    gDrawRecord = nullptr;
    jGdcClose(record.drawingContext);
    LoaderTest::TearDown();
  }
  HGDC gdc() const { return record.drawingContext; }
  PrintLayoutParam &layout() { return job()->layout; }

  // The pre-RIP file's path for a name (the prerip folder made), the job
  // pointed at it.
  std::string PreRip(const std::string &name) {
    CreateDirectoryA(place.InJob("prerip").c_str(), NULL);
    job()->preRip.present = 1;
    strcpy(job()->preRip.file, name.c_str());
    return place.InJob("prerip\\" + name);
  }

  // The table of the job's layout; the test fails without one.
  PageCallbackTable *Table() {
    PageCallbackTableFree(table);
    table = PageCallbackTableCreate(job());
    EXPECT_TRUE(table);
    return table;
  }

  // The pages of one copy.
  std::vector<FloatRect> Pages(const FloatRect &box) {
    RectArray *pages = RectArrayCreate(1);
    int32_t n = table->list(&pass, &box, pages);
    std::vector<FloatRect> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(*RectArrayGet(pages, i, nullptr));
    RectArrayFree(pages);
    return out;
  }

  std::vector<FloatRect> Items(const FloatRect &box, const FloatRect &page, int32_t *result = nullptr) {
    RectArray *items = RectArrayCreate(1);
    int32_t n = table->items(&pass, &box, &page, items);
    if (result) *result = n;
    std::vector<FloatRect> out;
    for (int32_t i = 0; i < items->count; ++i) out.push_back(items->items[i]);
    RectArrayFree(items);
    return out;
  }

  PrintDeviceRecord record;
  PrintDevice pass = {};
  PageCallbackTable *table = nullptr;
  DrawRecord drawn;
};

// ---------------------------------------------------------------------
// Printing through the built-in printer driver

// A page as the driver printed it: its raster rows read back, looked up by
// millimetre of page coordinates.
struct PrintedPage {
  FloatRect page;
  std::string stream;
  DecodedRaster raster;
  double dots = 600 / 25.4;
  int32_t left = 0, top = 0;   // the page's left column and top row + 1, in device dots

  // Output planes 1 ... 4 in stream order carry K, C, M, Y.
  enum Plane { kK = 0, kC = 1, kM = 2, kY = 3 };
  bool Dot(int plane, int32_t x, int32_t y) const {
    int32_t row = top - 1 - y;
    if (row < 0 || row >= (int32_t)raster.rows.size() || x < left) return false;
    const std::vector<uint8_t> &bytes = raster.rows[(size_t)row][(size_t)plane];
    size_t column = (size_t)(x - left);
    return column / 8 < bytes.size() && (bytes[column / 8] & (0x80 >> (column % 8)));
  }
  // The share of dots set in a plane over a rectangle (mm).
  double Density(int plane, float x0, float y0, float x1, float y1) const {
    long set = 0, all = 0;
    for (int32_t y = (int32_t)ceil(y0 * dots); y < (int32_t)floor(y1 * dots); ++y)
      for (int32_t x = (int32_t)ceil(x0 * dots); x < (int32_t)floor(x1 * dots); ++x) set += Dot(plane, x, y), ++all;
    return all ? (double)set / all : 0;
  }
  // The share of positions with a dot in any plane.
  double Ink(float x0, float y0, float x1, float y1) const {
    long set = 0, all = 0;
    for (int32_t y = (int32_t)ceil(y0 * dots); y < (int32_t)floor(y1 * dots); ++y)
      for (int32_t x = (int32_t)ceil(x0 * dots); x < (int32_t)floor(x1 * dots); ++x) {
        bool any = false;
        for (int p = 0; p < 4 && !any; ++p) any = Dot(p, x, y);
        set += any, ++all;
      }
    return all ? (double)set / all : 0;
  }
};

// An open machine of the printer driver writing to a file, and a print
// device on it: the pass of a ComposeTest moved onto it.
class PrintingMachine {
 public:
  PrintingMachine() {
    std::string folder = ProgramFolder();
    int32_t n = jPdeviceGetDirMachine(folder.c_str(), nullptr);
    std::vector<MachineEntry> entries((size_t)(n > 0 ? n : 0));
    if (n > 0) n = jPdeviceGetDirMachine(folder.c_str(), entries.data());
    for (int32_t i = 0; i < n && !found_; ++i)
      if (strstr(entries[(size_t)i].driverPath, "HV527KZ")) entry_ = entries[(size_t)i], found_ = true;
    if (!found_) return;
    output_ = folder + "\\compose_output.prn";
    entry_.outputMode = 1;
    strcpy(entry_.outputFile, output_.c_str());
    open_ = jPdeviceOpenMachine(&entry_) == 1 && Configure() && jPdeviceSetRendColSpaceEx(&entry_, RENDCOL_RGB);
    if (open_) device_ = jPdeviceOpen(&entry_, NULL, "compose test");
  }
  ~PrintingMachine() {
    if (device_) jPdeviceClose(device_);
    if (open_) jPdeviceCloseMachine(&entry_);
    DeleteFileA(output_.c_str());
  }
  PrintingMachine(const PrintingMachine &) = delete;
  PrintingMachine &operator=(const PrintingMachine &) = delete;

  bool ok() const { return device_ != nullptr; }
  PrintDeviceRecord *device() const { return device_; }
  MachineEntry *entry() { return &entry_; }
  // What the last document wrote.
  PrintedPage Read(const FloatRect &page) const {
    PrintedPage printed;
    printed.page = page;
    printed.stream = ReadBytes(output_);
    printed.raster = DecodeRaster(printed.stream);
    printed.left = (int32_t)(page.x0 * printed.dots);
    printed.top = (int32_t)(page.y1 * printed.dots);
    return printed;
  }

 private:
  // The colour attributes with the printer profile "*" (no profile file).
  bool Configure() {
    std::string path = ProgramFolder() + "\\compose_machine.rgs";
    HREGS store = jRegsOpen(path.c_str());
    if (!store) return false;
    ColourAttributes colour;
    jColAttrInit(&colour);
    strcpy(colour.name, "Plain");
    strcpy(colour.printerProfile, "*");
    bool done = jRegsOpenDirectory(store, "\\P\\COLATTR") && jColAttrWriteParam(store, &colour, 0, 0, 1) &&
                jRegsOpenDirectory(store, "\\P") && jPdeviceNotifyParam(&entry_, store, "") == 1;
    jRegsClose(store);
    DeleteFileA(path.c_str());
    return done;
  }

  MachineEntry entry_ = {};
  bool found_ = false, open_ = false;
  std::string output_;
  PrintDeviceRecord *device_ = nullptr;
};

// The print worker's loop over the copies and pages of a pass, each page
// read back from the driver's output right after it was sent; stops at the
// first page whose drawing or output fails (its result in *failed).
inline std::vector<PrintedPage> PrintPass(PrintDevice *pass, PageCallbackTable *table, PrintingMachine *machine,
                                          bool *failed = nullptr) {
  std::vector<PrintedPage> printed;
  if (failed) *failed = false;
  FloatRect box;
  RectArray *pages = RectArrayCreate(1), *items = RectArrayCreate(1);
  for (int32_t copy = 0; copy < pass->job->layout.REPEAT; ++copy) {
    pass->copyIndex = copy;
    table->box(&box, pass);
    RectArrayReset(pages);
    int32_t n = table->list(pass, &box, pages);
    for (int32_t j = 0; j < n; ++j) {
      FloatRect page;
      jGdcClear(pass->device->drawingContext);
      if (!RectArrayGet(pages, j, &page)) continue;
      bool drawnOk = table->draw(pass, &box, &page) == 1;
      if (drawnOk) {
        RectArrayReset(items);
        int32_t m = table->items(pass, &box, &page, items);
        for (int32_t k = 0; k < m; ++k) table->mark(pass, RectArrayGet(items, k, nullptr), &page);
        table->extras(pass, &page);
      }
      if (!drawnOk || !table->output(pass, &page)) {
        if (failed) *failed = true;
        RectArrayFree(pages);
        RectArrayFree(items);
        return printed;
      }
      printed.push_back(machine->Read(page));
    }
  }
  RectArrayFree(pages);
  RectArrayFree(items);
  return printed;
}

#endif
