// The exports: the job's progress window, its status and the device
// callbacks, each safe from any thread.
#include "progress_internal.h"
#include "no_throw.h"

namespace {

// Serialises start and end (and the device's start and end), which wait
// for the window's thread; the session mutex is never held while waiting.
std::mutex gLifecycle;

bool Open(HWND statusBar, const RECT &bar, bool byDevice) {
  {
    std::lock_guard<std::mutex> hold(gSession.mutex);
    if (gSession.open) return false;
    gSession.open = true;
    gSession.statusBar = statusBar;
    gSession.bar = bar;
    gSession.position = 0;
    gSession.text.clear();
    gSession.updatePosted = false;
    gSession.devUsers = 0;
    gSession.openedByDevice = byDevice;
    gSession.generation += 1;
  }
  gStatus = 1;
  if (ProgressWindowOpen()) return true;
  std::lock_guard<std::mutex> hold(gSession.mutex);
  gSession.open = false;
  gSession.areaSet[0] = gSession.areaSet[1] = false;
  return false;
}

void Close() {
  ProgressWindowClose();
  std::lock_guard<std::mutex> hold(gSession.mutex);
  gSession.open = false;
  gSession.statusBar = NULL;
  gSession.devUsers = 0;
  gSession.areaSet[0] = gSession.areaSet[1] = false;
  gSession.generation += 1;  // handles of this session are spent
}

void Show(int position, bool setPosition, const char *text) {
  {
    std::lock_guard<std::mutex> hold(gSession.mutex);
    if (!gSession.open) return;
    if (setPosition) gSession.position = position < 0 ? 0 : position > 100 ? 100 : position;
    if (text) gSession.text = text;
  }
  ProgressWindowUpdate();
}

bool IsCurrent(intptr_t handle) {
  std::lock_guard<std::mutex> hold(gSession.mutex);
  return handle != 0 && gSession.open && handle == gSession.generation;
}

// The rectangle of a bar in the status bar when the device opens the
// window itself: 120 x 17 pixels, 10 from the left, centred vertically.
RECT DefaultBar(HWND statusBar) {
  RECT client = {0, 0, 0, 0};
  GetClientRect(statusBar, &client);
  RECT bar;
  bar.left = 10;
  bar.top = (client.bottom - 17) / 2;
  if (bar.top < 0) bar.top = 0;
  bar.right = bar.left + 120;
  bar.bottom = bar.top + 17;
  return bar;
}

}  // namespace

extern "C" int jPgs_GetActive(void) {
  std::lock_guard<std::mutex> hold(gSession.mutex);
  return gSession.open ? 1 : 0;
}

extern "C" int jPgs_Start(HWND statusBar, const RECT *bar) {
  if (!statusBar || !bar || !IsWindow(statusBar)) return 0;
  if (bar->right <= bar->left || bar->bottom <= bar->top) return 0;
  return NoThrow(0, [&] {
    std::lock_guard<std::mutex> life(gLifecycle);
    return Open(statusBar, *bar, false) ? 1 : 0;
  });
}

extern "C" int jPgs_SetRect(const RECT *rect, int index) {
  if (!rect || index < 0 || index > 1) return 0;
  HWND window;
  RECT bar, limit;
  {
    std::lock_guard<std::mutex> hold(gSession.mutex);
    gSession.areas[index] = *rect;
    gSession.areaSet[index] = true;
    window = gSession.window;
    bar = gSession.bar;
    limit = gSession.areas[index];
  }
  // An open window narrower than the new area's right edge is cut to it.
  if (window) {
    RECT r;
    GetWindowRect(window, &r);
    int width = r.right - r.left;
    if (bar.left + width > limit.right && limit.right > bar.left)
      SetWindowPos(window, NULL, 0, 0, limit.right - bar.left, bar.bottom - bar.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
  }
  return 1;
}

extern "C" int jPgs_Set(int value, const char *text, int flags) {
  if ((flags & PGS_SET_TEXT) && !text) return 0;
  return NoThrow(0, [&] {
    if (!jPgs_GetActive()) return 0;
    Show(value, (flags & PGS_SET_POSITION) != 0, (flags & PGS_SET_TEXT) ? text : NULL);
    return 1;
  });
}

extern "C" int jPgs_Peek(void) {
  MSG msg;
  while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage((int)msg.wParam);  // the caller's loop still sees it
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return gStatus.load();
}

extern "C" int jPgs_End(void) {
  return NoThrow(0, [&] {
    std::lock_guard<std::mutex> life(gLifecycle);
    if (!jPgs_GetActive()) return 0;
    Close();
    return 1;
  });
}

extern "C" int jPgs_GetStatus(void) { return gStatus.load(); }

extern "C" int jPgs_Abort(void) {
  gStatus = 0;
  return 1;
}

extern "C" intptr_t jPgs_DevStart(HWND owner) {
  return NoThrow((intptr_t)0, [&]() -> intptr_t {
    std::lock_guard<std::mutex> life(gLifecycle);
    {
      std::lock_guard<std::mutex> hold(gSession.mutex);
      if (gSession.open) {
        gSession.devUsers += 1;
        return gSession.generation;
      }
    }
    if (!owner || !IsWindow(owner) || !Open(owner, DefaultBar(owner), true)) return 0;
    std::lock_guard<std::mutex> hold(gSession.mutex);
    gSession.devUsers = 1;
    return gSession.generation;
  });
}

extern "C" void jPgs_DevEnd(intptr_t handle) {
  NoThrowVoid([&] {
    std::lock_guard<std::mutex> life(gLifecycle);
    bool close = false;
    {
      std::lock_guard<std::mutex> hold(gSession.mutex);
      if (!handle || !gSession.open || handle != gSession.generation || gSession.devUsers < 1) return;
      gSession.devUsers -= 1;
      close = gSession.devUsers == 0 && gSession.openedByDevice;
    }
    if (close) Close();
  });
}

extern "C" int32_t jPgs_DevGetStatus(intptr_t handle) {
  (void)handle;  // the status belongs to the job, not to one handle
  return gStatus.load();
}

extern "C" void jPgs_DevSet(intptr_t handle, int32_t value, const char *text) {
  NoThrowVoid([&] {
    if (IsCurrent(handle)) Show(value, value >= 0, text);
  });
}

extern "C" int32_t jPgs_DevPeek(intptr_t handle) {
  (void)handle;
  return jPgs_Peek();
}
