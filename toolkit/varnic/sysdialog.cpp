// System-dialog skinning: between jSysDialogBeginDesign and
// jSysDialogEndDesign a thread-local window-creation hook gives every
// standard dialog with a caption and a system menu the skinned frame.
#include "frame_internal.h"
#include <string.h>

namespace {

// One bracket per process, on the user-interface thread.
HHOOK gCbtHook = NULL;
HREGS gSharedDesign = NULL;

// Until WM_CREATE the dialog keeps its system style; then it becomes a
// skinned frame. Every message goes through the frame procedure.
LRESULT CALLBACK StarterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FrameState *s = WindowState<FrameState>(window, VRC_WINDOW_PROP);
  if (s && message == WM_CREATE) {
    SetWindowLongPtrA(window, GWL_STYLE, (LONG_PTR)(s->style & ~WS_SYSMENU));
    SetWindowLongPtrA(window, GWL_EXSTYLE, (LONG_PTR)(s->exStyle | WS_EX_LAYERED));
    WindowSubclassReplace(window, StarterProc, FrameProc, kFrameProcProp);
    FrameApplyLayered(window, s);
  }
  return FrameProc(window, message, wParam, lParam);
}

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && gSharedDesign) {
    HWND window = (HWND)wParam;
    const CBT_CREATEWNDA *create = (const CBT_CREATEWNDA *)lParam;
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    if (create && create->lpcs && strcmp(name, "#32770") == 0 &&
        (create->lpcs->style & WS_CAPTION) == WS_CAPTION && (create->lpcs->style & WS_SYSMENU) &&
        !WindowState<FrameState>(window, VRC_WINDOW_PROP)) {
      FrameState *s = FrameStateBuild(window, gSharedDesign, create->lpcs->style,
                                      create->lpcs->dwExStyle, create->lpcs->hInstance,
                                      create->lpcs->hwndParent);
      if (s && WindowSubclass(window, StarterProc, kFrameProcProp)) {
        s->inner = WindowSubclassPrevious(window, kFrameProcProp);
        WindowStateSet(window, WindowSlot::Property(VRC_WINDOW_PROP), s);
      } else {
        FrameStateFree(s);
      }
    }
  }
  return CallNextHookEx(gCbtHook, code, wParam, lParam);
}

}  // namespace

extern "C" int jSysDialogBeginDesign(HWND window, DesignStore design) {
  if (!window || !design || gCbtHook) return 0;
  DWORD thread = GetWindowThreadProcessId(window, NULL);
  if (!thread) return 0;
  if (gSharedDesign) DesignCopyClose(gSharedDesign);
  gSharedDesign = DesignCopyOpen();
  if (!gSharedDesign) return 0;
  if (!jRegsOpenDirectory(design, "\\") || !jRegsCopyRegs(gSharedDesign, design)) {
    DesignCopyClose(gSharedDesign);
    gSharedDesign = NULL;
    return 0;
  }
  gCbtHook = SetWindowsHookExA(WH_CBT, CbtProc, NULL, thread);
  if (!gCbtHook) {
    DesignCopyClose(gSharedDesign);
    gSharedDesign = NULL;
    return 0;
  }
  return 1;
}

extern "C" int jSysDialogEndDesign(void) {
  int had = gCbtHook || gSharedDesign;
  if (gCbtHook) UnhookWindowsHookEx(gCbtHook);
  gCbtHook = NULL;
  if (gSharedDesign) DesignCopyClose(gSharedDesign);
  gSharedDesign = NULL;
  return had ? 1 : 0;
}
