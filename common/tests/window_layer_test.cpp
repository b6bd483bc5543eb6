/*
 * Drives a layer over Win32 windows and dialogs with real windows on the test's own thread.
 * Procedures, handlers and dialogs record what reaches them, and the tests compare those records,
 * so the order of calls is checked as well as the results. Plain windows get their messages by
 * SendMessageA, which returns after the handling is done; modal dialogs get theirs posted, because
 * only the loop inside the modal call can fetch them. The subclass procedures have no object to
 * write to and share file-level records, which must be reset before a step that checks them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_base.h"
#include "window_layer.h"

namespace {

HINSTANCE Self() { return GetModuleHandleA(NULL); }

// ---------------------------------------------------------------------
// Classes and records

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Registering a class that is already there succeeds, so a caller need not track whether it did so
// before. Unregistering is strict: the second call finds no class and fails.
TEST(WindowLayer, ClassIsRegisteredOnceAndTakenAway) {
  WindowClassInfo info;
  info.name = "LayerTestPlain";
  info.proc = PlainProc;
  EXPECT_TRUE(WindowRegisterClass(Self(), info));
  EXPECT_TRUE(WindowRegisterClass(Self(), info));  // already there
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  ASSERT_TRUE(GetClassInfoExA(Self(), "LayerTestPlain", &wc));
  // The test sets no cursor in info, so this one is a default.
  EXPECT_NE(wc.hCursor, (HCURSOR)NULL);
  EXPECT_TRUE(WindowUnregisterClass(Self(), "LayerTestPlain"));
  EXPECT_FALSE(WindowUnregisterClass(Self(), "LayerTestPlain"));

  WindowClassInfo broken;
  EXPECT_FALSE(WindowRegisterClass(Self(), broken));
}

// A named property and the user data are separate slots on one window: filling or emptying one
// leaves the other alone. Taking a record returns its pointer and empties the slot, and a null
// window reads as having no record.
TEST(WindowLayer, RecordsSitInTheirSlots) {
  HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, Self(), NULL);
  ASSERT_TRUE(w);
  int a = 1, b = 2;
  EXPECT_TRUE(WindowStateSet(w, WindowSlot::Property("LayerTestProp"), &a));
  EXPECT_TRUE(WindowStateSet(w, WindowSlot::UserData(), &b));
  EXPECT_EQ(WindowState<int>(w, "LayerTestProp"), &a);
  EXPECT_EQ(WindowState<int>(w, WindowSlot::UserData()), &b);
  // The slot holds the bare pointer, so code that calls GetPropA directly finds the same record.
  EXPECT_EQ(GetPropA(w, "LayerTestProp"), (HANDLE)&a);
  EXPECT_EQ(WindowStateTake(w, WindowSlot::Property("LayerTestProp")), &a);
  EXPECT_EQ(WindowStateTake(w, WindowSlot::UserData()), &b);
  EXPECT_EQ(WindowState<int>(w, "LayerTestProp"), nullptr);
  EXPECT_EQ(WindowState<int>(w, WindowSlot::UserData()), nullptr);
  EXPECT_EQ(WindowState<int>(NULL, "LayerTestProp"), nullptr);
  DestroyWindow(w);
}

// ---------------------------------------------------------------------
// Dispatch tables

struct Counter {
  int sizes = 0;
  int throws = 0;
};

// Answers with the running count, so a result of 1 shows both that the handler ran once and that
// its answer was passed back.
LRESULT OnSize(Counter *s, HWND, WPARAM, LPARAM) { return ++s->sizes; }
LRESULT OnThrow(Counter *s, HWND, WPARAM, LPARAM) {
  ++s->throws;
  throw std::string("handler failed");
}

const MessageHandler<Counter> kHandlers[] = {
    {WM_SIZE, OnSize},
    {WM_APP, OnThrow},
};

// The -1 set before each call tells an untouched result from a written one. WM_SIZE gives 1;
// WM_APP throws, which still counts as handled and gives 0; WM_MOVE has no entry, so the call
// returns false and the -1 stays.
TEST(WindowLayer, DispatchRunsTheHandlerOfTheMessageOnly) {
  Counter c;
  LRESULT result = -1;
  EXPECT_TRUE(WindowDispatch(kHandlers, &c, NULL, WM_SIZE, 0, 0, &result));
  EXPECT_EQ(result, 1);
  result = -1;
  EXPECT_TRUE(WindowDispatch(kHandlers, &c, NULL, WM_APP, 0, 0, &result));  // guarded
  EXPECT_EQ(result, 0);
  EXPECT_EQ(c.throws, 1);
  result = -1;
  EXPECT_FALSE(WindowDispatch(kHandlers, &c, NULL, WM_MOVE, 0, 0, &result));
  EXPECT_EQ(result, -1);
  EXPECT_EQ(c.sizes, 1);
}

// ---------------------------------------------------------------------
// Window objects

class Probe : public WindowObject {
 public:
  // Both pointers lead to variables of the test, because the probe deletes itself and its findings
  // must outlive it.
  std::vector<UINT> *log;
  bool *finalCalled;
  Probe(std::vector<UINT> *l, bool *f) : log(l), finalCalled(f) {}

 protected:
  LRESULT OnMessage(UINT m, WPARAM wp, LPARAM lp) override {
    // Logging comes before the throw below, so a WM_APP whose handler fails still appears in the
    // log.
    if (m == WM_CREATE || m == WM_DESTROY || m == WM_NCDESTROY || m == WM_APP) log->push_back(m);
    if (m == WM_APP) throw 1;
    if (m == WM_APP + 1) return (LRESULT)window();
    return Default(m, wp, lp);
  }
  // Runs once the window is gone and window() already reads NULL. The object deletes itself here,
  // so it has to come from new and nothing may use it afterwards.
  void OnFinal() override {
    *finalCalled = window() == NULL;
    delete this;
  }
};

// The pointer p is valid only until DestroyWindow, which runs OnFinal before it returns. The
// checks after it use only the log, the flag and the old handle.
TEST(WindowLayer, ObjectLivesWithItsWindow) {
  std::vector<UINT> log;
  bool finalCalled = false;
  Probe *p = new Probe(&log, &finalCalled);
  WindowClassInfo cls;
  cls.name = "LayerTestObject";
  HWND w = p->Create(Self(), cls, 0, "", WS_POPUP, 0, 0, 20, 20, NULL, NULL);
  ASSERT_TRUE(w);
  EXPECT_EQ(WindowObject::Of(w), p);
  EXPECT_EQ(p->window(), w);
  EXPECT_EQ(SendMessageA(w, WM_APP + 1, 0, 0), (LRESULT)w);
  EXPECT_EQ(SendMessageA(w, WM_APP, 0, 0), 0);  // a throwing handler answers 0
  DestroyWindow(w);
  EXPECT_TRUE(finalCalled);
  EXPECT_EQ(log, (std::vector<UINT>{WM_CREATE, WM_APP, WM_DESTROY, WM_NCDESTROY}));
  // A destroyed window gives nullptr, not the pointer of the deleted object.
  EXPECT_EQ(WindowObject::Of(w), nullptr);
  UnregisterClassA("LayerTestObject", Self());
}

// ---------------------------------------------------------------------
// Subclasses

const char kOuter[] = "LayerTestOuter";
const char kInner[] = "LayerTestInner";
// Names in the order the procedures ran; a window procedure gets no context argument, so the
// record is global.
std::vector<std::string> gSeen;

// Records before passing the message on, so the list runs from the outermost subclass inwards. The
// name given to WindowSubclassNext must be the one this procedure was installed under, as that is
// how the next procedure is found.
LRESULT CALLBACK OuterProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP) gSeen.push_back("outer");
  if (m == WM_NCDESTROY) gSeen.push_back("outer gone");
  return WindowSubclassNext(w, kOuter, m, wp, lp);
}

LRESULT CALLBACK InnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP) gSeen.push_back("inner");
  if (m == WM_NCDESTROY) gSeen.push_back("inner gone");
  return WindowSubclassNext(w, kInner, m, wp, lp);
}

// The subclass installed last sees a message first: InnerProc goes on, then OuterProc, and WM_APP
// is seen as "outer", "inner". They must come off in the reverse order, because OuterProc still
// passes its messages on to InnerProc.
TEST(WindowLayer, SubclassesChainAndComeOffInOrder) {
  gSeen.clear();
  HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, Self(), NULL);
  ASSERT_TRUE(w);
  const WNDPROC original = (WNDPROC)GetWindowLongPtrA(w, GWLP_WNDPROC);
  ASSERT_TRUE(WindowSubclass(w, InnerProc, kInner));
  EXPECT_FALSE(WindowSubclass(w, InnerProc, kInner));  // once under one name
  ASSERT_TRUE(WindowSubclass(w, OuterProc, kOuter));
  SendMessageA(w, WM_APP, 0, 0);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"outer", "inner"}));

  // The inner one cannot come off under the outer one.
  EXPECT_FALSE(WindowUnsubclass(w, InnerProc, kInner));
  EXPECT_TRUE(WindowUnsubclass(w, OuterProc, kOuter));
  EXPECT_FALSE(WindowIsSubclassed(w, kOuter));
  gSeen.clear();
  SendMessageA(w, WM_APP, 0, 0);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"inner"}));

  gSeen.clear();
  // Only InnerProc is left, so WM_NCDESTROY is recorded once and there is no "outer gone".
  DestroyWindow(w);  // the subclass comes off by itself
  EXPECT_EQ(gSeen, (std::vector<std::string>{"inner gone"}));
  (void)original;
}

// Ends its subclass at WM_APP + 1: the message still reaches the old
// procedure, which by then is the window's own again.
const char kEnding[] = "LayerTestEnding";
// The window's procedure at the moment ReportingProc got the message. It is set to NULL before a
// send, so a message that never arrived cannot pass on an old value.
WNDPROC gSeenProc = NULL;

LRESULT CALLBACK ReportingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP + 1) gSeenProc = (WNDPROC)GetWindowLongPtrA(w, GWLP_WNDPROC);
  return DefWindowProcA(w, m, wp, lp);
}

// Handles one message by leaving: WindowSubclassEnd takes this procedure off and then passes the
// message to the one before it. Other messages go down the chain as usual.
LRESULT CALLBACK EndingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP + 1) return WindowSubclassEnd(w, EndingProc, kEnding, m, wp, lp);
  return WindowSubclassNext(w, kEnding, m, wp, lp);
}

// Covers three cases on one window: a subclass that ends itself while on top, one whose procedure
// is swapped first, and one that tries to end while another lies over it.
TEST(WindowLayer, SubclassEndsAtAMessageAndPassesItOn) {
  HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, Self(), NULL);
  ASSERT_TRUE(w);
  // Installed directly and not as a named subclass, so it plays the window's own procedure at the
  // bottom of the chain.
  SetWindowLongPtrA(w, GWLP_WNDPROC, (LONG_PTR)ReportingProc);
  EXPECT_EQ(WindowSubclassPrevious(w, kEnding), (WNDPROC)NULL);
  ASSERT_TRUE(WindowSubclass(w, EndingProc, kEnding));
  EXPECT_EQ(WindowSubclassPrevious(w, kEnding), (WNDPROC)ReportingProc);
  gSeenProc = NULL;
  SendMessageA(w, WM_APP + 1, 0, 0);
  EXPECT_EQ(gSeenProc, (WNDPROC)ReportingProc);  // off before the message went on
  EXPECT_FALSE(WindowIsSubclassed(w, kEnding));

  // A subclass whose procedure is replaced keeps what it passes on to.
  ASSERT_TRUE(WindowSubclass(w, OuterProc, kEnding));
  // A swap needs both the procedure now in place and the name it was installed under. OuterProc
  // passes messages on under kOuter, not kEnding, so the test sends none until EndingProc has
  // replaced it.
  EXPECT_FALSE(WindowSubclassReplace(w, InnerProc, EndingProc, kEnding));  // not its procedure
  EXPECT_FALSE(WindowSubclassReplace(w, OuterProc, EndingProc, kOuter));   // not under that name
  ASSERT_TRUE(WindowSubclassReplace(w, OuterProc, EndingProc, kEnding));
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(w, GWLP_WNDPROC), (WNDPROC)EndingProc);
  EXPECT_EQ(WindowSubclassPrevious(w, kEnding), (WNDPROC)ReportingProc);
  gSeenProc = NULL;
  SendMessageA(w, WM_APP + 1, 0, 0);
  EXPECT_EQ(gSeenProc, (WNDPROC)ReportingProc);
  EXPECT_FALSE(WindowIsSubclassed(w, kEnding));

  // Under a later subclass it stays on, and the message still goes on.
  ASSERT_TRUE(WindowSubclass(w, EndingProc, kEnding));
  // The chain is now OuterProc, EndingProc, ReportingProc. EndingProc cannot leave, because the
  // window's current procedure is OuterProc, yet the message still reaches ReportingProc, which
  // therefore reports OuterProc.
  ASSERT_TRUE(WindowSubclass(w, OuterProc, kOuter));
  gSeenProc = NULL;
  SendMessageA(w, WM_APP + 1, 0, 0);
  EXPECT_EQ(gSeenProc, (WNDPROC)OuterProc);
  EXPECT_TRUE(WindowIsSubclassed(w, kEnding));
  DestroyWindow(w);
  EXPECT_FALSE(WindowIsSubclassed(w, kEnding));
}

// A subclass whose old procedure is kept in the window's user data.
LRESULT CALLBACK SlotProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // An answer of its own shows that this procedure is in place; everything else goes to the one
  // kept in the slot.
  if (m == WM_APP + 7) return 70;
  return WindowSubclassSlotNext(w, WindowSlot::UserData(), m, wp, lp);
}

// Here the old procedure itself sits in GWLP_USERDATA, so nothing else may write to that slot
// while the subclass is on. Removal works only for the procedure that was installed, and leaves
// the slot at 0.
TEST(WindowLayer, SubclassInUserDataKeepsTheOldProcedureThere) {
  HWND w = CreateWindowExA(0, "STATIC", "text", WS_POPUP, 0, 0, 10, 10, NULL, NULL, Self(), NULL);
  ASSERT_TRUE(w);
  WNDPROC old = (WNDPROC)GetWindowLongPtrA(w, GWLP_WNDPROC);
  ASSERT_TRUE(WindowSubclassSlot(w, SlotProc, WindowSlot::UserData()));
  EXPECT_FALSE(WindowSubclassSlot(w, SlotProc, WindowSlot::UserData()));  // once
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(w, GWLP_USERDATA), old);
  EXPECT_EQ(SendMessageA(w, WM_APP + 7, 0, 0), 70);
  char text[16] = "";
  GetWindowTextA(w, text, sizeof text);  // passed on to the old procedure
  EXPECT_STREQ(text, "text");
  EXPECT_FALSE(WindowUnsubclassSlot(w, PlainProc, WindowSlot::UserData()));
  EXPECT_TRUE(WindowUnsubclassSlot(w, SlotProc, WindowSlot::UserData()));
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(w, GWLP_WNDPROC), old);
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 0);
  DestroyWindow(w);
}

// Odd sizes pin the rounding: left is (300 - 101) / 2 + 100 = 99 + 100 = 199, and top is (200 -
// 51) / 2 + 50 = 74 + 50 = 124.
TEST(WindowLayer, CentresOverAnotherWindow) {
  HWND over = CreateWindowExA(0, "STATIC", "", WS_POPUP, 100, 50, 300, 200, NULL, NULL, Self(), NULL);
  HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 101, 51, NULL, NULL, Self(), NULL);
  ASSERT_TRUE(over && w);
  EXPECT_TRUE(WindowCentre(w, over));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, (300 - 101) / 2 + 100);
  EXPECT_EQ(r.top, (200 - 51) / 2 + 50);
  EXPECT_EQ(r.right - r.left, 101);
  EXPECT_FALSE(WindowCentre(NULL, over));
  DestroyWindow(w);
  DestroyWindow(over);
}

// ---------------------------------------------------------------------
// Dialogs

DialogTemplate SmallTemplate() {
  // Template positions and sizes are in dialog units, whose pixel size depends on the font, so
  // tests that need pixels measure them from a run.
  DialogTemplate t("Layer test", 120, 60);
  t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 40, 40, 14, "OK");
  t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 60, 40, 40, 14, "Cancel");
  t.Item(100, DIALOG_EDIT, WS_BORDER, 10, 10, 80, 12, "");
  return t;
}

// Posts its script of commands at the start; records what it saw.
class Scripted : public DialogBase {
 public:
  // Posted as the wParam of WM_COMMAND. A bare id has a high word of 0, which equals BN_CLICKED,
  // so IDOK alone acts as a click on OK.
  std::vector<WPARAM> script;
  std::vector<std::string> seen;
  bool refuseOk = false;
  bool finalCalled = false;
  Scripted(DialogPlace *place, INT_PTR cancel) : DialogBase(place, cancel) {}

 protected:
  // Posting leaves the commands in the queue until initialisation is over; sending them could
  // close the dialog from inside its own start. The recorded text also tells whether Of() can find
  // the object this early.
  BOOL OnInit(HWND d) override {
    seen.push_back(Of(d) == this && window() == d ? "init" : "init without object");
    for (WPARAM w : script) PostMessageA(d, WM_COMMAND, w, 0);
    return TRUE;
  }
  void OnOk(HWND d) override {
    seen.push_back("ok");
    if (refuseOk) {
      refuseOk = false;  // a second OK holds
      return;
    }
    Close(d, IDOK);
  }
  bool OnCommand(HWND, WORD id, WORD) override {
    seen.push_back("command " + std::to_string(id));
    if (id == 7) throw 7;  // guarded
    return true;
  }
  // Answers 42 through the dialog's message result, which is what SendMessageA returns to the
  // caller; true marks the message as handled.
  bool OnMessage(HWND d, UINT m, WPARAM, LPARAM, INT_PTR *) override {
    if (m != WM_APP + 3) return false;
    SetDialogResult(d, 42);
    return true;
  }
  void OnFinal() override { finalCalled = true; }
};

// Cancel gives the 5 passed to the constructor and records nothing, as Scripted has no handler for
// it. Command 7 throws, but the loop goes on to 8 and OK. A refused OK leaves the dialog open for
// the second one.
TEST(DialogBaseTest, ModalRunsEndWithTheirResults) {
  struct Case {
    std::vector<WPARAM> script;
    bool refuseOk;
    INT_PTR result;
    std::vector<std::string> seen;
  } cases[] = {
      {{IDOK}, false, IDOK, {"init", "ok"}},
      {{IDCANCEL}, false, 5, {"init"}},
      {{7, 8, IDOK}, false, IDOK, {"init", "command 7", "command 8", "ok"}},
      {{IDOK, IDOK}, true, IDOK, {"init", "ok", "ok"}},
  };
  HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, Self(), NULL);
  for (const Case &c : cases) {
    Scripted d(nullptr, 5);
    d.script = c.script;
    d.refuseOk = c.refuseOk;
    EXPECT_EQ(d.RunModal(owner, SmallTemplate()), c.result);
    EXPECT_EQ(d.seen, c.seen);
    EXPECT_TRUE(d.finalCalled);
    EXPECT_EQ(d.window(), (HWND)NULL);
  }
  DestroyWindow(owner);
}

// The first run only fills the place. It is then overwritten with (37, 41), and reading the same
// point after the second run shows that the dialog opened there, since closing writes back the
// real position.
TEST(DialogBaseTest, PlaceIsRememberedAtClose) {
  DialogPlace place;
  {
    Scripted d(&place, IDCANCEL);
    d.script = {IDCANCEL};
    d.RunModal(NULL, SmallTemplate());
  }
  ASSERT_TRUE(place.known);
  place.at = {37, 41};
  Scripted d(&place, IDCANCEL);
  d.script = {IDCANCEL};
  d.RunModal(NULL, SmallTemplate());
  EXPECT_EQ(place.at.x, 37);
  EXPECT_EQ(place.at.y, 41);
}

// The first run measures the natural size and the second opens with one 20 wider and 10 higher.
// Closing stores the real size, so the growth survives only when withSize is set.
TEST(DialogBaseTest, PlaceWithSizeGivesTheSizeBack) {
  for (bool withSize : {false, true}) {
    DialogPlace place;
    place.withSize = withSize;
    SIZE made = {0, 0};
    {
      Scripted d(&place, IDCANCEL);
      d.script = {IDCANCEL};
      d.RunModal(NULL, SmallTemplate());
      made = place.size;
    }
    place.at = {30, 40};
    place.size = {made.cx + 20, made.cy + 10};
    Scripted d(&place, IDCANCEL);
    d.script = {IDCANCEL};
    d.RunModal(NULL, SmallTemplate());
    EXPECT_EQ(place.at.x, 30) << withSize;
    EXPECT_EQ(place.size.cx, withSize ? made.cx + 20 : made.cx);
    EXPECT_EQ(place.size.cy, withSize ? made.cy + 10 : made.cy);
  }
}

// OK destroys a modeless window at once, so when SendMessageA returns the handle is dead and
// OnFinal has run. The object itself lives on in the test.
TEST(DialogBaseTest, ModelessLivesUntilClosed) {
  Scripted d(nullptr, IDCANCEL);
  HWND w = d.CreateModeless(NULL, SmallTemplate());
  ASSERT_TRUE(w);
  EXPECT_EQ(DialogBase::Of(w), &d);
  EXPECT_EQ(SendMessageA(w, WM_APP + 3, 0, 0), 42);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(d.finalCalled);
  EXPECT_EQ(d.seen, (std::vector<std::string>{"init", "ok"}));
}

TEST(DialogBaseTest, ModelessTakesTheModuleGiven) {
  Scripted d(nullptr, IDCANCEL);
  HWND w = d.CreateModeless(Self(), NULL, SmallTemplate());
  ASSERT_TRUE(w);
  EXPECT_EQ((HINSTANCE)GetWindowLongPtrA(w, GWLP_HINSTANCE), Self());
  DestroyWindow(w);
  EXPECT_TRUE(d.finalCalled);
}

// Commands with their lParam: what the sender carried reaches the
// dialog; OK and Cancel still go to their own handlers.
class ParamSeen : public DialogBase {
 public:
  std::vector<std::pair<WORD, LPARAM>> seen;

 protected:
  // Replaces the hook that gets a command together with its lParam; in Scripted the same commands
  // arrive through OnCommand.
  bool OnCommandParam(HWND, WORD id, WORD, LPARAM lParam) override {
    seen.push_back({id, lParam});
    return true;
  }
};

// The first message has id 9 in the low word and code 3 in the high word, and is recorded as {9,
// 77}. Cancel closes the dialog without reaching the hook, so it is missing from the list.
TEST(DialogBaseTest, CommandsCarryTheirParam) {
  ParamSeen d;
  HWND w = d.CreateModeless(NULL, SmallTemplate());
  ASSERT_TRUE(w);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(9, 3), 77);
  SendMessageA(w, WM_COMMAND, 10, 0);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 5);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(d.seen, (std::vector<std::pair<WORD, LPARAM>>{{9, 77}, {10, 0}}));
}

// No window is made, so no handler runs and seen stays empty; the modal call reports -1 and the
// modeless one NULL.
TEST(DialogBaseTest, MissingResourceTemplateFails) {
  Scripted d(nullptr, IDCANCEL);
  EXPECT_EQ(d.RunModal(Self(), "NO_SUCH_TEMPLATE", NULL), -1);
  EXPECT_EQ(d.CreateModeless(Self(), "NO_SUCH_TEMPLATE", NULL), (HWND)NULL);
  EXPECT_TRUE(d.seen.empty());
}

// A host's own procedure that hands every message to an object.
Scripted *gHostedDialog = nullptr;
INT_PTR CALLBACK HostProc(HWND d, UINT m, WPARAM w, LPARAM l) {
  return DialogBase::ServeHosted(gHostedDialog, d, m, w, l);
}

// The 1234 is the host's own start value, which ServeHosted replaces with the object. Of() finds
// nothing, because the dialog's procedure is HostProc, hence "init without object"; the handlers
// work all the same.
TEST(DialogBaseTest, HostedProcedureRunsAsModal) {
  Scripted d(nullptr, 9);
  d.script = {8, IDCANCEL};
  gHostedDialog = &d;
  INT_PTR result = DialogBoxIndirectParamA(Self(), SmallTemplate().Get(), NULL, HostProc, 1234);
  gHostedDialog = nullptr;
  EXPECT_EQ(result, 9);  // ended with EndDialog: the run's result
  EXPECT_EQ(d.seen, (std::vector<std::string>{"init without object", "command 8"}));
  EXPECT_TRUE(d.finalCalled);
}

}  // namespace
