// The progress window: a child of the status bar made and run on a thread
// of its own, with a bar, a cancel button and a text. Nothing here sends
// to the status bar's thread (the window does not notify its parent), so a
// worker that starts or ends it never waits for the user-interface thread.
#include "progress_internal.h"

#include <commctrl.h>

#include <vector>

#include "window_layer.h"

ProgressSession gSession;
std::atomic<int> gStatus{1};

namespace {

const int kButtonWidth = 60;
const int kGap = 4;
const int kTextWidth = 240;
const int kInset = 10;  // between the window and what stands left of it

struct ThreadStart {
  HANDLE ready;
  bool made = false;
};

void Layout(HWND window, int barWidth, int height, int width) {
  int x = 0;
  MoveWindow(GetDlgItem(window, PGS_ID_BAR), x, 0, barWidth, height, FALSE);
  x += barWidth + kGap;
  MoveWindow(GetDlgItem(window, PGS_ID_CANCEL), x, 0, kButtonWidth, height, FALSE);
  x += kButtonWidth + kGap;
  MoveWindow(GetDlgItem(window, PGS_ID_TEXT), x, 0, width > x ? width - x : 0, height, FALSE);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == PGS_ID_CANCEL && HIWORD(wParam) == BN_CLICKED) {
        gStatus = 0;
        EnableWindow(GetDlgItem(window, PGS_ID_CANCEL), FALSE);
      }
      return 0;
    case PGS_WM_UPDATE: {
      int position;
      std::string text;
      {
        std::lock_guard<std::mutex> hold(gSession.mutex);
        position = gSession.position;
        text = gSession.text;
        gSession.updatePosted = false;
      }
      SendDlgItemMessageA(window, PGS_ID_BAR, PBM_SETPOS, (WPARAM)position, 0);
      SetDlgItemTextA(window, PGS_ID_TEXT, text.c_str());
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY: {
      std::lock_guard<std::mutex> hold(gSession.mutex);
      gSession.window = NULL;
      PostQuitMessage(0);
      return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterOnce(HINSTANCE instance) {
  WindowClassInfo wc;
  wc.name = PGS_WINDOW_CLASS;
  wc.proc = WindowProc;
  wc.style = 0;
  wc.background = (HBRUSH)(COLOR_BTNFACE + 1);
  return WindowRegisterClass(instance, wc);
}

// The status bar's own visible children (an owner's button on it) in its
// client coordinates. Read without sending to the status bar's thread.
std::vector<RECT> OccupiedAreas(HWND statusBar) {
  std::vector<RECT> areas;
  for (HWND child = GetWindow(statusBar, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    if (!IsWindowVisible(child) || !GetWindowRect(child, &r)) continue;
    MapWindowPoints(NULL, statusBar, (POINT *)&r, 2);
    if (r.right > r.left && r.bottom > r.top) areas.push_back(r);
  }
  return areas;
}

// The window's left edge: the bar's own, or right of the children of the
// status bar that a window of that width there would cover.
int FreeLeft(const std::vector<RECT> &occupied, const RECT &bar, int width) {
  int left = bar.left;
  for (bool moved = true; moved;) {
    moved = false;
    for (const RECT &r : occupied)
      if (r.left < left + width && r.right > left && r.top < bar.bottom && r.bottom > bar.top &&
          r.right + kInset > left) {
        left = r.right + kInset;
        moved = true;
      }
  }
  return left;
}

HWND Make(HINSTANCE instance) {
  HWND parent;
  RECT bar, limit;
  {
    std::lock_guard<std::mutex> hold(gSession.mutex);
    parent = gSession.statusBar;
    bar = gSession.bar;
  }
  int barWidth = bar.right - bar.left, height = bar.bottom - bar.top;
  // Beside what the owner put on the status bar, never over it.
  const int left = FreeLeft(OccupiedAreas(parent), bar, barWidth + kGap + kButtonWidth);
  OffsetRect(&bar, left - bar.left, 0);
  {
    std::lock_guard<std::mutex> hold(gSession.mutex);
    gSession.bar = bar;
    GetClientRect(parent, &limit);
    for (int i = 0; i < 2; ++i)
      if (gSession.areaSet[i] && gSession.areas[i].right < limit.right) limit.right = gSession.areas[i].right;
  }
  int width = barWidth + 2 * kGap + kButtonWidth + kTextWidth;
  if (bar.left + width > limit.right) width = limit.right - bar.left;
  if (width < barWidth + kGap + kButtonWidth) width = barWidth + kGap + kButtonWidth;
  HWND window = CreateWindowExA(WS_EX_NOPARENTNOTIFY, PGS_WINDOW_CLASS, "", WS_CHILD | WS_CLIPSIBLINGS,
                                bar.left, bar.top, width, height, parent, NULL, instance, NULL);
  if (!window) return NULL;
  DWORD childStyle = WS_CHILD | WS_VISIBLE;
  CreateWindowExA(WS_EX_NOPARENTNOTIFY, PROGRESS_CLASSA, "", childStyle, 0, 0, 0, 0, window,
                  (HMENU)(INT_PTR)PGS_ID_BAR, instance, NULL);
  CreateWindowExA(WS_EX_NOPARENTNOTIFY, "BUTTON", "中止", childStyle | BS_PUSHBUTTON, 0, 0, 0, 0, window,
                  (HMENU)(INT_PTR)PGS_ID_CANCEL, instance, NULL);
  CreateWindowExA(WS_EX_NOPARENTNOTIFY, "STATIC", "", childStyle | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, 0, 0, 0,
                  0, window, (HMENU)(INT_PTR)PGS_ID_TEXT, instance, NULL);
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  for (int id : {PGS_ID_CANCEL, PGS_ID_TEXT}) SendDlgItemMessageA(window, id, WM_SETFONT, (WPARAM)font, 0);
  SendDlgItemMessageA(window, PGS_ID_BAR, PBM_SETRANGE32, 0, 100);
  Layout(window, barWidth, height, width);
  ShowWindow(window, SW_SHOWNA);
  return window;
}

DWORD WINAPI ThreadProc(void *parameter) {
  ThreadStart *start = static_cast<ThreadStart *>(parameter);
  // The thread keeps the library loaded until it has left its code.
  HMODULE self = NULL;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCSTR)(void *)&ThreadProc, &self);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  HWND window = RegisterOnce(self) ? Make(self) : NULL;
  {
    std::lock_guard<std::mutex> hold(gSession.mutex);
    gSession.window = window;
  }
  start->made = window != NULL;
  SetEvent(start->ready);  // start is the caller's: not touched after this
  if (window) {
    ProgressWindowUpdate();
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  if (self) FreeLibraryAndExitThread(self, 0);
  return 0;
}

}  // namespace

void WaitLettingSentMessagesThrough(HANDLE handle) {
  for (;;) {
    DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) return;
    MSG msg;
    PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

bool ProgressWindowOpen() {
  ThreadStart start;
  start.ready = CreateEventA(NULL, TRUE, FALSE, NULL);
  if (!start.ready) return false;
  HANDLE thread = CreateThread(NULL, 0, ThreadProc, &start, 0, NULL);
  if (!thread) {
    CloseHandle(start.ready);
    return false;
  }
  WaitLettingSentMessagesThrough(start.ready);
  CloseHandle(start.ready);
  if (!start.made) {
    WaitLettingSentMessagesThrough(thread);
    CloseHandle(thread);
    return false;
  }
  std::lock_guard<std::mutex> hold(gSession.mutex);
  gSession.thread = thread;
  return true;
}

void ProgressWindowClose() {
  HANDLE thread;
  HWND window;
  {
    std::lock_guard<std::mutex> hold(gSession.mutex);
    thread = gSession.thread;
    window = gSession.window;
    gSession.thread = NULL;
  }
  if (!thread) return;
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  // A window already destroyed with its parent has ended its loop already.
  WaitLettingSentMessagesThrough(thread);
  CloseHandle(thread);
}

void ProgressWindowUpdate() {
  HWND window;
  {
    std::lock_guard<std::mutex> hold(gSession.mutex);
    if (gSession.updatePosted || !gSession.window) return;
    window = gSession.window;
    gSession.updatePosted = true;
  }
  if (!PostMessageA(window, PGS_WM_UPDATE, 0, 0)) {
    std::lock_guard<std::mutex> hold(gSession.mutex);
    gSession.updatePosted = false;
  }
}
