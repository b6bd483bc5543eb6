// Where the main window's parts stand for a client size.
#include <gtest/gtest.h>

#include <string>

#include "trnw6.h"

namespace {

// Checks the pure layout calculation, with no window involved: a test fills a MainLayoutInput,
// usually by changing one or two values of a common base, and compares the computed rectangles as
// text. The text shows the right and bottom fields as a size, because these rectangles hold width
// and height there: "790,117 210x453" starts at 790,117 and is 210 wide.
std::string Text(const RECT &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "x" +
         std::to_string(r.bottom);
}

// All parts shown in a client area of 1000 x 600. Expected numbers in the tests follow from these
// values, so a change here changes them too.
MainLayoutInput Full() {
  MainLayoutInput in = {};
  in.width = 1000;
  in.height = 600;
  in.menuBar = 22;
  in.linkBarWidth = -1;
  in.statusBar = 30;
  in.tabsWidth = 474;
  in.tabs = 35;
  in.groupFilter = 21;
  in.toolbar = 60;
  in.jobPanel = 210;
  in.jobArea = 1;
  in.logPanel = 120;
  in.logArea = 1;
  return in;
}

// From the top, 22 + 35 + 60 puts the middle at 117; the status bar starts at 600 - 30 = 570,
// leaving 453 rows. The job panel starts at 1000 - 210 = 790 with its 8 pixel strip at 782. The
// log panel starts at 570 - 120 = 450 with its strip at 442, so the views get 442 - 117 = 325
// rows. The filter is centred at 22 + (35 - 21) / 2 = 29.
TEST(MainLayout, PartsStandWhereTheirNeighboursLeaveRoom) {
  const MainLayoutInput in = Full();
  MainLayout out;
  ASSERT_EQ(1, MainLayoutCompute(&in, &out));
  struct Case {
    const char *part;
    const RECT &rect;
    const char *expected;
  } cases[] = {
      {"menu bar", out.menuBar, "0,0 1000x22"},
      {"tabs", out.tabs, "0,22 474x35"},
      {"group filter centred on the tabs", out.groupFilter, "474,29 0x21"},
      {"toolbar", out.toolbar, "0,57 1000x60"},
      {"status bar", out.statusBar, "0,570 1000x30"},
      {"job panel", out.jobPanel, "790,117 210x453"},
      {"its toggle strip", out.jobArea, "782,117 8x453"},
      {"log panel", out.logPanel, "0,450 782x120"},
      {"its toggle strip", out.logArea, "0,442 782x8"},
      {"views", out.views, "0,117 782x325"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.part);
    EXPECT_EQ(c.expected, Text(c.rect));
  }
}

// A hidden panel still leaves its 8 pixel strip: 1000 - 8 = 992 and 453 - 8 = 445. The strip's
// room is freed when its area is off too.
TEST(MainLayout, HiddenPartsGiveTheirRoomToTheViews) {
  struct Case {
    const char *name;
    void (*change)(MainLayoutInput &);
    const char *views;
  } cases[] = {
      {"both panels hidden, areas shown", [](MainLayoutInput &in) { in.jobPanel = in.logPanel = 0; }, "0,117 992x445"},
      {"panels and areas gone", [](MainLayoutInput &in) { in.jobPanel = in.logPanel = in.jobArea = in.logArea = 0; },
       "0,117 1000x453"},
      {"no menu bar, tabs or toolbar",
       [](MainLayoutInput &in) { in.menuBar = in.tabs = in.toolbar = 0; }, "0,0 782x442"},
      {"no status bar", [](MainLayoutInput &in) { in.statusBar = 0; }, "0,117 782x355"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MainLayoutInput in = Full();
    c.change(in);
    MainLayout out;
    ASSERT_EQ(1, MainLayoutCompute(&in, &out));
    EXPECT_EQ(c.views, Text(out.views));
  }
}

TEST(MainLayout, GroupFilterStaysAtItsColumnAndTheLinkBarAtTheRight) {
  MainLayoutInput in = Full();
  in.width = 1400;
  in.linkBarWidth = 0;
  MainLayout out;
  ASSERT_EQ(1, MainLayoutCompute(&in, &out));
  EXPECT_EQ(474, out.groupFilter.left);
  EXPECT_EQ(1100, out.linkBar.left);  // 300 when it reports no width
  // A reported width replaces the reserved 300: 1400 - 180 = 1220.
  in.linkBarWidth = 180;
  MainLayoutCompute(&in, &out);
  EXPECT_EQ(1220, out.linkBar.left);
  EXPECT_EQ(0, MainLayoutCompute(NULL, &out));
  EXPECT_EQ(0, MainLayoutCompute(&in, NULL));
}

}  // namespace
