// The settings editor dialog driven through its commands: check marks,
// moves among children and keys, deletion, OK and Cancel, its remembered
// rectangle and its language variants.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include "base.h"
#include "dialog_driver.h"
#include "test_util.h"

namespace {

using dialog_driver::Press;
using Lines_ = std::vector<std::string>;

// Control ids of the list and its buttons. Command sends the button ids straight to the dialog as
// clicks.
const int kList = 1000, kTop = 1001, kBottom = 1002, kDown = 1003, kUp = 1004, kDelete = 1005;

HWND List(HWND dialog) { return GetDlgItem(dialog, kList); }

// The name is in column 1, hence iSubItem. The buffer holds 63 characters and a longer name would
// be cut. A row that does not exist gives an empty string.
std::string RowName(HWND dialog, int row) {
  char text[64] = "";
  LVITEMA item = {};
  item.iSubItem = 1;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(List(dialog), LVM_GETITEMTEXTA, (WPARAM)row, (LPARAM)&item);
  return text;
}

std::vector<std::string> RowNames(HWND dialog) {
  std::vector<std::string> names;
  int n = (int)SendMessageA(List(dialog), LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) names.push_back(RowName(dialog, i));
  return names;
}

// State image of a row: 2 ticked, 1 unticked, 0 no check box.
int Mark(HWND dialog, int row) {
  // The list keeps the state image's index in bits 12 to 15, so a ticked row returns 0x2000, and
  // shifted by 12 that is 2.
  return (int)(SendMessageA(List(dialog), LVM_GETITEMSTATE, (WPARAM)row, LVIS_STATEIMAGEMASK) >> 12);
}

void SetMark(HWND dialog, int row, int image) {
  LVITEMA item = {};
  // The mask limits the change to the check mark; the row's selection and focus stay as they are.
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(image);
  SendMessageA(List(dialog), LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
}

void Select(HWND dialog, int row) {
  LVITEMA item = {};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(List(dialog), LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
}

// Starting from -1 includes row 0 in the search. The result is -1 when no row is selected.
int Selected(HWND dialog) { return (int)SendMessageA(List(dialog), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); }

// A button pressed and handled at once (the script runs inside the dialog).
void Command(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Runs the script while jRegsEditDlg is showing its modal dialog and returns the editor's result.
// The script has to press OK or Cancel at its end, or the dialog stays open.
int RunEditor(HREGS store, std::function<void(HWND)> script, const char *caption = "Devices") {
  return dialog_driver::Run(std::move(script), [&] { return jRegsEditDlg(NULL, store, caption); });
}

// A child without a STATUS is ticked and one with STATUS = 1 is unticked, so A and C start ticked
// and B does not.
const Lines_ kList3 = {"<LIST>", "    <A>", "    </A>", "    <B>:STATUS = 1", "    </B>", "    <C>", "    </C>", "</LIST>"};

TEST(RegsEdit, ShowsMarksAndMovesToTheTop) {
  HREGS store = StoreWithLines(kList3);
  // The editor lists the children of the store's current directory, so the directory is opened
  // first.
  ASSERT_EQ(jRegsOpenDirectory(store, "\\LIST"), 1);
  std::vector<std::string> names;
  std::vector<int> marks;
  std::string caption;
  // -2 is a value that Selected does not return (it gives -1 for no row), so it would show that
  // the script had not run.
  int selectedAfterTop = -2;
  std::vector<std::string> afterTop, afterUp;
  // Taken with the store already open and compared before it is closed, so only memory that the
  // editor keeps would count.
  DWORD live = jMemGetMemorySize(1);
  int result = RunEditor(store, [&](HWND d) {
    caption = dialog_driver::Text(d);
    names = RowNames(d);
    for (int i = 0; i < 3; ++i) marks.push_back(Mark(d, i));
    Select(d, 2);
    Command(d, kTop);
    afterTop = RowNames(d);
    selectedAfterTop = Selected(d);
    // The moved row is at index 0 by now; selecting it again makes the following "up" a move past
    // the first row.
    Select(d, 0);
    Command(d, kUp);
    afterUp = RowNames(d);
    Press(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(caption, "Devices");
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(marks, (std::vector<int>{2, 1, 2})) << "A ticked, B unticked, C ticked";
  EXPECT_EQ(afterTop, (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(selectedAfterTop, 0);
  EXPECT_EQ(afterUp, afterTop) << "up on the first row does nothing";
  // The store follows the list's new order, and B carries its STATUS along.
  EXPECT_EQ(Lines(store), (Lines_{"<LIST>", "    <C>", "    </C>", "    <A>", "    </A>", "    <B>:STATUS = 1",
                                  "    </B>", "</LIST>"}));
  EXPECT_STREQ(store->currentDir, "\\LIST") << "the current directory is the one it had before";
  EXPECT_EQ(jMemGetMemorySize(1), live) << "the editor frees its lists";
  jRegsClose(store);
}

TEST(RegsEdit, OkAndCancelBothStoreTheMarks) {
  // The two buttons differ only in the returned value; the expected lines are the same for both.
  struct Case {
    int button, result;
  } cases[] = {{IDOK, 1}, {IDCANCEL, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.button);
    HREGS store = StoreWithLines(kList3);
    jRegsOpenDirectory(store, "\\LIST");
    int result = RunEditor(store, [&](HWND d) {
      // Unticking writes STATUS = 1 after the name, and ticking removes it again, so A and B swap
      // their forms while C stays as it was.
      SetMark(d, 0, 1);  // untick A
      SetMark(d, 1, 2);  // tick B
      Press(d, c.button);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Lines(store), (Lines_{"<LIST>", "    <A>:STATUS = 1", "    </A>", "    <B>", "    </B>", "    <C>",
                                    "    </C>", "</LIST>"}));
    jRegsClose(store);
  }
}

TEST(RegsEdit, DeleteIsImmediate) {
  // B holds a key and a nested block, to show that the whole block goes and not just its opening
  // and closing lines.
  HREGS store = StoreWithLines({"<L>", "    <A>", "    </A>", "    <B>", "        x = 1", "        <Z>", "        </Z>",
                                "    </B>", "    <C>:STATUS = 1", "    </C>", "</L>"});
  jRegsOpenDirectory(store, "\\L");
  std::vector<std::string> rows;
  std::vector<int> marks;
  int selected = -2;
  int result = RunEditor(store, [&](HWND d) {
    Select(d, 1);
    Command(d, kDelete);
    rows = RowNames(d);
    marks = {Mark(d, 0), Mark(d, 1)};
    selected = Selected(d);
    // The first deletion leaves no row selected. If C had become selected instead, this command
    // would remove it and the expected lines would not match.
    Command(d, kDelete);  // nothing selected: nothing happens
    // The deletion is already in the store, so Cancel does not bring B back.
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(rows, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(marks, (std::vector<int>{2, 1})) << "the marks close up with the rows";
  EXPECT_EQ(selected, -1);
  EXPECT_EQ(Lines(store), (Lines_{"<L>", "    <A>", "    </A>", "    <C>:STATUS = 1", "    </C>", "</L>"}));
  jRegsClose(store);
}

// A child's name is a name, never a path: "..", "..X" and "A\B" reach
// their own block and nothing else.
TEST(RegsEdit, NamesThatLookLikePathsReachTheirOwnBlock) {
  // An empty dir stands for the root, and row is the child's index in the list. Each start has a
  // neighbour that a path reading would hit: from \L, ".." would lead to the parent, "..A" to the
  // sibling A, and "A\B" to a block B inside A.
  struct Case {
    const char *name;
    Lines_ start;
    const char *dir;
    int row;
    Lines_ expected;
  } cases[] = {
      {"\"..\" at the top", {"<..>", "</..>", "<A>", "    k = 1", "</A>"}, "", 0, {"<A>", "    k = 1", "</A>"}},
      {"\"..\" inside a directory",
       {"<L>", "    <..>", "    </..>", "    <A>", "    </A>", "</L>", "<M>", "</M>"},
       "\\L",
       0,
       {"<L>", "    <A>", "    </A>", "</L>", "<M>", "</M>"}},
      {"\"..X\" beside X",
       {"<L>", "    <A>", "    </A>", "    <..A>", "    </..A>", "</L>"},
       "\\L",
       1,
       {"<L>", "    <A>", "    </A>", "</L>"}},
      {"a name with a backslash",
       {"<L>", "    <A\\B>", "    </A\\B>", "    <A>", "    </A>", "</L>"},
       "\\L",
       0,
       {"<L>", "    <A>", "    </A>", "</L>"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HREGS store = StoreWithLines(c.start);
    // The root needs no opening, as the store starts there. Its currentDir then reads as a single
    // backslash.
    if (*c.dir) ASSERT_EQ(jRegsOpenDirectory(store, c.dir), 1);
    RunEditor(store, [&](HWND d) {
      Select(d, c.row);
      Command(d, kDelete);
      Press(d, IDCANCEL);
    });
    EXPECT_EQ(Lines(store), c.expected);
    EXPECT_STREQ(store->currentDir, *c.dir ? c.dir : "\\");
    jRegsClose(store);
  }
  // The check marks of such children are their own, read and stored.
  HREGS store = StoreWithLines({"<L>", "    <..>:STATUS = 1", "    </..>", "    <..A>", "    </..A>", "    <A>",
                                "    </A>", "</L>"});
  jRegsOpenDirectory(store, "\\L");
  std::vector<int> marks;
  RunEditor(store, [&](HWND d) {
    // The plain child A is there as a control: its mark is read but not changed, and it must not
    // pick up the change made to "..A".
    marks = {Mark(d, 0), Mark(d, 1), Mark(d, 2)};
    SetMark(d, 0, 2);
    SetMark(d, 1, 1);
    Press(d, IDOK);
  });
  EXPECT_EQ(marks, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(Lines(store), (Lines_{"<L>", "    <..>", "    </..>", "    <..A>:STATUS = 1", "    </..A>", "    <A>",
                                  "    </A>", "</L>"}));
  jRegsClose(store);
}

// Children among keys: top and bottom pass the keys, up and down carry the
// block over the neighbour and every key between.
TEST(RegsEdit, MovesAmongKeys) {
  // The order is k1, A, k2, B, k3, so there is a key before, between and after the two blocks.
  const Lines_ start = {"<D>",      "    k1 = 1", "    <A>", "    </A>",    "    k2 = 2",
                        "    <B>", "        b = 1", "    </B>", "    k3 = 3", "</D>"};
  struct Case {
    const char *name;
    // A row of -1 means that nothing is selected.
    int row, button;
    Lines_ expected;
  } cases[] = {
      {"B to the top", 1, kTop,
       {"<D>", "    <B>", "        b = 1", "    </B>", "    k1 = 1", "    <A>", "    </A>", "    k2 = 2", "    k3 = 3",
        "</D>"}},
      {"A to the bottom", 0, kBottom,
       {"<D>", "    k1 = 1", "    k2 = 2", "    <B>", "        b = 1", "    </B>", "    k3 = 3", "    <A>", "    </A>",
        "</D>"}},
      {"B up", 1, kUp,
       {"<D>", "    k1 = 1", "    <B>", "        b = 1", "    </B>", "    <A>", "    </A>", "    k2 = 2", "    k3 = 3",
        "</D>"}},
      {"A down", 0, kDown,
       {"<D>", "    k1 = 1", "    k2 = 2", "    <B>", "        b = 1", "    </B>", "    <A>", "    </A>", "    k3 = 3",
        "</D>"}},
      {"A up", 0, kUp, start},
      {"B down", 1, kDown, start},
      {"B to the bottom", 1, kBottom, start},
      {"nothing selected", -1, kTop, start},
  };
  // A move up puts the block directly before its neighbour: B goes in front of A and k2 ends up
  // behind both. A move down puts it directly after, so A lands between B and k3. B is already the
  // last child, so "to the bottom" leaves it before k3, although A sent to the bottom passes k3 as
  // well.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HREGS store = StoreWithLines(start);
    jRegsOpenDirectory(store, "\\D");
    RunEditor(store, [&](HWND d) {
      if (c.row >= 0) Select(d, c.row);
      Command(d, c.button);
      Press(d, IDOK);
    });
    EXPECT_EQ(Lines(store), c.expected);
    EXPECT_STREQ(store->currentDir, "\\D");
    jRegsClose(store);
  }
}

TEST(RegsEdit, OtherStatesSurviveAndRootWorks) {
  // States other than 1 are not tick marks. They have no check box, and OK must write them back
  // unchanged rather than turn them into ticked or unticked. No directory is opened, so this also
  // edits the root.
  HREGS store = StoreWithLines({"<A>:STATUS = 2", "</A>", "<B>:STATUS = 7", "</B>", "<C>", "</C>"});
  int mark = -1;
  int result = RunEditor(store, [&](HWND d) {
    mark = Mark(d, 0);
    Select(d, 2);
    Command(d, kTop);
    Press(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(mark, 0) << "state 2 shows no check box";
  EXPECT_EQ(Lines(store), (Lines_{"<C>", "</C>", "<A>:STATUS = 2", "</A>", "<B>:STATUS = 7", "</B>"}));
  jRegsClose(store);
}

TEST(RegsEdit, ReopensWhereItWasClosed) {
  HREGS store = StoreWithLines(kList3);
  RECT moved = {}, reopened = {};
  RunEditor(store, [&](HWND d) {
    RECT r;
    GetWindowRect(d, &r);
    // Both position and size are changed, by 20 and 10 pixels, so that a dialog restoring only its
    // corner would fail on right or bottom.
    SetWindowPos(d, NULL, 37, 41, r.right - r.left + 20, r.bottom - r.top + 10, SWP_NOZORDER);
    // The rectangle is read back rather than computed, so the comparison uses what the window
    // really got.
    GetWindowRect(d, &moved);
    Press(d, IDOK);
  });
  RunEditor(store, [&](HWND d) {
    GetWindowRect(d, &reopened);
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(reopened.left, 37);
  EXPECT_EQ(reopened.top, 41);
  EXPECT_EQ(reopened.right, moved.right);
  EXPECT_EQ(reopened.bottom, moved.bottom);
  jRegsClose(store);
}

TEST(RegsEdit, RefusedStores) {
  // Without a store no dialog may open, since no script is running here to close it.
  EXPECT_EQ(jRegsEditDlg(NULL, NULL, "x"), 0);
  // The event log's handle text is taken like any store.
  int result = RunEditor(REGS_EVENT_LOG, [](HWND d) { Press(d, IDCANCEL); });
  // This 0 is the result of pressing Cancel, so the dialog did open.
  EXPECT_EQ(result, 0);
}

TEST(RegsEdit, EnglishTemplate) {
  BaseCopy base({{"Base.oem", std::string("E\r\nenglish\r\n")}});
  auto open = base.Get<HREGS(const char *)>("jRegsOpen");
  auto close = base.Get<int(HREGS)>("jRegsClose");
  auto edit = base.Get<int(HWND, HREGS, const char *)>("jRegsEditDlg");
  // The store is opened, edited and closed through the same library copy, so its handle stays with
  // the code that made it.
  HREGS store = open((base / "list.rgs").c_str());
  std::string caption, cancel, header;
  // The driver is called directly, because RunEditor would call the test's own jRegsEditDlg and
  // not the one of this copy.
  int result = dialog_driver::Run(
      [&](HWND d) {
        caption = dialog_driver::Text(d);
        cancel = dialog_driver::Text(GetDlgItem(d, IDCANCEL));
        char text[64] = "";
        LVCOLUMNA column = {};
        // Only the fields named in the mask are filled in, so without LVCF_TEXT the header text
        // would stay empty.
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = sizeof text;
        SendMessageA(List(d), LVM_GETCOLUMNA, 1, (LPARAM)&column);
        header = text;
        Press(d, IDOK);
      },
      [&] { return edit(NULL, store, "Printers"); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(caption, "Printers");
  EXPECT_EQ(cancel, "CANCEL");
  EXPECT_EQ(header, "name");
  close(store);
}

}  // namespace
