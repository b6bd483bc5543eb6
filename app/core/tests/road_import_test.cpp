// Job import and the hot folder: the print layout of a new job, parking
// while the interpreter is busy, files that are still being written,
// sources that cannot be imported, the parked files' return and the
// watch's registration.
#include <thread>

#include "road_fixture.h"

namespace {

TEST(NewJobLayout, SheetWidthTurnsAndCentres) {
  struct Case {
    float w, h;
    int useWidth, rotate, centre;
    int32_t rotated;
    float dw, dh, ofsx;
  } cases[] = {
      {300, 500, 1, 1, 0, 1, 500, 300, 0},   // portrait, fits across once turned
      {300, 700, 1, 1, 0, 0, 300, 700, 0},   // too high to fit across
      {800, 500, 1, 1, 0, 1, 500, 800, 0},   // landscape wider than the sheet
      {800, 700, 1, 1, 0, 0, 800, 700, 0},
      {400, 400, 1, 1, 0, 0, 400, 400, 0},   // square: never turned
      {300, 500, 0, 1, 1, 0, 300, 500, 0},   // no fixed width: nothing
      {200, 100, 1, 0, 1, 0, 200, 100, 200}, // centred across the width only
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    JobRecord *job = JobRecordCreate();
    ASSERT_TRUE(job);
    job->realWidth = c.w;
    job->realHeight = c.h;
    EnvSettings env = {};
    env.paper.useWidth = c.useWidth;
    env.paper.width = 600;
    env.sheetAutoRotate = c.rotate;
    env.sheetAutoCentre = c.centre;
    ASSERT_EQ(1, JobImportLayoutInit(job, &env));
    EXPECT_EQ(c.rotated, job->layout.ROTATE);
    EXPECT_FLOAT_EQ(c.dw, job->layout.DW);
    EXPECT_FLOAT_EQ(c.dh, job->layout.DH);
    EXPECT_FLOAT_EQ(c.ofsx, job->layout.OFSX);
    EXPECT_FLOAT_EQ(c.w, job->layout.JW);
    EXPECT_FLOAT_EQ(c.dw, job->layout.FRAME[0][2]);
    EXPECT_EQ(1, job->layout.SELECT[0]);
    JobRecordDestroy(job);
  }
}

using ImportTest = RoadTest;

// Sets a file's write time seconds before now (after now when negative).
bool DateBack(const std::string &path, double seconds) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t = {{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart -= (LONGLONG)(seconds * 1e7);
  const FILETIME when = {t.LowPart, t.HighPart};
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool set = SetFileTime(h, NULL, NULL, &when) != 0;
  CloseHandle(h);
  return set;
}

TEST_F(ImportTest, InterpreterKindsAreParkedWhileTheMutexIsHeld) {
  const std::string pdf = dir / "Label.PDF", png = dir / "photo.png";
  ASSERT_TRUE(WriteBytes(pdf, PdfPage(100, 50, RGB(255, 0, 0), RGB(0, 0, 255))));
  ASSERT_TRUE(SavePng(png, 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  {
    MutexHolder busy;
    int32_t outcome = 0;
    EXPECT_EQ(nullptr, JobImportFileEx(window, pdf.c_str(), 1, &outcome));
    EXPECT_EQ(JOB_IMPORT_PARKED, outcome);
    EXPECT_TRUE(Exists(Wait("Label.PDF")));
    EXPECT_TRUE(Exists(pdf));   // copy mode keeps it
    EXPECT_EQ(nullptr, JobImportFileEx(window, pdf.c_str(), 0, &outcome));
    EXPECT_EQ(JOB_IMPORT_NOT_PARKED, outcome);
    EXPECT_TRUE(Exists(pdf));   // the name is parked already: it stays
    // A raster image does not wait for the interpreter.
    EXPECT_NE(nullptr, JobImportFileEx(window, png.c_str(), 1, &outcome));
    EXPECT_EQ(JOB_IMPORT_DONE, outcome);
  }
  EXPECT_EQ(1u, Jobs(JOB_LIST_READY).size());
}

TEST_F(ImportTest, NewJobTakesTheMachineAndItsResolution) {
  const std::string png = dir / "photo.png";
  ASSERT_TRUE(SavePng(png, 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  ExtElem *e = JobImportFile(window, png.c_str(), 1);
  JobRecord *job = JobOfElem(e);
  ASSERT_TRUE(job);
  EXPECT_EQ(JOB_STATE_IDLE, job->state);
  EXPECT_STREQ(kMachine, job->machine);
  EXPECT_FLOAT_EQ(600, job->preRip.dpiX);
  EXPECT_EQ(0, job->preRip.colorSpace);
  EXPECT_EQ(16u, strlen(job->importTime));
  EXPECT_TRUE(Exists(png));
  EXPECT_TRUE(Exists(std::string(job->folder) + "\\photo.png"));
}

// A file is imported only after it kept its size and time between two
// looks, and only when nobody else holds it open.
TEST_F(ImportTest, FileStillBeingWrittenIsLeftForALaterLook) {
  const std::string whole = dir / "photo.png";
  ASSERT_TRUE(SavePng(whole, 400, 200, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  const std::string bytes = ReadBytes(whole);
  const std::string target = Hot("photo.png");

  ASSERT_TRUE(WriteBytes(target, bytes.substr(0, bytes.size() / 2)));   // a first piece, closed
  EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));
  EXPECT_EQ(1, JobImportFolderPending());
  HANDLE h = CreateFileA(target.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  DWORD written = 0;
  WriteFile(h, bytes.data() + bytes.size() / 2, (DWORD)(bytes.size() - bytes.size() / 2), &written, NULL);
  EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));   // it grew
  EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));   // steady, but still open
  EXPECT_TRUE(Jobs(JOB_LIST_READY).empty());
  EXPECT_TRUE(Exists(target));
  CloseHandle(h);
  EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));
  ASSERT_EQ(1u, Jobs(JOB_LIST_READY).size());
  EXPECT_EQ(400, Jobs(JOB_LIST_READY)[0]->pixelsX);
  EXPECT_FALSE(Exists(target));   // moved in
  EXPECT_EQ(0, JobImportFolderPending());
  EXPECT_TRUE(log.Has("画像・図面の取り込みが完了しました <FILE: photo.png, ID: JOB_0000>"));
}

// Without an output machine nothing is imported; the hot folder's file is
// kept in ERROR and logged, never lost and never tried again.
TEST_F(ImportTest, FileThatCannotBeImportedIsKeptAside) {
  context->env.machine[0] = '\0';
  ASSERT_TRUE(SavePng(Hot("photo.png"), 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  ASSERT_TRUE(WriteBytes(Hot("notes.txt"), "not a picture"));
  for (int look = 0; look < 3; ++look) EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));
  EXPECT_TRUE(Jobs(JOB_LIST_READY).empty());
  EXPECT_TRUE(FolderNames(context->jobFolder).empty());
  EXPECT_TRUE(Exists(Hot("ERROR\\photo.png")));
  EXPECT_TRUE(Exists(Hot("ERROR\\notes.txt")));
  EXPECT_FALSE(Exists(Hot("photo.png")));
  EXPECT_TRUE(log.Has("出力機器を開けないため取り込めませんでした <FILE: photo.png>"));
  EXPECT_TRUE(log.Has("取り込めないファイルを移しました <FILE: photo.png, ERROR\\photo.png>"));
  // The same name again goes beside it.
  ASSERT_TRUE(WriteBytes(Hot("notes.txt"), "again"));
  for (int look = 0; look < 2; ++look) JobImportFolder(window, hotFolder.c_str());
  EXPECT_TRUE(Exists(Hot("ERROR\\notes_1.txt")));
}

// A parked file whose name the hot folder holds stays in WAIT; the start
// returns nothing (only a print pass does).
TEST_F(ImportTest, ParkedFileWhoseNameIsTakenStaysParked) {
  CreateDirectoryA(Hot("WAIT").c_str(), NULL);
  ASSERT_TRUE(WriteBytes(Hot("a.pdf"), "in the hot folder"));
  ASSERT_TRUE(WriteBytes(Wait("a.pdf"), "parked"));
  ASSERT_TRUE(WriteBytes(Wait("b.pdf"), "parked too"));
  EXPECT_EQ(1, WaitFolderReturn(window));
  EXPECT_EQ("in the hot folder", ReadBytes(Hot("a.pdf")));
  EXPECT_EQ("parked", ReadBytes(Wait("a.pdf")));
  EXPECT_EQ("parked too", ReadBytes(Hot("b.pdf")));
  EXPECT_EQ(std::vector<std::string>{"a.pdf"}, FolderNames(Hot("WAIT")));
  EXPECT_EQ(0, WaitFolderReturn(NULL));

  ASSERT_TRUE(DeleteFileA(Hot("a.pdf").c_str()));
  ASSERT_TRUE(DeleteFileA(Hot("b.pdf").c_str()));
  EXPECT_EQ(1, HotFolderStart(window));
  EXPECT_EQ("parked", ReadBytes(Wait("a.pdf")));
  EXPECT_FALSE(Exists(Hot("a.pdf")));
}

TEST_F(ImportTest, WatchRegistration) {
  uint32_t id = 0;
  ASSERT_TRUE(WriteBytes(dir / "plain.txt", "a file, not a folder"));
  EXPECT_EQ(0, ShellNotifySet(window, 1, &id, (dir / "plain.txt").c_str()));
  EXPECT_EQ(0u, id);
  EXPECT_TRUE(log.Has("ホットフォルダーの監視を登録できませんでした"));
  EXPECT_EQ(0, HotFolderWatch((dir / "absent").c_str(), window));
  EXPECT_EQ(0, ShellNotifySet(window, 2, &id, hotFolder.c_str()));

  ASSERT_EQ(1, HotFolderWatch(hotFolder.c_str(), window));
  const uint32_t first = HotFolderWatchId();
  ASSERT_EQ(1, HotFolderWatch(hotFolder.c_str(), window));
  EXPECT_NE(first, HotFolderWatchId());   // replaced: one registration
  uint32_t old = first;
  EXPECT_EQ(0, ShellNotifySet(window, 0, &old, NULL));

  // A file in WAIT is not imported; a file in the hot folder is.
  CreateDirectoryA(Hot("WAIT").c_str(), NULL);
  ASSERT_TRUE(SavePng(Wait("waiting.png"), 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  ASSERT_TRUE(SavePng(Hot("dropped.png"), 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  EXPECT_TRUE(Until([&] { return Find(JOB_LIST_READY, "dropped.png") != nullptr; }));
  EXPECT_EQ(1u, Jobs(JOB_LIST_READY).size());
  EXPECT_TRUE(Exists(Wait("waiting.png")));
}

// A file renamed into the watched folder makes one change only: its
// second look must come without a further change.
TEST_F(ImportTest, FileMovedInWithOneChangeIsImported) {
  StartRoad();
  const std::string png = dir / "moved.png";
  ASSERT_TRUE(SavePng(png, 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  ASSERT_TRUE(MoveFileA(png.c_str(), Hot("moved.png").c_str()));
  EXPECT_TRUE(Until([&] { return Find(JOB_LIST_READY, "moved.png") != nullptr; }));
  EXPECT_FALSE(Exists(Hot("moved.png")));
}

// A file left for a later look is looked at again by the watch's relook
// timer: here the folder never changes after the first look.
TEST_F(ImportTest, WatchLooksAgainWithoutAChange) {
  ASSERT_TRUE(SavePng(Hot("early.png"), 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  ASSERT_EQ(1, HotFolderWatch(hotFolder.c_str(), window));
  EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));   // the first look
  EXPECT_EQ(1, JobImportFolderPending());
  EXPECT_TRUE(Jobs(JOB_LIST_READY).empty());
  EXPECT_TRUE(Until([&] { return Find(JOB_LIST_READY, "early.png") != nullptr; }));
  EXPECT_EQ(0, JobImportFolderPending());
}

// A file last written well before the look (moved in, or copied with its
// time kept) has held still for longer than two looks would show: the first
// look takes it. A fresh file, or one dated in the future by another
// machine's clock, waits for the second.
TEST_F(ImportTest, FirstLookTakesFilesWrittenLongAgo) {
  const struct {
    const char *name;
    double secondsAgo;   // write time relative to now
    bool first;          // imported at the first look
  } cases[] = {
      {"old.png", 3600, true},
      {"fresh.png", 0, false},
      {"future.png", -3600, false},
  };
  for (const auto &k : cases) {
    ASSERT_TRUE(SavePng(Hot(k.name), 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
    if (k.secondsAgo != 0) {
      ASSERT_TRUE(DateBack(Hot(k.name), k.secondsAgo));
    }
  }
  EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.first, Find(JOB_LIST_READY, k.name) != nullptr);
    EXPECT_EQ(!k.first, Exists(Hot(k.name)));
  }
  EXPECT_EQ(1, JobImportFolderPending());
  EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));   // the second look
  for (const auto &k : cases) EXPECT_NE(nullptr, Find(JOB_LIST_READY, k.name)) << k.name;
}

// A writer that keeps its file open and adds to it now and then: the watch
// keeps looking, never imports it half, and imports it whole once the
// writer has closed it.
TEST_F(ImportTest, FileHeldOpenByItsWriterIsImportedOnceClosed) {
  const std::string whole = dir / "photo.png";
  ASSERT_TRUE(SavePng(whole, 400, 200, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  const std::string bytes = ReadBytes(whole);
  ASSERT_EQ(1, HotFolderWatch(hotFolder.c_str(), window));
  HANDLE h = CreateFileA(Hot("photo.png").c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW, 0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  const size_t pieces = 4, piece = (bytes.size() + pieces - 1) / pieces;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    SCOPED_TRACE(at);
    DWORD written = 0;
    const DWORD n = (DWORD)std::min(piece, bytes.size() - at);
    ASSERT_TRUE(WriteFile(h, bytes.data() + at, n, &written, NULL));
    // At least two looks at each size, the last one with the file whole.
    const long seen = Notices();
    EXPECT_TRUE(Until([&] { return Notices() >= seen + 2; }));
    EXPECT_TRUE(Jobs(JOB_LIST_READY).empty());
    EXPECT_EQ(1, JobImportFolderPending());
  }
  CloseHandle(h);
  EXPECT_TRUE(Until([&] { return Find(JOB_LIST_READY, "photo.png") != nullptr; }));
  ASSERT_EQ(1u, Jobs(JOB_LIST_READY).size());
  EXPECT_EQ(400, Jobs(JOB_LIST_READY)[0]->pixelsX);
  EXPECT_FALSE(Exists(Hot("photo.png")));
}

// A burst of changes: after each notice the watch pauses, so the notices
// stay within one per pause over the whole run, and every file arrives.
TEST_F(ImportTest, BurstOfChangesGivesBoundedNotices) {
  const std::string png = dir / "photo.png";
  ASSERT_TRUE(SavePng(png, 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  const std::string bytes = ReadBytes(png);
  ASSERT_EQ(1, HotFolderWatch(hotFolder.c_str(), window));
  const long before = Notices();
  const DWORD start = GetTickCount();
  const int files = 12;
  for (int i = 0; i < files; ++i) {
    const std::string target = Hot("burst" + std::to_string(i) + ".png");
    HANDLE h = CreateFileA(target.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    for (size_t at = 0; at < bytes.size(); at += 64) {   // many small writes
      DWORD written = 0;
      WriteFile(h, bytes.data() + at, (DWORD)std::min<size_t>(64, bytes.size() - at), &written, NULL);
      FlushFileBuffers(h);
    }
    CloseHandle(h);
  }
  EXPECT_TRUE(Until([&] { return Jobs(JOB_LIST_READY).size() == (size_t)files; }));
  const DWORD elapsed = GetTickCount() - start;
  const long notices = Notices() - before;
  EXPECT_GE(notices, 2);   // at least two looks
  EXPECT_LE(notices, 1 + (long)(elapsed / HOTFOLDER_SETTLE_MS)) << elapsed << " ms";
  EXPECT_TRUE(FolderNames(hotFolder).empty());
}

// A file that arrives in the pause after a notice, when no other file is
// waiting for a look, is still imported.
TEST_F(ImportTest, FileDroppedDuringThePauseIsImported) {
  const std::string first = dir / "first.png", second = dir / "second.png";
  ASSERT_TRUE(SavePng(first, 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  ASSERT_TRUE(SavePng(second, 40, 20, 72, RGB(0, 0, 255), RGB(255, 0, 0)));
  ASSERT_EQ(1, HotFolderWatch(hotFolder.c_str(), window));
  ASSERT_TRUE(MoveFileA(first.c_str(), Hot("first.png").c_str()));
  // The notice that imports the first file starts a pause; the second
  // comes in right after that import, with nothing left to look at.
  ASSERT_TRUE(Until([&] { return Find(JOB_LIST_READY, "first.png") != nullptr; }));
  EXPECT_EQ(0, JobImportFolderPending());
  ASSERT_TRUE(MoveFileA(second.c_str(), Hot("second.png").c_str()));
  EXPECT_TRUE(Until([&] { return Find(JOB_LIST_READY, "second.png") != nullptr; })) << Notices() << " pending " << JobImportFolderPending() << " exists " << Exists(Hot("second.png"));
}

// A visible window of the test's thread that counts its paints.
struct PaintedWindow {
  static volatile LONG paints;
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_PAINT) {
      InterlockedIncrement(&paints);
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  HWND window = NULL;
  PaintedWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "ImportPaintedWindow";
    RegisterClassA(&wc);
    window = CreateWindowA("ImportPaintedWindow", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, NULL, NULL,
                           NULL, NULL);
  }
  ~PaintedWindow() { DestroyWindow(window); }
};
volatile LONG PaintedWindow::paints = 0;

// What another thread saw of an import that waits on the interpreter.
struct WaitSeen {
  HWND progress = NULL;
  bool answered = false, painted = false, visible = false, mainEnabled = true;
  DWORD cancelledAt = 0;
};

// Waits for the import's progress window, looks at the window's thread
// and cancels, through the window's button or the call.
std::thread CancelWhenShown(HWND mainWindow, HWND painter, bool byButton, WaitSeen *seen) {
  return std::thread([=] {
    for (int i = 0; i < 600 && !(seen->progress = JobImportWaitWindow()); ++i) Sleep(50);
    if (seen->progress) {
      DWORD_PTR result = 0;
      seen->answered = SendMessageTimeoutA(mainWindow, WM_NULL, 0, 0, SMTO_BLOCK, 3000, &result) != 0;
      const LONG before = InterlockedCompareExchange(&PaintedWindow::paints, 0, 0);
      InvalidateRect(painter, NULL, TRUE);
      for (int i = 0; i < 60 && InterlockedCompareExchange(&PaintedWindow::paints, 0, 0) == before; ++i) Sleep(50);
      seen->painted = InterlockedCompareExchange(&PaintedWindow::paints, 0, 0) != before;
      seen->visible = IsWindowVisible(seen->progress) != 0;
      seen->mainEnabled = IsWindowEnabled(mainWindow) != 0;
    }
    seen->cancelledAt = GetTickCount();
    if (seen->progress && byButton)
      PostMessageA(GetDlgItem(seen->progress, IDCANCEL), BM_CLICK, 0, 0);
    else
      JobImportCancel();
  });
}

// An endless PostScript file: its import waits on the interpreter, while
// the window's thread goes on painting and answering; the progress window
// shows, and its cancel ends the import within seconds without a job. From
// the hot folder, the cancelled file is kept in ERROR and not tried again.
TEST_F(ImportTest, EndlessPostScriptIsCancelledFromTheProgressWindow) {
  const std::string endless = "%!PS\n{ 1 pop } loop\n";
  const std::string ps = dir / "endless.ps";
  ASSERT_TRUE(WriteBytes(ps, endless));
  PaintedWindow painter;
  ASSERT_TRUE(painter.window);
  EXPECT_EQ(0, JobImportCancel());   // no import runs
  {
    SCOPED_TRACE("the window's button");
    WaitSeen seen;
    std::thread helper = CancelWhenShown(window, painter.window, true, &seen);
    int32_t outcome = 0;
    ExtElem *e = JobImportFileEx(window, ps.c_str(), 1, &outcome);
    const DWORD returnedAt = GetTickCount();
    helper.join();
    ASSERT_TRUE(seen.progress);
    EXPECT_TRUE(seen.answered);
    EXPECT_TRUE(seen.painted);
    EXPECT_TRUE(seen.visible);
    EXPECT_FALSE(seen.mainEnabled);
    EXPECT_LT(returnedAt - seen.cancelledAt, 5000u);
    EXPECT_EQ(nullptr, e);
    EXPECT_EQ(JOB_IMPORT_CANCELLED, outcome);
    EXPECT_TRUE(Jobs(JOB_LIST_READY).empty());
    EXPECT_TRUE(FolderNames(context->jobFolder).empty());
    EXPECT_EQ(endless, ReadBytes(ps));
    EXPECT_EQ(nullptr, JobImportWaitWindow());
    EXPECT_FALSE(IsWindow(seen.progress));
    EXPECT_TRUE(IsWindowEnabled(window));
  }
  {
    SCOPED_TRACE("the hot folder, cancelled by the call");
    ASSERT_TRUE(WriteBytes(Hot("endless.ps"), endless));
    EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));   // the first look
    WaitSeen seen;
    std::thread helper = CancelWhenShown(window, painter.window, false, &seen);
    EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));
    const DWORD returnedAt = GetTickCount();
    helper.join();
    EXPECT_TRUE(seen.progress);
    EXPECT_LT(returnedAt - seen.cancelledAt, 5000u);
    EXPECT_TRUE(Jobs(JOB_LIST_READY).empty());
    EXPECT_TRUE(FolderNames(context->jobFolder).empty());
    EXPECT_TRUE(Exists(Hot("ERROR\\endless.ps")));
    EXPECT_FALSE(Exists(Hot("endless.ps")));
    EXPECT_TRUE(log.Has("取り込めないファイルを移しました <FILE: endless.ps"));
  }
  EXPECT_EQ(0, JobImportCancel());
}

// The main window's close as the program's does it: a running import is
// cancelled and the close waits for the WM_CLOSE its end posts.
struct ClosingWindow {
  static WNDPROC before;
  static volatile LONG closes;
  HWND window;
  explicit ClosingWindow(HWND w) : window(w) {
    closes = 0;
    before = (WNDPROC)SetWindowLongPtrA(w, GWLP_WNDPROC, (LONG_PTR)Proc);
  }
  ~ClosingWindow() { SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)before); }
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m != WM_CLOSE) return CallWindowProcA(before, w, m, wp, lp);
    if (!JobImportCloseRequest()) InterlockedIncrement(&closes);   // closed here
    return 0;
  }
};
WNDPROC ClosingWindow::before = NULL;
volatile LONG ClosingWindow::closes = 0;

// Closing the main window while an endless PostScript file is imported
// (a close posted to it, or sent from another thread) cancels the import
// within seconds and closes once it has ended. A hot-folder file stays in
// the hot folder for the next start, and the scan goes no further.
TEST_F(ImportTest, CloseDuringAnEndlessImportCancelsItAndCloses) {
  const std::string endless = "%!PS\n{ 1 pop } loop\n";
  EXPECT_EQ(0, JobImportCloseRequest());   // no import runs
  ClosingWindow closing(window);
  for (const bool posted : {true, false}) {
    SCOPED_TRACE(posted ? "posted, hot folder" : "sent, a file");
    ClosingWindow::closes = 0;
    DWORD closedAt = 0;
    std::thread helper([&] {
      for (int i = 0; i < 600 && !JobImportWaitWindow(); ++i) Sleep(50);
      closedAt = GetTickCount();
      if (posted)
        PostMessageA(window, WM_CLOSE, 0, 0);
      else
        SendMessageA(window, WM_CLOSE, 0, 0);
    });
    int32_t outcome = 0;
    if (posted) {
      ASSERT_TRUE(WriteBytes(Hot("endless.ps"), endless));
      ASSERT_TRUE(DateBack(Hot("endless.ps"), 3600));
      EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));
    } else {
      ASSERT_TRUE(WriteBytes(dir / "endless.ps", endless));
      EXPECT_EQ(nullptr, JobImportFileEx(window, (dir / "endless.ps").c_str(), 1, &outcome));
    }
    const DWORD returnedAt = GetTickCount();
    helper.join();
    EXPECT_LT(returnedAt - closedAt, 5000u);
    if (!posted) {
      EXPECT_EQ(JOB_IMPORT_CLOSING, outcome);
    }
    EXPECT_EQ(0, ClosingWindow::closes);   // not while the import ran
    EXPECT_TRUE(Until([&] { return ClosingWindow::closes == 1; }, 5000));
    EXPECT_TRUE(Jobs(JOB_LIST_READY).empty());
    EXPECT_TRUE(FolderNames(context->jobFolder).empty());
    EXPECT_EQ(0, JobImportCloseRequest());
  }
  EXPECT_EQ(endless, ReadBytes(Hot("endless.ps")));
  EXPECT_FALSE(Exists(Hot("ERROR")));
  EXPECT_FALSE(log.Has("取り込めないファイル"));
  EXPECT_EQ(endless, ReadBytes(dir / "endless.ps"));
}

// An abort asked for on a worker's thread is carried out on the window's.
TEST_F(ImportTest, AbortFromAnotherThreadIsPostedToTheWindow) {
  const std::string png = dir / "photo.png";
  ASSERT_TRUE(SavePng(png, 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  JobRecord *job = JobOfElem(JobImportFile(window, png.c_str(), 1));
  ASSERT_TRUE(job);
  job->state = JOB_STATE_PRINT_QUEUED;
  context->env.autoOutput = 1;
  std::thread([&] { JobQueueAbort(window); }).join();
  EXPECT_EQ(1, context->env.autoOutput);
  EXPECT_EQ(JOB_STATE_PRINT_QUEUED, job->state);
  EXPECT_EQ(0, JobQueueStartNext(window, 1));   // nothing starts meanwhile
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(Until([&] { return context->env.autoOutput == 0 && job->state == JOB_STATE_IDLE; }));
}

// A read-only file in the hot folder is taken once: it leaves the folder
// and later looks import nothing more. A job's copy of it is writable.
TEST_F(ImportTest, ReadOnlyHotFolderFileIsTakenOnce) {
  ASSERT_TRUE(SavePng(Hot("locked.png"), 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  ASSERT_TRUE(DateBack(Hot("locked.png"), 3600));
  ASSERT_TRUE(SetFileAttributesA(Hot("locked.png").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));
  ASSERT_EQ(1u, Jobs(JOB_LIST_READY).size());
  EXPECT_FALSE(Exists(Hot("locked.png")));
  EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));
  EXPECT_EQ(1u, Jobs(JOB_LIST_READY).size());
  const std::string copy = std::string(Jobs(JOB_LIST_READY)[0]->folder) + "\\locked.png";
  const DWORD attributes = GetFileAttributesA(copy.c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
  EXPECT_EQ(0u, attributes & FILE_ATTRIBUTE_READONLY);
}

// A source that cannot be deleted after its import (here another program
// holds it without delete sharing) is not imported again while it stays as
// it was; the log says it stayed. Once it changes it is a new file.
TEST_F(ImportTest, SourceThatCannotBeRemovedIsNotImportedAgain) {
  const std::string held = Hot("held.png");
  ASSERT_TRUE(SavePng(held, 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  ASSERT_TRUE(DateBack(held, 3600));
  HANDLE h = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  int32_t outcome = 0;
  EXPECT_NE(nullptr, JobImportFileEx(window, held.c_str(), 0, &outcome));
  EXPECT_EQ(JOB_IMPORT_DONE, outcome);
  CloseHandle(h);
  ASSERT_TRUE(Exists(held));
  EXPECT_TRUE(log.Has("取り込んだファイルを削除できませんでした <FILE: held.png>"));
  for (int look = 0; look < 2; ++look) {
    EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));
    EXPECT_EQ(1u, Jobs(JOB_LIST_READY).size());
    EXPECT_TRUE(Exists(held));
  }
  ASSERT_TRUE(SavePng(held, 60, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255)));
  ASSERT_TRUE(DateBack(held, 3600));
  EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));
  EXPECT_EQ(2u, Jobs(JOB_LIST_READY).size());
  EXPECT_FALSE(Exists(held));
}

}  // namespace
