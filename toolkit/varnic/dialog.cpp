// Modal skinned dialogs: jDialogBoxParam runs a skinned modeless dialog in
// the toolkit's own message loop until jEndDialog destroys it.
#include "frame_internal.h"
#include "no_throw.h"

namespace {

// The result travels on a property of its own: the dialog's user data
// belongs to the application's dialog procedure, which still runs at
// WM_DESTROY.
const WindowSlot kResultSlot = WindowSlot::Property("VRC_DIALOG_RESULT");

// In front of the dialog (its subclass kept under VRC_DIALOG_PROP): at its
// end hands the result to the loop.
LRESULT CALLBACK ModalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_DESTROY || !WindowIsSubclassed(window, VRC_DIALOG_PROP))
    return WindowSubclassNext(window, VRC_DIALOG_PROP, message, wParam, lParam);
  INT_PTR result = (INT_PTR)WindowStateTake(window, kResultSlot);
  // The whole pointer-sized result travels in the quit message.
  PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, (WPARAM)result, 0);
  return WindowSubclassEnd(window, ModalProc, VRC_DIALOG_PROP, message, wParam, lParam);
}

}  // namespace

extern "C" INT_PTR jDialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent,
                                   DLGPROC proc, LPARAM param, DesignStore design) {
  if (!design) return DialogBoxParamA(instance, templateName, parent, proc, param);
  return NoThrow((INT_PTR)0, [&]() -> INT_PTR {
    HWND dialog = jCreateDialogParam(instance, templateName, parent, proc, param, design);
    if (!dialog) return 0;
    if (!WindowSubclass(dialog, ModalProc, VRC_DIALOG_PROP)) {
      // No loop could end: the dialog is not run.
      DestroyWindow(dialog);
      return 0;
    }
    if (parent) EnableWindow(parent, FALSE);
    ShowWindow(dialog, SW_SHOW);
    MSG msg = {};
    BOOL got;
    while ((got = GetMessageA(&msg, NULL, 0, 0)) != 0) {
      if (got == -1) break;
      if (IsWindow(dialog) && IsDialogMessageA(dialog, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (IsWindow(dialog)) {
      // The quit came from the application: the dialog closes and the
      // application's own loop gets its quit message back.
      WindowUnsubclass(dialog, ModalProc, VRC_DIALOG_PROP);
      WindowStateTake(dialog, kResultSlot);
      DestroyWindow(dialog);
      if (got == 0) PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, msg.wParam, 0);
    }
    if (parent) {
      EnableWindow(parent, TRUE);
      BringWindowToTop(parent);
    }
    return got == 0 ? (INT_PTR)msg.wParam : 0;
  });
}

extern "C" BOOL jEndDialog(HWND dialog, INT_PTR result) {
  if (!dialog) return 0;
  if (!WindowIsSubclassed(dialog, VRC_DIALOG_PROP)) return EndDialog(dialog, result);
  WindowStateSet(dialog, kResultSlot, (void *)result);
  DestroyWindow(dialog);
  return 1;
}
