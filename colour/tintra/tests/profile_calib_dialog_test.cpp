// The profile editor on correction profiles written by the library (saves
// that fail keep the editor open with its caption, the ".icc" name, a new
// profile saved on OK, the colour-correction page's apply and reset) and
// the calibration curve editor (relative scaling, failed saves, fitting
// the graph, points added to every channel).
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>

#include "colour_dialogs_rc.h"
#include "dialog_test_util.h"
#include "test_util.h"

namespace {

using namespace tintra_test;

// Zeroes the 12 bytes at offset 24, where an ICC header keeps its creation date and time, so that
// files saved at different moments compare equal. Input shorter than 36 bytes comes back
// unchanged.
std::string WithoutDate(std::string bytes) {
  if (bytes.size() >= 36) bytes.replace(24, 12, 12, '\0');
  return bytes;
}

// A correction profile written by the library: its grid node (8, 0, 0, 0)
// moved so that the profile is not the identity.
bool WriteProfile(const std::string &path, const char *name) {
  CmykProfile *p = jPFCmykCreateProfile();
  strcpy(p->name, name);
  strcpy(p->description, "test profile");
  // The first coordinate has the largest stride: node (8, 0, 0, 0) lies at 8 * 35937 = 287496, and
  // a step in the last coordinate moves the index by 1.
  p->grid[8 * 33 * 33 * 33] = 0x40100000u;
  int ok = jPFCmykSaveProfile(p, path.c_str());
  // The save result is already held in ok, so the profile is released whether or not the save
  // worked.
  jPFCmykReleaseProfile(p);
  return ok == 1;
}

// Finds the tab page that holds the control marker, or NULL when no page does. Pages are child
// dialogs of the standard class "#32770". Each hit is passed back as the starting point for the
// next search, and GetDlgItem tells the pages apart.
HWND Page(HWND editor, int marker) {
  for (HWND child = FindWindowExA(editor, NULL, "#32770", NULL); child; child = FindWindowExA(editor, child, "#32770", NULL))
    if (GetDlgItem(child, marker)) return child;
  return NULL;
}

class ProfileEditor : public ::testing::Test {
 protected:
  // The path buffer is both input and output: the editor opens the profile named there and writes
  // back the name it saved under, so tests pass a full MAX_PATH array. The result is 1 when the
  // editor closes by OK and 0 on Cancel.
  int Run(char *path, std::function<void(HWND)> script) {
    return dialog_driver::Run(std::move(script), [&] { return jPFCmykProfileDlg(NULL, path); });
  }
  TempDir dir_;
};

TEST_F(ProfileEditor, OkWithAFailedSaveKeepsTheEditorAndItsCaption) {
  std::string file = dir_ / "locked.icc";
  ASSERT_TRUE(WriteProfile(file, "locked"));
  std::string before = ReadBytes(file);
  // The read-only attribute is what makes the save fail. It has to come after WriteProfile, which
  // needs to write the same file.
  ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
  char path[MAX_PATH];
  strcpy(path, file.c_str());
  Answered box{};
  std::string caption, name;
  bool open = false;
  int result = Run(path, [&](HWND d) {
    name = ItemText(d, IDC_PF_NAME);
    Type(d, IDC_PF_NAME, "changed");
    box = PressAndAnswer(d, IDOK, Answer::Button(IDOK));
    // Caption and visibility are read inside the script because the window is gone once Run
    // returns. Cancel then closes the editor, which gives the result 0.
    caption = Text(d);
    open = IsWindowVisible(d) && dialog_driver::FindDialog() == d;
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(name, "locked");
  EXPECT_TRUE(box.came);
  EXPECT_EQ(box.caption, "ﾌﾟﾛﾌｧｲﾙ");
  EXPECT_EQ(box.text, "ﾌｧｲﾙを保存できませんでした。\n[" + file + "]");
  EXPECT_TRUE(open) << "a failed save keeps the editor open";
  EXPECT_EQ(caption, "ﾌﾟﾛﾌｧｲﾙ編集 - [" + file + "]");
  EXPECT_STREQ(path, file.c_str());
  EXPECT_EQ(ReadBytes(file), before);
  // Windows refuses to delete a read-only file, so the attribute is cleared before the temporary
  // folder goes away.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ProfileEditor, SaveAppendsIccAndWritesWhatTheWriterWrites) {
  std::string file = dir_ / "link.icm";
  ASSERT_TRUE(WriteProfile(file, "old name"));
  char path[MAX_PATH];
  strcpy(path, file.c_str());
  std::string caption;
  int result = Run(path, [&](HWND d) {
    Type(d, IDC_PF_NAME, "new name");
    Type(d, IDC_PF_COMMENT, "a comment");
    Press(d, IDC_PF_SAVE);
    // Pending messages are handled before the caption is read, so that it reflects the finished
    // save.
    dialog_driver::Pump();
    caption = Text(d);
    Press(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  // The suffix is appended, not exchanged: "link.icm" becomes "link.icm.icc". The original file
  // therefore keeps its old content.
  std::string saved = file + ".icc";
  EXPECT_STREQ(path, saved.c_str());
  EXPECT_EQ(caption, "ﾌﾟﾛﾌｧｲﾙ編集 - [" + saved + "]");
  CmykProfile *expected = jPFCmykCreateProfile();
  // The reference starts from the untouched original and gets the same two texts that were typed
  // into the editor. Any other difference between the files, such as a lost grid node, would then
  // show in the byte comparison.
  ASSERT_EQ(jPFCmykLoadProfile(expected, file.c_str()), 1);
  strcpy(expected->name, "new name");
  strcpy(expected->description, "a comment");
  std::string reference = dir_ / "reference.icc";
  ASSERT_EQ(jPFCmykSaveProfile(expected, reference.c_str()), 1);
  jPFCmykReleaseProfile(expected);
  EXPECT_EQ(WithoutDate(ReadBytes(saved)), WithoutDate(ReadBytes(reference)));
}

TEST_F(ProfileEditor, OkOnANewProfileAsksForAName) {
  char path[MAX_PATH];
  // A path that ends in a backslash names a folder but no file, which the editor takes as a new
  // profile.
  snprintf(path, sizeof path, "%s\\", dir_.path().c_str());
  Answered named{};
  int result = Run(path, [&](HWND d) {
    // The name is given without an extension and comes back in path as "fresh.icc". No further
    // button is pressed, so this one OK must both save and close the editor.
    named = PressAndAnswer(d, IDOK, Answer::FileName(dir_ / "fresh"));
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(named.came);
  EXPECT_EQ(std::string(path), dir_ / "fresh.icc");
  CmykProfile *read = jPFCmykCreateProfile();
  EXPECT_EQ(jPFCmykLoadProfile(read, path), 1);
  jPFCmykReleaseProfile(read);
}

TEST_F(ProfileEditor, MissingProfileIsReported) {
  char path[MAX_PATH];
  strcpy(path, (dir_ / "none.icc").c_str());
  std::string caption, text;
  // The first window the script receives here is the error box, not the editor. Dismissing it ends
  // the call with 0.
  int result = Run(path, [&](HWND box) {
    caption = Text(box), text = BoxText(box);
    Press(box, IDOK);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(caption, "ﾌﾟﾛﾌｧｲﾙｴﾗｰ");
  EXPECT_EQ(text, "ﾌﾟﾛﾌｧｲﾙが見つかりません。");
  // A null path must return at once: no script is running here, so a window opened by this call
  // would wait for an answer.
  EXPECT_EQ(jPFCmykProfileDlg(NULL, NULL), 0);
}

// Applying on the colour-correction page: a desired output equal to the
// current one changes no node but counts the region; another desired
// output moves the node at the markers by the whole difference; reset
// brings the identity back.
TEST_F(ProfileEditor, CorrectionPageAppliesAndResets) {
  std::string file = dir_ / "cube.icc";
  ASSERT_TRUE(WriteProfile(file, "cube"));
  std::string before = ReadBytes(file);
  char path[MAX_PATH];
  strcpy(path, file.c_str());
  std::string unchanged, changed, nowAfterReset, pickC;
  int result = Run(path, [&](HWND d) {
    HWND page = Page(d, IDC_CUBE_APPLY);
    ASSERT_NE(page, nullptr);
    Click(page, IDC_CUBE_256, true);
    // Picked colour C = 255 (a grid level), M = Y = K = 0.
    Type(page, IDC_CUBE_PICK + 0, "255");
    // The colour fields have consecutive ids, so + 0, + 1 and + 2 address C, M and Y. The same
    // offsets apply to the WANT and NOW fields below.
    Type(page, IDC_CUBE_PICK + 1, "0");
    Type(page, IDC_CUBE_PICK + 2, "0");
    Press(page, IDC_CUBE_APPLY);
    dialog_driver::Pump();
    Click(page, IDC_CUBE_APPLY);
    // The text starts with the number of nodes in the region, which atoi reads further down. It is
    // above 0 although no node moved.
    unchanged = ItemText(page, IDC_CUBE_RESULT);
    // Only the desired M changes, from 0 to 40. The difference of 40 is applied in full at the
    // markers, so the current M must then read exactly 40.
    Type(page, IDC_CUBE_WANT + 1, "40");
    Click(page, IDC_CUBE_APPLY);
    changed = ItemText(page, IDC_CUBE_NOW + 1);
    Click(page, IDC_CUBE_RESET);
    nowAfterReset = ItemText(page, IDC_CUBE_NOW + 1);
    pickC = ItemText(page, IDC_CUBE_NOW + 0);
    Click(page, IDC_CUBE_256, false);
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  // The region of a picked colour without ranges: the nodes of its hue
  // and saturation at every lightness.
  EXPECT_GT(atoi(unchanged.c_str()), 0) << unchanged;
  EXPECT_NE(unchanged.find(" 格子点 変更しました。"), std::string::npos);
  EXPECT_EQ(changed, "40") << "the node at the markers takes the whole difference";
  EXPECT_EQ(nowAfterReset, "0");
  EXPECT_EQ(pickC, "255") << "after reset the current output is the picked colour";
  EXPECT_EQ(ReadBytes(file), before) << "Cancel saves nothing";
}

// ---------------------------------------------------------------------
// Calibration curve editor
// ---------------------------------------------------------------------

class CalibEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three channels with inputs and outputs from 0 to 255. The second text set below, "Printer",
    // is the one that appears in the editor's captions.
    set_ = jPFCalibCreateCurve(3, 255, 255);
    ASSERT_NE(set_, nullptr);
    jPFCalibSetTitle(set_, "title", "Printer");
  }
  void TearDown() override { jPFCalibReleaseCurve(set_); }
  int Run(std::function<void(HWND)> script) {
    return dialog_driver::Run(std::move(script), [&] { return jPFCalibEditCurveDlg(NULL, set_); });
  }
  // Graph point of (x, y) of the set.
  static POINT At(HWND d, const CalibCurveSet *s, float x, float y) {
    // The plot starts 10 pixels in and is 23 pixels smaller than the client area, with y running
    // upwards. In a client area of 278 x 278 the plot is 255 pixels each way, so (255, 200) maps
    // to x = 265 and y = 255 - 200 + 10 = 65. Fractions are cut off, so a dragged value can be
    // slightly off.
    SIZE g = ClientSize(d, IDC_CAL_GRAPH);
    return {(LONG)(x * (g.cx - 23) / s->range + 10), (LONG)((g.cy - 23) - y * (g.cy - 23) / s->limit + 10)};
  }
  TempDir dir_;
  // Created for each test and released in TearDown. The editor works on this set directly, so
  // tests read their results from it after Run.
  CalibCurveSet *set_ = nullptr;
};

TEST_F(CalibEditor, RelativeDragScalesEachChannelByItsOwnLastValue) {
  // Channel 0 ends at 0: nothing to scale by; channel 1 ends at 200.
  jPFCalibSetToneValue(set_, 0, 255, 0);
  jPFCalibSetToneValue(set_, 1, 255, 200);
  // Channel 1 now has three points, (0, 0), (100, 80) and (255, 200), so points[1] is the inner
  // point and points[2] the last.
  jPFCalibSetToneValue(set_, 1, 100, 80);
  CalibChannel before0 = set_->channels[0];
  struct Case {
    const char *name;
    bool relative;
  } cases[] = {{"relative", true}, {"plain", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share the set, so the values moved by the previous case are put back first.
    set_->channels[1].points[1].y = 80, set_->channels[1].points[2].y = 200;
    set_->channels[0] = before0;
    int result = Run([&](HWND d) {
      Click(d, IDC_CAL_RELATIVE, c.relative);
      HWND combo = GetDlgItem(d, IDC_CAL_COMBO);
      // Entry 0 stands for every channel, so channel n is entry n + 1. CB_SETCURSEL sends no
      // CBN_SELCHANGE, so the notification is sent by hand; without it the editor would not learn
      // of the new selection.
      SendMessageA(combo, CB_SETCURSEL, 2, 0);  // channel 1
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_CAL_COMBO, CBN_SELCHANGE), (LPARAM)combo);
      POINT p = At(d, set_, 255, 200);
      Mouse(d, WM_LBUTTONDOWN, IDC_CAL_GRAPH, p.x, p.y);
      // Dragging the last point from 200 to 100 halves it. In relative mode the inner point
      // follows from 80 to 40, otherwise it stays at 80.
      POINT to = At(d, set_, 255, 100);
      Mouse(d, WM_MOUSEMOVE, IDC_CAL_GRAPH, p.x, to.y);
      Mouse(d, WM_LBUTTONUP, IDC_CAL_GRAPH, p.x, to.y);
      // Every channel selected: channel 0 ends at 0 and is left alone.
      SendMessageA(combo, CB_SETCURSEL, 0, 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_CAL_COMBO, CBN_SELCHANGE), (LPARAM)combo);
      p = At(d, set_, 255, 0);
      Mouse(d, WM_LBUTTONDOWN, IDC_CAL_GRAPH, p.x, p.y);
      Mouse(d, WM_MOUSEMOVE, IDC_CAL_GRAPH, p.x, At(d, set_, 255, 50).y);
      Mouse(d, WM_LBUTTONUP, IDC_CAL_GRAPH, p.x, At(d, set_, 255, 50).y);
      Press(d, IDOK);
    });
    EXPECT_EQ(result, 1);
    const CalibChannel &one = set_->channels[1];
    for (int i = 0; i < set_->channels[0].pointCount; ++i) {
      // Scaling by a last value of 0 would divide by zero and leave infinities or NaN in the
      // points.
      EXPECT_TRUE(std::isfinite(set_->channels[0].points[i].y)) << i;
      EXPECT_TRUE(std::isfinite(set_->channels[2].points[i].y)) << i;
    }
    if (c.relative) {
      EXPECT_EQ(set_->channels[0].pointCount, 2);
      EXPECT_NEAR(set_->channels[0].points[1].y, 0, 0.001) << "a channel ending at 0 is not scaled";
      // Channel 1 was scaled by its own drag (200 to about 100); the click
      // on every channel's last point at 0 set it there, so the second
      // drag had nothing to scale by.
      EXPECT_NEAR(one.points[1].y, 40, 2);
      EXPECT_NEAR(one.points[2].y, 0, 0.001);
    } else {
      EXPECT_NEAR(one.points[1].y, 80, 0.001) << "only the last point moves";
      EXPECT_NEAR(set_->channels[0].points[1].y, one.points[2].y, 0.001) << "every channel gets the point";
    }
  }
}

TEST_F(CalibEditor, ClicksAddToEveryChannelAndRightClicksKeepTheEnds) {
  int result = Run([&](HWND d) {
    // On the curve of every channel at a grid division, with all selected.
    POINT p = At(d, set_, 255.0f * 4 / 16, 255.0f * 4 / 16);
    // The combo box is left alone, so this relies on the editor opening with every channel
    // selected. Each channel goes from two points to three.
    Mouse(d, WM_LBUTTONDOWN, IDC_CAL_GRAPH, p.x, p.y);
    Mouse(d, WM_LBUTTONUP, IDC_CAL_GRAPH, p.x, p.y);
    for (float x : {0.0f, 255.0f}) {
      POINT end = At(d, set_, x, x);
      // A right click on either end point, (0, 0) or (255, 255), must not remove it.
      Mouse(d, WM_RBUTTONDOWN, IDC_CAL_GRAPH, end.x, end.y);
    }
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  // The added points are still there after Cancel, because the edits went straight into the set.
  for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(set_->channels[ch].pointCount, 3) << ch;
}

TEST_F(CalibEditor, SavesAsTheLibraryAndFailedSavesChangeNothing) {
  struct Case {
    const char *name;
    std::string path;
    bool readOnly;
  } cases[] = {
      {"read-only file", dir_ / "locked.clb", true},
      {"missing folder", dir_ / "missing\\set.clb", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case leaves its point at 128 in the set, so each case starts from an
    // initialised curve.
    jPFCalibInitCurve(set_);
    std::string before;
    if (c.readOnly) {
      ASSERT_EQ(jPFCalibSaveCurve(set_, c.path.c_str()), 1);
      before = ReadBytes(c.path);
      ASSERT_TRUE(SetFileAttributesA(c.path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    // The stored path is where the Save button writes without asking for a name.
    strcpy(set_->path, c.path.c_str());
    std::string caption, after, date;
    Answered failed{}, named{};
    int result = Run([&](HWND d) {
      Type(d, IDC_CAL_X, "128");
      Type(d, IDC_CAL_Y, "60");
      Click(d, IDC_CAL_SET);
      failed = PressAndAnswer(d, IDC_CAL_SAVE, Answer::Button(IDOK));
      caption = Text(d);
      named = PressAndAnswer(d, IDC_CAL_SAVEAS, Answer::FileName(dir_ / "copy"));
      after = Text(d);
      date = ItemText(d, IDC_CAL_DATE);
      Press(d, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(failed.caption, "Printer");
    EXPECT_EQ(failed.text, "ﾌｧｲﾙを保存できませんでした。\n[" + c.path + "]");
    // The caption shows only the part after the last backslash, "set.clb" for the missing folder,
    // while the error box shows the full path.
    std::string name = c.path.substr(c.path.rfind('\\') + 1);
    EXPECT_EQ(caption, "Printer編集 - [" + name + "]");
    if (c.readOnly) {
      EXPECT_EQ(ReadBytes(c.path), before);
    }
    EXPECT_EQ(after, "Printer編集 - [copy.clb]");
    EXPECT_EQ(date.size(), 10u);
    EXPECT_EQ(std::string(set_->path), dir_ / "copy.clb");
    std::string reference = dir_ / "reference.clb";
    ASSERT_EQ(jPFCalibSaveCurve(set_, reference.c_str()), 1);
    EXPECT_EQ(ReadBytes(dir_ / "copy.clb"), ReadBytes(reference));
    // The point was set with every channel selected, so the last channel must have it too.
    EXPECT_NEAR(jPFCalibGetToneValue(set_, 2, 128), 60, 0.001);
    if (c.readOnly) SetFileAttributesA(c.path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(CalibEditor, GraphFitsTheLimitAndRangeHundredShowsPercent) {
  struct Case {
    int range, limit;
    const char *unit;
  } cases[] = {{255, 255, ""}, {100, 100, "%"}, {100, 50, "%"}};
  int fullHeight = 0;
  // -1 means not measured yet: the first case supplies the label distances that the later ones
  // must match.
  int labelGaps[2] = {-1, -1};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.range) + "/" + std::to_string(c.limit));
    CalibCurveSet *set = jPFCalibCreateCurve(1, c.range, c.limit);
    int height = 0;
    RECT graph = {}, xbar = {}, ybar = {}, out = {}, in = {}, client = {}, ok = {};
    std::string unit, combo;
    // The driver is called directly because the fixture's Run opens set_, while each case here
    // needs a set of its own.
    dialog_driver::Run(
        [&](HWND d) {
          height = ClientSize(d, IDC_CAL_GRAPH).cy;
          auto place = [&](int id, RECT *r) {
            GetWindowRect(GetDlgItem(d, id), r);
            // A RECT is laid out as two POINTs, so a count of 2 converts both corners from screen
            // to dialog coordinates.
            MapWindowPoints(NULL, d, (POINT *)r, 2);
          };
          place(IDC_CAL_GRAPH, &graph);
          place(IDC_CAL_XBAR, &xbar);
          place(IDC_CAL_YBAR, &ybar);
          place(IDC_CAL_OUT_LABEL, &out);
          place(IDC_CAL_IN_LABEL, &in);
          GetClientRect(d, &client);
          place(IDOK, &ok);
          unit = ItemText(d, IDC_CAL_XPCT);
          char first[64] = "";
          SendDlgItemMessageA(d, IDC_CAL_COMBO, CB_GETLBTEXT, 0, (LPARAM)first);
          combo = first;
          Press(d, IDCANCEL);
        },
        [&] { return jPFCalibEditCurveDlg(NULL, set); });
    jPFCalibReleaseCurve(set);
    EXPECT_EQ(unit, c.unit);
    EXPECT_EQ(combo, "全チャンネル");
    // The bars and both axis labels follow the graph's lower edge and stay
    // inside the dialog.
    EXPECT_EQ(ybar.bottom, graph.bottom);
    EXPECT_GE(xbar.top, graph.bottom);
    const int gaps[2] = {(int)(out.top - graph.bottom), (int)(in.top - graph.bottom)};
    if (labelGaps[0] < 0) labelGaps[0] = gaps[0], labelGaps[1] = gaps[1];
    for (int k = 0; k < 2; ++k) EXPECT_EQ(gaps[k], labelGaps[k]) << "label " << k;
    for (const RECT &label : {out, in}) {
      EXPECT_GE(label.top, xbar.bottom);
      EXPECT_LE(label.bottom, client.bottom);
    }
    // A shorter graph leaves the buttons beside it inside the dialog.
    EXPECT_LE(ok.bottom, client.bottom);
    if (c.limit == c.range) fullHeight = height;
    // Only the plot shrinks with the limit, while 20 pixels of margin stay: a full height of 276
    // gives 256 / 2 + 20 = 148 for limit 50. The full-size case must come earlier in the table,
    // since it supplies fullHeight.
    if (c.limit * 2 == c.range) {
      EXPECT_NEAR(height, (fullHeight - 20) / 2 + 20, 3);
    }
  }
  EXPECT_EQ(jPFCalibEditCurveDlg(NULL, NULL), 0);
}

}  // namespace
