// The modeless progress dialog that long operations on the user-interface
// thread poll between their steps: a caption, a text line, a bar from 0 to
// 100 and a Cancel button. jProgress* hands out one record per dialog;
// jLibProgress* drives one process-wide dialog without a handle. Both use
// the same template and dialog procedure, which works on the record it was
// created with.
#include "base_internal.h"
#include "base_rc.h"
#include <commctrl.h>

#include <new>

#include "dialog_base.h"

namespace {

// The process-wide dialog of jLibProgress*; its owner field stays NULL.
// Used from one user-interface thread only.
ProgressDlgRecord gLibProgress;

// The dialog over one record; it frees itself when its window is gone (the
// record stays its caller's).
class ProgressDialog : public DialogBase {
 public:
  explicit ProgressDialog(ProgressDlgRecord *record)
      : DialogBase(nullptr, IDCANCEL, kDialogAsTemplate), record_(record) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    record_->dialog = dialog;
    record_->bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    record_->text = GetDlgItem(dialog, IDC_PROGRESS_TEXT);
    SendMessageA(record_->bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    return TRUE;
  }
  // Cancel only tells the operation; the dialog stays until its End.
  void OnCancel(HWND) override { record_->status = 0; }
  void OnOk(HWND) override {}
  bool OnCommand(HWND, WORD id, WORD) override {
    if (id != IDCANCEL) return false;
    record_->status = 0;
    return true;
  }
  void OnFinal() override { delete this; }

 private:
  ProgressDlgRecord *record_;
};

void OpenDialog(ProgressDlgRecord *record, HWND owner) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  record->status = 1;
  const char *name = jRegsLangConv(gBaseLangTable, "PROGRESSDLG");
  ProgressDialog *dialog = new (std::nothrow) ProgressDialog(record);
  if (dialog && !dialog->CreateModeless(gBaseInstance, name, owner)) delete dialog;  // never made
  if (owner) EnableWindow(owner, FALSE);
}

void CloseDialog(ProgressDlgRecord *record, HWND owner) {
  if (owner) EnableWindow(owner, TRUE);
  if (record->dialog) DestroyWindow(record->dialog);
  record->dialog = record->bar = record->text = NULL;
}

void SetText(ProgressDlgRecord *record, const char *text) {
  if (text && record->text) SetWindowTextA(record->text, text);
}

// Lets every pending message of the thread through, the dialog's own
// keyboard input through the dialog handling. A quit message is put back
// for the caller's message loop and ends the operation as a cancel.
int Pump(ProgressDlgRecord *record) {
  MSG msg;
  while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage((int)msg.wParam);
      record->status = 0;
      break;
    }
    if (record->dialog && IsDialogMessageA(record->dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return record->status;
}

}  // namespace

extern "C" ProgressDlgRecord *jProgressStart(HWND owner) {
  ProgressDlgRecord *record = (ProgressDlgRecord *)jMemAlloc(sizeof(ProgressDlgRecord));
  if (!record) return NULL;
  record->owner = owner;
  OpenDialog(record, owner);
  return record;
}

extern "C" void jProgressEnd(ProgressDlgRecord *record) {
  if (!record) return;
  CloseDialog(record, record->owner);
  jMemFree(record);
}

extern "C" int jProgressStatus(ProgressDlgRecord *record) { return record ? record->status : 0; }

extern "C" int jProgressSet(ProgressDlgRecord *record, int position, const char *text) {
  if (!record) return 0;
  if (position >= 0 && record->bar) SendMessageA(record->bar, PBM_SETPOS, (WPARAM)position, 0);
  SetText(record, text);
  return record->status;
}

extern "C" int jProgressPeek(ProgressDlgRecord *record) { return record ? Pump(record) : 0; }

extern "C" void jLibProgressStart(HWND owner) { OpenDialog(&gLibProgress, owner); }

extern "C" void jLibProgressEnd(HWND owner) {
  CloseDialog(&gLibProgress, owner);
  gLibProgress.status = 0;
}

extern "C" int jLibProgressStatus(void) { return gLibProgress.status; }

extern "C" int jLibProgressSet(int position, const char *text) {
  if (gLibProgress.bar) SendMessageA(gLibProgress.bar, PBM_SETPOS, (WPARAM)position, 0);
  SetText(&gLibProgress, text);
  return gLibProgress.status;
}

extern "C" int jLibProgressPeek(void) { return Pump(&gLibProgress); }
