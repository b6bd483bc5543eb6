// The toolkit on a real screen (Xvfb, Wine's X11 driver): what a person
// sees of a skinned frame, a skinned message box and a checked popup item,
// read back from the screen. Run by the varnic_screen_tests entry only.
// With SUITE_SCREENSHOTS set to a folder, each check leaves its picture
// there as a BMP file.
#include <stdlib.h>
#include <memory>
#include <vector>
#include "sample_frame.h"
#include "control_util.h"
#include "window_layer.h"

namespace {

const char kClass[] = "VarnicScreenFrame";

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) SampleFrameLayout(window);
  return DefWindowProcA(window, message, wParam, lParam);
}

// The screen's pixels of a rectangle (screen coordinates).
class Screen {
 public:
  explicit Screen(const RECT &area)
      : area_(area), picture_(area.right - area.left, area.bottom - area.top) {
    HDC screen = GetDC(NULL);
    BitBlt(picture_.dc(), 0, 0, area.right - area.left, area.bottom - area.top, screen, area.left,
           area.top, SRCCOPY);
    ReleaseDC(NULL, screen);
  }
  // A pixel by screen coordinates.
  COLORREF At(int x, int y) const { return picture_.At(x - area_.left, y - area_.top); }
  void Save(const char *name) const {
    const char *folder = getenv("SUITE_SCREENSHOTS");
    if (!folder || !*folder) return;
    WriteBmpPixels(std::string(folder) + "\\" + name + ".bmp", area_.right - area_.left,
                   area_.bottom - area_.top, [this](int x, int y) { return picture_.At(x, y); });
  }

 private:
  RECT area_;
  Picture picture_;
};

RECT Outer(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

struct ShadowSearch {
  RECT outer;
  HWND found;
};

BOOL CALLBACK FindShadow(HWND candidate, LPARAM param) {
  ShadowSearch *s = (ShadowSearch *)param;
  char name[64] = "";
  GetClassNameA(candidate, name, sizeof name);
  if (strcmp(name, VRC_SHADOW_CLASS) != 0) return TRUE;
  RECT r;
  GetWindowRect(candidate, &r);
  if (r.left < s->outer.left && r.top < s->outer.top && r.right > s->outer.right &&
      r.bottom > s->outer.bottom) {
    s->found = candidate;
    return FALSE;
  }
  return TRUE;
}

// The shadow window of a skinned window: the toolkit's layered popup
// whose rectangle surrounds the window's.
HWND ShadowOf(HWND window) {
  ShadowSearch search = {Outer(window), NULL};
  EnumThreadWindows(GetCurrentThreadId(), FindShadow, (LPARAM)&search);
  return search.found;
}

// A white window over the whole screen at the bottom of the windows (a
// black desktop would hide a black band) and the screen as it was with it
// before the frame showed, for the band a shadow would cover.
struct Backdrop {
  RECT area;
  HWND window;
  Picture picture;
  Backdrop()
      : area(VirtualScreen()),
        window(CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "STATIC", "", WS_POPUP | WS_VISIBLE | SS_WHITERECT,
                               0, 0, area.right, area.bottom, NULL, NULL, GetModuleHandleA(NULL), NULL)),
        picture(area.right - area.left, area.bottom - area.top) {
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateWindow(window);
    WaitFor([] { return false; }, 300);  // let the X server draw it
    HDC screen = GetDC(NULL);
    BitBlt(picture.dc(), 0, 0, area.right - area.left, area.bottom - area.top, screen, area.left, area.top,
           SRCCOPY);
    ReleaseDC(NULL, screen);
  }
  static RECT VirtualScreen() {
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  ~Backdrop() { DestroyWindow(window); }
  COLORREF At(int x, int y) const { return picture.At(x - area.left, y - area.top); }
};

// Where the system does not composite, nothing is drawn around the frame:
// the band of SH_LENGTH (8) pixels where a shadow would fall shows what
// lay there before, except under the thread's other windows. Empty when so.
std::string BandChanged(HWND window, const Backdrop &before) {
  const int length = 8;
  RECT inner = Outer(window), outer = inner;
  InflateRect(&outer, length, length);
  RECT screenArea = Backdrop::VirtualScreen();
  IntersectRect(&outer, &outer, &screenArea);
  Screen screen(outer);
  std::vector<RECT> others;
  for (HWND w = GetTopWindow(NULL); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == window || w == before.window || !IsWindowVisible(w) ||
        GetWindowThreadProcessId(w, NULL) != GetCurrentThreadId())
      continue;
    others.push_back(Outer(w));
  }
  int changed = 0, total = 0;
  for (int y = outer.top; y < outer.bottom; ++y)
    for (int x = outer.left; x < outer.right; ++x) {
      POINT p = {x, y};
      if (PtInRect(&inner, p)) continue;
      bool covered = false;
      for (const RECT &r : others) covered |= PtInRect(&r, p) != FALSE;
      if (covered) continue;
      ++total;
      changed += screen.At(x, y) != before.At(x, y);
    }
  if (changed * 20 <= total) return "";  // a stray pixel at the frame's rounded corners
  char text[120];
  wsprintfA(text, "%d of %d pixels around the frame were drawn over", changed, total);
  return text;
}

// What keeps the window from showing itself: its shadow hidden or not
// right behind it, or a point of its border, caption or client area where
// the screen differs from the window's own picture; empty when none. No
// shadow is looked for without one.
std::string NotShown(HWND window, HWND shadow, const Picture &own, bool zOrder) {
  if (shadow && !IsWindowVisible(shadow)) return "shadow hidden";
  if (HWND next = GetWindow(window, GW_HWNDNEXT); shadow && zOrder && next != shadow) {
    char name[64] = "";
    GetClassNameA(next, name, sizeof name);
    bool above = false;
    for (HWND w = GetWindow(window, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) above |= w == shadow;
    std::string order;
    for (HWND w = GetTopWindow(NULL); w; w = GetWindow(w, GW_HWNDNEXT)) {
      if (GetWindowThreadProcessId(w, NULL) != GetCurrentThreadId()) continue;
      char n[64] = "";
      GetClassNameA(w, n, sizeof n);
      order += std::string(w == window ? "[frame]" : w == shadow ? "[shadow]" : n) +
               (IsWindowVisible(w) ? "+ " : "- ");
    }
    return std::string("shadow not right behind the window but ") + (above ? "above it" : "further back") +
           "; next: " + name + "; order: " + order;
  }
  RECT r = Outer(window);
  Screen screen(r);
  int width = r.right - r.left, height = r.bottom - r.top;
  // The frame's own art on the border and caption; in the client area
  // anything but the shadow's black.
  const POINT centre = {r.left + width / 2, r.top + height / 2};
  if (screen.At(centre.x, centre.y) == RGB(0, 0, 0)) return "the client area is black";
  const POINT points[] = {{width / 2, 8}, {2, height / 2}, {width - 3, height / 2},
                          {width / 3, height - 2}};
  char text[160];
  for (const POINT &p : points) {
    COLORREF seen = screen.At(r.left + p.x, r.top + p.y), drawn = own.At(p.x, p.y);
    if (seen != drawn) {
      wsprintfA(text, "screen %06x, picture %06x at (%d, %d)", (unsigned)seen, (unsigned)drawn,
                (int)p.x, (int)p.y);
      return text;
    }
  }
  return "";
}

// The window's own picture of its frame.
void OwnPicture(HWND window, Picture *picture) {
  picture->Fill(RGB(1, 2, 3));
  SendMessageA(window, WM_PRINT, (WPARAM)picture->dc(), PRF_NONCLIENT);
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowClassInfo frame;
    frame.name = kClass;
    frame.proc = FrameProc;
    frame.style = 0;
    frame.background = (HBRUSH)(COLOR_WINDOW + 1);
    WindowRegisterClass(GetModuleHandleA(NULL), frame);
    sample_ = &BuildSampleFrame(kClass, GetModuleHandleA(NULL), false, true);
    ASSERT_NE(nullptr, sample_->frame);
  }
  void TearDown() override { FreeSampleFrame(); }
  // Waits for the frame to show itself with its shadow behind (where the
  // system composites; elsewhere with none); the state must then hold while
  // the system settles the new windows.
  // zOrder: the system's Z order must show the shadow right behind too.
  void ExpectShown(const char *step, bool zOrder = true) {
    SCOPED_TRACE(step);
    HWND frame = sample_->frame;
    HWND shadow = ShadowOf(frame);
    // Without composition: no shadow window and nothing drawn around the
    // frame.
    if (composited_)
      ASSERT_NE(nullptr, shadow);
    else
      EXPECT_EQ(nullptr, shadow) << "a shadow window where nothing composites it";
    RECT r = Outer(frame);
    Picture own(r.right - r.left, r.bottom - r.top);
    auto fault = [&]() -> std::string {
      std::string f = NotShown(frame, shadow, own, zOrder);
      if (f.empty() && !composited_) f = BandChanged(frame, *backdrop_);
      return f;
    };
    std::string seen;
    WaitFor([&] {
      OwnPicture(frame, &own);
      return (seen = fault()).empty();
    });
    RECT around = shadow ? Outer(shadow) : r;
    if (!shadow) InflateRect(&around, 12, 12);
    Screen(around).Save(step);
    ASSERT_EQ("", seen) << "the frame does not show itself";
    // A window the system raises late would cover the frame again: the
    // frame keeps showing itself while the queue drains and a while after.
    int held = 0;
    WaitFor([&] { return !(seen = fault()).empty() || ++held >= 100; });
    EXPECT_EQ("", seen) << "the frame was covered after it had shown";
  }
  SampleFrame *sample_ = nullptr;
  bool composited_ = SystemComposites();
  std::unique_ptr<Backdrop> backdrop_{new Backdrop};
};

// With composition the shadow stands right behind the frame; without it the
// frame casts none (an uncomposited layered window shows as a black band).
TEST_F(ScreenTest, FrameShowsItsOwnPixelsWithItsShadowBehind) {
  HWND frame = sample_->frame;
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  // Wine's X11 driver reports a newly shown layered popup above the window
  // it was placed behind, whatever the shadow does; the screen is right.
  ExpectShown("show", false);
  SetWindowPos(frame, NULL, 140, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ExpectShown("move");
  HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPED | WS_VISIBLE, 400, 300, 300, 200,
                               NULL, NULL, GetModuleHandleA(NULL), NULL);
  SetForegroundWindow(other);
  WaitFor([&] { return GetForegroundWindow() == other; });
  SetForegroundWindow(frame);
  SetActiveWindow(frame);
  ExpectShown("activate");
  DestroyWindow(other);
  ShowWindow(frame, SW_MINIMIZE);
  WaitFor([&] { return IsIconic(frame) != 0; });
  ShowWindow(frame, SW_RESTORE);
  ExpectShown("restore");
}

struct PopupProbe {
  HMENU file = NULL;
  int darkPixels = -1;
  int rounds = 0;
};
PopupProbe gProbe;  // read by the timer inside the popup's loop

// Reads the icon column of the checked item inside the popup's own loop,
// then closes the popup.
void CALLBACK ReadPopup(HWND, UINT, UINT_PTR id, DWORD) {
  HWND popup = FindWindowA("#32768", NULL);
  RECT item;
  if (popup && IsWindowVisible(popup) && GetMenuItemRect(NULL, gProbe.file, 1, &item)) {
    // The icon column: ICON_SIZE 16 after ICON_LPAD 1, rows of the item.
    RECT column = {item.left + 1, item.top + 1, item.left + 17, item.bottom - 1};
    Screen screen(Outer(popup));
    int dark = 0;
    for (int y = column.top; y < column.bottom; ++y)
      for (int x = column.left; x < column.right; ++x) {
        COLORREF c = screen.At(x, y);
        dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 150;
      }
    gProbe.darkPixels = dark;
    if (dark > 0 || ++gProbe.rounds > 100) {
      screen.Save("popup");
      KillTimer(NULL, id);
      EndMenu();
    }
  } else if (++gProbe.rounds > 400) {
    KillTimer(NULL, id);
    EndMenu();
  }
}

// The popup of the menu bar, open over the frame: its checked item shows
// a mark in the icon column.
TEST_F(ScreenTest, CheckedPopupItemShowsItsMark) {
  HWND frame = sample_->frame;
  ShowWindow(frame, SW_SHOW);
  ExpectShown("popup-frame", false);
  gProbe = PopupProbe();
  gProbe.file = GetSubMenu(sample_->menu, 0);
  SetTimer(NULL, 0, 50, ReadPopup);
  PostMessageA(sample_->bar, WM_SYSCHAR, 'f', 0);  // opens the File popup
  ASSERT_TRUE(WaitFor([&] { return gProbe.darkPixels >= 0 && FindWindowA("#32768", NULL) == NULL; }));
  EXPECT_GE(gProbe.darkPixels, 12) << "no check mark beside the checked item";
}

}  // namespace
