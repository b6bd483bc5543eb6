// The tone-curve editors on curves written by the library: nodes chosen
// with the mouse, typed, dragged (with and without contrast) and undone,
// files saved byte for byte as the library's writers write them, saves
// that fail kept from changing the path and caption, and new curves.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "colour_dialogs_rc.h"
#include "dialog_test_util.h"
#include "test_util.h"

namespace {

using namespace tintra_test;

// A channel takes 512 entries of the table, 256 flags and then 256 values. A flag of 1 marks a
// control point at that input. The value of channel 4 at input 128 is entry 4 * 512 + 256 + 128 =
// 2432.
int16_t *Flags(ToneCurve *c, int ch) { return c->table + ch * 512; }
int16_t *Values(ToneCurve *c, int ch) { return c->table + ch * 512 + 256; }

// What differs between the three editors. `channels` also decides which reader and writer belong
// to the kind (6 for .dcc, 4 for .tnc, 1 for .bkc), and `caption` is a printf format that takes
// the path. `dialog` gets a path buffer that it may write to.
struct Kind {
  const char *name, *extension, *caption;
  int channels, nodes;
  int (*dialog)(HWND, char *);
};
const Kind kBkc = {"bkc", ".bkc", "K補正ﾃｰﾌﾞﾙの編集 - [%s]", 1, 65, jPFToneBkcCurveDlg};
const Kind kTnc = {"tnc", ".tnc", "ﾌｧｲﾙ編集 - [%s]", 4, 17, jPFToneCmykToneCurveDlg};
const Kind kDcc = {"dcc", ".dcc", "DCCﾌｧｲﾙ編集 - [%s]", 6, 17, jPFToneDccDlg};

// Turns a node number into an input of 0..255. The nodes lie 4 or 16 apart, and the division takes
// 1 off the last one alone, which would otherwise be 256: node 64 of 65 gives 256 - 1 = 255, node
// 16 of 17 likewise. Node 4 is input 16 in a .bkc curve and 64 in the others.
int NodeInput(const Kind &k, int n) { return k.nodes == 65 ? 4 * n - n / 64 : 16 * n - n / 16; }

// Writes a curve of the kind with Tintra's writer: channel ch gets a
// control point at node `node` of value `value`.
bool WriteCurve(const Kind &k, const std::string &path, int node, int value, int dpi = 720) {
  ToneCurve *curve = jPFToneCreateToneCurve(k.channels);
  for (int ch = 0; ch < k.channels; ++ch) {
    // The flag makes this input a control point; without it the encoding below would compute the
    // value afresh and lose the one set here.
    Flags(curve, ch)[NodeInput(k, node)] = 1;
    Values(curve, ch)[NodeInput(k, node)] = (int16_t)value;
  }
  strcpy(curve->title, "sample");
  // Recomputes the inputs between the control points, so that the file holds a finished curve
  // through the new point and the two ends a new curve starts with.
  jPFToneEncodeToneCurve(curve, 1, 255);
  int ok;
  if (k.channels == 6) {
    DccSettings s = {dpi, dpi, 200, 40, curve};
    ok = jPFToneSaveDcc(&s, path.c_str());
  } else if (k.channels == 4) {
    ok = jPFToneSaveCmykToneCurve(curve, path.c_str());
  } else {
    ok = jPFToneSaveBkcCurve(curve, path.c_str());
  }
  jPFToneReleaseToneCurve(curve);
  return ok == 1;
}

std::string Caption(const Kind &k, const std::string &path) {
  char text[400];
  snprintf(text, sizeof text, k.caption, path.c_str());
  return text;
}

// Graph positions of node n at value v.
POINT NodePoint(HWND d, const Kind &k, int n, int v) {
  // The plot is 23 pixels smaller than the control each way and starts 10 pixels in, with value
  // 255 at the top. In a control of 279 by 278, node 4 of 17 at value 100 lies at x = 4 * 256 / 16
  // + 10 = 74 and y = 255 - 100 + 10 = 165. A change in the dialog's margins has to be followed
  // here and in ValuePoint.
  SIZE g = ClientSize(d, IDC_TONE_GRAPH);
  return {(LONG)(n * (g.cx - 23) / (k.nodes - 1) + 10), (LONG)((g.cy - 23) - (g.cy - 23) * v / 255 + 10)};
}
POINT ValuePoint(HWND d, int v) {
  // Only y is of use here; the callers take x from the node they drag.
  SIZE g = ClientSize(d, IDC_TONE_GRAPH);
  return {0, (LONG)((g.cy - 23) - (g.cy - 23) * v / 255 + 10)};
}

class ToneDialog : public ::testing::TestWithParam<Kind> {
 protected:
  // The parameter picks the editor. `path` has to be a buffer of MAX_PATH characters, since the
  // dialog can hand back a longer path than it was given.
  int Run(char *path, std::function<void(HWND)> script) {
    return dialog_driver::Run(std::move(script), [&] { return GetParam().dialog(NULL, path); });
  }
  TempDir dir_;
};

// Node 8 of the curve (whose node 4 holds 100) chosen with the mouse and
// typed to 60 percent; the file saved over is the writer's file of that curve.
TEST_P(ToneDialog, EditAndSaveWriteWhatTheWriterWrites) {
  const Kind &k = GetParam();
  std::string file = dir_ / (std::string("curve") + k.extension);
  ASSERT_TRUE(WriteCurve(k, file, 4, 100));
  char path[MAX_PATH];
  strcpy(path, file.c_str());
  std::string caption, title, input;
  const int mid = 4;  // the file's control point of 100
  int result = Run(path, [&](HWND d) {
    caption = Text(d);
    title = ItemText(d, IDC_TONE_TITLE);
    // The click lands on the curve itself, at the node's value of 100, so it chooses the node
    // without giving it another value.
    POINT p = NodePoint(d, k, mid, 100);
    Mouse(d, WM_LBUTTONDOWN, IDC_TONE_GRAPH, p.x, p.y);
    Mouse(d, WM_LBUTTONUP, IDC_TONE_GRAPH, p.x, p.y);
    input = ItemText(d, IDC_TONE_INPUT);
    // The edits of the channels have consecutive ids starting at IDC_TONE_EDIT, in the order of
    // the table.
    for (int ch = 0; ch < k.channels; ++ch) Type(d, IDC_TONE_EDIT + ch, "60");
    Press(d, IDC_TONE_SAVE);
    dialog_driver::Pump();
    Press(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(caption, Caption(k, file));
  EXPECT_EQ(title, k.channels == 4 ? "無題" : "sample") << ".tnc files hold no title";
  EXPECT_EQ(input, std::to_string(Value255to100(NodeInput(k, mid))) + " %");
  EXPECT_STREQ(path, file.c_str());

  // The same edit through the library.
  std::string reference = dir_ / (std::string("reference") + k.extension);
  // The reference starts as the same file and is read back before the edit, as the dialog had to
  // do. A curve kept in memory could differ from it: a .tnc file, for one, drops the title.
  ASSERT_TRUE(WriteCurve(k, reference, 4, 100));
  ToneCurve *expected = jPFToneCreateToneCurve(k.channels);
  // Reading a .dcc file fills the resolutions and ink limits as well, and the save below writes
  // them out again; otherwise the zeros here would end up in the reference.
  DccSettings e = {0, 0, 0, 0, expected};
  int loaded = k.channels == 6   ? jPFToneLoadDcc(&e, reference.c_str())
               : k.channels == 4 ? jPFToneLoadCmykToneCurve(expected, reference.c_str())
                                 : jPFToneLoadBkcCurve(expected, reference.c_str());
  ASSERT_EQ(loaded, 1);
  for (int ch = 0; ch < k.channels; ++ch) {
    Flags(expected, ch)[NodeInput(k, mid)] = 1;
    // 60 percent of 255 is 153, the value the typed text must have produced in every channel.
    Values(expected, ch)[NodeInput(k, mid)] = (int16_t)Value100to255(60);
  }
  // The neighbours of the edited node depend on it, so they are computed again before saving.
  // Comparing bytes then shows that the dialog did the same.
  jPFToneEncodeToneCurve(expected, 1, 255);
  int saved = k.channels == 6   ? jPFToneSaveDcc(&e, reference.c_str())
              : k.channels == 4 ? jPFToneSaveCmykToneCurve(expected, reference.c_str())
                                : jPFToneSaveBkcCurve(expected, reference.c_str());
  ASSERT_EQ(saved, 1);
  EXPECT_EQ(ReadBytes(file), ReadBytes(reference));
  jPFToneReleaseToneCurve(expected);
}

TEST_P(ToneDialog, FailedSaveIsShownAndChangesNothing) {
  const Kind &k = GetParam();
  std::string file = dir_ / (std::string("locked") + k.extension);
  ASSERT_TRUE(WriteCurve(k, file, 4, 100));
  std::string before = ReadBytes(file);
  // A read-only file cannot be opened for writing, which makes the save fail while reading still
  // works.
  ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
  char path[MAX_PATH];
  strcpy(path, file.c_str());
  Answered save{};
  std::string caption;
  bool open = false;
  int result = Run(path, [&](HWND d) {
    // An edit comes first, so that a save that got through would leave bytes different from
    // `before`.
    Type(d, IDC_TONE_EDIT, "10");
    save = PressAndAnswer(d, IDC_TONE_SAVE, Answer::Button(IDOK));
    caption = Text(d);
    // The editor has to be the dialog in front again once the message is answered: a failed save
    // must not close it.
    open = dialog_driver::FindDialog() == d;
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(save.came);
  EXPECT_EQ(save.caption, "ﾌｧｲﾙ");
  EXPECT_EQ(save.text, "ﾌｧｲﾙを保存できませんでした。\n[" + file + "]");
  EXPECT_TRUE(open);
  EXPECT_EQ(caption, Caption(k, file)) << "the caption keeps the old path";
  EXPECT_STREQ(path, file.c_str());
  EXPECT_EQ(ReadBytes(file), before);
  // Windows refuses to delete read-only files, so the attribute is taken off before the temporary
  // folder is cleared away.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_P(ToneDialog, NewCurveIsSavedUnderTheNameGivenWithItsExtension) {
  const Kind &k = GetParam();
  char path[MAX_PATH];
  // A path that ends in a backslash names a folder and no file, so the first save has to ask for a
  // name.
  snprintf(path, sizeof path, "%s\\", dir_.path().c_str());
  std::string caption;
  Answered asked{}, named{};
  int result = Run(path, [&](HWND d) {
    asked = PressAndAnswer(d, IDC_TONE_NEW, Answer::Button(IDYES));
    // The name is given without an extension; the editor must add the one of its kind before it
    // writes, and show it in the caption and the returned path.
    named = PressAndAnswer(d, IDC_TONE_SAVE, Answer::FileName(dir_ / "fresh"));
    caption = Text(d);
    Press(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(asked.text, "初期化します。いいですか？");
  EXPECT_TRUE(named.came) << "a curve without a file is saved as";
  std::string expected = dir_ / (std::string("fresh") + k.extension);
  EXPECT_EQ(std::string(path), expected);
  EXPECT_EQ(caption, Caption(k, expected));
  EXPECT_TRUE(Exists(expected));
}

// Drags the last node from 255 down to about 128 and then looks at node 4. A plain drag leaves
// node 4 at 100; with contrast the whole curve is scaled by the same ratio; a right click during
// the drag restores both. Each case ends with Cancel, so the file written once above serves all
// three.
TEST_P(ToneDialog, DragsMoveOneNodeOrScaleTheCurveAndRightClickUndoes) {
  const Kind &k = GetParam();
  std::string file = dir_ / (std::string("drag") + k.extension);
  ASSERT_TRUE(WriteCurve(k, file, 4, 100));
  struct Case {
    const char *name;
    bool contrast, undo;
  } cases[] = {{"one node", false, false}, {"contrast", true, false}, {"undone", true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char path[MAX_PATH];
    strcpy(path, file.c_str());
    std::string mid, last;
    int dragged = 0;
    int result = Run(path, [&](HWND d) {
      Click(d, IDC_TONE_CONTRAST, c.contrast);
      SIZE g = ClientSize(d, IDC_TONE_GRAPH);
      POINT p = NodePoint(d, k, k.nodes - 1, 255);
      Mouse(d, WM_LBUTTONDOWN, IDC_TONE_GRAPH, p.x, p.y);
      int y = ValuePoint(d, 128).y;
      // Turns the pixel row back into a value, since whole pixels seldom hit 128 exactly. With a
      // plot 200 high, y is 200 - 100 + 10 = 110, and back again 100 * 255 / 200 = 127; the test
      // then expects 127.
      dragged = (g.cy - 23 - y + 10) * 255 / (g.cy - 23);
      Mouse(d, WM_MOUSEMOVE, IDC_TONE_GRAPH, p.x, y);
      // The right button goes down while the left one is still held, so the undo happens within
      // the drag.
      if (c.undo) Mouse(d, WM_RBUTTONDOWN, IDC_TONE_GRAPH, p.x, y);
      Mouse(d, WM_LBUTTONUP, IDC_TONE_GRAPH, p.x, y);
      // The edit shows the chosen node, so the last node is read before the click below chooses
      // node 4.
      last = ItemText(d, IDC_TONE_EDIT);
      // Node 4, where the file has its control point of 100.
      int at4 = c.contrast && !c.undo ? dragged * 100 / 255 : 100;
      // The click has to meet node 4 where the scaling put it: for a drag to 127 that is 127 * 100
      // / 255 = 49. A click at the old height could move the node instead of just choosing it.
      POINT q = NodePoint(d, k, 4, at4);
      Mouse(d, WM_LBUTTONDOWN, IDC_TONE_GRAPH, q.x, q.y);
      Mouse(d, WM_LBUTTONUP, IDC_TONE_GRAPH, q.x, q.y);
      mid = ItemText(d, IDC_TONE_EDIT);
      Press(d, IDCANCEL);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(last, std::to_string(Value255to100(c.undo ? 255 : dragged)));
    EXPECT_EQ(mid, std::to_string(Value255to100(c.contrast && !c.undo ? dragged * 100 / 255 : 100)));
  }
}

TEST_P(ToneDialog, MissingFileIsReported) {
  const Kind &k = GetParam();
  std::string file = dir_ / (std::string("none") + k.extension);
  char path[MAX_PATH];
  strcpy(path, file.c_str());
  std::string caption, text;
  // The window handed to the script is the message box, not the editor. Once it is answered the
  // call must end with 0, as the script closes nothing else.
  int result = Run(path, [&](HWND box) {
    caption = Text(box);
    text = BoxText(box);
    Press(box, IDOK);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(caption, "ﾌﾟﾛﾌｧｲﾙｴﾗｰ");
  // The .dcc editor has its own wording; the other two share one.
  EXPECT_EQ(text, std::string(k.channels == 6 ? "DCCﾌｧｲﾙが見つかりません。\n[" : "ﾄｰﾝｶｰﾌﾞﾌｧｲﾙが見つかりません。\n[") +
                      file + "]");
  EXPECT_EQ(k.dialog(NULL, NULL), 0);
}

// Runs each TEST_P once for every kind and names the runs after it, as in
// Kinds/ToneDialog.MissingFileIsReported/bkc. GoogleTest wants these names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ToneDialog, ::testing::Values(kBkc, kTnc, kDcc),
                         [](const ::testing::TestParamInfo<Kind> &info) { return std::string(info.param.name); });

// "CMYK全ｲﾝｸ" edits C, M, Y and K together and leaves GCR and UCR.
TEST(DccDialog, AllInksLeaveGcrAndUcr) {
  TempDir dir;
  std::string file = dir / "all.dcc";
  // All six channels get the same control point, 100 at node 4, so one drag could move any of them
  // and those left out show it by staying at 100.
  ASSERT_TRUE(WriteCurve(kDcc, file, 4, 100));
  char path[MAX_PATH];
  strcpy(path, file.c_str());
  std::string shown[6], dpi;
  dialog_driver::Run(
      [&](HWND d) {
        dpi = ItemText(d, IDC_DCC_DPIX);
        Click(d, IDC_TONE_ALL);
        POINT p = NodePoint(d, kDcc, 4, 100);
        Mouse(d, WM_LBUTTONDOWN, IDC_TONE_GRAPH, p.x, p.y);
        Mouse(d, WM_MOUSEMOVE, IDC_TONE_GRAPH, p.x, ValuePoint(d, 200).y);
        Mouse(d, WM_LBUTTONUP, IDC_TONE_GRAPH, p.x, ValuePoint(d, 200).y);
        // Read while node 4 is still chosen, as the edits follow the chosen node.
        for (int ch = 0; ch < 6; ++ch) shown[ch] = ItemText(d, IDC_TONE_EDIT + ch);
        Press(d, IDCANCEL);
      },
      [&] { return jPFToneDccDlg(NULL, path); });
  EXPECT_EQ(dpi, "720");
  // Percent hides the rounding of the pixel row: 199 and 200 are 78.04 and 78.43 percent, both 78.
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(shown[ch], std::to_string(Value255to100(200))) << ch;
  for (int ch = 4; ch < 6; ++ch) EXPECT_EQ(shown[ch], std::to_string(Value255to100(100))) << ch;
}

}  // namespace
