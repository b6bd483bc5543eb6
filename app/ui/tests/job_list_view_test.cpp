// The job list views on a plain window carrying the context: columns and
// texts, thumbnails, refills, the drag, the copies editor, the commands and
// the refreshes that workers ask for.
#include <thread>

#include "app_helpers.h"
#include "views_fixture.h"

namespace {

using Views = ViewsFixture;

std::string Headers(HWND view) {
  // The view is a window around the list control; the headers belong to the control, so it is
  // asked first.
  HWND header = (HWND)SendMessageA(ListReportGetList(view), LVM_GETHEADER, 0, 0);
  std::string s;
  const int n = (int)SendMessageA(header, HDM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char text[64] = "";
    HDITEMA item = {};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(header, HDM_GETITEMA, i, (LPARAM)&item);
    // Column 0 has an empty header, so the joined text begins with a bar: "" followed by "|CS" and
    // so on.
    s += std::string(i ? "|" : "") + text;
  }
  return s;
}

TEST_F(Views, ColumnsFollowTheListAndTheThumbnails) {
  // The column numbers used in the tests below come from these rows. With thumbnails the ready
  // list has 14 columns and its copies are column 9; without them everything after column 0 moves
  // one to the left, and the copies are column 8. The finished list has no printing status, and
  // the storage list has a group name after CS.
  struct Case {
    int list, thumbnails;
    const char *headers;
  } cases[] = {
      {JOB_LIST_READY, 1,
       "|サムネイル|CS|ファイル|タイトル|ID|印刷状況|実寸 (mm)|データ量|部数|プリンタ|デバイス|ポート|取込日時"},
      {JOB_LIST_FINISH, 1, "|サムネイル|CS|ファイル|タイトル|ID|実寸 (mm)|データ量|部数|プリンタ|デバイス|ポート|取込日時"},
      {JOB_LIST_STORAGE, 0, "|CS|グループ名|ファイル|タイトル|ID|実寸 (mm)|データ量|部数|プリンタ|デバイス|ポート|取込日時"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(c.headers, Headers(View(c.list, c.thumbnails)));
  }
}

TEST_F(Views, EnglishHeadersAndStatesLeaveTheTextsWithoutEnglishAsTheyAre) {
  ASSERT_EQ(1, AppContextUseLanguage(context, "english"));
  // One job for each state, in the order in which the texts are expected below. The last three
  // have no English text and keep the Japanese one.
  const int32_t states[] = {JOB_STATE_IDLE,          JOB_STATE_PRINT_QUEUED,   JOB_STATE_PRINTING,
                            JOB_STATE_PRINTED,       JOB_STATE_ERROR,          JOB_STATE_PRERIP_QUEUED,
                            JOB_STATE_PRERIP_RUNNING, JOB_STATE_PRERIP_DONE};
  for (int32_t state : states) Job(AddJob(JOB_LIST_READY, "a"))->state = state;
  HWND ready = View(JOB_LIST_READY, 1);
  EXPECT_EQ("|サムネイル|CS|File|Title|ID|Printing status|Size (mm)|Data size|部数|Printer|Device|Port|Imported date",
            Headers(ready));
  // The status is column 6 here because the thumbnail column is shown; without it the status is
  // column 5, as in the next test.
  EXPECT_EQ("Waiting,Wait,Printing,Printed,Error,プレRIP待ち,プレRIP中,プレRIP済み", Column(ready, 6));
  EXPECT_EQ("|CS|グループ名|File|Title|ID|Size (mm)|Data size|部数|Printer|Device|Port|Imported date",
            Headers(View(JOB_LIST_STORAGE, 0)));
}

TEST_F(Views, RowsShowTheJobs) {
  ExtElem *a = AddJob(JOB_LIST_READY, "a", 11);
  ExtElem *b = AddJob(JOB_LIST_READY, "b", 13);
  AddJob(JOB_LIST_READY, "c", 99);
  // The records are filled in before the view is made, since the view takes its texts from them
  // when its rows are filled.
  Job(b)->state = JOB_STATE_PRINTING;
  Job(b)->copies = 12;
  Job(a)->fileSize = 2 * 1024 * 1024;
  HWND view = View(JOB_LIST_READY);  // without thumbnails
  // Colour space 11 shows as RGB and 13 as CMYK. The third job's 99 has no name, so its text is
  // empty and the joined string ends with a comma.
  EXPECT_EQ("RGB,CMYK,", Column(view, 1));
  EXPECT_EQ("a.jpg,b.jpg,c.jpg", Column(view, 2));
  EXPECT_EQ("20260101 0001,20260101 0002,20260101 0003", Column(view, 4));
  EXPECT_EQ("待機中,印刷中,待機中", Column(view, 5));
  // The size in millimetres: 2 x 1 inches at 25.4 each.
  EXPECT_EQ("50.8 x 25.4", Cell(view, 0, 6));
  char size[64];
  // The expected text is made with the same function as the view's, so this checks that the size
  // reaches the right column, not how it is worded.
  FileSizeText(2 * 1024 * 1024, size, sizeof size);
  EXPECT_EQ(size, Cell(view, 0, 7));
  EXPECT_EQ("1,12,1", Column(view, 8));
  EXPECT_EQ("Machine", Cell(view, 0, 9));
}

TEST_F(Views, GroupFilterHidesOtherGroupsAndClearsTheirMarks) {
  ExtElem *a = AddJob(JOB_LIST_STORAGE, "a");
  ExtElem *b = AddJob(JOB_LIST_STORAGE, "b");
  // The two names differ in the case of one letter, and the filter must keep them apart.
  strcpy(Job(a)->group, "Shop");
  strcpy(Job(b)->group, "shop");
  Job(b)->selected = 1;
  HWND view = View(JOB_LIST_STORAGE, 0, 40, 0, "Shop");
  EXPECT_EQ("a", Column(view, 4));
  // A hidden job must lose its mark, or a command on the selected jobs would reach one that the
  // user cannot see.
  EXPECT_EQ(0, Job(b)->selected);
  // NULL takes the filter away; the refresh after it brings the hidden row back.
  JobListViewSetGroupFilter(view, NULL);
  JobListRefreshView(main, JOB_LIST_STORAGE, 0);
  EXPECT_EQ("a,b", Column(view, 4));
}

TEST_F(Views, RowHeightFollowsTheThumbnailSize) {
  AddJob(JOB_LIST_READY, "a");
  HWND view = View(JOB_LIST_READY);
  struct Case {
    int on, size, height;
  } cases[] = {{1, 10, 80}, {1, 100, 80}, {1, 40, 40}, {1, 20, 20}, {0, 60, 20}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    JobListViewSetThumbnail(view, c.on, c.size);
    int height = 0;
    ListReportGetLayout(view, &height, NULL);
    EXPECT_EQ(c.height, height);
    JobListRefreshView(main, JOB_LIST_READY, 1);
    // The height is checked right after the setting, the columns after the refresh: 14 with the
    // thumbnail column, 13 without.
    EXPECT_EQ(c.on ? 14 : 13, Header_GetItemCount((HWND)SendMessageA(ListReportGetList(view), LVM_GETHEADER, 0, 0)));
  }
}

// The thumbnail cell of row 0 drawn into a canvas as the list's custom
// draw asks for it.
struct DrawnCell {
  RECT cell;
  // True when the view answered that it has drawn the cell itself, false when it leaves the text
  // to the list.
  bool drawn;
};

DrawnCell DrawSubItem(HWND view, int column, MemoryCanvas &canvas) {
  HWND list = ListReportGetList(view);
  RECT r = {};
  // LVM_GETSUBITEMRECT reads its input from the rectangle it fills: the column in top and the part
  // wanted in left. Both are overwritten by the cell's bounds.
  r.top = column;
  r.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETSUBITEMRECT, 0, (LPARAM)&r);
  NMLVCUSTOMDRAW cd = {};
  cd.nmcd.hdr.hwndFrom = list;
  cd.nmcd.hdr.code = NM_CUSTOMDRAW;
  cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
  cd.nmcd.hdc = canvas.dc();
  cd.nmcd.rc = r;
  cd.nmcd.dwItemSpec = 0;
  cd.iSubItem = column;
  // Sent to the view, the list's parent, as the control would send it while painting, but with the
  // canvas's device context, so the result can be read pixel by pixel without a screen.
  LRESULT result = SendMessageA(view, WM_NOTIFY, 0, (LPARAM)&cd);
  return {r, result == CDRF_SKIPDEFAULT};
}

TEST_F(Views, ThumbnailsAreDrawnAtTheThreeSizes) {
  AddJob(JOB_LIST_READY, "a", 11, RGB(255, 0, 0));
  HWND view = View(JOB_LIST_READY, 1, 20);
  const COLORREF red = RGB(255, 0, 0), window = GetSysColor(COLOR_WINDOW);
  for (int size : {20, 40, 80}) {
    SCOPED_TRACE(size);
    JobListViewSetThumbnail(view, 1, size);
    JobListRefreshView(main, JOB_LIST_READY, 1);
    // Green is neither the thumbnail's red nor the window colour, so a pixel that was left
    // untouched can be told from one that was filled.
    MemoryCanvas canvas(300, 300, RGB(0, 255, 0));
    DrawnCell d = DrawSubItem(view, 1, canvas);
    ASSERT_TRUE(d.drawn);
    const int w = d.cell.right - d.cell.left, h = d.cell.bottom - d.cell.top;
    ASSERT_GE(h, size);
    const int side = h < 80 ? h : 80;
    // The square is centred across the cell. In height it starts at the top while the row is lower
    // than 80, and is centred from 80 on.
    const int left = d.cell.left + (w - side) / 2, top = h < 80 ? d.cell.top : d.cell.top + (h - 80) / 2;
    EXPECT_EQ(red, canvas.At(left + 1, top + 1));
    EXPECT_EQ(red, canvas.At(left + side - 2, top + side - 2));
    EXPECT_EQ(window, canvas.At(left - 2, top + 1));            // the cell's fill beside it
    EXPECT_EQ(window, canvas.At(left + side + 1, top + 1));
    EXPECT_EQ(RGB(0, 255, 0), canvas.At(d.cell.right + 2, top + 1));  // clipped to the cell
    // The count proves that the square is complete and that no red lies outside it: a side of 80
    // must give exactly 6400 pixels.
    EXPECT_EQ(side * side, canvas.Count(red));
  }
}

TEST_F(Views, ColourSpaceIconsOnlyForRgbAndCmyk) {
  AddJob(JOB_LIST_READY, "rgb", 11);
  // Thumbnails are off and icons on, so column 1 is the colour space.
  HWND view = View(JOB_LIST_READY, 0, 20, 1);
  MemoryCanvas canvas(300, 300, RGB(0, 255, 0));
  DrawnCell d = DrawSubItem(view, 1, canvas);
  ASSERT_TRUE(d.drawn);
  const int cx = (d.cell.left + d.cell.right) / 2, cy = (d.cell.top + d.cell.bottom) / 2;
  EXPECT_NE(GetSysColor(COLOR_WINDOW), canvas.At(cx, cy));  // part of the icon
  Job(jChainelGetFirst(context->jobLists[0]))->colorSpace = 99;
  // Painted over first; otherwise the icon of the first drawing would still be there and hide a
  // cell that was not filled.
  canvas.Fill(RGB(0, 255, 0));
  d = DrawSubItem(view, 1, canvas);
  EXPECT_TRUE(d.drawn);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), canvas.At(cx, cy));  // filled, no icon
  JobListViewSetColorSpaceIcon(view, 0);
  // With the icons off the view no longer claims the cell.
  EXPECT_FALSE(DrawSubItem(view, 1, canvas).drawn);  // the text is drawn
}

// A changed thumbnail shows at the next paint: the scaled copy kept for
// the job is made anew.
TEST_F(Views, ChangedThumbnailIsDrawnAnew) {
  ExtElem *a = AddJob(JOB_LIST_READY, "a", 11, RGB(255, 0, 0));
  HWND view = View(JOB_LIST_READY, 1, 40);
  MemoryCanvas canvas(300, 300, RGB(0, 255, 0));
  // The first drawing makes the scaled copy of the red picture, which the changes below must
  // replace.
  DrawnCell d = DrawSubItem(view, 1, canvas);
  ASSERT_TRUE(d.drawn);
  const int cx = (d.cell.left + d.cell.right) / 2, cy = (d.cell.top + d.cell.bottom) / 2;
  EXPECT_EQ(RGB(255, 0, 0), canvas.At(cx, cy));
  struct Case {
    // Thumbnail pixels hold red in the high byte, a COLORREF holds it in the low one: 0x0000FF is
    // blue on the screen, not red.
    uint32_t pixel;
    int32_t state;
    COLORREF shown;
  } cases[] = {{0x0000FF, JOB_THUMBNAIL_LOADED, RGB(0, 0, 255)}, {0x00FF00, JOB_THUMBNAIL_LOADED, RGB(0, 255, 0)},
               {0xFFFFFF, JOB_THUMBNAIL_MISSING, RGB(255, 255, 255)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pixel);
    for (uint32_t &p : Job(a)->thumbnail) p = c.pixel;
    // Nothing but the record is changed here: there is no refresh between this and the drawing, so
    // the view has to notice the new picture by itself.
    Job(a)->thumbnailState = c.state;
    // Black is none of the colours expected, so a cell that was not drawn fails.
    canvas.Fill(RGB(0, 0, 0));
    ASSERT_TRUE(DrawSubItem(view, 1, canvas).drawn);
    EXPECT_EQ(c.shown, canvas.At(cx, cy));
  }
}

// The list's own paint: the thumbnails and colour-space icons of every row
// over the texts the list draws, a selected row's thumbnail cell filled
// with the window colour.
TEST_F(Views, PaintShowsEachRowsThumbnailAndIcon) {
  AddJob(JOB_LIST_READY, "a", 11, RGB(255, 0, 0));
  AddJob(JOB_LIST_READY, "b", 13, RGB(0, 0, 255));
  ExtElem *c = AddJob(JOB_LIST_READY, "c", 99, RGB(255, 0, 0));
  Job(c)->selected = 1;
  HWND view = View(JOB_LIST_READY, 1, 40, 1);
  HWND list = ListReportGetList(view);
  for (int pass = 0; pass < 2; ++pass) {  // the second from the kept copies
    SCOPED_TRACE(pass);
    MemoryCanvas canvas(1000, 700, RGB(0, 255, 0));
    // The list paints itself, background included, into the canvas, and asks the view about the
    // cells on its way. This covers the real path that DrawSubItem imitates for one cell.
    SendMessageA(list, WM_PRINTCLIENT, (WPARAM)canvas.dc(), PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF expected[3] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0)};
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE(row);
      RECT t = {}, cs = {};
      t.top = 1;
      // Both calls need the same part code in left; top names the column, 1 for the thumbnail and
      // 2 for the colour space.
      t.left = cs.left = LVIR_BOUNDS;
      cs.top = 2;
      ASSERT_TRUE(SendMessageA(list, LVM_GETSUBITEMRECT, row, (LPARAM)&t));
      ASSERT_TRUE(SendMessageA(list, LVM_GETSUBITEMRECT, row, (LPARAM)&cs));
      const int cy = (t.top + t.bottom) / 2;
      EXPECT_EQ(expected[row], canvas.At((t.left + t.right) / 2, cy));
      // Three pixels in from the cell's left edge lies beside the centred thumbnail. For row 2,
      // the selected one, it shows that the highlight does not colour this cell.
      EXPECT_EQ(GetSysColor(COLOR_WINDOW), canvas.At(t.left + 3, cy));  // beside the thumbnail
      const COLORREF centre = canvas.At((cs.left + cs.right) / 2, (cs.top + cs.bottom) / 2);
      if (row < 2)
        EXPECT_NE(GetSysColor(COLOR_WINDOW), centre);  // part of the icon
      else
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), centre);  // no icon, no text
    }
  }
}

TEST_F(Views, RefillKeepsFocusedRowScrollAndFocusAndReportsNoSelection) {
  // Enough rows to make the list scroll; the check that the position is above 0 makes sure that it
  // did.
  for (int i = 0; i < 60; ++i) AddJob(JOB_LIST_READY, ("j" + std::to_string(i)).c_str());
  HWND view = View(JOB_LIST_READY);
  ShowWindow(main, SW_SHOW);
  SetFocus(ListReportGetList(view));
  ListReportSetFocusedRow(view, 30);
  // 25 rows of 20 pixels, the row height without thumbnails.
  const int down = 25 * 20;
  ListReportScroll(view, NULL, &down);
  int before = 0;
  ListReportGetScrollPos(view, NULL, &before);
  ASSERT_GT(before, 0);
  // The mark is set in the record, so the refill has to select the row itself. That changes the
  // list's selection just as a click would, yet must not be reported.
  Job(jChainelGetElem(context->jobLists[0], 5))->selected = 1;
  Pump();
  // What the setup above caused is pumped through and forgotten, so that the count below belongs
  // to the refill alone.
  Host().messages.clear();
  JobListRefreshView(main, JOB_LIST_READY, 0);
  Pump();
  EXPECT_EQ(0, Host().Count(WM_COMMAND, IDM_REFRESH_STATE));
  int after = 0;
  ListReportGetScrollPos(view, NULL, &after);
  EXPECT_EQ(before, after);
  int row = -1;
  ListReportGetNextRow(view, -1, LVNI_FOCUSED, &row);
  EXPECT_EQ(30, row);
  EXPECT_TRUE(JobListViewHasFocus(view));
  // A selection by the user is reported.
  SelectRows(view, {7});
  Pump();
  // At least one, since selecting a row can make the list send several change notices.
  EXPECT_GE(Host().Count(WM_COMMAND, IDM_REFRESH_STATE), 1);
  // The selection must also have reached the job records, where the commands look for it.
  EXPECT_EQ(jChainelGetElem(context->jobLists[0], 7), JobListGetFirstSelected(main, JOB_LIST_READY));
}

TEST_F(Views, DragReordersTheThreeMarkedJobs) {
  for (const char *t : {"a", "b", "c", "d", "e", "f"}) AddJob(JOB_LIST_READY, t);
  context->currentList = JOB_LIST_READY;
  HWND view = View(JOB_LIST_READY);
  HWND list = ListReportGetList(view);
  ShowWindow(main, SW_SHOW);
  SetFocus(list);
  // Rows 0, 2 and 3 are a, c and d. The drop is behind e: without the three the list is b, e, f,
  // and they go in after e in their old order, which gives b, e, a, c, d, f.
  SelectRows(view, {0, 2, 3});
  NMLISTVIEW n = {};
  n.hdr.hwndFrom = list;
  n.hdr.code = LVN_BEGINDRAG;
  n.iItem = 0;
  SendMessageA(view, WM_NOTIFY, 0, (LPARAM)&n);
  RECT r = {};
  r.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETITEMRECT, 4, (LPARAM)&r);
  POINT p = {30, r.bottom - 2};  // the lower half of "e"
  // The item's rectangle is in the list's coordinates, but the mouse messages go to the view, so
  // the point is converted.
  MapWindowPoints(list, view, &p, 1);
  SendMessageA(view, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  EXPECT_EQ("b,e,a,c,d,f", Titles(JOB_LIST_READY));
  EXPECT_EQ("b,e,a,c,d,f", Column(view, 3));
  // The new order is also written to the list file in the job folder, not just shown.
  EXPECT_TRUE(Exists(std::string(context->jobFolder) + "\\" JOB_LIST_FILE));
}

// A double click at the centre of a cell of row 0.
void DoubleClick(HWND view, int column) {
  HWND list = ListReportGetList(view);
  RECT r = {};
  r.top = column;
  r.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETSUBITEMRECT, 0, (LPARAM)&r);
  NMITEMACTIVATE n = {};
  n.hdr.hwndFrom = list;
  n.hdr.code = NM_DBLCLK;
  n.iItem = 0;
  n.iSubItem = column;
  // For column 0 the bounds are those of the whole row, so its centre would lie in another column;
  // the point is taken at the row's left edge instead.
  n.ptAction = {column == 0 ? r.left + 1 : (r.left + r.right) / 2, (r.top + r.bottom) / 2};
  SendMessageA(view, WM_NOTIFY, 0, (LPARAM)&n);
}

int gPreviews = 0;
// Takes the place of the preview dialog, so that a double click can be counted without a modal
// dialog holding up the test.
int CountPreview(HWND) { return ++gPreviews; }

TEST_F(Views, DoubleClickOpensWhatTheColumnNames) {
  AddJob(JOB_LIST_READY, "a");
  AddJob(JOB_LIST_FINISH, "f");
  AddJob(JOB_LIST_STORAGE, "s");
  struct Case {
    // The same column number means different things from list to list: 9 is the copies in the
    // ready list with thumbnails, but the printer in the finished list, whose copies are column 8.
    int list, thumbnails, column;
    UINT command;  // 0: preview (thumbnail) or editor (copies)
    bool editor;
  } cases[] = {
      {JOB_LIST_READY, 1, 1, 0, false},          {JOB_LIST_READY, 1, 2, IDM_SETRIP, false},
      {JOB_LIST_READY, 1, 9, 0, true},           {JOB_LIST_READY, 1, 4, IDM_SETPRINT, false},
      {JOB_LIST_FINISH, 1, 8, 0, true},          {JOB_LIST_FINISH, 1, 9, IDM_SETPRINT, false},
      {JOB_LIST_STORAGE, 0, 8, 0, true},         {JOB_LIST_STORAGE, 0, 1, IDM_SETRIP, false},
      {JOB_LIST_STORAGE, 0, 3, IDM_SETPRINT, false},
  };
  ShowWindow(main, SW_SHOW);
  for (const Case &c : cases) {
    // List and column in one number, to tell the cases apart in a failure.
    SCOPED_TRACE(c.list * 100 + c.column);
    HWND view = View(c.list);
    JobListViewSetThumbnail(view, c.thumbnails, 40);
    JobListViewSetPreview(view, CountPreview);
    JobListRefreshView(main, c.list, 1);
    gPreviews = 0;
    Host().messages.clear();
    DoubleClick(view, c.column);
    // Lets posted commands arrive before they are counted.
    Pump();
    if (c.command) {
      EXPECT_EQ(1, Host().Count(WM_COMMAND, c.command));
    }
    // A preview is expected exactly where the case names neither a command nor the editor; in the
    // other cases the count must stay 0, so one click does not do two things.
    EXPECT_EQ(!c.command && !c.editor ? 1 : 0, gPreviews);
    EXPECT_EQ(c.editor, JobListViewCopiesEditor(view) != NULL);
    // Closed here, so that the next case does not find an editor left over from this one.
    if (JobListViewCopiesEditor(view)) DestroyWindow(JobListViewCopiesEditor(view));
  }
}

TEST_F(Views, KeysClicksAndSelectionReachTheMainWindow) {
  AddJob(JOB_LIST_READY, "a");
  HWND view = View(JOB_LIST_READY);
  NMLVKEYDOWN key = {};
  key.hdr.hwndFrom = ListReportGetList(view);
  key.hdr.code = LVN_KEYDOWN;
  key.wVKey = VK_DELETE;
  SendMessageA(view, WM_NOTIFY, 0, (LPARAM)&key);
  // A key with no meaning for the view: the count of one delete command below shows that it was
  // ignored.
  key.wVKey = 'A';
  SendMessageA(view, WM_NOTIFY, 0, (LPARAM)&key);
  NMITEMACTIVATE click = {};
  click.hdr.hwndFrom = ListReportGetList(view);
  click.hdr.code = NM_RCLICK;
  // No row under the mouse; the right click must reach the main window all the same.
  click.iItem = -1;
  EXPECT_EQ(1, SendMessageA(view, WM_NOTIFY, 0, (LPARAM)&click));
  Pump();
  EXPECT_EQ(1, Host().Count(WM_COMMAND, IDM_DELETE));
  EXPECT_EQ(1, Host().Count(WM_RBUTTONDOWN, 0));
}

// The copies editor of row 0 with the text typed and Enter pressed.
void EditCopies(HWND view, const char *text) {
  ASSERT_EQ(1, JobListViewEditCopies(view, 0));
  HWND editor = JobListViewCopiesEditor(view);
  SetDlgItemTextA(editor, IDC_EDITNUM_EDIT, text);
  // Sent to the edit field, where the keyboard focus would be. SendMessageA returns after the key
  // is handled, so the editor must be gone on the next line.
  SendMessageA(GetDlgItem(editor, IDC_EDITNUM_EDIT), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(NULL, JobListViewCopiesEditor(view));
}

TEST_F(Views, CopiesEditorStoresValuesWithinOneToHundred) {
  ExtElem *a = AddJob(JOB_LIST_READY, "a");
  HWND view = View(JOB_LIST_READY);
  ShowWindow(main, SW_SHOW);
  struct Case {
    const char *typed;
    int copies, reports;
  } cases[] = {{"5", 5, 1}, {"5", 5, 0}, {"150", 100, 1}, {"0", 1, 1}, {"", 1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    Host().messages.clear();
    EditCopies(view, c.typed);
    EXPECT_EQ(c.copies, Job(a)->copies);
    // The row must show the stored value, not the typed one: 100 after 150.
    EXPECT_EQ(std::to_string(c.copies), Cell(view, 0, 8));
    EXPECT_EQ(c.reports, Host().Count(WM_COMMAND, IDM_COPIES_CHANGED));
  }
}

TEST_F(Views, CopiesEditorStepsAndCancels) {
  ExtElem *a = AddJob(JOB_LIST_READY, "a");
  // Starts at the upper limit, so that the step up has nowhere to go.
  Job(a)->copies = 100;
  HWND view = View(JOB_LIST_READY);
  ShowWindow(main, SW_SHOW);
  ASSERT_EQ(1, JobListViewEditCopies(view, 0));
  HWND editor = JobListViewCopiesEditor(view);
  NMUPDOWN up = {};
  up.hdr.hwndFrom = GetDlgItem(editor, IDC_EDITNUM_SPIN);
  up.hdr.idFrom = IDC_EDITNUM_SPIN;
  up.hdr.code = UDN_DELTAPOS;
  up.iDelta = -1;  // the upper arrow
  SendMessageA(editor, WM_NOTIFY, IDC_EDITNUM_SPIN, (LPARAM)&up);
  EXPECT_EQ(100, (int)GetDlgItemInt(editor, IDC_EDITNUM_EDIT, NULL, TRUE));
  // The sign is that of the up-down control, where a positive delta is the lower arrow; the editor
  // turns it round and subtracts, from 100 to 99.
  up.iDelta = 1;
  SendMessageA(editor, WM_NOTIFY, IDC_EDITNUM_SPIN, (LPARAM)&up);
  EXPECT_EQ(99, (int)GetDlgItemInt(editor, IDC_EDITNUM_EDIT, NULL, TRUE));
  SendMessageA(GetDlgItem(editor, IDC_EDITNUM_EDIT), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(NULL, JobListViewCopiesEditor(view));
  // The field showed 99 when Escape was pressed; the record must not have followed it.
  EXPECT_EQ(100, Job(a)->copies);
  // Losing the focus cancels too; so does a scroll of the view.
  ASSERT_EQ(1, JobListViewEditCopies(view, 0));
  SetFocus(main);
  EXPECT_EQ(NULL, JobListViewCopiesEditor(view));
  ASSERT_EQ(1, JobListViewEditCopies(view, 0));
  // The editor lies over a cell of the list, so it must not stay where it is when the rows move
  // beneath it.
  SendMessageA(ListReportGetList(view), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(NULL, JobListViewCopiesEditor(view));
}

TEST_F(Views, CopiesEditorRefusesARunningJob) {
  ExtElem *a = AddJob(JOB_LIST_READY, "a");
  HWND view = View(JOB_LIST_READY);
  ShowWindow(main, SW_SHOW);
  // The context names the running job by its list element. This alone is enough for a refusal: the
  // job's state has not been changed.
  context->runningPrintJob = a;
  EXPECT_EQ(0, JobListViewEditCopies(view, 0));
  EXPECT_EQ(NULL, JobListViewCopiesEditor(view));
  // A job that starts running while the editor is open keeps its copies.
  context->runningPrintJob = NULL;
  ASSERT_EQ(1, JobListViewEditCopies(view, 0));
  Job(a)->state = JOB_STATE_PRINTING;
  HWND editor = JobListViewCopiesEditor(view);
  SetDlgItemTextA(editor, IDC_EDITNUM_EDIT, "9");
  // The check is made again when the value is stored, so the 9 is dropped although the editor was
  // opened while the job was idle.
  SendMessageA(editor, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1, Job(a)->copies);
}

// The editor holds the job's id: a job taken out of the list while the
// editor is open is not written to.
TEST_F(Views, CopiesEditorLooksTheJobUpWhenItStores) {
  ExtElem *a = AddJob(JOB_LIST_READY, "a");
  AddJob(JOB_LIST_READY, "b");
  HWND view = View(JOB_LIST_READY);
  ShowWindow(main, SW_SHOW);
  ASSERT_EQ(1, JobListViewEditCopies(view, 0));
  // The record is held on to, because destroying the list element does not destroy it. That lets
  // the test read the copies afterwards, and makes it the test's task to free the record at the
  // end.
  JobRecord *taken = Job(a);
  // Detached by its id before the element is destroyed, since the id is part of the element.
  jChainelDetachElem(context->jobLists[0], a->id);
  jExtElemDestroy(a);
  Host().messages.clear();
  HWND editor = JobListViewCopiesEditor(view);
  SetDlgItemTextA(editor, IDC_EDITNUM_EDIT, "7");
  SendMessageA(editor, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1, taken->copies);
  // With no job to write to there is no change to report either.
  EXPECT_EQ(0, Host().Count(WM_COMMAND, IDM_COPIES_CHANGED));
  JobRecordDestroy(taken);
}

// A worker names the changed job by id; the view finds it when the message
// arrives.
TEST_F(Views, PostedJobChangeRewritesTheRowOnTheInterfaceThread) {
  ExtElem *a = AddJob(JOB_LIST_READY, "a");
  AddJob(JOB_LIST_READY, "b");
  HWND view = View(JOB_LIST_READY);
  // Copied, so the worker passes a string that does not depend on the element.
  const std::string id = a->id;
  std::thread worker([&] {
    Job(a)->state = JOB_STATE_PRINTING;
    EXPECT_EQ(1, JobListPostJobChanged(main, id.c_str()));
  });
  worker.join();
  // The worker has finished, but this thread has not taken the message yet, so the row must still
  // show the old text. A change here would mean that the view was written from the worker.
  EXPECT_EQ("待機中,待機中", Column(view, 5));
  EXPECT_TRUE(WaitFor([&] { return Column(view, 5) == "印刷中,待機中"; }));
}

TEST_F(Views, PostedJobChangeOfAJobRemovedMeanwhileRefillsTheView) {
  ExtElem *a = AddJob(JOB_LIST_READY, "a");
  AddJob(JOB_LIST_READY, "b");
  HWND view = View(JOB_LIST_READY);
  // Posted while the job is still in the list; it is taken out before the message is handled.
  ASSERT_EQ(1, JobListPostJobChanged(main, a->id));
  // Before the message arrives the job leaves the list; its record is kept
  // (and marked) so that a view reading it would show it.
  JobRecord *gone = Job(a);
  jChainelDetachElem(context->jobLists[0], a->id);
  // Had the view kept a pointer to the record, this title would show up in the column.
  strcpy(gone->title, "stale");
  jExtElemDestroy(a);
  // The id is no longer found, so the view is filled anew from the list and loses the row.
  EXPECT_TRUE(WaitFor([&] { return ListReportGetRowCount(view) == 1; }));
  EXPECT_EQ("b", Column(view, 3));
  JobRecordDestroy(gone);
}

// A worker's refresh returns without waiting for the interface thread; the
// view changes only when that thread takes the posted message.
TEST_F(Views, WorkerRefreshIsPostedNotRun) {
  AddJob(JOB_LIST_READY, "a");
  HWND view = View(JOB_LIST_READY);
  // Added after the view was filled, so the row count tells whether a refresh has run: 1 before, 2
  // after.
  AddJob(JOB_LIST_READY, "b");
  // A manual-reset event stays set after a wait, so it can be asked a second time below.
  HANDLE done = CreateEventA(NULL, TRUE, FALSE, NULL);
  std::thread worker([&] {
    // The worker calls the refreshes while holding the list lock. A refresh that waited for this
    // thread could then block both, if this thread wanted the lock.
    EnterCriticalSection(&context->listLock);
    context->views.refreshList(main, JOB_LIST_READY);
    context->views.repaintPanel(main);
    LeaveCriticalSection(&context->listLock);
    SetEvent(done);
  });
  // Not pumping: a worker that touched the view would wait here for ever.
  const DWORD waited = WaitForSingleObject(done, 10000);
  EXPECT_EQ(WAIT_OBJECT_0, waited);
  // The worker is through, yet the view still has its old row, as the posted message has not been
  // taken.
  EXPECT_EQ(1, ListReportGetRowCount(view));
  // If the wait above ran out, the worker may be stuck on this thread; pumping messages here frees
  // it, so that the join does not hang and the failure is reported.
  WaitFor([&] { return WaitForSingleObject(done, 0) == WAIT_OBJECT_0; });
  worker.join();
  CloseHandle(done);
  EXPECT_TRUE(WaitFor([&] { return ListReportGetRowCount(view) == 2; }));
}

TEST_F(Views, StorageGroupsFillTheComboOnce) {
  // An empty name, a repeated one and one that differs in case alone. Names are taken in the order
  // of their first appearance and compared without regard to case, so "shop" adds nothing to
  // "Shop", although the view's group filter tells the two apart.
  const char *groups[] = {"Shop", "", "shop", "Print", "Shop"};
  for (const char *g : groups) strcpy(Job(AddJob(JOB_LIST_STORAGE, "x"))->group, g);
  HWND combo = CreateWindowA("COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 200, main, NULL, NULL, NULL);
  auto items = [&] {
    std::string s;
    const int n = (int)SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char text[64] = "";
      SendMessageA(combo, CB_GETLBTEXT, i, (LPARAM)text);
      s += std::string(i ? "," : "") + text;
    }
    return s;
  };
  // The last argument asks for the entry that shows everything, which comes first and is selected.
  StorageGroupComboFill(main, combo, 1);
  EXPECT_EQ("全てを表示,Shop,Print", items());
  EXPECT_EQ(0, (int)SendMessageA(combo, CB_GETCURSEL, 0, 0));
  StorageGroupComboFill(main, combo, 0);
  // The second fill replaces the first: the leading entry is gone and no name stands twice.
  EXPECT_EQ("Shop,Print", items());
}

}  // namespace
