// The map editor window: entries added, changed and deleted through its
// fields change the map in place; bad fields get a message and change
// nothing; the preview colours come from the caller's callback.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "dialog_driver.h"
#include "pigmara.h"

namespace {

enum { kList = 100, kName = 101, kInput = 102, kOutput = 103, kAdd = 104, kChange = 105, kDelete = 106 };

// Set to zero by a test just before the redraw it wants to observe.
int gPreviewCalls = 0;
uint32_t Preview(const int16_t *values, int32_t count, int32_t maximum) {
  ++gPreviewCalls;
  // Gives a colour other than 0 only when the editor passes four values and the map's scale of 255
  // as maximum.
  return values && count == 4 && maximum == 255 ? 0x0000FF : 0;
}

struct EditorHost {
  HWND parent;
  // Owned by the host; the editor changes this same map, so tests can check its edits through the
  // jPigmara calls.
  HPIGMARA map;
  HWND editor;
  EditorHost() {
    parent = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, NULL, NULL,
                             GetModuleHandleA(NULL), NULL);
    map = jPigmaraOpen(3, 4, 255, "R,G,B", "C,M,Y,K/W");
    editor = jPigmaraEditWindow(parent, map, Preview, "Spot files (*.spd)|*.spd|");
    // The constructor only skips a missing editor; each test asserts on it, since ASSERT macros
    // cannot be used in a constructor.
    if (editor) MoveWindow(editor, 0, 0, 480, 360, TRUE);
  }
  ~EditorHost() {
    // The window is destroyed before the map is closed, as the editor was given that map to work
    // on.
    DestroyWindow(parent);
    jPigmaraClose(map);
  }
  // Fills the fields and presses a button; the messages shown meanwhile.
  int Apply(const char *name, const char *input, const char *output, int button) {
    SetDlgItemTextA(editor, kName, name);
    SetDlgItemTextA(editor, kInput, input);
    SetDlgItemTextA(editor, kOutput, output);
    int shown = 0;
    // SendMessage does not return while a message box is up, so the first callback has to press OK
    // on each box for the second to finish. The count of boxes is the result: 0 for an accepted
    // edit.
    dialog_driver::Run(
        [&](HWND box) {
          ++shown;
          dialog_driver::Press(box, IDOK);
        },
        [&] {
          SendMessageA(editor, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
          return 0;
        });
    return shown;
  }
  std::string Text() {
    int32_t n = jPigmaraWriteBuffer(map, NULL, 0);
    // One byte more than the reported length, for the NUL the writer adds; it is cut off again
    // below.
    std::string text((size_t)n + 1, '\0');
    jPigmaraWriteBuffer(map, &text[0], 0);
    text.resize((size_t)n);
    return text;
  }
  int Rows() { return (int)SendDlgItemMessageA(editor, kList, LB_GETCOUNT, 0, 0); }
};

TEST(PigmaraEditor, EntriesAreEditedInPlace) {
  EditorHost h;
  ASSERT_NE(nullptr, h.editor);
  EXPECT_EQ(0, h.Apply("Red", "255,0,0", "0,255,255,0", kAdd));
  EXPECT_EQ(0, h.Apply("Blue", "0,0,255", "255,255,0,0", kAdd));
  ASSERT_EQ(2, jPigmaraGetNum(h.map));
  EXPECT_EQ(2, h.Rows());
  uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255}, navy[3] = {0, 0, 128};
  EXPECT_EQ(0, jPigmaraSearch(h.map, red));
  EXPECT_EQ(1, jPigmaraSearch(h.map, blue));

  // The selected (last added) entry changed, then the first deleted.
  EXPECT_EQ(0, h.Apply("Navy", "0,0,128", "255,255,0,64", kChange));
  // The change replaced the entry's input, so the old colour must no longer be found while the new
  // one keeps position 1.
  EXPECT_EQ(-1, jPigmaraSearch(h.map, blue));
  EXPECT_EQ(1, jPigmaraSearch(h.map, navy));
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the delete has to work without that notice. The fields
  // are left blank to show that deleting does not need them.
  SendDlgItemMessageA(h.editor, kList, LB_SETCURSEL, 0, 0);
  EXPECT_EQ(0, h.Apply("", "", "", kDelete));
  ASSERT_EQ(1, jPigmaraGetNum(h.map));
  // With Red gone, Navy moves from position 1 to 0, and the search must follow.
  EXPECT_EQ(0, jPigmaraSearch(h.map, navy));
  EXPECT_NE(std::string::npos, h.Text().find("NAME = Navy"));

  // Rows are drawn with the caller's preview colours.
  gPreviewCalls = 0;
  // RDW_UPDATENOW paints before the call returns, so the counter can be checked at once.
  RedrawWindow(h.editor, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_GT(gPreviewCalls, 0);
}

TEST(PigmaraEditor, BadFieldsAreRefusedWithAMessage) {
  EditorHost h;
  ASSERT_NE(nullptr, h.editor);
  ASSERT_EQ(0, h.Apply("Red", "255,0,0", "0,255,255,0", kAdd));
  // The whole text is compared after each refusal, which shows a changed name or value as well as
  // a changed count.
  const std::string before = h.Text();
  struct Case {
    const char *what, *name, *input, *output;
  };
  const Case cases[] = {
      {"no name", "", "1,2,3", "0,0,0,0"},
      {"two inputs", "A", "1,2", "0,0,0,0"},
      {"input above 255", "A", "1,2,300", "0,0,0,0"},
      {"three outputs", "A", "1,2,3", "0,0,0"},
      {"output above the scale", "A", "1,2,3", "0,0,0,256"},
      {"not numbers", "A", "red", "x"},
  };
  // Each case is tried as an addition and as a change of the existing entry, and each try must
  // show exactly one message.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(1, h.Apply(c.name, c.input, c.output, kAdd));
    EXPECT_EQ(1, h.Apply(c.name, c.input, c.output, kChange));
    EXPECT_EQ(before, h.Text());
  }
  EXPECT_EQ(nullptr, jPigmaraEditWindow(NULL, h.map, Preview, NULL));
  EXPECT_EQ(nullptr, jPigmaraEditWindow(h.parent, NULL, Preview, NULL));
}

}  // namespace
