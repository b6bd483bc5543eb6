// The frame of the page composition: rectangle arrays, the table of a pass,
// single and divided pages composed into a drawing context and rendered
// through Device into bands, the division that does not fit the layout
// record, and the output step sending pages through the printer driver.
#include <gtest/gtest.h>

#include "compose_test_util.h"
#include "dorvask.h"
#include "job_folder.h"

DrawRecord *gDrawRecord = nullptr;

namespace {

TEST(RectArrayTest, GrowsByDoublingAndKeepsItsItems) {
  EXPECT_EQ(RectArrayCreate(0), nullptr);
  EXPECT_EQ(RectArrayCreate(-1), nullptr);
  RectArray *a = RectArrayCreate(1);
  ASSERT_TRUE(a);
  const int32_t capacities[4] = {1, 2, 4, 4};
  for (int i = 0; i < 4; ++i) {
    FloatRect r{(float)i, 0, (float)i + 1, 1};
    ASSERT_EQ(RectArrayAppend(a, &r), 1);
    EXPECT_EQ(a->capacity, capacities[i]) << i;
  }
  EXPECT_EQ(a->count, 4);
  FloatRect out;
  ASSERT_EQ(RectArrayGet(a, 2, &out), &a->items[2]);
  EXPECT_TRUE(SameRect(out, FloatRect{2, 0, 3, 1}));
  EXPECT_EQ(RectArrayGet(a, 4, &out), nullptr);
  EXPECT_EQ(RectArrayGet(a, -1, nullptr), nullptr);
  EXPECT_EQ(RectArrayGrow(a, 0), 0);
  EXPECT_EQ(RectArrayReset(a), 1);
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(a->items[3].x1, 0.0f);
  EXPECT_EQ(RectArrayGet(a, 0, nullptr), nullptr);
  RectArrayFree(a);
  RectArrayFree(nullptr);
}

using PageComposeTest = ComposeTest;

TEST_F(PageComposeTest, TableFollowsTheLayoutKindAndTheMarkStyle) {
  struct Case {
    int32_t type, stepRepeat;
    bool table;
  } cases[] = {{LAYOUT_SINGLE, 0, true},      {LAYOUT_PAGINATION, 0, true}, {LAYOUT_PAGINATION, 1, true},
               {LAYOUT_PARTITION, 0, true},   {LAYOUT_CROPMARK_CUT, 0, false}, {-1, 0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "TYPE " << c.type << " STEPREP " << c.stepRepeat);
    layout().TYPE = c.type;
    layout().STEPREP = c.stepRepeat;
    PageCallbackTable *t = PageCallbackTableCreate(job());
    EXPECT_EQ(t != nullptr, c.table);
    PageCallbackTableFree(t);
  }
  EXPECT_EQ(PageCallbackTableCreate(nullptr), nullptr);

  layout().TYPE = LAYOUT_SINGLE;
  FloatRect item{0, -50, 100, 0}, page{-10, -60, 110, 10};
  for (int32_t tombo : {0, 1, 2, 3, 4, -1}) {
    SCOPED_TRACE(tombo);
    layout().TOMBO = tombo;
    ASSERT_TRUE(Table());
    EXPECT_EQ(table->mark, PageMarkProcOf(tombo));
    if (tombo < 1 || tombo > 3) {
      // A style without marks draws nothing and still answers for an item.
      EXPECT_EQ(table->mark(&pass, &item, &page), 1);
      EXPECT_EQ(table->mark(&pass, nullptr, &page), 0);
      EXPECT_EQ(jGdcGetObjectNum(gdc()), 0);
    }
  }
}

// Image 100 x 50 mm on paper 210 x 297 mm, OFSX 10, OFSY 20.
TEST_F(PageComposeTest, SingleLayoutBoxPaperAndItem) {
  struct Case {
    const char *name;
    int32_t rotate, scale;   // scale 0: SCFLG off
    float offsetX;
    FloatRect box, page;
    bool item;
    FloatRect itemRect;
  } cases[] = {
      {"plain", 0, 0, 10, {0, -50, 100, 0}, {-10, -277, 200, 20}, true, {0, -50, 100, 0}},
      {"rotated", 1, 0, 10, {0, -100, 50, 0}, {-10, -277, 200, 20}, true, {0, -100, 50, 0}},
      {"scaled 200 %", 0, 200, 10, {0, -100, 200, 0}, {-10, -277, 200, 20}, true, {0, -100, 200, 0}},
      {"pushed off the paper", 0, 0, -500, {0, -50, 100, 0}, {500, -277, 710, 20}, false, {}},
  };
  layout().PW = 210;
  layout().PH = 297;
  layout().OFSY = 20;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    layout().ROTATE = c.rotate;
    layout().SCFLG = c.scale ? 1 : 0;
    layout().SCALE = c.scale;
    layout().OFSX = c.offsetX;
    ASSERT_TRUE(Table());
    FloatRect box;
    ASSERT_EQ(table->box(&box, &pass), &box);
    EXPECT_TRUE(SameRect(box, c.box)) << Text(box);
    std::vector<FloatRect> pages = Pages(box);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(SameRect(pages[0], c.page)) << Text(pages[0]);
    int32_t n = -2;
    std::vector<FloatRect> items = Items(box, pages[0], &n);
    EXPECT_EQ(n, c.item ? 1 : 0);
    ASSERT_EQ(items.size(), c.item ? 1u : 0u);
    if (c.item) {
      EXPECT_TRUE(SameRect(items[0], c.itemRect)) << Text(items[0]);
    }
  }
}

// The pre-RIP raster drawn into the box under the paper's mask: mirrored
// here when not rotated, as the rasterizer left it when rotated.
TEST_F(PageComposeTest, SinglePageRendersWithMarginsMirrorAndRotation) {
  struct Case {
    int32_t rev, rotate;
    float redX, blueX;   // where the top-left quarter (red) and the rest (blue) show, near the top
  } cases[] = {{0, 0, 10, 60}, {1, 0, 60, 10}, {0, 1, 10, 35}, {1, 1, 10, 35}};
  layout().PW = 210;
  layout().PH = 297;
  layout().OFSX = 10;
  layout().OFSY = -10;   // the paper's top edge 10 mm below the image's
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "REV " << c.rev << " ROTATE " << c.rotate);
    layout().REV = c.rev;
    layout().ROTATE = c.rotate;
    // The rasterizer turned a rotated job's raster already.
    std::string raster = PreRip(c.rotate ? "turned.png" : "image.png");
    SavePicture(raster, c.rotate ? 20 : 40, c.rotate ? 40 : 20, kBlue, kRed);
    ASSERT_EQ(PrintDeviceSelectDrawer(&pass), 1);
    ASSERT_TRUE(Table());
    jGdcClear(gdc());
    FloatRect box;
    table->box(&box, &pass);
    std::vector<FloatRect> pages = Pages(box);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(table->draw(&pass, &box, &pages[0]), 1);
    Rendered band(gdc(), -10, -110, 110, 5, 2);
    ASSERT_TRUE(band.ok());
    EXPECT_TRUE(IsRgb(band.At(c.redX, -15), kRed)) << Describe(band.At(c.redX, -15));
    EXPECT_TRUE(IsRgb(band.At(c.blueX, -15), kBlue)) << Describe(band.At(c.blueX, -15));
    EXPECT_TRUE(IsEmpty(band.At(c.redX, -5)));   // above the paper: masked
    EXPECT_TRUE(IsEmpty(band.At(-5, -15)));      // left of the image
    float bottom = c.rotate ? -100.0f : -50.0f;
    EXPECT_TRUE(IsRgb(band.At(c.blueX, bottom + 1), kBlue));
    EXPECT_TRUE(IsEmpty(band.At(c.blueX, bottom - 1)));
  }
}

// 100 x 90 mm in 2 x 3 parts of 60 x 40 mm overlapping by 20 and 15 mm.
class DivisionTest : public ComposeTest {
 protected:
  void SetUp() override {
    ComposeTest::SetUp();
    job()->realWidth = 100;
    job()->realHeight = 90;
    layout().TYPE = LAYOUT_PARTITION;
    layout().XNUM = 2;
    layout().YNUM = 3;
    layout().DIV_NUM = 6;
    const float columns[2][2] = {{0, 60}, {40, 100}}, rows[3][2] = {{50, 90}, {25, 65}, {0, 40}};
    const int selected[6] = {1, 0, 1, 0, 0, 1};
    for (int i = 0; i < 6; ++i) {
      float *f = layout().FRAME[i];
      f[0] = columns[i % 2][0], f[1] = rows[i / 2][0], f[2] = columns[i % 2][1], f[3] = rows[i / 2][1];
      layout().SELECT[i] = selected[i];
    }
    // Part 2 as a hand-edited file may hold it: x0 right of x1.
    std::swap(layout().FRAME[2][0], layout().FRAME[2][2]);
  }
};

TEST_F(DivisionTest, BoxFollowsMirrorAndRotation) {
  struct Case {
    int32_t rev, rotate;
    FloatRect box;
  } cases[] = {{0, 0, {0, 0, 100, 90}}, {0, 1, {-90, 0, 0, 100}}, {1, 0, {-100, 0, 0, 90}}, {1, 1, {-90, -100, 0, 0}}};
  layout().SCFLG = 1;   // never scaled
  layout().SCALE = 300;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "REV " << c.rev << " ROTATE " << c.rotate);
    layout().REV = c.rev;
    layout().ROTATE = c.rotate;
    ASSERT_TRUE(Table());
    FloatRect box;
    table->box(&box, &pass);
    EXPECT_TRUE(SameRect(box, c.box)) << Text(box);
  }
}

TEST_F(DivisionTest, SelectedPartsArePagesInRowOrderAndShowTheirPartOfTheImage) {
  SavePicture(PreRip("image.png"), 40, 36, kBlue, kRed);   // red: 0 ... 50 across, 45 ... 90 up
  ASSERT_EQ(PrintDeviceSelectDrawer(&pass), 1);
  ASSERT_TRUE(Table());
  FloatRect box;
  table->box(&box, &pass);
  std::vector<FloatRect> pages = Pages(box);
  const FloatRect expected[3] = {{0, 50, 60, 90}, {0, 25, 60, 65}, {40, 0, 100, 40}};
  ASSERT_EQ(pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(SameRect(pages[i], expected[i])) << Text(pages[i]);
    std::vector<FloatRect> items = Items(box, pages[i]);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(SameRect(items[0], expected[i]));
  }
  // Each part draws the whole image under its own mask.
  struct Probe {
    int page;
    float x, y;
    COLORREF colour;   // kWhite: nothing drawn
  } probes[] = {{0, 10, 80, kRed},  {0, 55, 80, kBlue}, {0, 62, 80, kWhite}, {0, 10, 47, kWhite},
                {1, 10, 60, kRed},  {1, 10, 30, kBlue}, {1, 10, 22, kWhite}, {1, 45, 50, kRed},
                {2, 45, 35, kBlue}, {2, 95, 5, kBlue},  {2, 38, 20, kWhite}, {2, 60, 42, kWhite}};
  for (int p = 0; p < 3; ++p) {
    jGdcClear(gdc());
    ASSERT_EQ(table->draw(&pass, &box, &pages[p]), 1);
    Rendered band(gdc(), -5, -5, 105, 95, 2);
    ASSERT_TRUE(band.ok());
    for (const Probe &q : probes) {
      if (q.page != p) continue;
      SCOPED_TRACE(testing::Message() << "page " << p << " at " << q.x << ", " << q.y);
      GdcPixel seen = band.At(q.x, q.y);
      if (q.colour == kWhite)
        EXPECT_TRUE(IsEmpty(seen)) << Describe(seen);
      else
        EXPECT_TRUE(IsRgb(seen, q.colour)) << Describe(seen);
    }
  }
}

// A hand-edited setting.rgs may hold counts whose product passes the
// 10,000 parts of SELECT and FRAME: the load takes them, and the
// composition refuses such a division, never reading past the record.
TEST_F(DivisionTest, MorePartsThanTheRecordHoldsAreRefused) {
  PrintLayoutParam *edited = static_cast<PrintLayoutParam *>(jMemAlloc(sizeof(PrintLayoutParam)));
  ASSERT_TRUE(edited);
  *edited = layout();
  edited->XNUM = 200;
  edited->YNUM = 60;
  char path[MAX_PATH];
  ASSERT_TRUE(JobSettingsPath(job(), path));
  HREGS store = jRegsOpen(path);
  ASSERT_TRUE(store);
  ASSERT_EQ(jDorvaskSaveParam(edited, store), 1);
  ASSERT_EQ(jRegsFlush(store), 1);
  jRegsClose(store);
  jMemFree(edited);
  layout().TYPE = LAYOUT_SINGLE;
  EXPECT_EQ(JobLoadPrintSettings(job()), 1);
  EXPECT_EQ(layout().TYPE, LAYOUT_PARTITION);
  EXPECT_EQ(layout().XNUM, 200);
  EXPECT_EQ(layout().YNUM, 60);
  EXPECT_EQ(PageCallbackTableCreate(job()), nullptr);
  FloatRect box;

  struct Case {
    int32_t xnum, ynum;
    bool table;
  } cases[] = {{200, 60, false}, {10001, 1, false}, {-100, -100, false}, {-1, 3, false},
               {100, 100, true}, {0, 0, true}};
  layout().TYPE = LAYOUT_PARTITION;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.xnum << " x " << c.ynum);
    layout().XNUM = c.xnum;
    layout().YNUM = c.ynum;
    PageCallbackTable *t = PageCallbackTableCreate(job());
    EXPECT_EQ(t != nullptr, c.table);
    PageCallbackTableFree(t);
  }
  // Counts changed after the table was made: the page list refuses them too.
  layout().XNUM = 2;
  layout().YNUM = 3;
  ASSERT_TRUE(Table());
  table->box(&box, &pass);
  layout().XNUM = 200;
  layout().YNUM = 60;
  RectArray *pages = RectArrayCreate(1);
  EXPECT_EQ(table->list(&pass, &box, pages), -1);
  EXPECT_EQ(pages->count, 0);
  RectArrayFree(pages);
}

TEST_F(PageComposeTest, MaskedDrawingNeedsADrawerAndFailsWithIt) {
  layout().PW = 200;
  layout().PH = 100;
  ASSERT_TRUE(Table());
  FloatRect box, page{0, -100, 200, 0};
  table->box(&box, &pass);
  EXPECT_EQ(table->draw(&pass, &box, &page), 0);   // no drawer chosen
  pass.imageDrawer = RecordingDrawer;
  drawn.failAt = 0;
  EXPECT_EQ(table->draw(&pass, &box, &page), 0);
  drawn.failAt = -1;
  EXPECT_EQ(table->draw(&pass, &box, &page), 1);
  ASSERT_EQ(drawn.targets.size(), 1u);
  EXPECT_TRUE(SameRect(drawn.targets[0], box));
  EXPECT_EQ(PrintDeviceSelectDrawer(&pass), 0);    // no pre-RIP file
}

TEST_F(PageComposeTest, PathHelpersRefuseWhatTheyCannotDraw) {
  FloatPoint two[2] = {{0, 0}, {1, 1}};
  FloatRect r{0, 0, 1, 1};
  EXPECT_EQ(RectPath(nullptr, &r, PAGE_PATH_FILL), 0);
  EXPECT_EQ(RectPath(gdc(), nullptr, PAGE_PATH_FILL), 0);
  EXPECT_EQ(PolygonPath(gdc(), two, 2, PAGE_PATH_FILL), 0);
  EXPECT_EQ(PolygonPath(gdc(), nullptr, 3, PAGE_PATH_FILL), 0);
  EXPECT_EQ(SetFillColour(nullptr, RENDCOL_RGB, 0), 0);
  EXPECT_EQ(jGdcGetObjectNum(gdc()), 0);
  // A mask alone draws nothing and clips what follows until rewound.
  FloatRect mask{0, 0, 5, 10}, fill{0, 0, 10, 10};
  ASSERT_EQ(RectPath(gdc(), &mask, PAGE_PATH_MASK), 1);
  SetFillColour(gdc(), RENDCOL_RGB, 0x0000FF);
  ASSERT_EQ(RectPath(gdc(), &fill, PAGE_PATH_FILL), 1);
  jGdcRewindMask(gdc());
  Rendered band(gdc(), 0, 0, 10, 10, 1);
  EXPECT_TRUE(IsRgb(band.At(2.5f, 5), kRed));
  EXPECT_TRUE(IsEmpty(band.At(7.5f, 5)));
}

// The output step: setup, document, page, draw, end page, end document;
// a page that the device accepted counts.
TEST_F(PageComposeTest, OutputStepSendsOneDocumentAndCountsAcceptedPages) {
  ASSERT_TRUE(Table());
  FloatRect page{0, -10, 20, 0};
  EXPECT_EQ(table->output(&pass, &page), 0);   // a device without a driver
  EXPECT_EQ(pass.pagesOutput, 0);

  PrintingMachine machine;
  ASSERT_TRUE(machine.ok());
  pass.device = machine.device();
  FloatRect black{5, -5, 10, 0};
  SetFillColour(machine.device()->drawingContext, RENDCOL_RGB, 0);
  RectPath(machine.device()->drawingContext, &black, PAGE_PATH_FILL);
  EXPECT_EQ(table->output(&pass, &page), 1);
  EXPECT_EQ(pass.pagesOutput, 1);
  PrintedPage printed = machine.Read(page);
  ASSERT_TRUE(printed.raster.ok) << printed.raster.error;
  EXPECT_EQ(printed.raster.rows.size(), (size_t)(10 * 600 / 25.4));
  EXPECT_GT(printed.Ink(5, -5, 10, 0), 0.8);   // black prints as screened K over some C, M, Y
  EXPECT_EQ(printed.Ink(11, -10, 20, 0), 0);

  // A page the driver refuses to start still ends its document.
  FloatRect flat{5, -10, 5, 0}, broken{0, -10, NAN, 0};
  EXPECT_EQ(table->output(&pass, &flat), 0);
  EXPECT_EQ(table->output(&pass, &broken), 0);
  EXPECT_EQ(pass.pagesOutput, 1);
  EXPECT_EQ(table->output(&pass, &page), 1);
  EXPECT_EQ(pass.pagesOutput, 2);
}

}  // namespace
