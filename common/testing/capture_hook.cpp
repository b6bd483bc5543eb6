// Compiled into every test program: with SUITE_CAPTURE_DIR set, each
// visible top-level window is saved as the screen shows it the moment it
// is hidden (closed, ended, destroyed), so that two builds' windows can be
// compared pixel for pixel. Pending paints are done first; nothing is
// redrawn. The hook watches the main thread and every thread started
// later.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "window_capture.h"

namespace {

char gFolder[MAX_PATH];
std::map<std::string, int> *gSeen;
CRITICAL_SECTION gLock;

// Letters and digits of s; anything else as two hex digits.
std::string Plain(const char *s, size_t most) {
  std::string out;
  for (; *s && out.size() < most; ++s) {
    unsigned char c = (unsigned char)*s;
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
      out += (char)c;
    else {
      char hex[4];
      snprintf(hex, sizeof hex, "%02x", c);
      out += hex;
    }
  }
  return out;
}

void Capture(HWND window) {
  char cls[64] = "", caption[128] = "";
  GetClassNameA(window, cls, sizeof cls);
  GetWindowTextA(window, caption, sizeof caption);
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string key = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside";
  key = Plain(key.c_str(), 80) + "_" + Plain(cls, 24) + "_" + Plain(caption, 48);
  int n;
  EnterCriticalSection(&gLock);
  n = ++(*gSeen)[key];
  LeaveCriticalSection(&gLock);
  RedrawWindow(window, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
  char path[MAX_PATH * 2];
  snprintf(path, sizeof path, "%s\\%s_%d.bmp", gFolder, key.c_str(), n);
  CaptureWindowBmp(window, path);
}

LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT *m = (const CWPSTRUCT *)lParam;
  if (code == HC_ACTION && m && m->message == WM_WINDOWPOSCHANGING) {
    const WINDOWPOS *p = (const WINDOWPOS *)m->lParam;
    if (p && (p->flags & SWP_HIDEWINDOW) && IsWindowVisible(m->hwnd) &&
        !(GetWindowLongA(m->hwnd, GWL_STYLE) & WS_CHILD))
      Capture(m->hwnd);
  }
  return CallNextHookEx(NULL, code, wParam, lParam);
}

void WatchThisThread() {
  if (gFolder[0]) SetWindowsHookExA(WH_CALLWNDPROC, Watch, NULL, GetCurrentThreadId());
}

void NTAPI OnThread(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH) WatchThisThread();
}

struct Start {
  Start() {
    const char *folder = getenv("SUITE_CAPTURE_DIR");
    if (!folder || !*folder || strlen(folder) >= sizeof gFolder) return;
    strcpy(gFolder, folder);
    CreateDirectoryA(gFolder, NULL);
    InitializeCriticalSection(&gLock);
    gSeen = new std::map<std::string, int>;
    WatchThisThread();
  }
} gStart;

}  // namespace

// Thread starts reach OnThread through the program's TLS callbacks.
extern "C" {
__attribute__((section(".CRT$XLF"), used)) PIMAGE_TLS_CALLBACK gSuiteCaptureThread = OnThread;
}
