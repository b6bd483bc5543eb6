// A print server's context on a plain top-level window that hosts the
// three job list views (and, where a test adds them, the panels), with
// jobs made in memory. The window records the commands and messages that
// reach it.
#ifndef VIEWS_FIXTURE_H
#define VIEWS_FIXTURE_H

#include <windows.h>
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "app_context.h"
#include "job_list.h"
#include "job_list_view.h"
#include "report_list.h"
#include "suite_testing.h"

// Sets up a real but never shown host window with an application context, so that job list views
// run against jobs built in memory. SetUp creates the context, then the window, attaches one to
// the other and installs the view hooks; tests add jobs, get views on demand and read cells back
// through list view messages. HostProc writes into one log shared by the whole process, which
// SetUp empties last, so a test counts only what reached the window after set-up.
struct HostLog {
  std::vector<std::pair<UINT, WPARAM>> messages;  // WM_COMMAND ids, WM_RBUTTONDOWN, WM_SIZE
  // Messages other than WM_COMMAND are logged with a zero second value, so w must be 0 to count
  // those.
  int Count(UINT message, WPARAM w) const {
    int n = 0;
    for (auto &m : messages)
      if (m.first == message && m.second == w) ++n;
    return n;
  }
};

// A static in an inline function is a single object across all translation units; it also outlives
// each test.
inline HostLog &Host() {
  static HostLog log;
  return log;
}

// Records first and then lets the default handling run. Of a WM_COMMAND only the ID is kept, the
// notification code in the high word is dropped.
inline LRESULT CALLBACK HostProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) Host().messages.push_back({WM_COMMAND, LOWORD(wParam)});
  if (message == WM_RBUTTONDOWN || message == WM_SIZE) Host().messages.push_back({message, 0});
  return DefWindowProcA(w, message, wParam, lParam);
}

class ViewsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA((dir / "Job").c_str(), NULL);
    CreateDirectoryA((dir / "Storage").c_str(), NULL);
    context = AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (dir / "Trnw6.exe").c_str());
    ASSERT_TRUE(context);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.lpszClassName = "ViewsFixtureHost";
    // The class stays registered between tests, so from the second test on this call fails and the
    // first registration serves.
    RegisterClassA(&wc);
    main = CreateWindowExA(0, wc.lpszClassName, "host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1000, 700,
                           NULL, NULL, wc.hInstance, NULL);
    ASSERT_TRUE(main);
    AppContextAttach(main, context);
    context->mainWindow = main;
    JobViewHooksInstall(context);
    Host().messages.clear();
  }

  void TearDown() override {
    // The window and its children go while the context they are tied to still exists. main is NULL
    // when SetUp stopped early.
    if (main) DestroyWindow(main);
    AppContextDestroy(context);
  }

  // The view of the list, made on first use and filled with rebuild.
  HWND View(int list, int thumbnails = 0, int size = 40, int icons = 0, const char *group = "") {
    // A reference to the context's own slot, so the new view is stored where a later call finds
    // it. The remaining parameters count only on the first call for a list.
    HWND &view = context->parts.listViews[list];
    if (!view) {
      view = JobListViewCreate(main, JOBLIST_VIEW_ID_FIRST + list, GetModuleHandleA(NULL), list, thumbnails, size,
                               icons, RGB(200, 210, 230), (HFONT)GetStockObject(DEFAULT_GUI_FONT), group);
      EXPECT_TRUE(view);
      SetWindowPos(view, NULL, 0, 0, 980, 600, SWP_NOZORDER);
      JobListRefreshView(main, list, 1);
    }
    return view;
  }

  ExtElem *AddJob(int list, const char *title, int32_t colorSpace = 11, COLORREF thumb = RGB(0, 0, 255)) {
    JobRecord *job = JobRecordCreate();
    // The counter is raised first: the jobs of a test get 20260101_0001, 20260101_0002 and so on.
    snprintf(job->id, sizeof job->id, "20260101_%04d", ++made);
    strcpy(job->title, title);
    JobSetSourceFile(job, (std::string(title) + ".jpg").c_str());
    job->colorSpace = colorSpace;
    job->realWidth = 50.8f;
    job->realHeight = 25.4f;
    job->fileSize = 1234;
    job->copies = 1;
    strcpy(job->machine, "Machine");
    strcpy(job->importTime, "2026-12-17 10:00");
    // A COLORREF has red in its low byte, the thumbnail pixel has blue there. The default RGB(0,
    // 0, 255) is 0xFF0000 and becomes 0x0000FF.
    for (uint32_t &p : job->thumbnail) p = (GetRValue(thumb) << 16) | (GetGValue(thumb) << 8) | GetBValue(thumb);
    job->thumbnailState = JOB_THUMBNAIL_LOADED;
    EXPECT_TRUE(JobListAppend(context->jobLists[list], job));
    return jChainelGetLast(context->jobLists[list]);
  }

  static JobRecord *Job(ExtElem *e) { return JobOfElem(e); }

  std::string Titles(int list) const {
    std::string s;
    for (ExtElem *e = jChainelGetFirst(context->jobLists[list]); e; e = jExtElemGetNext(e))
      s += (s.empty() ? "" : ",") + std::string(JobOfElem(e)->title);
    return s;
  }

  static std::string Cell(HWND view, int row, int column) {
    char text[300] = "";
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(ListReportGetList(view), LVM_GETITEMTEXTA, row, (LPARAM)&item);
    return text;
  }

  // The text of one column in every row, joined: "a,b,c".
  static std::string Column(HWND view, int column) {
    std::string s;
    for (int i = 0; i < ListReportGetRowCount(view); ++i) s += (i ? "," : "") + Cell(view, i, column);
    return s;
  }

  static void SelectRows(HWND view, std::initializer_list<int> rows) {
    HWND list = ListReportGetList(view);
    LVITEMA none = {};
    none.stateMask = LVIS_SELECTED;
    // Item index -1 addresses all rows, so the old selection is cleared first and exactly the
    // given rows end up selected.
    SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&none);
    for (int r : rows) {
      LVITEMA item = {};
      item.stateMask = item.state = LVIS_SELECTED;
      SendMessageA(list, LVM_SETITEMSTATE, r, (LPARAM)&item);
    }
  }

  static void Pump() {
    // The condition never holds, so the wait ends only at its limit.
    WaitFor([] { return false; }, 50);
  }

  TempDir dir;
  AppContext *context = nullptr;
  HWND main = NULL;
  // Starts at 0 in each test, since gtest builds a new fixture object for each one.
  int made = 0;
};

#endif
