// The print dialog driven by messages under the null driver: what it gives
// back on OK and Cancel, the machine check, the limits of hand-edited
// values, the layout pages, the partition and the preview's pixels.
#include "dorvask.h"
#include "device.h"
#include "glimpet.h"
#include "print_dialog_internal.h"
#include "print_dialog_rc.h"
#include "preview_test_util.h"
#include "dialog_driver.h"
#include "dialog_layout.h"
#include "suite_testing.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using dialog_driver::Press;

// Both colours must come through the preview unblended, because the pixel tests compare them
// exactly; a tinted or background pixel matches neither.
const COLORREF kRed = RGB(220, 0, 0), kBlue = RGB(0, 0, 230);

// A 20 x 10 thumbnail, 24-bit bottom-up: red with a blue 5 x 3 block at its
// top-left corner.
std::string Thumbnail() {
  // BMP rows are padded to a multiple of four bytes. Here 20 * 3 = 60 is already one, so (60 + 3)
  // & ~3 stays 60.
  const int w = 20, h = 10, stride = (w * 3 + 3) & ~3;
  // 54 + 60 * 10 = 654 bytes. The zero fill matters: the header fields that are not written below,
  // such as the compression, are valid as 0.
  std::string bmp(54 + stride * h, '\0');
  // Copies bytes instead of storing through a cast pointer, since header offsets such as 2 are not
  // aligned for a 32-bit write. The bytes land in the machine's own order, which on Windows is the
  // little-endian order a BMP needs.
  auto put32 = [&](size_t at, uint32_t v) { memcpy(&bmp[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { memcpy(&bmp[at], &v, 2); };
  bmp[0] = 'B', bmp[1] = 'M';
  put32(2, (uint32_t)bmp.size());
  // The pixels start after the 14-byte file header and the 40-byte info header, hence 54; the 40
  // written next is the info header's own size.
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  // A positive height tells the reader that the rows are stored from the bottom up, which the loop
  // below relies on.
  put32(22, h);
  put16(26, 1);
  put16(28, 24);
  for (int row = 0; row < h; ++row) {
    int y = h - 1 - row;  // bottom-up
    for (int x = 0; x < w; ++x) {
      // y counts from the top of the picture here, so the block covers columns 0 to 4 and rows 0
      // to 2. Having it in one corner only lets a test tell mirrored and turned images apart.
      COLORREF c = (x < 5 && y < 3) ? kBlue : kRed;
      uint8_t *p = (uint8_t *)&bmp[54 + row * stride + x * 3];
      // 24-bit BMP pixels are stored blue, green, red, the reverse of the order in RGB().
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  }
  return bmp;
}

// The record the dialog is working on, not the caller's layout_: edits show here at once and reach
// layout_ only on OK. Use the pointer only inside a script, while the dialog is up.
PrintLayoutParam *Edited(HWND dialog) { return StateOf(dialog)->args->layout; }

// Types into an edit box and moves the focus away, as the operator does.
void Type(HWND page, int id, const char *text) {
  SetDlgItemTextA(page, id, text);
  // The focus never really moves; the page just gets the notice an edit box sends on losing it.
  // That also works for boxes on pages that are hidden at the time.
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), (LPARAM)GetDlgItem(page, id));
}

// Clicks a check box or radio button: its new state, then the notice.
void Click(HWND page, int id, bool checked = true) {
  // `checked` counts for check boxes only. A radio button is always switched on, and a plain push
  // button has no state to set and just gets the notice.
  HWND button = GetDlgItem(page, id);
  // The button kinds are numbers within the mask, not single flags, so the style has to be masked
  // and compared as a whole.
  LONG style = GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK;
  if (style == BS_AUTORADIOBUTTON) {
    // GetNextDlgGroupItem goes round the group in a circle; coming back to this button is what
    // ends the loop.
    HWND first = button;
    // Uncheck the group's other buttons.
    for (HWND w = GetNextDlgGroupItem(page, button, FALSE); w && w != first;
         w = GetNextDlgGroupItem(page, w, FALSE))
      SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0);
  } else if (style == BS_AUTOCHECKBOX) {
    SendMessageA(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // BM_SETCHECK does not notify the parent, so the click is reported by hand, and after the state
  // has changed: a handler that reads the button then sees the new value.
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

std::string TextOf(HWND page, int id) { return dialog_driver::Text(GetDlgItem(page, id)); }

// Every text of a window's children, one per line.
std::string ChildTexts(HWND window) {
  std::string all;
  // Goes through nested children too, not just the direct ones. The string travels as the
  // callback's LPARAM because a plain function pointer cannot capture it.
  EnumChildWindows(
      window,
      [](HWND w, LPARAM data) -> BOOL {
        *(std::string *)data += dialog_driver::Text(w) + "\n";
        return TRUE;
      },
      (LPARAM)&all);
  return all;
}

// Closes the next message box captioned "Print" and keeps its texts.
struct BoxCloser {
  // Static because the timer callback gets no pointer to the BoxCloser. The text outlives the
  // closer and is cleared when the next one is made, so two closers must not be alive together.
  static std::string &Seen() {
    static std::string seen;
    return seen;
  }
  // Runs from the message box's own modal loop, which dispatches the timer messages while the code
  // that opened the box is still blocked.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowA("#32770", "Print");
    // The box is not up yet: the timer is left running and the next tick looks again.
    if (!box || !IsWindowVisible(box)) return;
    // Stopped before anything else, so that a later tick cannot read or answer a second box.
    KillTimer(NULL, timer);
    Seen() = ChildTexts(box);
    // Posted rather than sent, so the box closes from its own message loop after this callback has
    // returned.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
  BoxCloser() {
    Seen().clear();
    // With no window the id passed in is ignored and Windows makes up a new one; it has to be
    // kept, as KillTimer needs it.
    timer = SetTimer(NULL, 0, 30, Tick);
  }
  // Matters when no box came up: the timer would otherwise go on and close a box of some later
  // step. If Tick has already killed the timer, this call has nothing left to do.
  ~BoxCloser() { KillTimer(NULL, timer); }
  UINT_PTR timer;
};

// Gives each test the two fake machines, a thumbnail file and a default layout. A test edits
// layout_ and current_ first, then calls Run with a script that works the open dialog and must
// close it, and checks the two records after Run has returned.
class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = ProgramFolder() + "\\dorvask_test_plugins";
    // The 4 is the room in machines_, not the number expected; entries that are not filled in stay
    // zeroed.
    int n = jPdeviceGetDirMachineEx(folder.c_str(), machines_, 4);
    // A failed ASSERT in SetUp keeps the test body from running, so the tests may use both entries
    // without checking them again.
    ASSERT_EQ(2, n);
    // The enumeration's order: "Ready Printer", "Bare Printer".
    ASSERT_STREQ("Ready Printer", machines_[0].machineName);
    current_ = machines_[0];
    thumbnail_ = dir_ / "thumbnail.bmp";
    ASSERT_TRUE(WriteBytes(thumbnail_, Thumbnail()));
    // Finds the plug-in only if it is already loaded, and takes no reference to it. If it is not
    // loaded, there is no state left over from an earlier test.
    HMODULE plugin = GetModuleHandleA("DorvaskTestPlugin.dll");
    auto reset = plugin ? (void (*)())(void *)GetProcAddress(plugin, "PortPluginReset") : NULL;
    // The port given by a set-up lives for the whole process. Without the reset, "Bare Printer"
    // would keep "USB001" from an earlier test and pass the machine check. The count of open
    // machines is not reset.
    if (reset) reset();
  }

  // Runs the dialog on layout_ with the script applied once it is up.
  int Run(std::function<void(HWND)> script) {
    // jDorvask blocks until the dialog closes, so the script is handed to the driver, which runs
    // it meanwhile. The result is jDorvask's own: the tests expect 1 after OK and 0 after Cancel.
    return dialog_driver::Run(std::move(script), [&] {
      return jDorvask(NULL, thumbnail_.c_str(), 17, 2, machines_, &current_, layout_.get());
    });
  }

  TempDir dir_;
  std::string thumbnail_;
  MachineEntry machines_[4] = {};
  MachineEntry current_ = {};
  Layout layout_ = NewLayout();
};

// ---------------------------------------------------------------------
// The frame: arguments, copies, OK and Cancel
// ---------------------------------------------------------------------

TEST_F(PrintDialogTest, RefusesMissingArgumentsAndTouchesNothing) {
  // A second default record to compare with: layout_ came from the same NewLayout, so the two are
  // equal byte for byte until something writes to layout_.
  Layout before = NewLayout();
  struct Case {
    const char *name;
    bool machines, current, layout;
  } cases[] = {{"no machines", false, true, true}, {"no current", true, false, true}, {"no layout", true, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case leaves out exactly one of the three records, so a check missing for one of them is
    // not hidden by another. The call goes straight to jDorvask, because no dialog should appear
    // for a script to work on.
    EXPECT_EQ(0, jDorvask(NULL, NULL, 17, 2, c.machines ? machines_ : NULL, c.current ? &current_ : NULL,
                          c.layout ? layout_.get() : NULL));
    EXPECT_EQ(0, memcmp(before.get(), layout_.get(), sizeof(PrintLayoutParam)));
  }
}

// Refuses the creation of every dialog window of this thread while it lives.
class DialogRefusal {
 public:
  // Bound to this thread only, so windows made by other threads are not affected. The hook may
  // fail to install, which is why tests must check active() before relying on it.
  DialogRefusal() { hook_ = SetWindowsHookExA(WH_CBT, Refuse, NULL, GetCurrentThreadId()); }
  ~DialogRefusal() {
    if (hook_) UnhookWindowsHookEx(hook_);
  }
  bool active() const { return hook_ != NULL; }

 private:
  static LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam) {
    // At HCBT_CREATEWND wParam is the new window's handle, so its class can already be asked for.
    // A nonzero answer makes Windows destroy the window and the creation return NULL; "#32770" is
    // the system's dialog class, and other classes go through.
    if (code == HCBT_CREATEWND && dialog_driver::ClassOf((HWND)wParam) == "#32770") return 1;
    return CallNextHookEx(NULL, code, wParam, lParam);
  }
  HHOOK hook_;
};

// Covers two ways for the creation to fail, a refused window and a dead owner. Both must look like
// a Cancel to the caller: result 0 and both records untouched.
TEST_F(PrintDialogTest, DialogThatCannotBeCreatedConfirmsNothing) {
  Layout before = NewLayout();
  MachineEntry machineBefore = current_;
  {
    // The inner block ends the hook before the next part, where the owner alone must be the reason
    // for the failure.
    DialogRefusal refusal;
    ASSERT_TRUE(refusal.active());
    EXPECT_EQ(0, jDorvask(NULL, thumbnail_.c_str(), 17, 2, machines_, &current_, layout_.get()));
  }
  // An owner window that no longer exists.
  HWND gone = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  ASSERT_TRUE(gone != NULL);
  // The handle stays non-null but no longer names a window, so a mere NULL check on the owner does
  // not catch it.
  DestroyWindow(gone);
  EXPECT_EQ(0, jDorvask(gone, thumbnail_.c_str(), 17, 2, machines_, &current_, layout_.get()));
  EXPECT_EQ(0, memcmp(before.get(), layout_.get(), sizeof(PrintLayoutParam)));
  EXPECT_EQ(0, memcmp(&machineBefore, &current_, sizeof current_));
  // The next dialog opens as usual.
  EXPECT_EQ(0, Run([](HWND dialog) { Press(dialog, IDCANCEL); }));
}

TEST_F(PrintDialogTest, CancelGivesNothingBack) {
  Layout before = NewLayout();
  MachineEntry machineBefore = current_;
  int result = Run([](HWND dialog) {
    HWND output = PageOf(dialog, PAGE_OUTPUT);
    // No focus notice follows, unlike with Type: the title is taken over without one, as the OK
    // test below shows.
    SetDlgItemTextA(output, IDC_MCN_TITLE, "changed");
    Click(output, IDC_MCN_REVERSE);
    Click(output, IDC_MCN_PARTITION);
    HWND list = GetDlgItem(output, IDC_MCN_LIST);
    // CB_SETCURSEL does not send CBN_SELCHANGE, so the notice follows by hand. List positions are
    // not indexes into machines_: position 0 is "Bare Printer", which is machines_[1].
    SendMessageA(list, CB_SETCURSEL, 0, 0);  // sorted: "Bare Printer" first
    SendMessageA(output, WM_COMMAND, MAKEWPARAM(IDC_MCN_LIST, CBN_SELCHANGE), (LPARAM)list);
    // The pages exist from the start, so a page can be worked on without choosing its tab first.
    Type(PageOf(dialog, PAGE_OPTION), IDC_PRN_REPEAT, "7");
    // The dialog's copies did change.
    EXPECT_EQ(1, Edited(dialog)->REV);
    EXPECT_EQ(7, Edited(dialog)->REPEAT);
    EXPECT_STREQ("Bare Printer", StateOf(dialog)->args->current->machineName);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(0, result);
  EXPECT_EQ(0, memcmp(before.get(), layout_.get(), sizeof(PrintLayoutParam)));
  EXPECT_EQ(0, memcmp(&machineBefore, &current_, sizeof current_));
}

// Edits every page while the layout type stays single: values of pages that do not belong to the
// chosen type must come back too. Each field gets its own value, so that swapped fields show up.
TEST_F(PrintDialogTest, OkGivesBackEveryEditedFieldAndTheStoredKeys) {
  int result = Run([](HWND dialog) {
    HWND output = PageOf(dialog, PAGE_OUTPUT);
    SetDlgItemTextA(output, IDC_MCN_TITLE, "poster");
    Click(output, IDC_MCN_REVERSE);
    HWND single = PageOf(dialog, PAGE_SINGLE);
    Type(single, IDC_SGL_PW, "500");
    Type(single, IDC_SGL_PH, "300");
    Click(single, IDC_SGL_SCFLG);
    Type(single, IDC_SGL_SCALE, "150");
    Type(single, IDC_SGL_OFSX, "12.5");
    Type(single, IDC_SGL_OFSY, "-7.25");
    HWND tile = PageOf(dialog, PAGE_PAGINATION);
    Type(tile, IDC_TILE_SW, "700");
    Type(tile, IDC_TILE_DISX, "4");
    Type(tile, IDC_TILE_DISY, "6");
    Type(tile, IDC_TILE_LEFT, "11");
    Type(tile, IDC_TILE_RIGHT, "12");
    Type(tile, IDC_TILE_TOP, "13");
    Type(tile, IDC_TILE_BOTTOM, "14");
    SetDlgItemTextA(tile, IDC_TILE_NUM, "9");  // handed in on every change
    Click(tile, IDC_TILE_STEPREP);
    Type(tile, IDC_TILE_LAPX, "2");
    Type(tile, IDC_TILE_LAPY, "3");
    Click(tile, IDC_TILE_INVERT);
    Click(tile, IDC_TILE_PRERAST);
    HWND div = PageOf(dialog, PAGE_PARTITION);
    Type(div, IDC_DIV_W, "40");
    Type(div, IDC_DIV_H, "30");
    Type(div, IDC_DIV_OVERLAP, "5");
    HWND option = PageOf(dialog, PAGE_OPTION);
    Type(option, IDC_PRN_REPEAT, "3");
    Click(option, IDC_PRN_TOMBO);
    Click(option, IDC_PRN_PRINT_INFO);
    Click(option, IDC_PRN_STRIPE);
    Type(option, IDC_PRN_STRIPE_W, "12.34");
    Type(option, IDC_PRN_STRIPE_DIS, "20");
    Type(option, IDC_PRN_STRIPE_DEN, "80");
    Press(dialog, IDOK);
  });
  ASSERT_EQ(1, result);
  PrintLayoutParam *l = layout_.get();
  EXPECT_STREQ("poster", l->TITLE);
  EXPECT_EQ(1, l->REV);
  EXPECT_EQ(LAYOUT_SINGLE, l->TYPE);
  EXPECT_EQ(500.0f, l->PW);
  EXPECT_EQ(300.0f, l->PH);
  EXPECT_EQ(1, l->SCFLG);
  EXPECT_EQ(150, l->SCALE);
  EXPECT_EQ(12.5f, l->OFSX);
  EXPECT_EQ(-7.25f, l->OFSY);
  EXPECT_EQ(700.0f, l->SW);
  EXPECT_EQ(4.0f, l->DISX);
  EXPECT_EQ(6.0f, l->DISY);
  // Four different margins compared as one list, so that a mix-up of sides shows all four values
  // in the message.
  EXPECT_EQ((std::vector<float>{11, 12, 13, 14}),
            (std::vector<float>{l->OFS_LEFT, l->OFS_RIGHT, l->OFS_TOP, l->OFS_BOTTOM}));
  EXPECT_EQ(9, l->NUM);
  EXPECT_EQ(1, l->STEPREP);
  EXPECT_EQ(2.0f, l->LAPX);
  EXPECT_EQ(3.0f, l->LAPY);
  EXPECT_EQ(1, l->INVERT);
  EXPECT_EQ(1, l->PRERAST);
  EXPECT_EQ(40.0f, l->W);
  EXPECT_EQ(30.0f, l->H);
  EXPECT_EQ(5.0f, l->OVERLAP);
  EXPECT_EQ(3, l->REPEAT);
  // One click on the check box stores 3 in this field, not 1.
  EXPECT_EQ(3, l->TOMBO);
  EXPECT_EQ(1, l->PRINT_INFO);
  EXPECT_EQ(1, l->STRIPE);
  // 12.34 has no exact float form, so it is compared with a tolerance; values such as 12.5 and
  // -7.25 are exact and can use EXPECT_EQ.
  EXPECT_FLOAT_EQ(12.34f, l->STRIPE_W);
  EXPECT_EQ(20.0f, l->STRIPE_DIS);
  EXPECT_EQ(80, l->STRIPE_DEN);
  EXPECT_STREQ("Ready Printer", current_.machineName);

  // The keys the record is stored under.
  HREGS store = jRegsOpen((dir_ / "setting.rgs").c_str());
  ASSERT_TRUE(store != NULL);
  ASSERT_EQ(1, jDorvaskSaveParam(l, store));
  struct Key {
    const char *dir, *name, *value;
  } keys[] = {
      {"\\DORVASK\\DLG_PARAM", "TITLE", "poster"},        {"\\DORVASK\\DLG_PARAM", "REV", "1"},
      {"\\DORVASK\\DLG_PARAM\\SINGLE_PARAM", "PW", "500.00"},
      {"\\DORVASK\\DLG_PARAM\\SINGLE_PARAM", "SCALE", "150"},
      {"\\DORVASK\\DLG_PARAM\\SINGLE_PARAM", "OFSY", "-7.25"},
      {"\\DORVASK\\DLG_PARAM\\TILE_PARAM", "NUM", "9"},    {"\\DORVASK\\DLG_PARAM\\TILE_PARAM", "PRERAST", "1"},
      {"\\DORVASK\\DLG_PARAM\\TILE_PARAM", "LAPY", "3.00"},
      {"\\DORVASK\\DLG_PARAM\\DIV_PARAM", "OVERLAP", "5.00"},
      {"\\DORVASK\\DLG_PARAM\\PRN_PARAM", "STRIPE_W", "12.3"},
      {"\\DORVASK\\DLG_PARAM\\PRN_PARAM", "TOMBO", "3"},   {"\\DORVASK\\DLG_PARAM\\PRN_PARAM", "STRIPE_DEN", "80"},
  };
  // A key is looked up in the directory opened last, so the directory is opened again for every
  // key. The stored text can be shorter than the value: STRIPE_W is 12.34 in the record but "12.3"
  // in the store.
  for (const Key &k : keys) {
    SCOPED_TRACE(k.name);
    char value[REGS_VALUE_BUFFER] = "";
    ASSERT_EQ(1, jRegsOpenDirectory(store, k.dir));
    ASSERT_EQ(1, jRegsGetKey(store, k.name, value));
    EXPECT_STREQ(k.value, value);
  }
  jRegsClose(store);
}

// A port alone is enough to pass the check: the plug-in's set-up fills in "USB001" but no device,
// and the second OK still closes the dialog.
TEST_F(PrintDialogTest, MachineWithoutDeviceOrPortCannotBeConfirmed) {
  current_ = machines_[1];  // "Bare Printer"
  std::string seen;
  bool stayed = false;
  int result = Run([&](HWND dialog) {
    HWND output = PageOf(dialog, PAGE_OUTPUT);
    EXPECT_EQ("", TextOf(output, IDC_MCN_DEVICE));
    EXPECT_EQ("", TextOf(output, IDC_MCN_PORT));
    {
      // Must exist before OK is sent: SendMessageA does not return while the message box is open,
      // so only a timer that is already running can close it.
      BoxCloser closer;
      SendMessageA(dialog, WM_COMMAND, IDOK, 0);
      seen = BoxCloser::Seen();
    }
    // Read inside the script, since after Run the dialog is gone either way.
    stayed = IsWindow(dialog) && IsWindowVisible(dialog);
    // The machine's own set-up gives it a port; now OK closes.
    SendMessageA(output, WM_COMMAND, MAKEWPARAM(IDC_MCN_SETUP, BN_CLICKED), 0);
    EXPECT_EQ("USB001", TextOf(output, IDC_MCN_PORT));
    Press(dialog, IDOK);
  });
  EXPECT_NE(std::string::npos, seen.find("仮想デバイス、出力ポートの設定が行われていません。")) << seen;
  EXPECT_TRUE(stayed);
  EXPECT_EQ(1, result);
  EXPECT_STREQ("Bare Printer", current_.machineName);
  HMODULE plugin = GetModuleHandleA("DorvaskTestPlugin.dll");
  ASSERT_TRUE(plugin != NULL);
  auto openCount = (int32_t(*)())(void *)GetProcAddress(plugin, "PortPluginOpenCount");
  ASSERT_TRUE(openCount != NULL);
  // The plug-in counts up on each open and down on each close, so 0 means that every open was
  // paired with a close, those of the refused OK included.
  EXPECT_EQ(0, openCount()) << "a machine was left open";
}

// Goes from "Ready Printer" to "Bare Printer", back, and to "Bare Printer" again, to show that
// device and port follow each choice and keep nothing of the previous machine.
TEST_F(PrintDialogTest, ChosenMachineReplacesTheCurrentOneOnOk) {
  int result = Run([](HWND dialog) {
    HWND output = PageOf(dialog, PAGE_OUTPUT);
    EXPECT_EQ("Ready Printer", TextOf(output, IDC_MCN_LIST));
    EXPECT_EQ("Virtual A", TextOf(output, IDC_MCN_DEVICE));
    EXPECT_EQ("LPT1:", TextOf(output, IDC_MCN_PORT));
    // The cut kind is not offered with the printer mode.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(output, IDC_MCN_CUT)));
    HWND list = GetDlgItem(output, IDC_MCN_LIST);
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    SendMessageA(output, WM_COMMAND, MAKEWPARAM(IDC_MCN_LIST, CBN_SELCHANGE), (LPARAM)list);
    EXPECT_EQ("", TextOf(output, IDC_MCN_PORT));
    SendMessageA(list, CB_SETCURSEL, 1, 0);
    SendMessageA(output, WM_COMMAND, MAKEWPARAM(IDC_MCN_LIST, CBN_SELCHANGE), (LPARAM)list);
    EXPECT_EQ("LPT1:", TextOf(output, IDC_MCN_PORT));
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    SendMessageA(output, WM_COMMAND, MAKEWPARAM(IDC_MCN_LIST, CBN_SELCHANGE), (LPARAM)list);
    // Needed before OK: without a port the machine check would refuse "Bare Printer" and the
    // dialog would stay open.
    SendMessageA(output, WM_COMMAND, MAKEWPARAM(IDC_MCN_SETUP, BN_CLICKED), 0);
    Press(dialog, IDOK);
  });
  EXPECT_EQ(1, result);
  EXPECT_STREQ("Bare Printer", current_.machineName);
}

// ---------------------------------------------------------------------
// Hand-edited values out of range
// ---------------------------------------------------------------------

TEST_F(PrintDialogTest, OutOfRangeValuesAreShownLimitedWithANoteAndKeptOnCancel) {
  PrintLayoutParam *l = layout_.get();
  // The values lie on both sides of their ranges: 5000, 500, 1000 and 4 are too high and come down
  // to 2000, 100, 100 and 1; 0 repeats and a margin of -5 are too low and go up to 1 and 0.
  l->SCALE = 5000;
  l->SCFLG = 1;
  l->REPEAT = 0;
  l->OFS_LEFT = -5;
  l->STRIPE_W = 500;
  l->NUM = 1000;
  l->REV = 4;
  Layout before = NewLayout();
  // Copied after the bad values are in, so that the comparison after Cancel proves that the
  // limited values were not written over them.
  memcpy(before.get(), l, sizeof *l);
  bool noteShown = false;
  std::string note;
  int result = Run([&](HWND dialog) {
    HWND noteWindow = GetDlgItem(dialog, IDC_PD_RANGE_NOTE);
    noteShown = noteWindow && IsWindowVisible(noteWindow);
    note = dialog_driver::Text(noteWindow);
    EXPECT_EQ("2000", TextOf(PageOf(dialog, PAGE_SINGLE), IDC_SGL_SCALE));
    EXPECT_EQ("1", TextOf(PageOf(dialog, PAGE_OPTION), IDC_PRN_REPEAT));
    EXPECT_EQ("100.0", TextOf(PageOf(dialog, PAGE_OPTION), IDC_PRN_STRIPE_W));
    EXPECT_EQ("0.00", TextOf(PageOf(dialog, PAGE_PAGINATION), IDC_TILE_LEFT));
    EXPECT_EQ("100", TextOf(PageOf(dialog, PAGE_PAGINATION), IDC_TILE_NUM));
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(0, result);
  EXPECT_TRUE(noteShown);
  EXPECT_EQ("範囲外の値を範囲内に直して表示しています。", note);
  EXPECT_EQ(0, memcmp(before.get(), l, sizeof *l)) << "nothing is written back on Cancel";

  // OK confirms the limited values.
  result = Run([](HWND dialog) { Press(dialog, IDOK); });
  EXPECT_EQ(1, result);
  EXPECT_EQ(2000, l->SCALE);
  EXPECT_EQ(1, l->REPEAT);
  EXPECT_EQ(0.0f, l->OFS_LEFT);
  EXPECT_EQ(100.0f, l->STRIPE_W);
  EXPECT_EQ(100, l->NUM);
  EXPECT_EQ(1, l->REV);
}

TEST_F(PrintDialogTest, LayoutWithinRangeShowsNoNote) {
  // Starts as true, so the test also fails if the script never runs.
  bool noteShown = true;
  Run([&](HWND dialog) {
    noteShown = IsWindowVisible(GetDlgItem(dialog, IDC_PD_RANGE_NOTE)) != FALSE;
    Press(dialog, IDCANCEL);
  });
  EXPECT_FALSE(noteShown);
}

// ---------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------

TEST_F(PrintDialogTest, SecondTabFollowsTheLayoutType) {
  struct Case {
    int type;
    const char *tab;
    int page;
  } cases[] = {{LAYOUT_SINGLE, "シングル設定", PAGE_SINGLE},
               {LAYOUT_PAGINATION, "面付け設定", PAGE_PAGINATION},
               {LAYOUT_PARTITION, "分割設定", PAGE_PARTITION},
               {LAYOUT_CROPMARK_CUT, "シングル設定", PAGE_SINGLE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    // Changed before each run, because this test looks at the tabs the dialog builds when it
    // opens. Cropmark cut has no page of its own and shares the single page.
    layout_->TYPE = c.type;
    Run([&](HWND dialog) {
      HWND tabs = GetDlgItem(dialog, IDC_PD_TABS);
      EXPECT_EQ(3, TabCtrl_GetItemCount(tabs));
      char text[64] = "";
      TCITEMA item = {};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      // The tab control copies the caption into the buffer and returns the page's index in lParam,
      // which is how a tab is tied to its page.
      SendMessageA(tabs, TCM_GETITEMA, 1, (LPARAM)&item);
      EXPECT_STREQ(c.tab, text);
      EXPECT_EQ(c.page, (int)item.lParam);
      // Choosing the tab shows its page.
      TabCtrl_SetCurSel(tabs, 1);
      NMHDR head = {tabs, IDC_PD_TABS, (UINT)TCN_SELCHANGE};
      SendMessageA(dialog, WM_NOTIFY, IDC_PD_TABS, (LPARAM)&head);
      EXPECT_TRUE(IsWindowVisible(PageOf(dialog, c.page)));
      EXPECT_FALSE(IsWindowVisible(PageOf(dialog, PAGE_OUTPUT)));
      Press(dialog, IDCANCEL);
    });
  }
}

// What an icon shows differs from cell `cell` of Dorvask's bitmap strip
// `strip` (square cells of `size` pixels, the top-left pixel of each cell
// transparent); empty when it shows that cell exactly.
std::string IconMismatch(HICON icon, int strip, int cell, int size) {
  // Answers with a text instead of a bool, so that EXPECT_EQ("", ...) prints the first difference
  // found.
  if (!icon) return "no image";
  ICONINFO info = {};
  // GetIconInfo makes copies of the colour and mask bitmaps, which belong to the caller and are
  // deleted at the end.
  if (!GetIconInfo(icon, &info)) return "not an icon";
  std::string mismatch;
  BITMAP colour = {};
  GetObjectA(info.hbmColor, sizeof colour, &colour);
  // As a DIB section the strip keeps its own pixel format and is not converted to the screen's, so
  // its colours can be compared exactly.
  HBITMAP bitmap = (HBITMAP)LoadImageA(GetModuleHandleA("Dorvask.dll"), MAKEINTRESOURCEA(strip), IMAGE_BITMAP, 0, 0,
                                       LR_CREATEDIBSECTION);
  if (colour.bmWidth != size || colour.bmHeight != size) mismatch = "size " + std::to_string(colour.bmWidth);
  if (!bitmap) mismatch = "no bitmap " + std::to_string(strip);
  if (mismatch.empty()) {
    HDC cells = CreateCompatibleDC(NULL), image = CreateCompatibleDC(NULL), mask = CreateCompatibleDC(NULL);
    // The former objects are kept and put back later, because a bitmap cannot be deleted while it
    // is selected into a device context.
    HGDIOBJ o1 = SelectObject(cells, bitmap), o2 = SelectObject(image, info.hbmColor);
    HGDIOBJ o3 = SelectObject(mask, info.hbmMask);
    // The cells lie side by side, so cell 2 of a 16-pixel strip starts at x = 32. Its top-left
    // pixel gives the colour that stands for transparent in that cell alone.
    COLORREF key = GetPixel(cells, cell * size, 0);
    for (int y = 0; y < size && mismatch.empty(); ++y)
      for (int x = 0; x < size && mismatch.empty(); ++x) {
        COLORREF want = GetPixel(cells, cell * size + x, y);
        // A white mask pixel lets the background through, a black one is covered by the icon.
        bool clear = GetPixel(mask, x, y) != RGB(0, 0, 0);
        // Two things must hold: the icon is transparent exactly where the cell has its key colour,
        // and elsewhere the colours are equal. Under transparent pixels the icon's colour does not
        // matter.
        if (clear != (want == key) || (!clear && GetPixel(image, x, y) != want))
          mismatch = "pixel " + std::to_string(x) + "," + std::to_string(y);
      }
    SelectObject(cells, o1);
    SelectObject(image, o2);
    SelectObject(mask, o3);
    DeleteDC(cells);
    DeleteDC(image);
    DeleteDC(mask);
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return mismatch;
}

TEST_F(PrintDialogTest, ButtonsAndLabelsShowTheirImages) {
  // Stands for the dialog itself in place of a page; -1 keeps it apart from the page indexes.
  enum { kFrame = -1 };
  const int tools = IDB_PD_TOOLS, labels = IDB_PD_LABELS, types = IDB_PD_TYPES, buttons = IDB_PD_BUTTONS;
  struct Case {
    int page, control, strip, cell, size;
  } cases[] = {
      {kFrame, IDC_PD_FIT_PAGE, tools, 0, 16},      {kFrame, IDC_PD_FIT_WIDTH, tools, 1, 16},
      {kFrame, IDC_PD_ZOOM_IN, tools, 2, 16},       {kFrame, IDC_PD_ZOOM_OUT, tools, 3, 16},
      {kFrame, IDC_PD_TOP, tools, 4, 16},           {kFrame, IDC_PD_BOTTOM, tools, 5, 16},
      {PAGE_OUTPUT, IDC_MCN_NORMAL, types, 0, 24},  {PAGE_OUTPUT, IDC_MCN_PARTITION, types, 1, 24},
      {PAGE_OUTPUT, IDC_MCN_PAGINATION, types, 2, 24},
      {PAGE_OUTPUT, IDC_LBL_WIDTH, labels, 0, 16},  {PAGE_OUTPUT, IDC_LBL_HEIGHT, labels, 1, 16},
      {PAGE_SINGLE, IDC_LBL_WIDTH, labels, 0, 16},  {PAGE_SINGLE, IDC_LBL_HEIGHT, labels, 1, 16},
      {PAGE_SINGLE, IDC_SGL_PW_LABEL, labels, 0, 16}, {PAGE_SINGLE, IDC_SGL_PH_LABEL, labels, 1, 16},
      {PAGE_SINGLE, IDC_SGL_OFSX_LABEL, labels, 2, 16}, {PAGE_SINGLE, IDC_SGL_OFSY_LABEL, labels, 3, 16},
      {PAGE_SINGLE, IDC_SGL_CENTRE, buttons, 2, 16}, {PAGE_SINGLE, IDC_SGL_FIT_IMAGE, buttons, 12, 16},
      {PAGE_SINGLE, IDC_SGL_FIT_SHEET, buttons, 14, 16},
      {PAGE_PAGINATION, IDC_TILE_SH_FROM_COPIES, buttons, 13, 16},
      {PAGE_PAGINATION, IDC_LBL_WIDTH, labels, 0, 16}, {PAGE_PAGINATION, IDC_LBL_HEIGHT, labels, 1, 16},
      {PAGE_PAGINATION, IDC_TILE_DISX_LABEL, labels, 2, 16}, {PAGE_PAGINATION, IDC_TILE_DISY_LABEL, labels, 3, 16},
      {PAGE_PAGINATION, IDC_TILE_LAPX_LABEL, labels, 2, 16}, {PAGE_PAGINATION, IDC_TILE_LAPY_LABEL, labels, 3, 16},
      {PAGE_PARTITION, IDC_LBL_WIDTH, labels, 0, 16}, {PAGE_PARTITION, IDC_LBL_HEIGHT, labels, 1, 16},
  };
  Run([&](HWND dialog) {
    for (const Case &c : cases) {
      SCOPED_TRACE("page " + std::to_string(c.page) + ", control " + std::to_string(c.control));
      // The label ids are used again on several pages, so a control is identified only by its page
      // and id together.
      HWND item = GetDlgItem(c.page == kFrame ? dialog : PageOf(dialog, c.page), c.control);
      ASSERT_TRUE(item != NULL);
      HICON icon;
      // Labels and buttons keep their icon differently and are asked with different messages. The
      // handle still belongs to the control and must not be destroyed here.
      if (dialog_driver::ClassOf(item) == "Static") {
        EXPECT_EQ(SS_ICON, GetWindowLongA(item, GWL_STYLE) & SS_TYPEMASK);
        icon = (HICON)SendMessageA(item, STM_GETICON, 0, 0);
      } else {
        EXPECT_TRUE(GetWindowLongA(item, GWL_STYLE) & BS_ICON) << "shows its text";
        icon = (HICON)SendMessageA(item, BM_GETIMAGE, IMAGE_ICON, 0);
      }
      EXPECT_EQ("", IconMismatch(icon, c.strip, c.cell, c.size));
    }
    Press(dialog, IDCANCEL);
  });
}

// A turned layout has its data size swapped, 50 x 100 here. Choosing imposition has to clear the
// flag and swap the size back to 100 x 50 together, or the copies would have the wrong shape.
TEST_F(PrintDialogTest, ImpositionSwitchesRotationOffAndLocksKeepItDisabled) {
  layout_->ROTATE = 1;
  layout_->DW = 50, layout_->DH = 100;
  Run([](HWND dialog) {
    HWND output = PageOf(dialog, PAGE_OUTPUT);
    EXPECT_TRUE(IsDlgButtonChecked(output, IDC_MCN_ROTATE));
    Click(output, IDC_MCN_PAGINATION);
    PrintLayoutParam *l = Edited(dialog);
    EXPECT_EQ(0, l->ROTATE);
    EXPECT_EQ(100.0f, l->DW);
    EXPECT_EQ(50.0f, l->DH);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(output, IDC_MCN_ROTATE)));
    Click(output, IDC_MCN_NORMAL);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(output, IDC_MCN_ROTATE)));
    Press(dialog, IDCANCEL);
  });
  // Cancel wrote nothing back, so layout_ is still turned from the first half and is set upright
  // by hand.
  layout_->ROTATE = 0;
  layout_->DW = 100, layout_->DH = 50;
  layout_->LOCKS = PRINT_LAYOUT_LOCK_ROTATE;
  Run([](HWND dialog) {
    HWND output = PageOf(dialog, PAGE_OUTPUT);
    // Ends on the normal type again, because the return to it is what enabled the box in the first
    // half; with the lock it must not.
    for (int type : {IDC_MCN_NORMAL, IDC_MCN_PARTITION, IDC_MCN_PAGINATION, IDC_MCN_NORMAL}) {
      Click(output, type);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(output, IDC_MCN_ROTATE))) << type;
    }
    Press(dialog, IDCANCEL);
  });
}

TEST_F(PrintDialogTest, TitleIsCutTo31CharactersAtOk) {
  Run([](HWND dialog) {
    // 40 characters are typed; the 31 kept are three runs of 0 to 9 and one more 0.
    SetDlgItemTextA(PageOf(dialog, PAGE_OUTPUT), IDC_MCN_TITLE, "0123456789012345678901234567890123456789");
    Press(dialog, IDOK);
  });
  EXPECT_STREQ("0123456789012345678901234567890", layout_->TITLE);
}

// Each value is outside its range or no number at all. An empty or unreadable text counts as too
// small and becomes the lower limit: 5 for the scale, 0.00 for the margin. The box must show the
// limited value, with its usual decimals, as soon as the focus leaves.
TEST_F(PrintDialogTest, EditBoxesLimitTheirValues) {
  struct Case {
    int page, control;
    const char *typed, *shown;
  } cases[] = {
      {PAGE_SINGLE, IDC_SGL_SCALE, "3000", "2000"},   {PAGE_SINGLE, IDC_SGL_SCALE, "2", "5"},
      {PAGE_SINGLE, IDC_SGL_SCALE, "", "5"},          {PAGE_SINGLE, IDC_SGL_OFSX, "-30000", "-20000.00"},
      {PAGE_PAGINATION, IDC_TILE_DISX, "600", "500.00"}, {PAGE_PAGINATION, IDC_TILE_TOP, "abc", "0.00"},
      {PAGE_PARTITION, IDC_DIV_W, "3", "10.00"},      {PAGE_OPTION, IDC_PRN_STRIPE_DIS, "0.5", "1.0"},
      {PAGE_OPTION, IDC_PRN_STRIPE_DEN, "101", "100"}, {PAGE_OPTION, IDC_PRN_REPEAT, "1000", "100"},
  };
  Run([&](HWND dialog) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.typed);
      HWND page = PageOf(dialog, c.page);
      Type(page, c.control, c.typed);
      EXPECT_EQ(c.shown, TextOf(page, c.control));
    }
    Press(dialog, IDCANCEL);
  });
}

// The usable width is 600 - 10 - 10 = 580. Five copies need 5 * 100 + 4 * 5 = 520 and a sixth does
// not fit, so 12 copies take three rows. The height is the top margin of 10 plus 3 * 50 plus 2 *
// 5, which makes 170.
TEST_F(PrintDialogTest, SheetHeightFromTheCopies) {
  PrintLayoutParam *l = layout_.get();
  l->TYPE = LAYOUT_PAGINATION;
  l->SW = 600, l->OFS_LEFT = 10, l->OFS_RIGHT = 10, l->OFS_TOP = 10;
  l->DW = l->JW = 100, l->DH = l->JH = 50, l->DISX = 5, l->DISY = 5;
  l->NUM = 12;
  Run([](HWND dialog) {
    HWND tile = PageOf(dialog, PAGE_PAGINATION);
    SendMessageA(tile, WM_COMMAND, MAKEWPARAM(IDC_TILE_SH_FROM_COPIES, BN_CLICKED), 0);
    EXPECT_EQ(170.0f, Edited(dialog)->SH);
    EXPECT_EQ("170.00", TextOf(tile, IDC_TILE_SH));
    Press(dialog, IDCANCEL);
  });
}

TEST_F(PrintDialogTest, StripeBoxEnablesItsControlsAndPrerastUnavailableIsDisabled) {
  // -1 means that the option cannot be offered: its box is disabled, and OK gives back 0 instead
  // of -1.
  layout_->PRERAST = -1;
  int result = Run([](HWND dialog) {
    HWND option = PageOf(dialog, PAGE_OPTION);
    // Holds the labels beside the boxes as well as the boxes, since all of them must turn grey
    // together.
    const int controls[] = {1174, 1175, 1176, 1177, 1178, 1179, IDC_PRN_STRIPE_W, IDC_PRN_STRIPE_DIS,
                            IDC_PRN_STRIPE_DEN};
    for (int id : controls) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(option, id))) << id;
    Click(option, IDC_PRN_STRIPE);
    for (int id : controls) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(option, id))) << id;
    Click(option, IDC_PRN_STRIPE, false);
    for (int id : controls) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(option, id))) << id;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(PageOf(dialog, PAGE_PAGINATION), IDC_TILE_PRERAST)));
    Press(dialog, IDOK);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(5.0f, layout_->STRIPE_W) << "the stripe values stay";
  EXPECT_EQ(0, layout_->PRERAST);
}

// ---------------------------------------------------------------------
// Partition
// ---------------------------------------------------------------------

TEST_F(PrintDialogTest, PartitionCountsFollowSizeAndOverlap) {
  struct Case {
    float dw, dh, w, h, overlap;
    int xnum, ynum;
    const char *counts;
  } cases[] = {
      {1000, 500, 300, 300, 20, 4, 2, "4×2枚"},
      {1000, 500, 500, 500, 0, 2, 1, "2×1枚"},
      {1000, 500, 300, 300, 300, 0, 0, "分割できません"},
      {200, 30000, 200, 200, 0, 0, 0, "分割できません"},
  };
  layout_->TYPE = LAYOUT_PARTITION;
  Run([&](HWND dialog) {
    HWND div = PageOf(dialog, PAGE_PARTITION);
    // Points into the dialog's own record, so the data size can be changed without reopening. That
    // alone recalculates nothing; the edits typed below do.
    PrintLayoutParam *l = Edited(dialog);
    for (const Case &c : cases) {
      SCOPED_TRACE(c.counts);
      l->DW = l->JW = c.dw;
      l->DH = l->JH = c.dh;
      l->OVERLAP = -1;  // the box's value is always handed in as a change
      // Parts start every w - overlap. With 1000 wide data, parts of 300 and an overlap of 20 the
      // step is 280, and (1000 - 20) / 280 = 3.5 gives 4 columns. An overlap equal to the size
      // leaves a step of 0, which cannot be divided.
      Type(div, IDC_DIV_W, std::to_string(c.w).c_str());
      Type(div, IDC_DIV_H, std::to_string(c.h).c_str());
      Type(div, IDC_DIV_OVERLAP, std::to_string(c.overlap).c_str());
      EXPECT_EQ(c.xnum, l->XNUM);
      EXPECT_EQ(c.ynum, l->YNUM);
      // Here every part is selected; when no division is possible all three numbers are 0.
      EXPECT_EQ(c.xnum * c.ynum, l->SELNUM);
      EXPECT_EQ(c.counts, TextOf(div, IDC_DIV_COUNTS));
    }
    Press(dialog, IDCANCEL);
  });
}

// The pixel of a model point in the preview's client area.
POINT PixelOf(HWND preview, float x, float y) {
  RECT r;
  float sx, sy, scx, scy;
  jPreviewGetScopingRect(preview, &r);
  jPreviewGetScope(preview, &sx, &sy, &scx, &scy);
  // Model y grows upwards and pixel y downwards, so y is measured from the bottom edge of the
  // area. With sx = -10, a scale of 0.5 and the area's left edge at 20, x = 30 gives 20 + 40 * 0.5
  // = 40.
  return POINT{r.left + (LONG)lroundf((x - sx) * scx), r.bottom - (LONG)lroundf((y - sy) * scy)};
}

void ClickModel(HWND preview, float x, float y) {
  POINT p = PixelOf(preview, x, y);
  // Button down and up at the same pixel, so the preview sees a click and not a drag. The messages
  // go straight to the window; the real mouse pointer is not moved.
  SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

TEST_F(PrintDialogTest, PartsDeselectedInThePreviewAreGivenBackOnOk) {
  PrintLayoutParam *l = layout_.get();
  l->TYPE = LAYOUT_PARTITION;
  l->JW = l->DW = 1000, l->JH = l->DH = 500;
  int result = Run([](HWND dialog) {
    HWND preview = StateOf(dialog)->preview;
    ASSERT_TRUE(preview != NULL);
    EXPECT_EQ(8, jPreviewGetFrameNum(preview));
    PrintLayoutParam *e = Edited(dialog);
    // Already filled in while the dialog is open, so it is not OK that works out the parts.
    EXPECT_EQ(8, e->DIV_NUM);
    // Part 5: row 1, column 1.
    EXPECT_EQ((std::vector<float>{280, 280, 580, 580}), std::vector<float>(e->FRAME[5], e->FRAME[5] + 4));
    // Neighbours overlap, so the point must avoid the shared strips: part 5 covers x 280 to 580,
    // but below 300 it shares x with part 4 and from 560 on with part 6.
    ClickModel(preview, 400, 450);  // only in part 5 (row 1, column 1)
    ClickModel(preview, 100, 100);  // part 0
    EXPECT_EQ("6枚", TextOf(PageOf(dialog, PAGE_PARTITION), IDC_DIV_SELECTED));
    Press(dialog, IDOK);
  });
  ASSERT_EQ(1, result);
  EXPECT_EQ(8, l->DIV_NUM);
  EXPECT_EQ(6, l->SELNUM);
  EXPECT_EQ((std::vector<int>{0, 1, 1, 1, 1, 0, 1, 1}), std::vector<int>(l->SELECT, l->SELECT + 8));
}

// The machine is checked once on OK: a check that passes hands in every
// page, and one that fails keeps the dialog open with all its edits.
TEST_F(PrintDialogTest, OkChecksTheMachineOnceAndLosesNothing) {
  // SetUp has listed the machines by now, and the plug-in is expected to be loaded still; its
  // exports are reached by name.
  HMODULE plugin = GetModuleHandleA("DorvaskTestPlugin.dll");
  ASSERT_TRUE(plugin != NULL);
  auto opensLeft = (void (*)(int32_t))(void *)GetProcAddress(plugin, "PortPluginOpensLeft");
  ASSERT_TRUE(opensLeft != NULL);
  struct Case {
    // With 1, the check on OK uses up the only open, so a second check during the same OK would
    // fail and bring up the message box. With 0, the first check itself fails.
    int32_t opens;  // opens that succeed after the edits; -1 every one
    bool refused;   // the first OK is refused
  } cases[] = {{1, false}, {0, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.opens);
    Layout fresh = NewLayout();
    // The case before has confirmed its edits into layout_, so each case starts from the default
    // values again.
    memcpy(layout_.get(), fresh.get(), sizeof(PrintLayoutParam));
    PrintLayoutParam *l = layout_.get();
    l->TYPE = LAYOUT_PARTITION;
    l->JW = l->DW = 1000, l->JH = l->DH = 500;
    std::string seen;
    bool stayed = false;
    int result = Run([&](HWND dialog) {
      SetDlgItemTextA(PageOf(dialog, PAGE_OUTPUT), IDC_MCN_TITLE, "kept title");
      ClickModel(StateOf(dialog)->preview, 400, 450);  // part 5 off
      // Set after the edits, so that only the opens made by OK itself are counted against it.
      opensLeft(c.opens);
      {
        BoxCloser closer;
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        seen = BoxCloser::Seen();
      }
      stayed = IsWindow(dialog) && IsWindowVisible(dialog);
      opensLeft(-1);
      // A refused OK leaves the dialog open, and this second one must hand in the same edits. If
      // the first OK passed, the dialog is already gone.
      if (stayed) Press(dialog, IDOK);
    });
    // The count belongs to the whole process, so it is put back before an ASSERT can leave the
    // test.
    opensLeft(-1);
    EXPECT_EQ(c.refused, stayed);
    EXPECT_EQ(c.refused, seen.find("仮想デバイス、出力ポートの設定が行われていません。") != std::string::npos) << seen;
    ASSERT_EQ(1, result);
    EXPECT_STREQ("kept title", l->TITLE);
    EXPECT_EQ(8, l->DIV_NUM);
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 0, 1, 1}), std::vector<int>(l->SELECT, l->SELECT + 8));
  }
}

// 500 x 250 in parts of 300 x 300 gives two parts side by side. The first click turns part 0 off;
// the second would leave nothing to print and must have no effect.
TEST_F(PrintDialogTest, LastSelectedPartStaysSelected) {
  PrintLayoutParam *l = layout_.get();
  l->TYPE = LAYOUT_PARTITION;
  l->JW = l->DW = 500, l->JH = l->DH = 250, l->W = 300, l->H = 300, l->OVERLAP = 0;
  Run([](HWND dialog) {
    HWND preview = StateOf(dialog)->preview;
    ASSERT_EQ(2, jPreviewGetFrameNum(preview));
    ClickModel(preview, 100, 100);
    ClickModel(preview, 400, 100);
    EXPECT_EQ(0, jPreviewGetFrameFlag(preview, 0));
    EXPECT_EQ(1, jPreviewGetFrameFlag(preview, 1));
    Press(dialog, IDCANCEL);
  });
}

// Parts are numbered row by row. Turning 3 x 2 into 2 x 3 swaps row and column: old part 1 (row 0,
// column 1) becomes new part 2 (row 1, column 0), so the parts switched off move from 0 and 1 to 0
// and 2. Turning back must restore the first order.
TEST_F(PrintDialogTest, RotationTransposesThePartitionSelection) {
  PrintLayoutParam *l = layout_.get();
  l->TYPE = LAYOUT_PARTITION;
  l->JW = l->DW = 300, l->JH = l->DH = 200, l->W = l->H = 100, l->OVERLAP = 0;
  l->SELECT[0] = l->SELECT[1] = 0;
  Run([](HWND dialog) {
    HWND output = PageOf(dialog, PAGE_OUTPUT);
    PrintLayoutParam *e = Edited(dialog);
    ASSERT_EQ(3, e->XNUM);
    ASSERT_EQ(2, e->YNUM);
    Click(output, IDC_MCN_ROTATE);
    EXPECT_EQ(2, e->XNUM);
    EXPECT_EQ(3, e->YNUM);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 1, 1}), std::vector<int>(e->SELECT, e->SELECT + 6));
    HWND preview = StateOf(dialog)->preview;
    // The preview holds its own flags, which have to follow the record after the rotation.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(e->SELECT[i], jPreviewGetFrameFlag(preview, i)) << i;
    Click(output, IDC_MCN_ROTATE, false);
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1, 1}), std::vector<int>(e->SELECT, e->SELECT + 6));
    EXPECT_EQ(300.0f, e->DW);
    EXPECT_EQ(100.0f, e->W);
    Press(dialog, IDCANCEL);
  });
}

// ---------------------------------------------------------------------
// Preview
// ---------------------------------------------------------------------

// The preview's client pixels, painted now.
struct Picture {
  // Paints once, at construction, and keeps that picture: after a change to the layout a new
  // Picture is needed.
  explicit Picture(HWND preview) : preview(preview) {
    RECT c;
    GetClientRect(preview, &c);
    canvas.reset(new Canvas(c.right, c.bottom));
    PaintInto(preview, canvas.get());
  }
  COLORREF At(float x, float y) const {
    // Uses the preview's scope at the time of the call, so the view must not be zoomed or moved
    // between taking the picture and reading it.
    POINT p = PixelOf(preview, x, y);
    return canvas->At(p.x, p.y);
  }
  HWND preview;
  std::unique_ptr<Canvas> canvas;
};

// The 20 x 10 thumbnail is stretched over 100 x 50, five units per pixel, so the blue block covers
// x 20 to 45 and y -30 to -45. Mirrored it covers x 95 to 120, which is why (116, -34) is blue.
TEST_F(PrintDialogTest, PreviewOfASinglePage) {
  layout_->OFSX = 20, layout_->OFSY = 30;
  Run([](HWND dialog) {
    HWND preview = StateOf(dialog)->preview;
    Picture picture(preview);
    // The image spans x 20..120, y -30..-80; its blue corner is its top-left.
    EXPECT_EQ(kBlue, picture.At(24, -34));
    EXPECT_EQ(kRed, picture.At(100, -70));
    EXPECT_EQ(RGB(0xEE, 0xEE, 0xEE), picture.At(300, -300)) << "sheet";
    EXPECT_EQ(RGB(0x66, 0x66, 0x66), picture.At(200, 30)) << "background above the sheet";
    // Mirrored: the blue corner moves to the right end.
    Click(PageOf(dialog, PAGE_OUTPUT), IDC_MCN_REVERSE);
    Picture mirrored(preview);
    EXPECT_EQ(kBlue, mirrored.At(116, -34));
    EXPECT_EQ(kRed, mirrored.At(24, -34));
    Press(dialog, IDCANCEL);
  });
}

// After the turn the block's long side runs along y: it covers x 20 to 35 and y -105 to -130. The
// two red points lie beyond it, one along each side of the image.
TEST_F(PrintDialogTest, PreviewOfARotatedPage) {
  layout_->OFSX = 20, layout_->OFSY = 30;
  Run([](HWND dialog) {
    Click(PageOf(dialog, PAGE_OUTPUT), IDC_MCN_ROTATE);
    EXPECT_EQ(50.0f, Edited(dialog)->DW);
    Picture picture(StateOf(dialog)->preview);
    // Turned: the image spans x 20..70, y -30..-130; its top edge runs up
    // along x = 20 from its blue corner at (20, -130).
    EXPECT_EQ(kBlue, picture.At(24, -126));
    EXPECT_EQ(kRed, picture.At(24, -40));
    EXPECT_EQ(kRed, picture.At(60, -126));
    EXPECT_EQ(RGB(0xEE, 0xEE, 0xEE), picture.At(100, -126)) << "sheet beside the turned image";
    Press(dialog, IDCANCEL);
  });
}

TEST_F(PrintDialogTest, PreviewOfATwoByThreePartition) {
  PrintLayoutParam *l = layout_.get();
  l->TYPE = LAYOUT_PARTITION;
  l->JW = l->DW = 200, l->JH = l->DH = 300, l->W = l->H = 100, l->OVERLAP = 0;
  Run([](HWND dialog) {
    HWND preview = StateOf(dialog)->preview;
    PrintLayoutParam *e = Edited(dialog);
    ASSERT_EQ(2, e->XNUM);
    ASSERT_EQ(3, e->YNUM);
    EXPECT_EQ(4, jPreviewGetYGuideNum(preview));  // 0, 100, 200 and the data's end 300
    EXPECT_EQ(3, jPreviewGetXGuideNum(preview));  // 0, 100 and 200
    // Here y counts up from the data's bottom edge, so row 2 is the top row and part 4 covers x 0
    // to 100, y 200 to 300.
    ClickModel(preview, 60, 250);                 // part 4 (row 2, column 0) deselected
    EXPECT_EQ(0, jPreviewGetFrameFlag(preview, 4));
    Picture picture(preview);
    // A deselected part shows the image as it is, with its blue corner at
    // the data's top-left; the selected parts are tinted.
    EXPECT_EQ(kBlue, picture.At(10, 290));
    // Each thumbnail pixel is 10 units wide here, so the blue block ends at x = 50 and x = 75 is
    // red, still inside part 4.
    EXPECT_EQ(kRed, picture.At(75, 250));
    EXPECT_NE(kRed, picture.At(150, 250));
    EXPECT_NE(kRed, picture.At(60, 150));
    // The cuts: a guide line along y = 100 across the data, under the
    // parts' tint (within the rounding of one pixel row).
    POINT cut = PixelOf(preview, 150, 100);
    // Four rows off the cut the picture shows just the tinted image. It is read on both sides
    // first, so that the line is the only difference left to find.
    COLORREF tinted = picture.canvas->At(cut.x, cut.y + 4);
    EXPECT_EQ(tinted, picture.canvas->At(cut.x, cut.y - 4));
    int lines = 0;
    for (int dy = -1; dy <= 1; ++dy) lines += picture.canvas->At(cut.x, cut.y + dy) != tinted;
    // Rounding may place the line one row above or below the calculated one, so three rows are
    // searched, and exactly one must differ: none means no line, two a line too thick.
    EXPECT_EQ(1, lines);
    Press(dialog, IDCANCEL);
  });
}

// Each step changes the scale by 1.5: 4 gives 6, then 9, and the next 13.5 is held at 10. On the
// way out 0.06 would become 0.04 and is held at 0.05.
TEST_F(PrintDialogTest, ZoomStopsAtItsLimits) {
  Run([](HWND dialog) {
    HWND preview = StateOf(dialog)->preview;
    float sx, sy, scx, scy;
    jPreviewGetScope(preview, &sx, &sy, &scx, &scy);
    jPreviewSetScope(preview, sx, sy, 4, 4);
    std::vector<float> scales;
    for (int i = 0; i < 3; ++i) {
      SendMessageA(dialog, WM_COMMAND, CMD_ZOOM_IN, 0);
      jPreviewGetScope(preview, &sx, &sy, &scx, &scy);
      scales.push_back(scx);
    }
    EXPECT_EQ((std::vector<float>{6, 9, 10}), scales);
    jPreviewSetScope(preview, sx, sy, 0.06f, 0.06f);
    SendMessageA(dialog, WM_COMMAND, CMD_ZOOM_OUT, 0);
    jPreviewGetScope(preview, &sx, &sy, &scx, &scy);
    EXPECT_FLOAT_EQ(0.05f, scx);
    Press(dialog, IDCANCEL);
  });
}

TEST_F(PrintDialogTest, FittingTheImageToTheSheet) {
  // An image that already fits keeps 100 percent and leaves the scale flag off, so it is not
  // enlarged; one that is too big is scaled down and the flag is switched on.
  struct Case {
    float jw, jh;
    int scale, scflg;
  } cases[] = {{100, 50, 100, 0}, {800, 400, 50, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scale);
    // Original and data size are set alike, so the image is neither scaled nor turned when the
    // dialog opens.
    layout_->JW = layout_->DW = c.jw;
    layout_->JH = layout_->DH = c.jh;
    Run([&](HWND dialog) {
      SendMessageA(PageOf(dialog, PAGE_SINGLE), WM_COMMAND, MAKEWPARAM(IDC_SGL_FIT_IMAGE, BN_CLICKED), 0);
      EXPECT_EQ(c.scale, Edited(dialog)->SCALE);
      EXPECT_EQ(c.scflg, Edited(dialog)->SCFLG);
      EXPECT_EQ(std::to_string(c.scale), TextOf(PageOf(dialog, PAGE_SINGLE), IDC_SGL_SCALE));
      Press(dialog, IDCANCEL);
    });
  }
}

TEST_F(PrintDialogTest, DialogReopensWhereItWasClosed) {
  RECT moved = {};
  Run([&](HWND dialog) {
    SetWindowPos(dialog, NULL, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Read back instead of trusting 37, 41, in case the window manager has placed the dialog
    // elsewhere.
    GetWindowRect(dialog, &moved);
    Press(dialog, IDCANCEL);
  });
  RECT reopened = {};
  // The first run was closed with Cancel, so the position is kept even when the edits are dropped.
  Run([&](HWND dialog) {
    GetWindowRect(dialog, &reopened);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(moved.left, reopened.left);
  EXPECT_EQ(moved.top, reopened.top);
}

}  // namespace
