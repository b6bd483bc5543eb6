// The print server as a person sees it on a real screen (Xvfb, Wine's X11
// driver): Trnw6.exe started in a program folder of its own, its windows
// read back from the screen without asking them to draw again. Run by the
// trnw6_screen_tests entry only. With SUITE_SCREENSHOTS set to a folder,
// each check leaves its picture there as a BMP file.
#include "program_run_fixture.h"

#include <commctrl.h>
#include <stdlib.h>

#include <functional>
#include <memory>

#include "test_images.h"
#include "trnw6_commands.h"
#include "window_capture.h"

namespace {

const int kMenuBar = 101, kToolbar = 104, kStatusBar = 105, kJobPanel = 201, kLogPanel = 202, kLogEdit = 1062;
const int kListView = 501;
const COLORREF kAutoOff = RGB(160, 160, 168), kAutoOn = RGB(48, 160, 80);  // the button's two faces

// The screen's pixels of a rectangle (screen coordinates).
class Screen {
 public:
  explicit Screen(const RECT &area) : area_(area), picture_(Width(area), Height(area)) {
    HDC screen = GetDC(NULL);
    BitBlt(picture_.dc(), 0, 0, Width(area), Height(area), screen, area.left, area.top, SRCCOPY);
    ReleaseDC(NULL, screen);
  }
  static int Width(const RECT &r) { return r.right - r.left > 0 ? r.right - r.left : 1; }
  static int Height(const RECT &r) { return r.bottom - r.top > 0 ? r.bottom - r.top : 1; }
  // A pixel by screen coordinates.
  COLORREF At(int x, int y) const { return picture_.At(x - area_.left, y - area_.top); }
  int Count(const std::function<bool(COLORREF)> &wanted) const {
    int n = 0;
    for (int y = 0; y < Height(area_); ++y)
      for (int x = 0; x < Width(area_); ++x) n += wanted(picture_.At(x, y));
    return n;
  }
  int Count(COLORREF colour) const {
    return Count([colour](COLORREF c) { return c == colour; });
  }
  // Pixels dark enough to be text.
  int Dark() const {
    return Count([](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200; });
  }
  bool SameAs(const Screen &other) const { return picture_.SameAs(other.picture_); }

 private:
  RECT area_;
  MemoryCanvas picture_;
};

RECT WindowArea(HWND w) {
  RECT r = {};
  GetWindowRect(w, &r);
  return r;
}

// The screen around a window saved for a person to look at.
void Save(HWND w, const char *name) {
  const char *folder = getenv("SUITE_SCREENSHOTS");
  if (!folder || !*folder || !w) return;
  CaptureWindowBmp(w, std::string(folder) + "\\" + name + ".bmp");
}

// A click of the left button at a point of the screen, as the mouse gives it.
void Click(POINT at) {
  SetCursorPos(at.x, at.y);
  WaitFor([] { return false; }, 150);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &input[0], sizeof(INPUT));
  WaitFor([] { return false; }, 100);
  SendInput(1, &input[1], sizeof(INPUT));
}

POINT Centre(HWND w) {
  RECT r = WindowArea(w);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A message whose answer the other process writes into memory of its own.
template <class T>
bool AskRemote(HWND w, UINT message, WPARAM wParam, T *answer) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return false;
  void *remote = VirtualAllocEx(process, NULL, sizeof(T), MEM_COMMIT, PAGE_READWRITE);
  bool ok = false;
  if (remote) {
    SIZE_T moved = 0;
    ok = WriteProcessMemory(process, remote, answer, sizeof(T), &moved) &&
         SendMessageA(w, message, wParam, (LPARAM)remote) &&
         ReadProcessMemory(process, remote, answer, sizeof(T), &moved) && moved == sizeof(T);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return ok;
}

class ProgramScreen : public ProgramRun {
 protected:
  // A first start with the administrator registered: the main window once
  // it is up and has drawn itself.
  HWND StartRegistered(size_t *run = nullptr) {
    Prepare(0);
    const size_t i = Start();
    if (run) *run = i;
    HWND main = Register(i);
    if (main) Settle(main);
    return main;
  }
  // The window shown, the start's log written and a while to draw.
  void Settle(HWND main) {
    WaitFor([&] { return IsWindowVisible(main) && !Log().empty(); }, 60000);
    WaitFor([] { return false; }, 1500);
  }
  void Close(size_t run, HWND main) {
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, WaitExit(run));
  }
  void Language(const char *language) {
    ASSERT_TRUE(WriteBytes(program + "\\Base.oem", std::string("SUITE\r\n") + language + "\r\n"));
  }
  // A later start in the language (the administrator registered by a
  // first start once); the main window once logged in.
  HWND StartAgainIn(const char *language, size_t *run) {
    if (!registered_) {
      size_t first = 0;
      HWND main = StartRegistered(&first);
      if (!main) return NULL;
      Close(first, main);
      registered_ = true;
    }
    Language(language);
    *run = Start();
    return LogIn(*run, NULL);
  }
  bool registered_ = false;
};

// The auto-output button on the status bar keeps its picture after it is
// clicked: its "on" face while the mouse is over it, after it leaves and
// after the job waiting in the hot folder has been printed (the print
// pass shows its progress bar over the status bar).
TEST_F(ProgramScreen, AutoOutputButtonStaysDrawnAfterItIsClicked) {
  HWND main = StartRegistered();
  ASSERT_TRUE(main);
  ASSERT_TRUE(WriteBytes(root / "waiting.bmp", Bmp(40, 30)));
  ASSERT_TRUE(CopyFileA((root / "waiting.bmp").c_str(), (hot + "\\waiting.bmp").c_str(), FALSE));
  ASSERT_TRUE(WaitFor([&] { return LogHas("<FILE: waiting.bmp"); }, 60000)) << "not imported";
  HWND button = GetDlgItem(GetDlgItem(main, kStatusBar), kAutoOutput);
  ASSERT_TRUE(button);
  EXPECT_TRUE(WaitFor([&] { return Screen(WindowArea(button)).Count(kAutoOff) > 100; }, 10000))
      << "the button's off face is not on the screen";
  Click(Centre(button));
  int onFace = 0;
  EXPECT_TRUE(WaitFor([&] { return (onFace = Screen(WindowArea(button)).Count(kAutoOn)) > 100; }, 10000));
  Save(main, "auto_output_clicked");
  // The window settles (the click's own repaints, the job timer's turn);
  // the face stays.
  WaitFor([] { return false; }, 3500);
  EXPECT_GT(Screen(WindowArea(button)).Count(kAutoOn), 100) << "the button vanished while the mouse is over it";
  SetCursorPos(Centre(GetDlgItem(main, kListView)).x, Centre(GetDlgItem(main, kListView)).y);
  WaitFor([] { return false; }, 1500);
  EXPECT_GT(Screen(WindowArea(button)).Count(kAutoOn), 100) << "the button vanished when the mouse left";
  Save(main, "auto_output_left");
  // The job prints (or fails) on the timer's turn; its progress bar comes
  // and goes over the status bar.
  EXPECT_TRUE(WaitFor([&] { return Count(Log(), "<FILE: waiting.bmp") >= 3 && !Progress(main); }, 120000));
  WaitFor([] { return false; }, 1500);
  EXPECT_GT(Screen(WindowArea(button)).Count(kAutoOn), 100) << "the button vanished after the print pass";
  Save(main, "auto_output_printed");
}

// A later start logs in before the window shows: once it is up, its menu
// bar and the end of its log (longer than the panel) are on the screen
// without any interaction.
TEST_F(ProgramScreen, LaterStartShowsItsMenuBarAndLogAfterTheLogin) {
  size_t first = 0;
  HWND main = StartRegistered(&first);
  ASSERT_TRUE(main);
  Close(first, main);
  // A log of some use: more lines than the panel shows.
  const std::string lines = Log();
  std::string longer;
  for (int i = 0; i < 20; ++i) longer += lines;
  ASSERT_TRUE(WriteBytes(program + "\\log\\message.log", longer));

  const size_t again = Start();
  main = LogIn(again);
  ASSERT_TRUE(main);
  HWND menuBar = GetDlgItem(main, kMenuBar), log = GetDlgItem(GetDlgItem(main, kLogPanel), kLogEdit);
  ASSERT_TRUE(menuBar && log);
  const bool menuShown = WaitFor(
      [&] { return IsWindowVisible(menuBar) && Screen(WindowArea(menuBar)).Dark() > 40; }, 10000);
  // The log holds the first start's lines and this one's.
  const bool logShown = WaitFor([&] { return Screen(WindowArea(log)).Dark() > 200; }, 10000);
  Save(main, "later_start");
  EXPECT_TRUE(menuShown) << "no menu bar on the screen";
  EXPECT_TRUE(logShown) << "the log panel is blank";
  Close(again, main);
}

// At the window's width at first start (1000 pixels) the toolbar's last
// button stands whole inside the window, its picture as the strip holds it.
TEST_F(ProgramScreen, FirstStartWidthShowsTheLastToolbarButtonWhole) {
  HWND main = StartRegistered();
  ASSERT_TRUE(main);
  EXPECT_EQ(1000, WindowArea(main).right - WindowArea(main).left);
  HWND toolbar = GetDlgItem(main, kToolbar);
  ASSERT_TRUE(toolbar);
  const int count = (int)SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0);
  ASSERT_GT(count, 0);
  RECT last = {};
  ASSERT_TRUE(AskRemote(toolbar, TB_GETITEMRECT, count - 1, &last));
  RECT client = {};
  GetClientRect(main, &client);
  POINT origin = {0, 0};
  ClientToScreen(toolbar, &origin);
  POINT mainOrigin = {0, 0};
  ClientToScreen(main, &mainOrigin);
  EXPECT_LE(origin.x + last.right, mainOrigin.x + client.right) << "the last button ends outside the window";

  // The strip's last cell (60 x 56, "一番下に") found in the button's place.
  HMODULE exe = LoadLibraryExA((program + "\\Trnw6.exe").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(exe);
  HBITMAP strip = (HBITMAP)LoadImageA(exe, "TOOLBAR", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  ASSERT_TRUE(strip);
  MemoryCanvas cell(60, 56);
  {
    HDC source = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(source, strip);
    BitBlt(cell.dc(), 0, 0, 60, 56, source, 60 * 13, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  DeleteObject(strip);
  FreeLibrary(exe);
  RECT button = last;
  OffsetRect(&button, origin.x, origin.y);
  button.right += 60;  // where a clipped button's picture would have to go on
  if (button.right > GetSystemMetrics(SM_CXSCREEN)) button.right = GetSystemMetrics(SM_CXSCREEN);
  Screen screen(button);
  int best = 0;
  for (int x = last.left + origin.x; x + 60 <= button.right; ++x)
    for (int y = last.top + origin.y; y + 56 <= last.bottom + origin.y; ++y) {
      int same = 0;
      for (int cy = 0; cy < 56; ++cy)
        for (int cx = 0; cx < 60; ++cx) same += screen.At(x + cx, y + cy) == cell.At(cx, cy);
      if (same > best) best = same;
    }
  Save(main, "toolbar_default_width");
  EXPECT_GE(best, 60 * 56 * 98 / 100) << "the last button's picture is not whole on the screen";
}

// The job panel's printer-setup button reads in the window's language: its
// picture differs between a Japanese and an English start, and holds text.
TEST_F(ProgramScreen, JobPanelButtonReadsInTheWindowsLanguage) {
  size_t first = 0;
  HWND main = StartRegistered(&first);
  ASSERT_TRUE(main);
  auto buttonOf = [](HWND main) { return FindWindowExA(GetDlgItem(main, kJobPanel), NULL, "_BMPBTN_CLASS_", NULL); };
  HWND button = buttonOf(main);
  ASSERT_TRUE(button);
  std::unique_ptr<Screen> japanese(new Screen(WindowArea(button)));
  Save(main, "job_panel_japanese");
  Close(first, main);

  Language("english");
  const size_t again = Start();
  main = LogIn(again, NULL);  // the English login
  ASSERT_TRUE(main);
  Settle(main);
  button = buttonOf(main);
  ASSERT_TRUE(button);
  Screen english(WindowArea(button));
  Save(main, "job_panel_english");
  EXPECT_GT(japanese->Dark(), 20);
  EXPECT_GT(english.Dark(), 20);
  EXPECT_FALSE(japanese->SameAs(english)) << "the same label in Japanese and English";
  Close(again, main);
}

// A dialog over the main window casts no shadow where nothing composites
// the windows: the band around it shows the main window, not black.
TEST_F(ProgramScreen, DialogCastsNoBlackBandOverTheWindow) {
  Prepare(0);
  const size_t run = Start();
  HWND dialog = WaitWindow(run, "#32770", kRegistCaption);
  ASSERT_TRUE(dialog);
  WaitFor([] { return false; }, 2000);
  RECT inner = WindowArea(dialog), outer = inner;
  InflateRect(&outer, 8, 8);
  Screen screen(outer);
  int black = 0, total = 0;
  for (int y = outer.top; y < outer.bottom; ++y)
    for (int x = outer.left; x < outer.right; ++x) {
      POINT p = {x, y};
      if (PtInRect(&inner, p)) continue;
      const COLORREF c = screen.At(x, y);
      ++total;
      black += GetRValue(c) + GetGValue(c) + GetBValue(c) < 30;
    }
  Save(GetWindow(dialog, GW_OWNER), "registration");  // the main window under it
  EXPECT_LT(black * 10, total) << black << " of " << total << " pixels around the dialog are black";
  HWND main = Register(run);
  ASSERT_TRUE(main);
  Close(run, main);
}

// Milliseconds since an earlier QueryPerformanceCounter reading.
double MsSince(const LARGE_INTEGER &start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return (double)(now.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
}

// A dialog of the print server closed with Cancel is gone from the screen
// at once, and the main window answers again straight after: nothing
// keeps the program busy after a dialog closes.
TEST_F(ProgramScreen, WindowAnswersAtOnceAfterADialogCloses) {
  size_t run = 0;
  HWND main = StartRegistered(&run);
  ASSERT_TRUE(main);
  const struct {
    const char *name;
    UINT command;
  } dialogs[] = {{"file", IDM_IMPORT},
                 {"version", IDM_VERSION},
                 {"environment", IDM_SETUP_ENV},
                 {"version again", IDM_VERSION}};
  for (const auto &d : dialogs) {
    SCOPED_TRACE(d.name);
    PostMessageA(main, WM_COMMAND, d.command, 0);
    HWND dialog = WaitWindow(run, "#32770", NULL, 30000);
    ASSERT_TRUE(dialog);
    WaitFor([] { return false; }, 1000);  // shown and drawn
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    Press(dialog, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000));
    const double hidden = MsSince(start);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer));
    const double answered = MsSince(start);
    printf("  %s: hidden after %.0f ms, the main window answers after %.0f ms\n", d.name, hidden, answered);
    EXPECT_LT(hidden, 500.0);
    EXPECT_LT(answered, 500.0) << "the program stays busy after the dialog closed";
  }
  Close(run, main);
}

// The English window after a later start's login: soon after it shows,
// its menu bar, tabs, toolbar and list header stand on the screen as they
// do once the window has long settled (nothing left half drawn or offset).
TEST_F(ProgramScreen, EnglishWindowIsWholeSoonAfterTheLogin) {
  size_t again = 0;
  HWND main = StartAgainIn("english", &again);
  ASSERT_TRUE(main);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(main) != 0; }, 30000));
  const DWORD shown = GetTickCount();
  HWND views = GetDlgItem(main, kListView);
  ASSERT_TRUE(views);
  // From the client's top to the list header's foot.
  auto band = [&] {
    RECT client = {}, view = {};
    GetClientRect(main, &client);
    MapWindowPoints(main, NULL, (POINT *)&client, 2);
    GetWindowRect(views, &view);
    client.bottom = view.top + 30;
    return client;
  };
  WaitFor([&] { return GetTickCount() - shown >= 1500; }, 5000);
  Screen soon(band());
  Save(main, "english_soon");
  WaitFor([&] { return GetTickCount() - shown >= 10000; }, 15000);
  Screen settled(band());
  Save(main, "english_settled");
  EXPECT_GT(Screen(WindowArea(GetDlgItem(main, kMenuBar))).Dark(), 40) << "no menu bar";
  EXPECT_TRUE(soon.SameAs(settled)) << "the window 1.5 s after it showed differs from its settled picture";
  Close(again, main);
}

// While a job prints, its progress strip on the status bar stands beside
// the auto-output area: the label keeps its picture, the button shows its
// on face whole, and the strip covers neither, in Japanese and in English.
TEST_F(ProgramScreen, ProgressStripLeavesTheAutoOutputAreaUncovered) {
  for (const char *language : {"japanese", "english"}) {
    SCOPED_TRACE(language);
    size_t run = 0;
    HWND main = StartAgainIn(language, &run);
    ASSERT_TRUE(main);
    Settle(main);
    HWND status = GetDlgItem(main, kStatusBar), button = GetDlgItem(status, kAutoOutput);
    ASSERT_TRUE(status && button);
    // The auto-output area: from the status bar's left edge to the button's
    // right; the label left of the button.
    RECT area = WindowArea(status);
    const RECT buttonArea = WindowArea(button);
    area.right = buttonArea.right;
    RECT label = area;
    label.right = buttonArea.left;
    std::unique_ptr<Screen> labelBefore(new Screen(label));
    // A drawing, whose print pass waits for the conversion mutex held here:
    // its strip stays up meanwhile.
    const std::string name = std::string(language) + ".eps";
    ASSERT_TRUE(WriteBytes(root / name, kEps));
    ASSERT_TRUE(CopyFileA((root / name).c_str(), (hot + "\\" + name).c_str(), FALSE));
    EXPECT_TRUE(WaitFor([&] { return LogHas("<FILE: " + name); }, 90000)) << "not imported";
    HANDLE mutex = CreateMutexA(NULL, FALSE, "TRNW6_MUTEX_GS");
    ASSERT_TRUE(mutex);
    ASSERT_NE((DWORD)WAIT_TIMEOUT, WaitForSingleObject(mutex, 60000));
    PostMessageA(main, WM_COMMAND, kAutoOutput, 0);
    HWND strip = NULL;
    EXPECT_TRUE(WaitFor([&] { return (strip = Progress(main)) != NULL; }, 30000));
    WaitFor([] { return false; }, 1500);  // drawn
    EXPECT_TRUE(strip && IsWindowVisible(strip)) << "the strip went before it was looked at";
    if (strip) {
      RECT both, stripArea = WindowArea(strip);
      EXPECT_FALSE(IntersectRect(&both, &stripArea, &area)) << "the strip covers the auto-output area";
      Save(main, (std::string("progress_") + language).c_str());
      EXPECT_GT(Screen(buttonArea).Count(kAutoOn), 100) << "the button's on face is not whole";
      EXPECT_GT(labelBefore->Dark(), 10) << "no label";
      EXPECT_TRUE(Screen(label).SameAs(*labelBefore)) << "the label changed under the strip";
    }
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    EXPECT_TRUE(WaitFor([&] { return LogHas("<FILE: " + name, 3) && Progress(main) == NULL; }, 120000));
    PostMessageA(main, WM_COMMAND, kAutoOutput, 0);  // off again for the next start
    WaitFor([] { return false; }, 1000);
    Close(run, main);
  }
}

}  // namespace
