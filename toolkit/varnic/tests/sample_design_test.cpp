// The sample design beside the programs dresses every control.
#include "control_util.h"
#include "tabctrl_internal.h"
#include "toolbar_internal.h"

namespace {

// Creates the tab, toolbar and status controls from one design handle and checks what each took
// from it. The tab and toolbar designs are read straight from the state stored as a window
// property; the status bar is judged by the part rectangle it reports. The handle is opened before
// each test, then emptied and closed after it.
class SampleDesignTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    sample_ = OpenSampleDesign();
    ASSERT_NE(nullptr, sample_);
  }
  void TearDown() override {
    jRegsClear(sample_);
    jRegsClose(sample_);
    ControlTest::TearDown();
  }
  HREGS sample_ = NULL;
};

TEST_F(SampleDesignTest, ControlsLoadTheirImages) {
  HINSTANCE instance = GetModuleHandleA(NULL);
  HWND tab = jCreateTabCtrlWindowEx(0, WS_CHILD, 0, 0, 300, 40, parent_, 1, instance, sample_);
  const TabDesign &t = ((TabCtrlState *)GetPropA(tab, VRC_TABCTRL_PROP))->design;
  struct Case {
    const TabCells *cells;
    int count;
  } cases[] = {{&t.bg, 3}, {&t.term, 6}, {&t.joint, 7}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    ASSERT_NE(nullptr, c.cells->list);
    EXPECT_EQ(c.count, ImageList_GetImageCount(c.cells->list));
  }
  EXPECT_EQ(2, t.jointFront);
  HWND bar = jCreateToolbarWindowEx(0, WS_CHILD, 0, 0, 300, 30, parent_, 2, instance, sample_);
  const ToolbarDesign &b = ((ToolbarState *)GetPropA(bar, VRC_TOOLBAR_PROP))->design;
  EXPECT_EQ(1, b.headerType);
  EXPECT_EQ(229, b.opacity);
  HWND status = jCreateStatusWindowEx(0, WS_CHILD | SBARS_SIZEGRIP, parent_, 3, instance, sample_);
  // The bar is created without a size, so it needs this width of 300 before its right edge can be
  // measured.
  MoveWindow(status, 0, 0, 300, 24, FALSE);
  int edges[] = {-1};
  SendMessageA(status, SB_SETPARTS, 1, (LPARAM)edges);
  RECT r;
  SendMessageA(status, SB_GETRECT, 0, (LPARAM)&r);
  EXPECT_EQ(300 - 12, r.right);  // the grip's width is kept free
}

}  // namespace
