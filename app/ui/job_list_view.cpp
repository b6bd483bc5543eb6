// The job list views: the report-list callbacks that make a job list's
// rows, columns and cells, the row drop that reorders the selected jobs,
// the posted refreshes of the workers, and the operations through which
// the main window refreshes its three views.
#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>
#include <vector>

#include "app_helpers.h"
#include "dialog_common.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "job_list_view.h"
#include "no_throw.h"
#include "report_list.h"
#include "thumbnail_cache_internal.h"
#include "window_layer.h"

namespace {

// Posted to a view: refresh from its list (wParam: rebuild) or rewrite one
// job (lParam: a global atom holding the job's element id).
const UINT kRefreshMessage = WM_APP + 0x141;
const UINT kJobChangedMessage = WM_APP + 0x142;
// The report-list control's window procedure under the views' own, the
// same for every view (user-interface thread): kept here rather than on a
// window property, which would cost a window-server round trip a message.
// The view's subclass of its report list.
const char kViewProp[] = "ZQ_JOBLISTVIEW_PROC";
LRESULT CALLBACK ViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);

// One record is embedded in each view's data, so a view has at most one copies editor. The job is
// held by id and not by pointer, because it may disappear while the operator is typing.
struct CopiesEditorRecord {
  HWND view;
  HWND mainWindow;
  // Set by JobListViewEditCopies once the editor stands, and cleared in the editor's WM_DESTROY.
  HWND editor;
  HFONT font;
  int (*setter)(JobRecord *, int32_t);
  int32_t (*getter)(const JobRecord *);
  char jobId[CHAINEL_ID_SIZE];  // the job, looked up again when the value is stored
  int32_t list;
  UINT command;
  int32_t minimum, maximum;
  // Set before the window is destroyed, because losing the focus during destruction sends another
  // cancel command to the editor.
  int32_t closing;
};

// The user data of the report list: made in JobListViewCreate and released by the Free callback
// when the view goes.
struct JobListViewData {
  HIMAGELIST icons;
  // An empty string means no filter; otherwise SetItem gives rows only to jobs whose group matches
  // exactly.
  char group[JOBLIST_GROUP_SIZE];
  CopiesEditorRecord copies;
  JobPreviewFunc preview;
  ThumbnailCache *thumbnails;  // NULL: drawn straight from the job
};

// The values index kColumns, so a new column must be added at the same place in both.
enum Column {
  COL_EMPTY,
  COL_THUMBNAIL,
  COL_COLORSPACE,
  COL_GROUP,
  COL_FILE,
  COL_TITLE,
  COL_ID,
  COL_STATUS,
  COL_REALSIZE,
  COL_DATASIZE,
  COL_COPIES,
  COL_PRINTER,
  COL_DEVICE,
  COL_PORT,
  COL_IMPORTTIME
};

struct ColumnSpec {
  const char *header;
  int format;
  int width;
};

// Entries stand in the order of Column. Windows keeps a list view's leftmost column left-aligned,
// so the empty column of width 0 takes that place and the visible ones can have their own
// alignment.
const ColumnSpec kColumns[] = {
    {"", LVCFMT_LEFT, 0},
    {"サムネイル", LVCFMT_CENTER, 90},
    {"CS", LVCFMT_CENTER, 50},
    {"グループ名", LVCFMT_LEFT, 70},
    {"ファイル", LVCFMT_LEFT, 170},
    {"タイトル", LVCFMT_LEFT, 60},
    {"ID", LVCFMT_CENTER, 45},
    {"印刷状況", LVCFMT_LEFT, 80},
    {"実寸 (mm)", LVCFMT_RIGHT, 100},
    {"データ量", LVCFMT_RIGHT, 70},
    {"部数", LVCFMT_RIGHT, 40},
    {"プリンタ", LVCFMT_LEFT, 100},
    {"デバイス", LVCFMT_LEFT, 100},
    {"ポート", LVCFMT_LEFT, 60},
    {"取込日時", LVCFMT_LEFT, 120},
};

// The low bits of a view's style carry its list number; the display flags lie above them.
int ListIndexOf(DWORD style) { return (int)(style & LRS_LIST_MASK); }

// The columns the style makes, left to right (a plain array: made for
// every row and cell, never allocated).
struct ColumnSet {
  // Add does not check for room. The largest set ColumnsOf makes has 14 columns: the empty one,
  // thumbnail, colour space, one of group or status, three names and seven details.
  Column kind[16];
  int count = 0;
  void Add(Column c) { kind[count++] = c; }
  size_t size() const { return (size_t)count; }
  Column operator[](size_t i) const { return kind[i]; }
};

// A column's place here is its sub-item index. Setting up, filling, drawing and double clicks all
// derive it from the style through this function, so they agree. In the ready list COL_COPIES is
// column 9 with thumbnails and 8 without.
ColumnSet ColumnsOf(DWORD style) {
  const int list = ListIndexOf(style);
  ColumnSet c;
  c.Add(COL_EMPTY);
  if (style & LRS_THUMBNAIL) c.Add(COL_THUMBNAIL);
  c.Add(COL_COLORSPACE);
  if (list == JOB_LIST_STORAGE) c.Add(COL_GROUP);
  for (Column k : {COL_FILE, COL_TITLE, COL_ID}) c.Add(k);
  if (list == JOB_LIST_READY) c.Add(COL_STATUS);
  for (Column k : {COL_REALSIZE, COL_DATASIZE, COL_COPIES, COL_PRINTER, COL_DEVICE, COL_PORT, COL_IMPORTTIME}) c.Add(k);
  return c;
}

// The texts are language keys, translated by the caller. A state without a case leaves the cell
// empty.
const char *StateText(int32_t state) {
  switch (state) {
    case JOB_STATE_IDLE: return "待機中";
    case JOB_STATE_PRINT_QUEUED: return "印刷待ち";
    case JOB_STATE_PRINTING: return "印刷中";
    case JOB_STATE_PRINTED: return "印刷済み";
    case JOB_STATE_ERROR: return "エラー";
    case JOB_STATE_PRERIP_QUEUED: return "プレRIP待ち";
    case JOB_STATE_PRERIP_RUNNING: return "プレRIP中";
    case JOB_STATE_PRERIP_DONE: return "プレRIP済み";
    default: return "";
  }
}

void CellText(Column column, const JobRecord *job, char *text, int size) {
  // Emptied first, so columns without a case, such as the thumbnail, yield an empty text.
  text[0] = '\0';
  switch (column) {
    case COL_COLORSPACE: {
      int32_t mode = JobGetColorMode(job);
      StrCopyN(text, size, mode == 0 ? "RGB" : mode == 1 ? "CMYK" : "");
      break;
    }
    case COL_GROUP: StrCopyN(text, size, job->group); break;
    case COL_FILE: StrCopyN(text, size, job->sourceFile); break;
    case COL_TITLE: StrCopyN(text, size, job->title); break;
    case COL_ID:
      StrCopyN(text, size, job->id);
      // CharNextA steps over double-byte characters whole. The second byte of a Shift-JIS
      // character can equal '_', and a plain byte loop would damage it. "A_12" is shown as "A 12".
      for (char *p = text; *p; p = CharNextA(p))
        if (*p == '_') *p = ' ';
      break;
    case COL_STATUS: StrCopyN(text, size, AppLangConv(StateText(job->state))); break;
    case COL_REALSIZE: snprintf(text, size, "%.1f x %.1f", job->realWidth, job->realHeight); break;
    case COL_DATASIZE: FileSizeText(job->fileSize, text, size); break;
    case COL_COPIES: snprintf(text, size, "%d", job->copies); break;
    case COL_PRINTER: StrCopyN(text, size, job->machine); break;
    case COL_DEVICE: StrCopyN(text, size, job->device); break;
    case COL_PORT: StrCopyN(text, size, job->port); break;
    case COL_IMPORTTIME: StrCopyN(text, size, job->importTime); break;
    default: break;
  }
}

JobListViewData *DataOf(HWND view) { return (JobListViewData *)ListReportGetUserData(view); }

// Two sources are asked, the job's own state and the workers' slots, so a job already taken by a
// worker counts as running even if its state does not say so yet. Without a context only the state
// decides.
bool IsRunning(AppContext *c, const JobRecord *job, const char *id) {
  if (job && (job->state == JOB_STATE_PRINTING || job->state == JOB_STATE_PRERIP_RUNNING)) return true;
  if (!c) return false;
  ExtElem *print = NULL, *preRip = NULL;
  JobRunningSlots(c, &print, &preRip);
  return (print && jExtElemIsEqual(print->id, id)) || (preRip && jExtElemIsEqual(preRip->id, id));
}

// The live element of the list with that id, or NULL.
ExtElem *FindById(JobList *list, const char *id) {
  // A linear search by id; a missing list or an empty id finds nothing. Callers that go on using
  // the element hold the list lock around both steps.
  if (!list || !id || !*id) return NULL;
  for (ExtElem *e = jChainelGetFirst(list); e; e = jExtElemGetNext(e))
    if (jExtElemIsEqual(e->id, id)) return e;
  return NULL;
}

// The context is looked up on the view's parent, so a view must be a direct child of the main
// window.
AppContext *ContextOfView(HWND view) { return view ? AppContextGet(GetParent(view)) : NULL; }

JobList *ListOfView(HWND view) {
  AppContext *c = ContextOfView(view);
  DWORD style = ListReportGetStyle(view);
  // The style is (DWORD)-1 when the window is not a report list. The range test keeps the style's
  // list number from indexing past jobLists.
  if (!c || style == (DWORD)-1 || ListIndexOf(style) >= JOB_LIST_COUNT) return NULL;
  return c->jobLists[ListIndexOf(style)];
}

// The hooks at the end of the file use this to tell a call on the view's own thread from one made
// by a worker.
bool OnViewThread(HWND view) { return view && GetWindowThreadProcessId(view, NULL) == GetCurrentThreadId(); }

// ---------------------------------------------------------------------
// Callbacks

int SetupColumns(HWND list, DWORD style, intptr_t) {
  const ColumnSet columns = ColumnsOf(style);
  for (int index = 0; index < columns.count; ++index) {
    const Column c = columns[index];
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = kColumns[c].format;
    column.cx = kColumns[c].width;
    column.pszText = (char *)AppLangConv(kColumns[c].header);
    column.iSubItem = index;
    SendMessageA(list, LVM_INSERTCOLUMNA, index, (LPARAM)&column);
  }
  return 1;
}

int SetItem(HWND list, DWORD style, int row, int insert, intptr_t element, intptr_t user) {
  JobRecord *job = JobOfElem((ExtElem *)element);
  JobListViewData *data = (JobListViewData *)user;
  if (!list || row < 0 || !job) return 0;
  // A filtered job gets no row but still counts as done. Its mark is cleared, as otherwise a
  // command on the marked jobs would also act on a job the operator cannot see.
  if (data && data->group[0] && strcmp(data->group, job->group) != 0) {
    job->selected = 0;
    return 1;
  }
  LVITEMA item = {};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = (char *)"";
  if (insert) {
    if (SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item) < 0) return 0;
  } else {
    SendMessageA(list, LVM_SETITEMA, 0, (LPARAM)&item);
  }
  const ColumnSet columns = ColumnsOf(style);
  char text[JOB_PATH_SIZE + 16];
  // Starts at 1 because the text of column 0 was set with the item itself.
  for (size_t i = 1; i < columns.size(); ++i) {
    CellText(columns[i], job, text, sizeof text);
    LVITEMA cell = {};
    cell.iSubItem = (int)i;
    cell.pszText = text;
    SendMessageA(list, LVM_SETITEMTEXTA, row, (LPARAM)&cell);
  }
  LVITEMA state = {};
  state.stateMask = LVIS_SELECTED;
  // The selection is restored from the job's mark, so it survives a refill as long as the marks
  // were taken from the view beforehand, as JobListRefreshView does.
  state.state = job->selected == 1 ? LVIS_SELECTED : 0;
  SendMessageA(list, LVM_SETITEMSTATE, row, (LPARAM)&state);
  return 1;
}

void FillWindow(HDC dc, const RECT &r) { FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); }

// Returns 1 when the cell was painted here and 0 to leave the text to the list. Only thumbnails
// and, with LRS_CLRSP_ICON, the colour space are painted here.
int DrawCell(HWND list, DWORD style, int row, int column, HDC dc, RECT cell, UINT, intptr_t element,
             intptr_t user) {
  JobRecord *job = JobOfElem((ExtElem *)element);
  if (row < 0 || column < 0 || !job) return 0;
  const ColumnSet columns = ColumnsOf(style);
  if ((size_t)column >= columns.size()) return 0;
  JobListViewData *data = (JobListViewData *)user;
  const bool icon = columns[column] == COL_COLORSPACE && (style & LRS_CLRSP_ICON) && data;
  if (columns[column] != COL_THUMBNAIL && !icon) return 0;  // the text, drawn by the list
  // Saved because the clip region is narrowed below; RestoreDC gives the list its own region back.
  const int saved = SaveDC(dc);
  if (columns[column] == COL_THUMBNAIL) {
    RECT r = {};
    // LVM_GETSUBITEMRECT reads its request from the rectangle: top holds the sub-item and left the
    // kind of rectangle. If it fails, the cell passed in is used.
    r.top = column;
    r.left = LVIR_BOUNDS;
    if (!SendMessageA(list, LVM_GETSUBITEMRECT, row, (LPARAM)&r)) r = cell;
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    FillWindow(dc, r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The thumbnail is a square as high as the row, up to JOB_THUMBNAIL_SIZE. In a cell 90 wide
    // and 60 high, with a limit of 60 or more, side is 60 and x is left + 15.
    const int side = h < JOB_THUMBNAIL_SIZE ? h : JOB_THUMBNAIL_SIZE;
    const int x = r.left + (w - side) / 2, y = h < JOB_THUMBNAIL_SIZE ? r.top : r.top + (h - side) / 2;
    // Without a cache, or when the cache fails or throws, the thumbnail is drawn straight from the
    // job.
    if (!data || !data->thumbnails ||
        !NoThrowAt(__func__, 0, [&] { return data->thumbnails->Draw(((ExtElem *)element)->id, job, dc, x, y, side, side); }))
      JobThumbnailDraw(job, dc, x, y, side, side);
    RestoreDC(dc, saved);
    return 1;
  }
  {
    IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
    FillWindow(dc, cell);
    const int mode = JobGetColorMode(job);
    // Mode 0 is RGB but the RGB image has index 1, so the numbers are swapped. Another mode leaves
    // the cell blank. In a cell 50 wide the 16-pixel icon starts at left + 17.
    if (data->icons && (mode == 0 || mode == 1))
      ImageList_Draw(data->icons, mode == 0 ? 1 : 0, dc, (cell.left + cell.right - 16) / 2,
                     (cell.top + cell.bottom - 16) / 2, ILD_TRANSPARENT);
    RestoreDC(dc, saved);
    return 1;
  }
}

void Drop(HWND control, DWORD, int, int below, intptr_t element, intptr_t) {
  JobsReorder(GetParent(control), 0, (ExtElem *)element, below);
}

void SelChange(HWND control, const NMLISTVIEW *, DWORD style, intptr_t) {
  // Refills and row updates set LRS_UPDATING while they run, so selection changes made by the
  // program do not reach the main window as the operator's.
  if (style & LRS_UPDATING) return;
  HWND main = GetParent(control);
  AppContext *c = AppContextGet(main);
  if (c && c->parts.jobPanel) InvalidateRect(c->parts.jobPanel, NULL, FALSE);
  PostMessageA(main, WM_COMMAND, IDM_REFRESH_STATE, 0);
}

LRESULT RClick(HWND control, const NMITEMACTIVATE *, DWORD, intptr_t, intptr_t) {
  // The message carries no position: both parameters are 0, so the receiver cannot read the mouse
  // point from them.
  PostMessageA(GetParent(control), WM_RBUTTONDOWN, 0, 0);
  return 1;
}

void CloseCopiesEditor(JobListViewData *data) {
  // The typed number is dropped, not stored. The editor's WM_DESTROY then clears copies.editor.
  if (data && data->copies.editor) DestroyWindow(data->copies.editor);
}

void DblClick(HWND control, const NMITEMACTIVATE *click, DWORD style, intptr_t element, intptr_t user) {
  // A double click below the last row has no item and is ignored.
  if (!element || click->iItem < 0) return;
  const int column = click->iSubItem;
  const ColumnSet columns = ColumnsOf(style);
  // A click outside the known columns counts as COL_EMPTY and so falls to the default case, the
  // print settings.
  const Column kind = column >= 0 && (size_t)column < columns.size() ? columns[column] : COL_EMPTY;
  HWND main = GetParent(control);
  JobListViewData *data = (JobListViewData *)user;
  switch (kind) {
    case COL_THUMBNAIL:
      if (data && data->preview) data->preview(main);
      break;
    case COL_COLORSPACE:
      PostMessageA(main, WM_COMMAND, IDM_SETRIP, 0);
      break;
    case COL_COPIES:
      JobListViewEditCopies(control, click->iItem);
      break;
    default:
      PostMessageA(main, WM_COMMAND, IDM_SETPRINT, 0);
      break;
  }
}

void KeyDown(HWND control, const NMLVKEYDOWN *key, DWORD, intptr_t) {
  // Goes through the ordinary delete command, so its refusals and its question apply to the key as
  // well.
  if (key->wVKey == VK_DELETE) PostMessageA(GetParent(control), WM_COMMAND, IDM_DELETE, 0);
}

// The editor is placed over its cell once and does not follow it, so it is closed when the rows
// move.
void Scroll(HWND, int, int, HWND, intptr_t user) { CloseCopiesEditor((JobListViewData *)user); }

void Free(HWND control, intptr_t user) {
  JobListViewData *data = (JobListViewData *)user;
  if (!data) return;
  // The editor's record lies inside data, so its window has to be gone before the memory is
  // released.
  CloseCopiesEditor(data);
  if (data->icons) ImageList_Destroy(data->icons);
  delete data->thumbnails;
  jMemFree(data);
  WindowUnsubclass(control, ViewProc, kViewProp);
}

// ---------------------------------------------------------------------
// Icons: image 0 CMYK, image 1 RGB, 16 x 16, white left out.

HIMAGELIST MakeIcons() {
  // Both images are drawn side by side into one 32 x 16 strip, CMYK on the left and RGB on the
  // right, and the image list cuts it into two cells.
  HIMAGELIST icons = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
  if (!icons) return NULL;
  HDC screen = GetDC(NULL);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context: a fresh memory context holds a monochrome bitmap, and one
  // compatible with it would have no colours.
  HBITMAP strip = CreateCompatibleBitmap(screen, 32, 16);
  ReleaseDC(NULL, screen);
  HGDIOBJ old = SelectObject(dc, strip);
  RECT all = {0, 0, 32, 16};
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  auto box = [&](int x, int y, int w, int h, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    RECT r = {x, y, x + w, y + h};
    FillRect(dc, &r, b);
    DeleteObject(b);
  };
  const COLORREF cmyk[4] = {RGB(0, 160, 233), RGB(228, 0, 127), RGB(255, 230, 0), RGB(35, 24, 21)};
  // Four squares of 7 pixels in two rows: i = 3 gives x = 8 and y = 8, the lower right one.
  for (int i = 0; i < 4; ++i) box(1 + (i % 2) * 7, 1 + (i / 2) * 7, 7, 7, cmyk[i]);
  const COLORREF rgb[3] = {RGB(230, 0, 18), RGB(0, 153, 68), RGB(29, 32, 136)};
  // Three bars 4 pixels wide start at x = 17, 22 and 27, leaving a white line between them.
  for (int i = 0; i < 3; ++i) box(16 + 1 + i * 5, 2, 4, 12, rgb[i]);
  // The strip has to be out of the device context before the image list may read it and before it
  // can be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  ImageList_AddMasked(icons, strip, RGB(255, 255, 255));
  DeleteObject(strip);
  return icons;
}

int RowHeightFor(int thumbnails, int size) {
  if (!thumbnails) return 20;
  // A size outside 20 to 80 becomes 80 instead of the nearest limit: 48 stays 48, while 10 and 100
  // both give 80.
  return size >= 20 && size <= 80 ? size : 80;
}

// ---------------------------------------------------------------------
// Posted refreshes

// The rows still show the list's elements in list order (filtered jobs
// skipped): every row's element is compared with the live elements, none
// is read.
bool RowsMatchList(HWND view, JobList *list) {
  // Both sequences are walked forward once. For the list A B C D, rows A C match, while rows C A,
  // or a row no longer in the list, do not. Jobs without a row are passed over, so a new job alone
  // does not make the rows stale; OnJobChanged looks for that itself.
  const int rows = ListReportGetRowCount(view);
  ExtElem *e = jChainelGetFirst(list);
  for (int i = 0; i < rows; ++i) {
    intptr_t shown = ListReportGetRow(view, i, NULL);
    while (e && (intptr_t)e != shown) e = jExtElemGetNext(e);
    if (!e) return false;
    e = jExtElemGetNext(e);
  }
  return true;
}

// Chooses the smallest update that is enough: stale rows refill the view, a shown job has its one
// row rewritten, and a job that has no row but passes the filter also leads to a refill. A job
// that is not in this view's list only repaints the panel.
void OnJobChanged(HWND view, const char *id) {
  AppContext *c = ContextOfView(view);
  JobList *list = ListOfView(view);
  if (!c || !list) return;
  JobListLock lock(c);
  ExtElem *e = FindById(list, id);
  if (!RowsMatchList(view, list)) {
    JobListRefreshView(GetParent(view), ListIndexOf(ListReportGetStyle(view)), 0);
  } else if (e) {
    const int row = ListReportFindRow(view, (intptr_t)e);
    if (row >= 0) {
      // The former style is kept and put back after the row is rewritten, so SelChange stays
      // silent in between.
      DWORD style = ListReportSetStyle(view, ListReportGetStyle(view) | LRS_UPDATING);
      ListReportUpdateRows(view, row);
      ListReportSetStyle(view, style);
    } else if (!DataOf(view) || !DataOf(view)->group[0] || strcmp(DataOf(view)->group, JobOfElem(e)->group) == 0) {
      JobListRefreshView(GetParent(view), ListIndexOf(ListReportGetStyle(view)), 0);
    }
  }
  if (c->parts.jobPanel) InvalidateRect(c->parts.jobPanel, NULL, FALSE);
}

void OnRefresh(HWND view, int rebuild) {
  // Requests waiting behind this one are served by the same refill.
  MSG more;
  // Queued requests are folded into this one, and a single rebuild among them is enough: waiting
  // requests 0, 1, 0 give one refill with rebuild set.
  while (PeekMessageA(&more, view, kRefreshMessage, kRefreshMessage, PM_REMOVE))
    if (more.wParam) rebuild = 1;
  AppContext *c = ContextOfView(view);
  if (!c) return;
  // Held for the whole refill, which walks the list element by element.
  JobListLock lock(c);
  JobListRefreshView(GetParent(view), ListIndexOf(ListReportGetStyle(view)), rebuild);
}

LRESULT CALLBACK ViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRefreshMessage) {
    // An exception must not leave a window procedure, since Windows calls it, so it is stopped
    // here.
    NoThrowVoidAt(__func__, [&] { OnRefresh(view, wParam ? 1 : 0); });
    return 0;
  }
  if (message == kJobChangedMessage) {
    char id[CHAINEL_ID_SIZE] = "";
    const ATOM atom = (ATOM)lParam;
    // The name is read before the atom is released. JobListPostJobChanged adds one reference for
    // each message, and this deletes exactly that one.
    GlobalGetAtomNameA(atom, id, sizeof id);
    GlobalDeleteAtom(atom);
    NoThrowVoidAt(__func__, [&] { OnJobChanged(view, id); });
    return 0;
  }
  return WindowSubclassNext(view, kViewProp, message, wParam, lParam);
}

// The views of the window's context asked by list (-1: all three).
std::vector<HWND> ViewsOf(AppContext *c, int list) {
  std::vector<HWND> views;
  // A number outside -1 to the last list gives no views, and the callers then do nothing.
  if (!c || list < -1 || list >= JOB_LIST_COUNT) return views;
  for (int i = 0; i < JOB_LIST_COUNT; ++i)
    if ((list == -1 || list == i) && c->parts.listViews[i]) views.push_back(c->parts.listViews[i]);
  return views;
}

// ---------------------------------------------------------------------
// Copies editor

const char kEditorProp[] = "EDITNUM_PROP";
const char kEditProcProp[] = "EDITNUM_EDIT_PROC";

// The result lies within the limits whatever was typed: an empty field reads as 0 and is then
// raised or lowered to the range, and a number too long for strtol saturates and ends at the
// maximum.
int ReadNumber(HWND editor, const CopiesEditorRecord *r) {
  char text[50] = "";
  GetDlgItemTextA(editor, IDC_EDITNUM_EDIT, text, sizeof text);
  long value = strtol(text, NULL, 10);
  if (value < r->minimum) value = r->minimum;
  if (value > r->maximum) value = r->maximum;
  return (int)value;
}

void CloseEditor(HWND editor, CopiesEditorRecord *r) {
  // A second call during the destruction returns here. WM_DESTROY resets the flag, which leaves
  // the record ready for the next editor.
  if (r->closing) return;
  r->closing = 1;
  DestroyWindow(editor);
}

// The job of the editor, looked up by its id in the view's list now; NULL
// when it is gone or a worker holds it.
JobRecord *EditorJob(const CopiesEditorRecord *r) {
  AppContext *c = AppContextGet(r->mainWindow);
  // The record's list starts as -1, before any editor was opened, and is refused here.
  if (!c || r->list < 0 || r->list >= JOB_LIST_COUNT) return NULL;
  ExtElem *e = FindById(c->jobLists[r->list], r->jobId);
  JobRecord *job = JobOfElem(e);
  return job && !IsRunning(c, job, r->jobId) ? job : NULL;
}

// Looks the job up again under the lock, since it may have been deleted or taken by a worker since
// the editor opened; the entry is then dropped. An unchanged number sends no command.
void StoreCopies(HWND editor, CopiesEditorRecord *r) {
  AppContext *c = AppContextGet(r->mainWindow);
  if (!c) return;
  JobListLock lock(c);
  JobRecord *job = EditorJob(r);
  const int value = ReadNumber(editor, r);
  if (job && value != r->getter(job)) {
    r->setter(job, value);
    JobListViewRedrawSelected(r->view);
    // Sent, not posted: the job pointer in lParam is only good while the lock is held, so the
    // handler has to finish before this returns.
    SendMessageA(r->mainWindow, WM_COMMAND, r->command, (LPARAM)job);
  }
}

LRESULT CALLBACK EditorEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND editor = GetParent(edit);
  // Enter and Esc are passed to the dialog as its OK and Cancel commands. Both destroy this edit,
  // so nothing may be done with it after the send.
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    SendMessageA(editor, WM_COMMAND, wParam == VK_RETURN ? IDOK : IDCANCEL, 0);
    return 0;
  }
  // The characters belonging to those two keys are swallowed, because a single-line edit would
  // beep at them.
  if (message == WM_CHAR && (wParam == '\r' || wParam == 27)) return 0;
  // Asks for all keys, so that dialog key handling does not take Enter and Esc before the edit
  // sees them.
  if (message == WM_GETDLGCODE)
    return DLGC_WANTALLKEYS | WindowSubclassNext(edit, kEditProcProp, message, wParam, lParam);
  if (message == WM_KILLFOCUS) {
    // The edit handles the message first, because the cancel command that follows destroys it.
    LRESULT result = WindowSubclassNext(edit, kEditProcProp, message, wParam, lParam);
    if (IsWindow(editor)) SendMessageA(editor, WM_COMMAND, IDCANCEL, 0);
    return result;
  }
  return WindowSubclassNext(edit, kEditProcProp, message, wParam, lParam);
}

// NULL until OnInit has accepted the job, and again once WM_DESTROY has taken the record off.
CopiesEditorRecord *EditorRecord(HWND editor) { return WindowState<CopiesEditorRecord>(editor, kEditorProp); }

// The copies editor: a child dialog over the cell; its record (the view's)
// hangs on it as EDITNUM_PROP once the job is found.
class CopiesEditor : public PanelDialog {
 public:
  explicit CopiesEditor(CopiesEditorRecord *r) : r_(r) {}

 private:
  BOOL OnInit(HWND editor) override {
    CopiesEditorRecord *r = r_;
    JobRecord *job = r && r->getter && r->setter ? EditorJob(r) : NULL;
    // A job that is gone, held by a worker or without a usable number leaves the editor without
    // its record. JobListViewEditCopies recognises the refusal by that and destroys the window;
    // failing this, the posted WM_CLOSE does.
    if (!job || r->getter(job) < 0) {
      PostMessageA(editor, WM_CLOSE, 0, 0);
      return TRUE;
    }
    WindowStateSet(editor, WindowSlot::Property(kEditorProp), r);
    HWND edit = GetDlgItem(editor, IDC_EDITNUM_EDIT);
    // The arrow keys typed into the edit reach the up-down control only through its buddy. The
    // style does not let it write the number itself; OnNotify does that.
    SendDlgItemMessageA(editor, IDC_EDITNUM_SPIN, UDM_SETBUDDY, (WPARAM)edit, 0);
    SendDlgItemMessageA(editor, IDC_EDITNUM_SPIN, UDM_SETRANGE32, r->minimum, r->maximum);
    SetDlgItemInt(editor, IDC_EDITNUM_EDIT, (UINT)r->getter(job), TRUE);
    if (r->font) SendMessageA(edit, WM_SETFONT, (WPARAM)r->font, FALSE);
    WindowSubclass(edit, EditorEditProc, kEditProcProp);
    return TRUE;
  }

  // Enter stores and closes, Esc and the lost focus close; every command
  // is answered.
  void OnOk(HWND editor) override {
    CopiesEditorRecord *r = EditorRecord(editor);
    if (!r || r->closing) return;
    // If storing throws, the exception ends here and the editor still closes.
    NoThrowVoidAt(__func__, [&] { StoreCopies(editor, r); });
    CloseEditor(editor, r);
  }
  void OnCancel(HWND editor) override {
    CopiesEditorRecord *r = EditorRecord(editor);
    if (r && !r->closing) CloseEditor(editor, r);
  }
  bool OnCommand(HWND, WORD, WORD) override { return true; }

  bool OnNotify(HWND editor, const NMHDR *n) override {
    CopiesEditorRecord *r = EditorRecord(editor);
    if (!r || n->idFrom != IDC_EDITNUM_SPIN || n->code != UDN_DELTAPOS) return false;
    // Each step starts from the text in the field, so a typed number counts at once: 12 goes to 11
    // or 13. The size of iDelta is ignored, and the limits hold the value at either end.
    int value = ReadNumber(editor, r) + (((const NMUPDOWN *)n)->iDelta < 0 ? 1 : -1);
    if (value < r->minimum) value = r->minimum;
    if (value > r->maximum) value = r->maximum;
    SetDlgItemInt(editor, IDC_EDITNUM_EDIT, (UINT)value, TRUE);
    SetDialogResult(editor, 1);  // the up-down control keeps no number
    return true;
  }

  bool OnMessage(HWND editor, UINT message, WPARAM, LPARAM, INT_PTR *) override {
    switch (message) {
      case WM_CLOSE:
        // With a record the close goes through CloseEditor and its flag; a refused editor has none
        // and is destroyed directly.
        if (CopiesEditorRecord *r = EditorRecord(editor))
          CloseEditor(editor, r);
        else
          DestroyWindow(editor);
        return true;
      case WM_SIZE: {
        RECT c;
        GetClientRect(editor, &c);
        // The last 15 pixels belong to the up-down control and the rest to the edit: a width of 55
        // gives 40 and 15. JobListViewEditCopies adds the same 15 to the cell's width.
        SetWindowPos(GetDlgItem(editor, IDC_EDITNUM_EDIT), NULL, 0, 0, c.right - 15, c.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(GetDlgItem(editor, IDC_EDITNUM_SPIN), NULL, c.right - 15, 0, 15, c.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
      }
      case WM_DESTROY: {
        // A parent gets WM_DESTROY before its children are destroyed, so the edit still exists
        // here.
        WindowUnsubclass(GetDlgItem(editor, IDC_EDITNUM_EDIT), EditorEditProc, kEditProcProp);
        CopiesEditorRecord *r = (CopiesEditorRecord *)WindowStateTake(editor, WindowSlot::Property(kEditorProp));
        // The record belongs to the view's data and is only reset here, never freed.
        if (r) {
          r->editor = NULL;
          r->closing = 0;
        }
        return true;
      }
    }
    return false;
  }

  CopiesEditorRecord *r_;  // for the creation
};

// The editor's template: a right-aligned number edit and an up-down
// control beside it, in a borderless child dialog.
DialogTemplate EditorTemplate() {
  // The sizes are only a start, since JobListViewEditCopies resizes the window and WM_SIZE lays
  // out the controls. Without WS_VISIBLE it stays hidden until it has been placed.
  DialogTemplate t("", 40, 12, WS_CHILD | DS_CONTROL);
  t.Item(IDC_EDITNUM_EDIT, "EDIT", ES_RIGHT | ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, 0, 0, 30, 12, "");
  t.Item(IDC_EDITNUM_SPIN, UPDOWN_CLASSA, UDS_ARROWKEYS, 30, 0, 10, 12, "");
  return t;
}

}  // namespace

// ---------------------------------------------------------------------
// One view

extern "C" HWND JobListViewCreate(HWND parent, int id, HINSTANCE instance, int list, int thumbnails,
                                  int thumbnailSize, int colorSpaceIcons, COLORREF background, HFONT font,
                                  const char *group) {
  // Only a real list number is accepted; -1, which means all lists elsewhere, is refused.
  if (!parent || list < 0 || list >= JOB_LIST_COUNT) return NULL;
  return NoThrowAt(__func__, (HWND)NULL, [&]() -> HWND {
    DWORD style = (DWORD)list | (thumbnails ? LRS_THUMBNAIL : 0) | (colorSpaceIcons ? LRS_CLRSP_ICON : 0);
    JobListViewData *data = (JobListViewData *)jMemAlloc(sizeof(JobListViewData));
    if (!data) return NULL;
    StrCopyN(data->group, sizeof data->group, group ? group : "");
    data->icons = MakeIcons();
    data->copies.list = -1;
    // The cache may be missing: DrawCell then draws from the job, so a failed allocation does not
    // prevent the view.
    data->thumbnails = new (std::nothrow) ThumbnailCache;
    ListReportCallbacks cb = {SetupColumns, SetItem, DrawCell, Drop, SelChange,
                              RClick,       DblClick, KeyDown, Scroll, Free};
    HWND view = ListReportCreate(0, parent, id, instance, style, 0, background, (intptr_t)data, &cb);
    // Without a view the data is released here. Once the view exists, its Free callback does this.
    if (!view) {
      if (data->icons) ImageList_Destroy(data->icons);
      delete data->thumbnails;
      jMemFree(data);
      return NULL;
    }
    // The posted refresh messages are understood only by ViewProc, so it goes in front as soon as
    // the view exists.
    WindowSubclass(view, ViewProc, kViewProp);
    const int height = RowHeightFor(thumbnails, thumbnailSize);
    const int margins[4] = {7, 7, 0, 0};
    ListReportSetLayout(view, &height, margins);
    ListReportSetFont(view, font);
    ShowWindow(view, SW_SHOW);
    return view;
  });
}

extern "C" int JobListViewSetThumbnail(HWND view, int on, int size) {
  DWORD style = ListReportGetStyle(view);
  if (style == (DWORD)-1) return 0;
  // The flag also changes which columns ColumnsOf yields. This function does not refill the rows
  // itself.
  ListReportSetStyle(view, on ? style | LRS_THUMBNAIL : style & ~LRS_THUMBNAIL);
  const int height = RowHeightFor(on, size);
  JobListViewData *data = DataOf(view);
  if (data && data->thumbnails) data->thumbnails->Clear();  // made at the old size
  return ListReportSetLayout(view, &height, NULL);
}

extern "C" int JobListViewSetColorSpaceIcon(HWND view, int on) {
  DWORD style = ListReportGetStyle(view);
  if (style == (DWORD)-1) return 0;
  ListReportSetStyle(view, on ? style | LRS_CLRSP_ICON : style & ~LRS_CLRSP_ICON);
  return 1;
}

extern "C" int JobListViewSetGroupFilter(HWND view, const char *group) {
  JobListViewData *data = DataOf(view);
  if (!data) return 0;
  // Only the name is stored; SetItem applies it at the next fill, so a refresh has to follow. NULL
  // removes the filter.
  StrCopyN(data->group, sizeof data->group, group ? group : "");
  return 1;
}

extern "C" int JobListViewSetPreview(HWND view, JobPreviewFunc preview) {
  JobListViewData *data = DataOf(view);
  if (!data) return 0;
  data->preview = preview;
  return 1;
}

// Takes the keyboard focus, the focused row and the scroll position, empties the view, appends
// every element and puts the three back. The focused row is kept by index and not by job: if a row
// above it has gone, the focus lands on the following job. The selection comes from the marks,
// which must be current before the call.
extern "C" int JobListViewFill(HWND view, JobList *list, int rebuild) {
  const DWORD style = ListReportGetStyle(view);
  if (style == (DWORD)-1 || !list) return 0;
  return NoThrowAt(__func__, 0, [&] {
    const int hadFocus = ListReportHasFocus(view);
    int focused = -1;
    ListReportGetNextRow(view, -1, LVNI_FOCUSED, &focused);
    // Silences SelChange until the original style is put back, on the failure path below as well.
    ListReportSetStyle(view, style | LRS_UPDATING);
    int y = 0;
    ListReportGetScrollPos(view, NULL, &y);
    if (!ListReportRebuild(view, rebuild)) {
      ListReportSetStyle(view, style);
      return 0;
    }
    HWND inner = ListReportGetList(view);
    // Painting is held back while rows are appended, so the list does not redraw for each one.
    SendMessageA(inner, WM_SETREDRAW, FALSE, 0);
    int all = 1;
    // A failed row is noted in the result but does not stop the others. A job left out by the
    // filter is no failure, since SetItem answers 1 for it.
    for (ExtElem *e = jChainelGetFirst(list); e; e = jExtElemGetNext(e))
      if (!ListReportAppendRow(view, (intptr_t)e)) all = 0;
    SendMessageA(inner, WM_SETREDRAW, TRUE, 0);
    ListReportScroll(view, NULL, &y);
    // The focus given back is no selection of the user's: reported not.
    if (focused >= 0) ListReportSetFocusedRow(view, focused);
    if (hadFocus) SetFocus(ListReportGetList(view));
    ListReportSetStyle(view, style);
    return all;
  });
}

extern "C" int JobListViewRedrawSelected(HWND view) {
  const DWORD style = ListReportGetStyle(view);
  if (style == (DWORD)-1) return 0;
  ListReportSetStyle(view, style | LRS_UPDATING);
  const int result = ListReportUpdateRows(view, -1);
  ListReportSetStyle(view, style);
  return result;
}

// Besides finding the first match, this writes each row's selection into its job's mark, so the
// loop runs to the end. With rows 2 and 4 selected and needSelected set, row 2's element is
// returned and both jobs are marked. With neither condition the result is NULL and only the marks
// matter.
extern "C" ExtElem *JobListViewGetSelected(HWND view, int needSelected, int needFocused) {
  const int rows = ListReportGetRowCount(view);
  ExtElem *first = NULL;
  for (int i = 0; i < rows; ++i) {
    UINT state = 0;
    ExtElem *e = (ExtElem *)ListReportGetRow(view, i, &state);
    JobRecord *job = JobOfElem(e);
    if (!job) continue;
    job->selected = (state & LVIS_SELECTED) ? 1 : 0;
    const bool meets = (!needSelected || (state & LVIS_SELECTED)) && (!needFocused || (state & LVIS_FOCUSED));
    if (!first && meets && (needSelected || needFocused)) first = e;
  }
  return first;
}

extern "C" int JobListViewSyncMarks(HWND view) {
  if (ListReportGetStyle(view) == (DWORD)-1) return 0;
  // Called for its effect on the marks; the result is NULL here.
  JobListViewGetSelected(view, 0, 0);
  return 1;
}

extern "C" int JobListViewHasFocus(HWND view) { return ListReportHasFocus(view); }

extern "C" HWND JobListViewCopiesEditor(HWND view) {
  JobListViewData *data = DataOf(view);
  return data ? data->copies.editor : NULL;
}

extern "C" int JobListViewEditCopies(HWND view, int row) {
  JobListViewData *data = DataOf(view);
  HWND list = ListReportGetList(view);
  JobRecord *job = JobOfElem((ExtElem *)ListReportGetRow(view, row, NULL));
  if (!data || !list || !job) return 0;
  return NoThrowAt(__func__, 0, [&] {
    const DWORD style = ListReportGetStyle(view);
    const ColumnSet columns = ColumnsOf(style);
    int column = 0;
    while ((size_t)column < columns.size() && columns[column] != COL_COPIES) ++column;
    // The record is about to be filled anew, so an editor still using it is closed first.
    CloseCopiesEditor(data);
    // Scrolled into view before the cell is measured, because scrolling moves the cell.
    SendMessageA(list, LVM_ENSUREVISIBLE, row, FALSE);
    RECT cell = {};
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageA(list, LVM_GETSUBITEMRECT, row, (LPARAM)&cell)) return 0;
    CopiesEditorRecord &r = data->copies;
    ExtElem *e = (ExtElem *)ListReportGetRow(view, row, NULL);
    r.view = view;
    r.mainWindow = GetParent(view);
    r.font = (HFONT)SendMessageA(list, WM_GETFONT, 0, 0);
    r.setter = JobSetCopies;
    r.getter = JobGetCopies;
    StrCopyN(r.jobId, sizeof r.jobId, e->id);
    r.list = ListIndexOf(style);
    r.command = IDM_COPIES_CHANGED;
    r.minimum = COPIES_MIN;
    r.maximum = COPIES_MAX;
    r.closing = 0;
    // At least 30 pixels for the number, plus 15 for the up-down control: a column 40 wide gives
    // 55. The height is limited to 20 and centred in the row, so a row from 100 to 180 puts the
    // editor at y = 130.
    const int width = (cell.right - cell.left > 30 ? cell.right - cell.left : 30) + 15;
    const int height = cell.bottom - cell.top < 20 ? cell.bottom - cell.top : 20;
    const int y = (cell.bottom - height + cell.top) / 2;
    HWND editor = PanelDialog::Open(std::unique_ptr<PanelDialog>(new CopiesEditor(&r)), list, EditorTemplate());
    // A window without a record is one that OnInit refused, so it is removed at once.
    if (!editor || !EditorRecord(editor)) {
      if (editor) DestroyWindow(editor);
      r.editor = NULL;
      return 0;
    }
    r.editor = editor;
    SetWindowPos(editor, NULL, cell.left, y, width, height, SWP_NOZORDER);
    ShowWindow(editor, SW_SHOW);
    // The editor closes when the edit loses the focus, so the edit has to receive it first.
    // Selecting the whole number then lets typing replace it.
    SetFocus(GetDlgItem(editor, IDC_EDITNUM_EDIT));
    SendDlgItemMessageA(editor, IDC_EDITNUM_EDIT, EM_SETSEL, 0, -1);
    return 1;
  });
}

// ---------------------------------------------------------------------
// The main window's views

extern "C" int JobListRefreshView(HWND window, int list, int rebuild) {
  AppContext *c = AppContextGet(window);
  if (!c || list < -1 || list >= JOB_LIST_COUNT) return 0;
  for (int i = 0; i < JOB_LIST_COUNT; ++i) {
    HWND view = c->parts.listViews[i];
    if (!view || (list != -1 && list != i)) continue;
    // The marks are taken from the old rows before they are replaced; the fill sets the new rows'
    // selection from them.
    JobListViewSyncMarks(view);
    JobListViewFill(view, c->jobLists[i], rebuild);
    InvalidateRect(view, NULL, TRUE);
  }
  if (c->parts.tabs) InvalidateRect(c->parts.tabs, NULL, FALSE);
  return 1;
}

extern "C" int JobListRedrawView(HWND window, int list) {
  AppContext *c = AppContextGet(window);
  if (!c) return 0;
  for (HWND view : ViewsOf(c, list)) JobListViewRedrawSelected(view);
  return 1;
}

extern "C" ExtElem *JobListGetFirstSelected(HWND window, int list) {
  AppContext *c = AppContextGet(window);
  if (!c || list < 0 || list >= JOB_LIST_COUNT) return NULL;
  return JobListViewGetSelected(c->parts.listViews[list], 1, 0);
}

extern "C" ExtElem *CurrentJobListGetFirstSelected(HWND window) {
  return JobListGetFirstSelected(window, AppContextGetCurrentList(window));
}

extern "C" int StorageGroupComboFill(HWND window, HWND combo, int withAll) {
  AppContext *c = AppContextGet(window);
  if (!c || !combo) return 0;
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  if (withAll) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)AppLangConv("全てを表示"));
  // Chosen before the groups are added: with withAll this is "show all", without it the box is
  // still empty and nothing gets selected.
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  for (ExtElem *e = jChainelGetFirst(c->jobLists[JOB_LIST_STORAGE]); e; e = jExtElemGetNext(e)) {
    JobRecord *job = JobOfElem(e);
    if (!job || !job->group[0]) continue;
    // Each group is added once: stored jobs in groups X, Y and X give two entries. Jobs without a
    // group add none.
    if (SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)job->group) == CB_ERR)
      SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)job->group);
  }
  return 1;
}

// ---------------------------------------------------------------------
// Posted refreshes and the hooks of the list operations

extern "C" int JobListPostRefresh(HWND window, int list, int rebuild) {
  // Only posts messages and reads no job, so a worker can call it without waiting for the window's
  // thread. The result is 1 only if there was a view and every post succeeded.
  AppContext *c = AppContextGet(window);
  std::vector<HWND> views = ViewsOf(c, list);
  int posted = views.empty() ? 0 : 1;
  for (HWND view : views)
    if (!PostMessageA(view, kRefreshMessage, rebuild ? 1 : 0, 0)) posted = 0;
  return posted;
}

// The id travels as a global atom, since a pointer to the job could be stale by the time the
// message is read. It goes to all views, and each looks for the job in its own list.
extern "C" int JobListPostJobChanged(HWND window, const char *elementId) {
  AppContext *c = AppContextGet(window);
  if (!elementId || !*elementId) return 0;
  std::vector<HWND> views = ViewsOf(c, -1);
  int posted = views.empty() ? 0 : 1;
  for (HWND view : views) {
    ATOM atom = GlobalAddAtomA(elementId);
    if (!atom || !PostMessageA(view, kJobChangedMessage, 0, (LPARAM)atom)) {
      // A message that was not posted never reaches ViewProc, so its atom reference is released
      // here.
      if (atom) GlobalDeleteAtom(atom);
      posted = 0;
    }
  }
  return posted;
}

namespace {

void HookSyncMarks(HWND main, int list) {
  AppContext *c = AppContextGet(main);
  for (HWND view : ViewsOf(c, list))
    if (OnViewThread(view)) JobListViewSyncMarks(view);
}

void HookRefreshList(HWND main, int list) {
  AppContext *c = AppContextGet(main);
  std::vector<HWND> views = ViewsOf(c, list);
  if (views.empty()) return;
  // On the view's thread the refill happens at once, so the caller finds the view current
  // afterwards. From another thread it would have to send messages and wait for the view's thread,
  // so the request is posted instead.
  if (OnViewThread(views[0]))
    JobListRefreshView(main, list, 0);
  else
    JobListPostRefresh(main, list, 0);
}

void HookRepaintPanel(HWND main) {
  AppContext *c = AppContextGet(main);
  if (c && c->parts.jobPanel) InvalidateRect(c->parts.jobPanel, NULL, FALSE);
}

}  // namespace

// Lets the list operations reach the views through the context: they call these hooks without
// knowing about the view functions.
extern "C" int JobViewHooksInstall(AppContext *context) {
  if (!context) return 0;
  context->views.syncMarks = HookSyncMarks;
  context->views.refreshList = HookRefreshList;
  context->views.repaintPanel = HookRepaintPanel;
  return 1;
}
