// The suite's one dialog base, modal or modeless, from a resource template
// of a module or from an in-memory template (dialog_template.h). The
// object is the dialog's state for its run, kept in DWLP_USER; every
// handler runs under the exception guard.
#ifndef SUITE_DIALOG_BASE_H
#define SUITE_DIALOG_BASE_H

#include <windows.h>
#include <commctrl.h>

#include "dialog_template.h"

// Where a dialog opens: where it was last closed once known, remembered by
// whoever keeps the record (for the run, per dialog kind).
struct DialogPlace {
  bool known = false;
  POINT at = {0, 0};
  // Set by the keeper: the size is remembered and given back too.
  bool withSize = false;
  SIZE size = {0, 0};
};

// Where a dialog opens when its place is not known yet.
enum DialogOpening {
  kDialogCentreDesktop,  // centred on the desktop
  kDialogCentreOwner,    // centred on the owner (the desktop without one)
  kDialogAsTemplate,     // where the template and the system put it
};

class DialogBase {
 public:
  virtual ~DialogBase() = default;

  // Modal runs: the dialog's result, or -1 when it could not be shown.
  // An in-memory template takes the owner's module (the program's without
  // an owner); a resource template is looked up in module.
  INT_PTR RunModal(HWND owner, const DialogTemplate &t);
  INT_PTR RunModal(HINSTANCE module, const char *templateName, HWND owner);
  // Modeless: the dialog window, or NULL. The object must outlive it; it
  // is told by OnFinal when the window is gone.
  HWND CreateModeless(HWND owner, const DialogTemplate &t);
  HWND CreateModeless(HINSTANCE module, const char *templateName, HWND owner);
  // An in-memory template on behalf of module (its icons and resources).
  HWND CreateModeless(HINSTANCE module, HWND owner, const DialogTemplate &t);

  HWND window() const { return window_; }
  // The object of a dialog made through this base (NULL for any other).
  static DialogBase *Of(HWND dialog);

  // For a dialog procedure exported to hosts that run the template
  // themselves (their own DialogBoxParam): the procedure passes every
  // message here with the object that serves the dialog, which then runs
  // as a modal one (the initialising message's lParam stays the host's).
  static INT_PTR ServeHosted(DialogBase *d, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // place NULL: the dialog opens as `opening` says at every run.
  explicit DialogBase(DialogPlace *place = nullptr, INT_PTR cancelResult = IDCANCEL,
                      DialogOpening opening = kDialogCentreDesktop)
      : place_(place), cancelResult_(cancelResult), opening_(opening) {}

  // The WM_INITDIALOG answer: FALSE when it set the focus itself.
  virtual BOOL OnInit(HWND) { return TRUE; }
  // OK (IDOK or Enter): ends the run with IDOK unless overridden; an
  // override ends it with Close when the entries hold.
  virtual void OnOk(HWND dialog) { Close(dialog, IDOK); }
  // Cancel (IDCANCEL, Esc, the close box): ends the run with the cancel
  // result unless overridden.
  virtual void OnCancel(HWND dialog) { Close(dialog, cancelResult_); }
  // Any other command; true when handled.
  virtual bool OnCommand(HWND, WORD /*id*/, WORD /*code*/) { return false; }
  // The same with the command's lParam (a control's window, or a value the
  // sender carries); calls OnCommand unless overridden.
  virtual bool OnCommandParam(HWND dialog, WORD id, WORD code, LPARAM /*lParam*/) {
    return OnCommand(dialog, id, code);
  }
  // A notification of a control; true when handled (the answer, where one
  // is needed, through SetDialogResult).
  virtual bool OnNotify(HWND, const NMHDR *) { return false; }
  // Any other message; true when handled. *answer is what the dialog
  // procedure returns (TRUE unless set; a brush for WM_CTLCOLOR*); the
  // answer to the sender goes through SetDialogResult.
  virtual bool OnMessage(HWND, UINT, WPARAM, LPARAM, INT_PTR * /*answer*/) { return false; }
  // The window is gone (WM_NCDESTROY): a modeless dialog's object may free
  // itself here.
  virtual void OnFinal() {}

  // Ends the run with result (EndDialog when modal, DestroyWindow when
  // modeless), the place remembered first.
  void Close(HWND dialog, INT_PTR result);
  // The result of a notification or message answered through
  // DWLP_MSGRESULT.
  static void SetDialogResult(HWND dialog, LRESULT result) { SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result); }
  INT_PTR cancelResult() const { return cancelResult_; }

 private:
  static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void Place(HWND dialog, HWND owner);

  DialogPlace *place_;
  INT_PTR cancelResult_;
  DialogOpening opening_;
  HWND window_ = NULL;
  bool modal_ = false;
};

#endif
