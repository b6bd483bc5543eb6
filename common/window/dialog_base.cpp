// The dialog base: its object in DWLP_USER, placement, OK and Cancel, and
// every handler under the exception guard.
#include "dialog_base.h"

#include "no_throw.h"
#include "window_layer.h"

namespace {

HINSTANCE ModuleOf(HWND owner) {
  return owner ? (HINSTANCE)GetWindowLongPtrA(owner, GWLP_HINSTANCE) : GetModuleHandleA(NULL);
}

}  // namespace

INT_PTR DialogBase::RunModal(HWND owner, const DialogTemplate &t) {
  // Set before the call, because Close() reads it while the dialog runs to choose how to end it.
  modal_ = true;
  return DialogBoxIndirectParamA(ModuleOf(owner), t.Get(), owner, Proc, (LPARAM)this);
}

INT_PTR DialogBase::RunModal(HINSTANCE module, const char *templateName, HWND owner) {
  modal_ = true;
  return DialogBoxParamA(module, templateName, owner, Proc, (LPARAM)this);
}

HWND DialogBase::CreateModeless(HWND owner, const DialogTemplate &t) {
  modal_ = false;
  // The object travels as the lParam of WM_INITDIALOG and the window then keeps its bare pointer,
  // so it must outlive the window.
  return CreateDialogIndirectParamA(ModuleOf(owner), t.Get(), owner, Proc, (LPARAM)this);
}

HWND DialogBase::CreateModeless(HINSTANCE module, HWND owner, const DialogTemplate &t) {
  modal_ = false;
  return CreateDialogIndirectParamA(module, t.Get(), owner, Proc, (LPARAM)this);
}

HWND DialogBase::CreateModeless(HINSTANCE module, const char *templateName, HWND owner) {
  modal_ = false;
  return CreateDialogParamA(module, templateName, owner, Proc, (LPARAM)this);
}

// For a dialog whose procedure belongs to a host: the host's own lParam is replaced by the object,
// since Proc takes that value for a DialogBase pointer.
INT_PTR DialogBase::ServeHosted(DialogBase *d, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (!d) return FALSE;
    d->modal_ = true;
    lParam = (LPARAM)d;
  }
  return Proc(dialog, message, wParam, lParam);
}

DialogBase *DialogBase::Of(HWND dialog) {
  // The user slot of a dialog with another procedure may hold anything, so it is read only when
  // Proc is in place.
  if (!dialog || (DLGPROC)GetWindowLongPtrA(dialog, DWLP_DLGPROC) != Proc) return nullptr;
  return WindowState<DialogBase>(dialog, WindowSlot::DialogUser());
}

// A remembered place wins over centring. Without a stored size the zeros passed as width and
// height are ignored through SWP_NOSIZE.
void DialogBase::Place(HWND dialog, HWND owner) {
  if (place_ && place_->known) {
    const bool sized = place_->withSize && place_->size.cx > 0 && place_->size.cy > 0;
    SetWindowPos(dialog, NULL, place_->at.x, place_->at.y, sized ? place_->size.cx : 0, sized ? place_->size.cy : 0,
                 (sized ? 0 : SWP_NOSIZE) | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  if (opening_ == kDialogCentreDesktop) WindowCentre(dialog, NULL);
  if (opening_ == kDialogCentreOwner) WindowCentre(dialog, owner);
}

void DialogBase::Close(HWND dialog, INT_PTR result) {
  RECT r;
  // Read while the window still exists; the next opening uses it.
  if (place_ && GetWindowRect(dialog, &r)) {
    place_->at = {r.left, r.top};
    place_->size = {r.right - r.left, r.bottom - r.top};
    place_->known = true;
  }
  if (modal_)
    EndDialog(dialog, result);
  else
    DestroyWindow(dialog);
}

INT_PTR CALLBACK DialogBase::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    DialogBase *d = (DialogBase *)lParam;
    if (!d) return FALSE;
    d->window_ = dialog;
    WindowStateSet(dialog, WindowSlot::DialogUser(), d);
  }
  DialogBase *d = WindowState<DialogBase>(dialog, WindowSlot::DialogUser());
  // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find no object yet.
  if (!d) return FALSE;
  INT_PTR answer = NoThrow((INT_PTR)FALSE, [&] { return d->Handle(dialog, message, wParam, lParam); });
  // The slot and window_ are cleared before OnFinal, which may delete the object, so d must not be
  // touched after it.
  if (message == WM_NCDESTROY) {
    WindowStateTake(dialog, WindowSlot::DialogUser());
    d->window_ = NULL;
    NoThrowVoid([&] { d->OnFinal(); });
  }
  return answer;
}

INT_PTR DialogBase::Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Place(dialog, GetWindow(dialog, GW_OWNER));
      return OnInit(dialog);
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam), code = HIWORD(wParam);
      // The dialog manager sends the same two ids with a zero code for Enter and Esc, so keys take
      // this path too.
      if (id == IDOK && code == BN_CLICKED) {
        OnOk(dialog);
        return TRUE;
      }
      if (id == IDCANCEL && code == BN_CLICKED) {
        OnCancel(dialog);
        return TRUE;
      }
      return OnCommandParam(dialog, id, code, lParam) ? TRUE : FALSE;
    }
    case WM_NOTIFY:
      return OnNotify(dialog, (const NMHDR *)lParam) ? TRUE : FALSE;
  }
  // A handler that returns true without setting an answer reports TRUE.
  INT_PTR answer = TRUE;
  return OnMessage(dialog, message, wParam, lParam, &answer) ? answer : FALSE;
}
