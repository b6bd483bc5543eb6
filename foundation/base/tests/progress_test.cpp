// Progress dialogs: bar, text, Cancel, the owner's state, the quit message
// and the language variants of the template.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include "base.h"
#include "dialog_driver.h"
#include "test_util.h"

namespace {

using dialog_driver::Pump;
using dialog_driver::Text;

// Control ids of the bar and the text in the dialog template, for tests that have only the
// dialog's handle and no record.
const int kBar = 1188, kText = 1230;

// A visible, enabled window for the dialog to disable. It has to outlive the dialog, since the
// tests check that ending the progress enables it again.
class Owner {
 public:
  Owner() { hwnd_ = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, 0); }
  ~Owner() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_;
};

int BarPosition(HWND dialog) { return (int)SendDlgItemMessageA(dialog, kBar, PBM_GETPOS, 0, 0); }

TEST(Progress, BarTextAndCancel) {
  struct Case {
    const char *name;
    void (*cancel)(HWND dialog);
  } cases[] = {
      {"Cancel button", [](HWND d) { dialog_driver::Press(d, IDCANCEL); }},
      {"Escape key", [](HWND d) { PostMessageA(GetDlgItem(d, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Owner owner;
    // Measured before the dialog starts and compared after jProgressEnd, so a record that is not
    // freed shows up as a difference.
    DWORD live = jMemGetMemorySize(1);
    ProgressDlgRecord *p = jProgressStart(owner.hwnd());
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(IsWindow(p->dialog));
    EXPECT_EQ(p->owner, owner.hwnd());
    EXPECT_EQ(Text(p->dialog), "処理中...");
    EXPECT_FALSE(IsWindowEnabled(owner.hwnd())) << "the owner takes no input meanwhile";
    // With FALSE the message returns the upper limit of the range, so positions are percentages.
    EXPECT_EQ(SendMessageA(p->bar, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(jProgressSet(p, 40, "step 1"), 1);
    EXPECT_EQ(BarPosition(p->dialog), 40);
    EXPECT_EQ(Text(p->text), "step 1");
    EXPECT_EQ(jProgressSet(p, -1, "step 2"), 1);
    EXPECT_EQ(BarPosition(p->dialog), 40) << "a negative position keeps the bar";
    EXPECT_EQ(Text(p->text), "step 2");
    EXPECT_EQ(jProgressPeek(p), 1);
    c.cancel(p->dialog);
    // From here on the cancel sticks: jProgressSet and jProgressStatus return 0 as well, so a
    // caller may test any of the three.
    EXPECT_EQ(jProgressPeek(p), 0);
    EXPECT_EQ(jProgressSet(p, 50, NULL), 0);
    EXPECT_EQ(jProgressStatus(p), 0);
    EXPECT_TRUE(IsWindowVisible(p->dialog)) << "the dialog stays until End";
    // The handle is copied because the record must not be read after jProgressEnd.
    HWND dialog = p->dialog;
    jProgressEnd(p);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
    EXPECT_EQ(jMemGetMemorySize(1), live);
  }
}

TEST(Progress, NullRecordAndNoOwner) {
  // A missing record answers like a cancelled operation, and jProgressEnd accepts it without
  // effect.
  EXPECT_EQ(jProgressStatus(nullptr), 0);
  EXPECT_EQ(jProgressSet(nullptr, 10, "x"), 0);
  EXPECT_EQ(jProgressPeek(nullptr), 0);
  jProgressEnd(nullptr);
  ProgressDlgRecord *p = jProgressStart(NULL);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(jProgressSet(p, 100, "done"), 1);
  jProgressEnd(p);
}

// A quit message arriving during the operation is not swallowed: it ends
// the operation as a cancel and waits in the queue for the caller's loop.
TEST(Progress, QuitMessageIsKeptAndCancels) {
  Owner owner;
  ProgressDlgRecord *p = jProgressStart(owner.hwnd());
  ASSERT_NE(p, nullptr);
  PostQuitMessage(7);
  EXPECT_EQ(jProgressPeek(p), 0);
  EXPECT_EQ(jProgressStatus(p), 0);
  jProgressEnd(p);
  MSG msg;
  // Taking the message out checks that the exit code 7 survived, and also keeps it from cancelling
  // the second half of this test.
  ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);

  jLibProgressStart(owner.hwnd());
  PostQuitMessage(3);
  EXPECT_EQ(jLibProgressPeek(), 0);
  jLibProgressEnd(owner.hwnd());
  ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  // Empties the queue so that nothing left over reaches the next test.
  Pump();
}

TEST(Progress, ProcessWideDialog) {
  Owner owner;
  jLibProgressStart(owner.hwnd());
  // jLibProgressStart hands back no record, so the dialog has to be searched for.
  HWND dialog = dialog_driver::FindDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(IsWindowEnabled(owner.hwnd()));
  EXPECT_EQ(jLibProgressStatus(), 1);
  EXPECT_EQ(jLibProgressSet(30, "text"), 1);
  EXPECT_EQ(jLibProgressSet(60, NULL), 1);
  EXPECT_EQ(BarPosition(dialog), 60);
  EXPECT_EQ(Text(GetDlgItem(dialog, kText)), "text") << "NULL text changes only the bar";
  jLibProgressSet(-5, NULL);
  // Here -5 is passed on and the bar limits it to 0, the low end of its range, whereas
  // jProgressSet takes a negative position as "leave the bar alone".
  EXPECT_EQ(BarPosition(dialog), 0) << "negative positions reach the bar";
  EXPECT_EQ(jLibProgressPeek(), 1);
  dialog_driver::Press(dialog, IDCANCEL);
  EXPECT_EQ(jLibProgressPeek(), 0);
  jLibProgressEnd(owner.hwnd());
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  // Status is 1 only while a dialog is up and not cancelled, so 0 also means that there is none.
  EXPECT_EQ(jLibProgressStatus(), 0);
  jLibProgressStart(NULL);
  EXPECT_EQ(jLibProgressStatus(), 1);
  jLibProgressEnd(NULL);
  EXPECT_EQ(jLibProgressStatus(), 0);
}

TEST(Progress, TemplateFollowsTheLanguage) {
  struct Case {
    const char *oem;
    std::wstring caption, button;
  } cases[] = {
      {"", L"処理中...", L"中止"},
      {"E\r\nenglish\r\n", L"Now Processing...", L"Cancel"},
      // The caption of an ANSI dialog passes through the code page (932
      // here), which has no form of it; the controls keep their texts.
      {"E\r\nchinese\r\n", L"", L"取消"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.oem);
    // Each case gets a copy of the library with its own Base.oem beside it. The functions have to
    // come from that copy through Get, as a direct call would use the library that the test itself
    // runs with.
    BaseCopy base({{"Base.oem", std::string(c.oem)}});
    auto start = base.Get<ProgressDlgRecord *(HWND)>("jProgressStart");
    auto end = base.Get<void(ProgressDlgRecord *)>("jProgressEnd");
    ProgressDlgRecord *p = start(NULL);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(IsWindow(p->dialog));
    // An empty caption in the table means that it is not checked, not that the dialog must have
    // none.
    if (!c.caption.empty()) {
      EXPECT_TRUE(dialog_driver::WideText(p->dialog) == c.caption);
    }
    EXPECT_TRUE(dialog_driver::WideText(GetDlgItem(p->dialog, IDCANCEL)) == c.button);
    // Both handles must be found in each language, so the template variants have to keep the same
    // control ids.
    EXPECT_NE(p->bar, nullptr);
    EXPECT_NE(p->text, nullptr);
    end(p);
  }
}

}  // namespace
