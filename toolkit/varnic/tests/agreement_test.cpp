// The skinned controls and the system's own answer the same messages alike
// where a program may use either: one table of message steps per control,
// run against both, the answers compared step by step.
#include "control_util.h"
#include <string>

namespace {

// One step: a name and what the control answers (a number or a text).
struct Step {
  // Passed to SCOPED_TRACE in Compare, so a failed comparison names its step.
  const char *name;
  std::function<std::string(HWND)> run;
};

// The cast gives std::to_string one fixed overload, whatever width LRESULT has in the build; an
// answer of -1 prints as "-1".
std::string Number(LRESULT value) { return std::to_string((long long)value); }

// A message whose answer the two controls need not share (the toolkit's is
// fixed where the system's varies): only its effect is compared afterwards.
std::function<std::string(HWND)> Effect(UINT message, WPARAM wParam, LPARAM lParam) {
  // The arguments are captured by value, as the lambda runs long after Effect has returned. An
  // lParam that is a pointer must still point to live data when Compare runs.
  return [=](HWND control) {
    SendMessageA(control, message, wParam, lParam);
    // An empty text from both controls makes this step equal by itself; the query steps after it
    // in the table show whether the message took effect.
    return std::string();
  };
}

// A state query answered as any non-zero value for yes.
std::function<std::string(HWND)> Truth(UINT message, WPARAM wParam) {
  return [=](HWND control) {
    // Any non-zero answer becomes "yes", so one control may answer 1 and the other a state bit
    // without a mismatch.
    return std::string(SendMessageA(control, message, wParam, 0) ? "yes" : "no");
  };
}

// Builds on ControlTest's cleared design store: the skinned control gets a store that is open but
// has no keys set here, so what is compared is message behaviour and not a particular look.
class AgreementTest : public ControlTest {
 protected:
  // Runs every step on the skinned control and on the system control.
  void Compare(const std::function<HWND(HREGS)> &create, const std::vector<Step> &steps) {
    // One create function makes both controls, so they differ in nothing but the design argument;
    // NULL asks for the system's own control.
    HWND skinned = create(design_), system = create(NULL);
    ASSERT_NE(nullptr, skinned);
    ASSERT_NE(nullptr, system);
    // Guards the test itself: if create ignored the design, two controls of one class would be
    // compared and every step would agree without proving anything.
    ASSERT_NE(ClassOf(skinned), ClassOf(system));
    for (const Step &step : steps) {
      SCOPED_TRACE(step.name);
      // Both controls take a step before the next one starts, and their state carries over from
      // step to step, so the order of a table matters. The system's answer is the expected value.
      EXPECT_EQ(step.run(system), step.run(skinned));
    }
  }
};

TBBUTTON Button(int command, BYTE style, BYTE state = TBSTATE_ENABLED) {
  TBBUTTON b = {};
  // Image and string are set to -1 because the zero left by the initialiser would name the first
  // image and the first string.
  b.iBitmap = -1;
  b.idCommand = command;
  b.fsState = state;
  b.fsStyle = style;
  b.iString = -1;
  return b;
}

TEST_F(AgreementTest, StatusBar) {
  auto send = [](UINT message, WPARAM wParam, LPARAM lParam) {
    return [=](HWND bar) { return Number(SendMessageA(bar, message, wParam, lParam)); };
  };
  auto text = [](int part) {
    return [part](HWND bar) {
      // Starts empty, so a control that writes nothing yields a defined text to compare.
      char buffer[64] = "";
      // The answer packs the length in the low word and the drawing type in the high word, so
      // Number(r) compares both. "page 2" set with 0x0100 (no borders) gives 0x01000006, printed
      // as 16777222.
      LRESULT r = SendMessageA(bar, SB_GETTEXTA, part, (LPARAM)buffer);
      return Number(r) + ":" + buffer;
    };
  };
  // Right edges in client coordinates; -1 runs the last part to the end of the bar. In the 600
  // wide bar the parts are 0-100, 100-250 and 250 to the end.
  static const int kEdges[] = {100, 250, -1};
  std::vector<Step> steps = {
      {"set parts", send(SB_SETPARTS, 3, (LPARAM)kEdges)},
      {"get parts",
       [](HWND bar) {
         // Room for one edge more than the three parts set before; the answer is the number of
         // parts, not the number of edges copied.
         int edges[4] = {0, 0, 0, 0};
         LRESULT n = SendMessageA(bar, SB_GETPARTS, 4, (LPARAM)edges);
         return Number(n) + ":" + Number(edges[0]) + "," + Number(edges[1]) + "," +
                Number(edges[2]);
       }},
      {"set text 0", send(SB_SETTEXTA, 0, (LPARAM) "ready")},
      {"set text 1 without borders", send(SB_SETTEXTA, 0x0101, (LPARAM) "page 2")},
      {"set text 2 popped out", send(SB_SETTEXTA, 0x0202, (LPARAM) "\x83\x65\x83\x58\x83\x67")},
      {"text 0", text(0)},
      {"text 1", text(1)},
      {"text 2", text(2)},
      {"length 1", send(SB_GETTEXTLENGTHA, 1, 0)},
      {"is simple", send(SB_ISSIMPLE, 0, 0)},
      {"simple on", Effect(SB_SIMPLE, 1, 0)},
      {"is simple now", send(SB_ISSIMPLE, 0, 0)},
      {"simple off", Effect(SB_SIMPLE, 0, 0)},
      {"is simple after", send(SB_ISSIMPLE, 0, 0)},
      {"one part",
       [](HWND bar) {
         // A local is enough here, as the message is sent and handled before the lambda returns.
         // The second message passes no array and asks for the count alone.
         int edge = -1;
         return Number(SendMessageA(bar, SB_SETPARTS, 1, (LPARAM)&edge)) + ":" +
                Number(SendMessageA(bar, SB_GETPARTS, 0, 0));
       }},
      {"icon of part 0",
       [](HWND bar) {
         // LoadIcon with a NULL instance returns a shared system icon, which must not be
         // destroyed. Further down the handle is reduced to "icon" or "none", so its value plays
         // no part.
         LRESULT set = SendMessageA(bar, SB_SETICON, 0, (LPARAM)LoadIcon(NULL, IDI_APPLICATION));
         HICON icon = (HICON)SendMessageA(bar, SB_GETICON, 0, 0);
         return Number(set) + ":" + (icon ? "icon" : "none");
       }},
  };
  Compare(
      [&](HREGS design) {
        HWND bar = jCreateStatusWindowEx(0, WS_CHILD | WS_VISIBLE, parent_, 5,
                                         GetModuleHandleA(NULL), design);
        // The creation call takes no size, so both bars are given the same one here before the
        // steps run.
        MoveWindow(bar, 0, 0, 600, 24, FALSE);
        return bar;
      },
      steps);
}

TEST_F(AgreementTest, Toolbar) {
  auto send = [](UINT message, WPARAM wParam, LPARAM lParam) {
    return [=](HWND bar) { return Number(SendMessageA(bar, message, wParam, lParam)); };
  };
  // Indices at the start: 10 is 0, 11 is 1, the separator 2, 12 is 3, 13 is 4 and 14 is 5. 12 and
  // 13 stand next to each other and form one check group, so checking 12 must release 13.
  static const TBBUTTON kButtons[] = {Button(10, BTNS_BUTTON),     Button(11, BTNS_CHECK),
                                      Button(0, BTNS_SEP),         Button(12, BTNS_CHECKGROUP),
                                      Button(13, BTNS_CHECKGROUP), Button(14, BTNS_DROPDOWN)};
  // Goes in before index 1, giving 10, 20, 11, separator, 12, 13, 14. Deleting index 0 then brings
  // 20 to index 0, and moving 0 to 3 gives 11, separator, 12, 20, 13, 14.
  static const TBBUTTON kInserted = Button(20, BTNS_BUTTON);
  // The structure size has to be sent before the first button is added, since the control uses it
  // to tell which TBBUTTON layout the caller was built with.
  std::vector<Step> steps = {
      {"struct size", send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0)},
      {"add buttons", send(TB_ADDBUTTONSA, 6, (LPARAM)kButtons)},
      {"count", send(TB_BUTTONCOUNT, 0, 0)},
      {"index of 13", send(TB_COMMANDTOINDEX, 13, 0)},
      {"index of 99", send(TB_COMMANDTOINDEX, 99, 0)},
      {"check 11", send(TB_CHECKBUTTON, 11, 1)},
      {"is 11 checked", Truth(TB_ISBUTTONCHECKED, 11)},
      {"check 13", send(TB_CHECKBUTTON, 13, 1)},
      {"check 12", send(TB_CHECKBUTTON, 12, 1)},
      {"is 13 still checked", Truth(TB_ISBUTTONCHECKED, 13)},
      {"disable 10", send(TB_ENABLEBUTTON, 10, 0)},
      {"is 10 enabled", Truth(TB_ISBUTTONENABLED, 10)},
      {"state of 10", send(TB_GETSTATE, 10, 0)},
      {"press 14", send(TB_PRESSBUTTON, 14, 1)},
      {"is 14 pressed", Truth(TB_ISBUTTONPRESSED, 14)},
      {"hide 11", send(TB_HIDEBUTTON, 11, 1)},
      {"is 11 hidden", Truth(TB_ISBUTTONHIDDEN, 11)},
      {"state of 11", send(TB_GETSTATE, 11, 0)},
      {"set state of 11", send(TB_SETSTATE, 11, TBSTATE_ENABLED)},
      {"insert before 1", send(TB_INSERTBUTTONA, 1, (LPARAM)&kInserted)},
      {"button 1",
       [](HWND bar) {
         TBBUTTON b = {};
         LRESULT r = SendMessageA(bar, TB_GETBUTTON, 1, (LPARAM)&b);
         return Number(r) + ":" + Number(b.idCommand) + "," + Number(b.fsStyle) + "," +
                Number(b.fsState);
       }},
      {"delete 0", send(TB_DELETEBUTTON, 0, 0)},
      {"index of 20", send(TB_COMMANDTOINDEX, 20, 0)},
      {"move 0 to 3", send(TB_MOVEBUTTON, 0, 3)},
      {"index of 20 moved", send(TB_COMMANDTOINDEX, 20, 0)},
      {"bitmap of 12",
       [](HWND bar) {
         // The answer of the change is dropped; the image index read back is what gets compared.
         SendMessageA(bar, TB_CHANGEBITMAP, 12, 3);
         return Number(SendMessageA(bar, TB_GETBITMAP, 12, 0));
       }},
      {"strings",
       [](HWND bar) {
         // The list ends with a double zero: one is written in the literal, the other is the
         // literal's own terminator. The answer is the index of the first string added.
         LRESULT first = SendMessageA(bar, TB_ADDSTRINGA, 0, (LPARAM) "Open\0Save\0");
         char buffer[16] = "";
         // The low word is the buffer size and the high word the string index, so index 1 asks for
         // "Save".
         LRESULT n = SendMessageA(bar, TB_GETSTRINGA, MAKEWPARAM(sizeof buffer, 1), (LPARAM)buffer);
         return Number(first) + ":" + Number(n) + ":" + buffer;
       }},
      {"extended style",
       [](HWND bar) {
         // A mask of 0 in wParam lets lParam replace the whole set of extended styles. The read
         // below is masked to the one bit, so other styles cannot cause a mismatch.
         SendMessageA(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
         return Number(SendMessageA(bar, TB_GETEXTENDEDSTYLE, 0, 0) & TBSTYLE_EX_MIXEDBUTTONS);
       }},
      {"hot item", send(TB_GETHOTITEM, 0, 0)},
      {"button info",
       [](HWND bar) {
         TBBUTTONINFOA info = {};
         info.cbSize = sizeof info;
         info.dwMask = TBIF_STATE | TBIF_STYLE;
         // Without TBIF_BYINDEX in the mask, 13 is a command id and not a position; the answer is
         // the button's index, which the moves above have influenced.
         LRESULT r = SendMessageA(bar, TB_GETBUTTONINFOA, 13, (LPARAM)&info);
         return Number(r) + ":" + Number(info.fsState) + "," + Number(info.fsStyle);
       }},
  };
  Compare(
      [&](HREGS design) {
        // CCS_NORESIZE keeps the given 600 x 40, where a toolbar would otherwise size itself to
        // its parent.
        return jCreateToolbarWindowEx(0, WS_CHILD | WS_VISIBLE | CCS_NORESIZE, 0, 0, 600, 40,
                                      parent_, 9, GetModuleHandleA(NULL), design);
      },
      steps);
}

TEST_F(AgreementTest, TabControl) {
  auto send = [](UINT message, WPARAM wParam, LPARAM lParam) {
    return [=](HWND tab) { return Number(SendMessageA(tab, message, wParam, lParam)); };
  };
  auto insert = [](int index, const char *text) {
    return [=](HWND tab) {
      TCITEMA item = {};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = (LPSTR)text;
      // The value follows the index used at insertion, not the final position. After the three
      // inserts the strip is Done (0), Jobs (0), Queue (10).
      item.lParam = index * 10;
      return Number(SendMessageA(tab, TCM_INSERTITEMA, index, (LPARAM)&item));
    };
  };
  auto item = [](int index, int size) {
    return [=](HWND tab) {
      char buffer[64] = "";
      TCITEMA get = {};
      get.mask = TCIF_TEXT | TCIF_PARAM;
      get.pszText = buffer;
      // A size of 3 leaves room for two characters and the terminator, which makes "item 1 cut" a
      // test of shortened texts.
      get.cchTextMax = size;
      LRESULT r = SendMessageA(tab, TCM_GETITEMA, index, (LPARAM)&get);
      // For an index that does not exist the parameter is reported as 0, so the text does not
      // depend on what a failed call left in the structure.
      return Number(r) + ":" + buffer + ":" + Number(r ? get.lParam : 0);
    };
  };
  // "select 2" brings both controls to the same selection; from there on the previous index that
  // TCM_SETCURSEL answers can be compared, so "select 1" should answer 2.
  std::vector<Step> steps = {
      {"count", send(TCM_GETITEMCOUNT, 0, 0)},
      {"insert 0", insert(0, "Jobs")},
      {"insert 1", insert(1, "Queue")},
      {"insert 0 again", insert(0, "Done")},
      {"count now", send(TCM_GETITEMCOUNT, 0, 0)},
      {"select 2", Effect(TCM_SETCURSEL, 2, 0)},  // the system selects a first tab itself
      {"select 1", send(TCM_SETCURSEL, 1, 0)},
      {"selected", send(TCM_GETCURSEL, 0, 0)},
      {"select 9", send(TCM_SETCURSEL, 9, 0)},
      {"item 0", item(0, 64)},
      {"item 1 cut", item(1, 3)},
      {"item 5", item(5, 64)},
      {"set item 2",
       [](HWND tab) {
         TCITEMA set = {};
         // The mask names the text alone, so the tab's lParam of 10 must survive; the "item 2"
         // step reads both back.
         set.mask = TCIF_TEXT;
         set.pszText = (LPSTR) "A longer text";
         return Number(SendMessageA(tab, TCM_SETITEMA, 2, (LPARAM)&set));
       }},
      {"item 2", item(2, 64)},
      {"delete 0", send(TCM_DELETEITEM, 0, 0)},
      {"delete 5", send(TCM_DELETEITEM, 5, 0)},
      {"item 0 after delete", item(0, 64)},
      {"image list",
       [](HWND tab) {
         HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24, 1, 0);
         SendMessageA(tab, TCM_SETIMAGELIST, 0, (LPARAM)list);
         // Each control gets an image list of its own, so the handles differ between the two runs
         // and just the comparison with the own handle is reported.
         return std::string(SendMessageA(tab, TCM_GETIMAGELIST, 0, 0) == (LRESULT)list ? "kept"
                                                                                       : "lost");
       }},
      {"delete all", send(TCM_DELETEALLITEMS, 0, 0)},
      {"count at the end", send(TCM_GETITEMCOUNT, 0, 0)},
  };
  Compare(
      [&](HREGS design) {
        return jCreateTabCtrlWindowEx(0, WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, parent_, 7,
                                      GetModuleHandleA(NULL), design);
      },
      steps);
}

}  // namespace
