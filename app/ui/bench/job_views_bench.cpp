// Filling and painting a job list view of 1,000 jobs (thumbnails on, rows
// of 40 pixels), scrolling it page by page and reordering it, against a
// plain list view with the same rows and texts, painted the same way.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "app_context.h"
#include "bench_clock.h"
#include "job_list.h"
#include "job_list_view.h"
#include "report_list.h"

namespace {

// Builds a ready list of jobs in a temporary program folder and times a job list view against a
// plain list view over three rounds. main creates the context, the window and the jobs first,
// because both views are children of that window and the job list view is filled from the
// context's list. Each round refills and paints the job view, does the same with the plain one,
// then reorders marked jobs. Both paint into one memory canvas, and the summed times are divided
// by the rounds when they are printed.
const int kJobs = 1000;
const int kColumns = 14;

// Paints the list page by page into a memory canvas, as the screen would.
void PaintAllPages(HWND list, HDC canvas) {
  const int rows = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  const int page = (int)SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0);
  // LVM_GETITEMRECT reads the wanted part of the item from left before it fills the rectangle, so
  // left must hold LVIR_BOUNDS beforehand.
  RECT r = {};
  r.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETITEMRECT, 0, (LPARAM)&r);
  const int height = r.bottom - r.top > 0 ? r.bottom - r.top : 1;
  SendMessageA(list, LVM_ENSUREVISIBLE, 0, FALSE);
  // The step is at least 1, since a page count of 0 would keep the loop from ending. With 15 rows
  // a page, 1,000 rows take 67 passes.
  for (int shown = 0; shown < rows; shown += page > 0 ? page : 1) {
    SendMessageA(list, WM_PRINTCLIENT, (WPARAM)canvas, PRF_CLIENT | PRF_ERASEBKGND);
    // A report view scrolls vertically by pixels, not rows, so the page is multiplied by the row
    // height: 15 rows of 40 pixels are 600.
    SendMessageA(list, LVM_SCROLL, 0, (page > 0 ? page : 1) * height);
  }
}

// Redrawing stays off while the rows go in, so the list does not repaint for each of the 13 texts
// set per row; it must be switched on again before the pages are painted.
void FillPlain(HWND list) {
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  char text[64];
  for (int i = 0; i < kJobs; ++i) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = (char *)"";
    item.lParam = i + 1;
    SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
    for (int c = 1; c < kColumns; ++c) {
      snprintf(text, sizeof text, "job %04d column %d", i, c);
      LVITEMA cell = {};
      cell.iSubItem = c;
      cell.pszText = text;
      SendMessageA(list, LVM_SETITEMTEXTA, i, (LPARAM)&cell);
    }
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  // The path from GetTempPathA ends with a backslash, so the folder name is appended directly.
  GetTempPathA(sizeof temp, temp);
  std::string folder = std::string(temp) + "job_views_bench";
  CreateDirectoryA(folder.c_str(), NULL);
  CreateDirectoryA((folder + "\\Job").c_str(), NULL);
  AppContext *c = AppContextCreateFor(GetModuleHandleA(NULL), "bench", (folder + "\\Trnw6.exe").c_str());
  if (!c) return 1;
  HWND main = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 700, NULL, NULL, NULL,
                              NULL);
  AppContextAttach(main, c);
  c->mainWindow = main;
  c->currentList = JOB_LIST_READY;
  JobViewHooksInstall(c);
  for (int i = 0; i < kJobs; ++i) {
    JobRecord *job = JobRecordCreate();
    snprintf(job->id, sizeof job->id, "20260101_%04d", i);
    snprintf(job->title, sizeof job->title, "job %d", i);
    JobSetSourceFile(job, "photo.jpg");
    job->colorSpace = i % 2 ? 11 : 13;
    job->copies = 1;
    // The unsigned product wraps modulo 2^32, which is well defined, and the odd factor gives each
    // job a different first pixel.
    for (int p = 0; p < JOB_THUMBNAIL_SIZE * JOB_THUMBNAIL_SIZE; ++p) job->thumbnail[p] = (uint32_t)(i * 2654435761u + p);
    // The state is set by hand because the pixels were written here and not read from the source
    // file.
    job->thumbnailState = JOB_THUMBNAIL_LOADED;
    JobListAppend(c->jobLists[JOB_LIST_READY], job);
  }
  HWND view = JobListViewCreate(main, JOBLIST_VIEW_ID_FIRST, GetModuleHandleA(NULL), JOB_LIST_READY, 1, 40, 1,
                                RGB(200, 210, 230), (HFONT)GetStockObject(DEFAULT_GUI_FONT), "");
  c->parts.listViews[JOB_LIST_READY] = view;
  SetWindowPos(view, NULL, 0, 0, 980, 650, SWP_NOZORDER);
  HWND plain = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0,
                               980, 650, main, NULL, NULL, NULL);
  SendMessageA(plain, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
               LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  SendMessageA(plain, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
  // The image is there for its height: 1 by 40 pixels, matching the row height given to the job
  // list view.
  HIMAGELIST tall = ImageList_Create(1, 40, ILC_COLOR, 1, 1);
  SendMessageA(plain, LVM_SETIMAGELIST, LVSIL_STATE, (LPARAM)tall);
  for (int col = 0; col < kColumns; ++col) {
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = col == 0 ? 0 : 80;
    column.pszText = (char *)"column";
    SendMessageA(plain, LVM_INSERTCOLUMNA, col, (LPARAM)&column);
  }
  HDC screen = GetDC(NULL);
  HDC canvas = CreateCompatibleDC(screen);
  // Made from the screen's DC, because a bitmap compatible with a fresh memory DC would be
  // monochrome. Its 1000 x 700 pixels cover both lists of 980 x 650.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 1000, 700);
  ReleaseDC(NULL, screen);
  SelectObject(canvas, bitmap);

  const int rounds = 3;
  double viewTime = 0, plainTime = 0, sortTime = 0, fillTime = 0;
  for (int round = 0; round < rounds; ++round) {
    ShowWindow(plain, SW_HIDE);
    ShowWindow(view, SW_SHOW);
    double t0 = BenchMilliseconds();
    JobListRefreshView(main, JOB_LIST_READY, 1);
    double tf = BenchMilliseconds();
    PaintAllPages(ListReportGetList(view), canvas);
    double t1 = BenchMilliseconds();
    // The fill is a part of viewTime, not an addition to it.
    fillTime += tf - t0;
    ShowWindow(view, SW_HIDE);
    ShowWindow(plain, SW_SHOW);
    t1 = BenchMilliseconds();
    FillPlain(plain);
    PaintAllPages(plain, canvas);
    double t2 = BenchMilliseconds();
    // Three marked jobs dragged from the top to the end: reorder, refill.
    for (int i = 0; i < 3; ++i) JobOfElem(jChainelGetElem(c->jobLists[0], i))->selected = 1;
    JobsReorder(main, 0, jChainelGetLast(c->jobLists[0]), 1);
    double t3 = BenchMilliseconds();
    viewTime += t1 - t0;
    plainTime += t2 - t1;
    sortTime += t3 - t2;
  }
  for (HWND l : {ListReportGetList(view), plain}) {
    // The plain list is itself a child of main, while the job view's list sits inside a container,
    // which is then the window to show.
    ShowWindow(GetParent(l) == main ? l : GetParent(l), SW_SHOW);
    double a = BenchMilliseconds();
    for (int i = 0; i < 20; ++i) SendMessageA(l, WM_PRINTCLIENT, (WPARAM)canvas, PRF_CLIENT | PRF_ERASEBKGND);
    double b = BenchMilliseconds();
    for (int i = 0; i < 20; ++i) SendMessageA(l, LVM_SCROLL, 0, 41 * 10);
    double d = BenchMilliseconds();
    printf("print %.2f ms, scroll %.2f ms\n", (b - a) / 20, (d - b) / 20);
  }
  printf("job list view, %d jobs, fill and paint every page: %.1f ms\n", kJobs, viewTime / rounds);
  printf("  of which the fill:                              %.1f ms\n", fillTime / rounds);
  printf("plain list view, same rows and texts:            %.1f ms\n", plainTime / rounds);
  printf("reorder three marked jobs and refill:            %.1f ms\n", sortTime / rounds);
  printf("ratio (job list view / plain list view): %.2f\n", viewTime / plainTime);
  // The windows go before the context, which was attached to main and is used by its views.
  DestroyWindow(main);
  AppContextDestroy(c);
  // The DC goes first, since a bitmap cannot be deleted while it is selected into one.
  DeleteDC(canvas);
  DeleteObject(bitmap);
  ImageList_Destroy(tall);
  char list[MAX_PATH];
  snprintf(list, sizeof list, "%s\\Job\\" JOB_LIST_FILE, folder.c_str());
  // RemoveDirectoryA takes only empty folders, so the order is the list file, then Job, then the
  // bench folder.
  DeleteFileA(list);
  RemoveDirectoryA((folder + "\\Job").c_str());
  RemoveDirectoryA(folder.c_str());
  return 0;
}
