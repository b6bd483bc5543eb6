// The report-list control with an owner of its own: rows, rewrites,
// rebuilds, the row drag and the notifications.
#include <string>
#include <vector>

#include "report_list.h"
#include "suite_testing.h"

namespace {

// Records what the control asks of its owner and tells it. The callbacks are plain functions and
// reach the record through gOwner, which SetUp points at the owner of the running test.
struct Owner {
  int columnsMade = 0;
  std::vector<int> rewritten;       // rows rewritten (insert 0)
  // 0 means that no rewrite fails, since no row can carry the element 0.
  intptr_t failOn = 0;              // the element whose rewrite fails
  struct Drop {
    int target, below;
    intptr_t element;
  };
  std::vector<Drop> drops;
  std::vector<intptr_t> rclicks;
};

Owner *gOwner = nullptr;

// Runs once for each inner list that is built, so the counter shows whether a rebuild asked for
// the columns again.
int Columns(HWND list, DWORD, intptr_t) {
  ++gOwner->columnsMade;
  LVCOLUMNA c = {};
  c.mask = LVCF_WIDTH | LVCF_TEXT;
  c.cx = 100;
  c.pszText = (char *)"name";
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, (LPARAM)&c);
  return 1;
}

// Serves both for new rows and for rewrites, told apart by insert. The text is a local string,
// which is enough because the list copies it while the message is handled.
int Item(HWND list, DWORD, int row, int insert, intptr_t element, intptr_t) {
  std::string text = "row " + std::to_string(element);
  LVITEMA item = {};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = (char *)text.c_str();
  // The message returns the index of the new row or -1, so 0 is a success.
  if (insert) return SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item) >= 0;
  // Noted before the failure check, so that a failing row still counts as visited.
  gOwner->rewritten.push_back(row);
  if (element == gOwner->failOn) return 0;
  return (int)SendMessageA(list, LVM_SETITEMA, 0, (LPARAM)&item);
}

void Dropped(HWND, DWORD, int target, int below, intptr_t element, intptr_t) {
  gOwner->drops.push_back({target, below, element});
}

LRESULT RClicked(HWND, const NMITEMACTIVATE *, DWORD, intptr_t element, intptr_t) {
  gOwner->rclicks.push_back(element);
  // An arbitrary value that a test looks for as the result of the notification.
  return 7;
}

class ReportList : public ::testing::Test {
 protected:
  void SetUp() override {
    gOwner = &owner;
    parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, NULL, NULL, NULL, NULL);
    ListReportCallbacks cb = {};
    cb.columns = Columns;
    cb.item = Item;
    cb.drop = Dropped;
    cb.rClick = RClicked;
    control = ListReportCreate(0, parent, 77, GetModuleHandleA(NULL), 0x1234, 0, RGB(1, 2, 3), 0, &cb);
    ASSERT_TRUE(control);
    SetWindowPos(control, NULL, 0, 0, 300, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    // The first rebuild makes the inner list, so columnsMade stands at 1 when a test begins.
    ASSERT_EQ(1, ListReportRebuild(control, 1));
  }
  // Destroying the parent destroys the control and its inner list along with it.
  void TearDown() override { DestroyWindow(parent); }

  void Fill(int rows) {
    // Elements start at 1, as 0 stands for none. Row r therefore holds element r + 1.
    for (int i = 1; i <= rows; ++i) ASSERT_EQ(1, ListReportAppendRow(control, i));
  }

  // A point in the control's client area over the row's upper or lower half.
  LPARAM OverRow(int row, bool lower) {
    RECT r = {};
    // The list reads from the left field which rectangle is wanted, so it must be set before the
    // call.
    r.left = LVIR_BOUNDS;
    SendMessageA(ListReportGetList(control), LVM_GETITEMRECT, row, (LPARAM)&r);
    POINT p = {20, lower ? r.bottom - 2 : r.top + 2};
    // During a drag the tests send mouse messages to the control, not to the inner list, so the
    // point has to be in the control's coordinates.
    MapWindowPoints(ListReportGetList(control), control, &p, 1);
    return MAKELPARAM(p.x, p.y);
  }

  // Sends the notification that the inner list would send itself when the user starts to drag a
  // row.
  void BeginDrag(int row) {
    NMLISTVIEW n = {};
    n.hdr.hwndFrom = ListReportGetList(control);
    n.hdr.code = LVN_BEGINDRAG;
    n.iItem = row;
    SendMessageA(control, WM_NOTIFY, 0, (LPARAM)&n);
  }

  ListReportState *State() { return (ListReportState *)GetPropA(control, LISTREPORT_PROP); }

  Owner owner;
  HWND parent = NULL, control = NULL;
};

TEST_F(ReportList, RowsCarryTheirElements) {
  Fill(3);
  // The rows now hold 9, 1, 2 and 3, so element 3 has moved to row 3.
  EXPECT_EQ(1, ListReportInsertRow(control, 0, 9));
  EXPECT_EQ(0, ListReportInsertRow(control, 6, 10));  // beyond the count
  EXPECT_EQ(0, ListReportAppendRow(control, 0));      // no element
  EXPECT_EQ(4, ListReportGetRowCount(control));
  EXPECT_EQ(9, ListReportGetRow(control, 0, NULL));
  EXPECT_EQ(3, ListReportFindRow(control, 3));
  EXPECT_EQ(-1, ListReportFindRow(control, 42));
  EXPECT_EQ(2, ListReportDeleteRow(control, 2));
  EXPECT_EQ(0, ListReportDeleteRow(control, 3));
  EXPECT_EQ(0, ListReportGetRow(control, 3, NULL));
  EXPECT_EQ(1, ListReportSetFocusedRow(control, 1));
  int row = -1;
  EXPECT_EQ(1, ListReportGetNextRow(control, -1, LVNI_FOCUSED, &row));
  EXPECT_EQ(1, row);
  UINT state = 0;
  ListReportGetRow(control, 1, &state);
  // The row has the focus only; it has not been selected as well.
  EXPECT_EQ((UINT)LVIS_FOCUSED, state);
  EXPECT_EQ(0x1234u, ListReportGetStyle(control));
}

TEST_F(ReportList, UpdateRowsRewritesEveryRowAndReportsAFailure) {
  EXPECT_EQ(1, ListReportUpdateRows(control, -1));  // empty
  Fill(4);
  // Element 2 sits in row 1. Its failure makes the result 0, yet rows 2 and 3 are still rewritten.
  owner.failOn = 2;
  EXPECT_EQ(0, ListReportUpdateRows(control, -1));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), owner.rewritten);
  // A row number rewrites that row alone, so the failing element is not touched; -1 stands for all
  // rows.
  EXPECT_EQ(1, ListReportUpdateRows(control, 3));
  EXPECT_EQ(0, ListReportUpdateRows(control, 4));  // beyond the last
}

TEST_F(ReportList, RowHeightTakesEffectAtTheRebuild) {
  Fill(2);
  HWND list = ListReportGetList(control);
  auto height = [&] {
    RECT r = {};
    r.left = LVIR_BOUNDS;
    SendMessageA(ListReportGetList(control), LVM_GETITEMRECT, 0, (LPARAM)&r);
    return r.bottom - r.top;
  };
  const int before = height();
  const int tall = 60;
  ListReportSetLayout(control, &tall, NULL);
  EXPECT_EQ(before, height());
  EXPECT_EQ(1, ListReportRebuild(control, 1));
  EXPECT_NE(list, ListReportGetList(control));  // a new inner list
  // One call from SetUp and one from the rebuild here. The rows are not carried over, so the owner
  // has to fill them in again.
  EXPECT_EQ(2, owner.columnsMade);
  EXPECT_EQ(0, ListReportGetRowCount(control));
  Fill(2);
  EXPECT_NEAR(tall, height(), 1);  // the grid line may add one
}

TEST_F(ReportList, DragDropsAboveOrBelowTheTarget) {
  Fill(5);
  // A drag starts only while the inner list has the focus.
  SetFocus(ListReportGetList(control));
  ASSERT_EQ(ListReportGetList(control), GetFocus());
  // The lower half of the target drops below it and the upper half above it. Dropping a row onto
  // itself reports nothing.
  struct Case {
    int source, target;
    bool lower;
    size_t drops;
  } cases[] = {{0, 3, true, 1}, {4, 1, false, 1}, {2, 2, true, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.target);
    owner.drops.clear();
    BeginDrag(c.source);
    ASSERT_EQ(1, State()->dragging);
    SendMessageA(control, WM_MOUSEMOVE, 0, OverRow(c.target, c.lower));
    EXPECT_EQ(c.target, State()->targetRow);
    SendMessageA(control, WM_LBUTTONUP, 0, OverRow(c.target, c.lower));
    EXPECT_EQ(0, State()->dragging);
    ASSERT_EQ(c.drops, owner.drops.size());
    if (c.drops) {
      EXPECT_EQ(c.target, owner.drops[0].target);
      EXPECT_EQ(c.lower ? 1 : 0, owner.drops[0].below);
      EXPECT_EQ(c.target + 1, owner.drops[0].element);
    }
  }
}

TEST_F(ReportList, DragOntoEmptySpaceOrCancelledDropsNothing) {
  Fill(2);
  SetFocus(ListReportGetList(control));
  BeginDrag(0);
  // Two rows end far above y 280, so there is no target, and the release must not fall back on an
  // earlier one.
  SendMessageA(control, WM_MOUSEMOVE, 0, MAKELPARAM(20, 280));  // below the rows
  EXPECT_EQ(-1, State()->targetRow);
  SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(20, 280));
  BeginDrag(0);
  SendMessageA(control, WM_MOUSEMOVE, 0, OverRow(1, true));
  // The right button ends the drag at once. The release that follows finds no drag, although it is
  // over a valid row.
  SendMessageA(control, WM_RBUTTONDOWN, 0, OverRow(1, true));
  EXPECT_EQ(0, State()->dragging);
  SendMessageA(control, WM_LBUTTONUP, 0, OverRow(1, true));
  EXPECT_TRUE(owner.drops.empty());
}

TEST_F(ReportList, DragWithoutTheFocusDoesNotStart) {
  Fill(2);
  SetFocus(parent);
  BeginDrag(0);
  EXPECT_EQ(0, State()->dragging);
  EXPECT_NE(control, GetCapture());
}

TEST_F(ReportList, RightClickOnNoRowStillReachesTheOwner) {
  Fill(2);
  NMITEMACTIVATE n = {};
  n.hdr.hwndFrom = ListReportGetList(control);
  n.hdr.code = NM_RCLICK;
  // -1 means that the click hit no row. The owner is still called, with element 0, and its return
  // value becomes the result of the message.
  n.iItem = -1;
  EXPECT_EQ(7, SendMessageA(control, WM_NOTIFY, 0, (LPARAM)&n));
  n.iItem = 1;
  SendMessageA(control, WM_NOTIFY, 0, (LPARAM)&n);
  EXPECT_EQ((std::vector<intptr_t>{0, 2}), owner.rclicks);
}

TEST_F(ReportList, ScrollPositionIsInPixels) {
  const int tall = 30;
  ListReportSetLayout(control, &tall, NULL);
  ListReportRebuild(control, 0);
  Fill(40);
  const int down = 10 * tall;
  ListReportScroll(control, NULL, &down);
  int y = 0;
  ListReportGetScrollPos(control, NULL, &y);
  RECT r = {};
  r.left = LVIR_BOUNDS;
  SendMessageA(ListReportGetList(control), LVM_GETITEMRECT, 0, (LPARAM)&r);
  const int row = r.bottom - r.top;  // the grid line may add one
  // The scroll bar of a report list counts rows, so its position times the height of a row gives
  // pixels.
  EXPECT_EQ(GetScrollPos(ListReportGetList(control), SB_VERT) * row, y);
  // The list can stop only at whole rows, so the position may miss the 10 * 30 = 300 pixels asked
  // for by up to one row.
  EXPECT_NEAR(down, y, row);
}

TEST_F(ReportList, WindowWithoutStateIsRefused) {
  // The parent is a plain static window without the control's state. A count answers -1, because 0
  // would look like an empty list, while the actions answer 0 for failure.
  EXPECT_EQ(-1, ListReportGetRowCount(parent));
  EXPECT_EQ(0, ListReportAppendRow(parent, 1));
  EXPECT_EQ(0, ListReportRebuild(parent, 1));
  EXPECT_EQ((DWORD)-1, ListReportGetStyle(NULL));
}

}  // namespace
