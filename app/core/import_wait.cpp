// The import's wait for a loader that takes long (an interpreter rendering
// a page): the import runs on the window's thread, so while the loader
// waits its cancel poll keeps that thread alive. Every poll paints what
// needs painting and answers the messages other threads send; other input
// stays queued until the import ends. After a short while a small progress
// window names the file and offers its cancel; the main window is disabled
// meanwhile, as under a modal dialog. A cancel makes the next poll answer
// 0, the loader stops its interpreter and the import fails. Closing the
// main window meanwhile cancels the import too: the window closes once the
// import has ended (a WM_CLOSE posted then), and the file stays where it
// was.
#include <stdio.h>
#include <string.h>

#include <new>

#include "app_helpers.h"
#include "dialog_base.h"
#include "dialog_template.h"
#include "job_import.h"
#include "job_road_internal.h"
#include "no_throw.h"
#include "source_loaders.h"

namespace {

const WORD kTextId = 100, kFileId = 101;

// The window and the cancel of the running import; the cancel may be set
// from any thread.
volatile LONG gRunning = 0;
volatile LONG gCancel = 0;
volatile LONG gClosing = 0;   // the cancel came from the main window's close
SRWLOCK gCloseLock = SRWLOCK_INIT;   // a close request and an import's end, one after the other

// gCloseLock for a scope.
struct CloseLockHold {
  CloseLockHold() { AcquireSRWLockExclusive(&gCloseLock); }
  ~CloseLockHold() { ReleaseSRWLockExclusive(&gCloseLock); }
};
HWND volatile gWindow = NULL;

// The small progress window: the file's name and the cancel.
class WaitDialog : public DialogBase {
 public:
  explicit WaitDialog(const char *fileName) : DialogBase(nullptr, IDCANCEL, kDialogAsTemplate), fileName_(fileName) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    SetDlgItemTextA(dialog, kFileId, fileName_);
    return TRUE;
  }
  // Enter does nothing; the cancel stays until the import ends.
  void OnOk(HWND) override {}
  void OnCancel(HWND dialog) override {
    JobImportCancel();
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
  }
  bool OnMessage(HWND, UINT message, WPARAM, LPARAM, INT_PTR *) override {
    if (message != WM_CLOSE) return false;
    JobImportCancel();
    return true;
  }

 private:
  const char *fileName_;
};

}  // namespace

ImportWait::ImportWait(HWND mainWindow, const char *fileName)
    : mainWindow_(mainWindow), start_(GetTickCount()) {
  StrCopyN(fileName_, (int)sizeof fileName_, fileName ? fileName : "");
  CloseLockHold hold;
  outer_ = InterlockedExchange(&gRunning, 1) != 0;
  if (!outer_) {
    InterlockedExchange(&gCancel, 0);
    InterlockedExchange(&gClosing, 0);
  }
  SourceRenderSetPoll(Poll, (intptr_t)this);
}

ImportWait::~ImportWait() {
  SourceRenderSetPoll(NULL, 0);
  if (window_) {
    // The owner first, so that it takes the activation back.
    if (disabledOwner_) EnableWindow(mainWindow_, TRUE);
    gWindow = NULL;
    DestroyWindow(window_);
  }
  if (!outer_) {
    CloseLockHold hold;
    InterlockedExchange(&gRunning, 0);
    // The close that cancelled the import goes on now.
    if (InterlockedExchange(&gClosing, 0) && mainWindow_ && IsWindow(mainWindow_))
      PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
  }
}

bool ImportWait::Cancelled() const { return InterlockedCompareExchange(&gCancel, 0, 0) != 0; }

bool ImportWait::Closing() const { return InterlockedCompareExchange(&gClosing, 0, 0) != 0; }

int32_t ImportWait::Poll(intptr_t self) {
  ImportWait *wait = (ImportWait *)self;
  if (!wait) return 1;
  NoThrowVoidAt(__func__, [&] { wait->Pump(); });
  return wait->Cancelled() ? 0 : 1;
}

void ImportWait::Show() {
  DialogTemplate t(AppLangConv("取り込み"), 220, 62, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  t.Item(kTextId, DIALOG_STATIC, SS_LEFT, 10, 8, 200, 10, AppLangConv("ファイルを取り込んでいます:"));
  t.Item(kFileId, DIALOG_STATIC, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 10, 20, 200, 10, "");
  t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 160, 38, 50, 14, AppLangConv("キャンセル"));
  HWND owner = mainWindow_ && IsWindow(mainWindow_) ? mainWindow_ : NULL;
  dialog_.reset(new (std::nothrow) WaitDialog(fileName_));
  window_ = dialog_ ? dialog_->CreateModeless(GetModuleHandleA(NULL), owner, t) : NULL;
  if (!window_) return;
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabledOwner_ = true;
  }
  ShowWindow(window_, SW_SHOW);
  SetFocus(GetDlgItem(window_, IDCANCEL));
  gWindow = window_;
}

void ImportWait::Pump() {
  if (!window_ && !shown_ && GetTickCount() - start_ >= IMPORT_WAIT_SHOW_MS) {
    shown_ = true;
    Show();
  }
  MSG msg;
  // Paint and sent messages for every window of this thread (bounded: a
  // window that never validates would otherwise keep the loop going).
  for (int n = 0; n < 64 && PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE); ++n)
    DispatchMessageA(&msg);
  // A close of the main window posted meanwhile (the window's own close
  // cancels the import and closes once it has ended).
  if (mainWindow_ && PeekMessageA(&msg, mainWindow_, WM_CLOSE, WM_CLOSE, PM_REMOVE)) DispatchMessageA(&msg);
  // Everything for the progress window and its button.
  while (window_ && PeekMessageA(&msg, window_, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessageA(window_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

extern "C" HWND JobImportWaitWindow(void) { return gWindow; }

extern "C" int JobImportCancel(void) {
  if (!InterlockedCompareExchange(&gRunning, 0, 0)) return 0;
  InterlockedExchange(&gCancel, 1);
  return 1;
}

extern "C" int JobImportCloseRequest(void) {
  CloseLockHold hold;
  if (!InterlockedCompareExchange(&gRunning, 0, 0)) return 0;
  InterlockedExchange(&gClosing, 1);
  InterlockedExchange(&gCancel, 1);
  return 1;
}
