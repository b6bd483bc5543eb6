// The layout canvas driven by posted mouse and key messages under the null
// driver: selection, move with snapping and the work-area stop, scaling by
// handles, quarter turns, the rubber band, guides on the rulers, the
// keyboard, duplicate, delete, restacking and zoom.
#include <math.h>

#include <string>

#include "canvas_fixture.h"
#include "dialog_driver.h"

namespace {

// Compares corners, flags and reports after posted input, sent commands and direct calls. The
// sheet runs from (0, 0) at the top left to (210, -297) at the bottom right, and boxes read left,
// bottom, right, top. Tables of bitmap cases clear the canvas for each row, while the arrow-key
// and scroll steps build on one another. Posted input needs a wait before the check; a sent
// command is done when the call returns.
void ExpectBox(const std::vector<float> &got, std::initializer_list<float> want, float tolerance = 1e-3f) {
  int i = 0;
  for (float w : want) EXPECT_NEAR(got[i++], w, tolerance) << "edge " << i - 1;
}

// A press inside a bitmap selects it; the drag moves it (the first press on
// a bitmap always moves, whatever zone it lies in); the release reports the
// change for the undo history.
TEST_F(CanvasTest, MoveStopsAtTheWorkAreaUnlessOutsideIsAllowed) {
  // The target is the pointer's end, not the box's: (35, -55) to (45, -60) shifts the box by 10
  // and -5. Going to x = 5 would put the left side at -10, and going to y = -10 would put the top
  // at 5; both are held at 0.
  struct Case {
    const char *what;
    float toX, toY;
    int outside;
    std::initializer_list<float> box;
  } cases[] = {
      {"free move", 45, -60, 0, {30, -105, 110, -45}},
      {"stops at the left side", 5, -55, 0, {0, -100, 80, -40}},
      {"stops at the top", 35, -10, 0, {20, -60, 100, 0}},
      {"passes with the outside flag", 5, -55, 1, {-10, -100, 70, -40}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    jPreviewClearBitmap(canvas_);
    Add(20, -100, 80, 60);
    Paint();
    CanvasOutsideFlagSet(canvas_, c.outside);
    Drag(35, -55, c.toX, c.toY);
    ExpectBox(Box(0), c.box);
    EXPECT_EQ(jPreviewGetBitmapSelectFlag(canvas_, 0), 1);
    ASSERT_NE(LastChange(), nullptr);
    EXPECT_EQ(LastChange()->record, 1);
    EXPECT_EQ(CanvasUndoFlagGet(), 0);
  }
  // A mere click reports without asking for a record.
  Click(35, -55);
  EXPECT_EQ(LastChange()->record, 0);
}

TEST_F(CanvasTest, MoveSnapsToTheNearestGuide) {
  struct Case {
    const char *what;
    std::vector<float> guides;
    int snap;
    float left;
  } cases[] = {
      {"left edge onto a guide", {35}, 1, 35},
      {"the smaller displacement wins", {35, 74, 115}, 1, 34},
      {"no guide within ten pixels", {50}, 1, 33},
      {"snapping off", {35}, 0, 33},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    jPreviewClearBitmap(canvas_);
    jPreviewClearXGuide(canvas_);
    for (float g : c.guides) jPreviewAppendXGuide(canvas_, g);
    Add(20, -100, 80, 60);
    Paint();
    CanvasSnapSet(canvas_, c.snap);
    // The shift of 13 puts the box at 33 to 113, centre 73. Guides 35 and 115 are 2 mm from the
    // sides, but 74 is 1 mm from the centre, so the second case ends at 34. Ten pixels are 5 mm
    // here, and guide 50 is 17 mm from the nearest of the three.
    Drag(35, -55, 48, -55, 0, 1);
    ExpectBox(Box(0), {c.left, -100, c.left + 80, -40});
  }
}

TEST_F(CanvasTest, ScaleByHandles) {
  // An edge moves by the length of the drag and does not jump to the pointer. The corner pulled 20
  // mm right makes the width 100, a factor of 1.25, so the height goes from 60 to 75. Pushed 10 mm
  // up, it makes the height 50 and the width 80 * 50 / 60 = 66.6667.
  struct Case {
    const char *what;
    float pressX, pressY, toX, toY;
    int outside;
    std::initializer_list<float> box;
    int mirror;
  } cases[] = {
      {"corner keeps the proportions", 95, -95, 115, -95, 0, {20, -115, 120, -40}, 0},
      {"diagonally too", 95, -95, 115, -110, 0, {20, -115, 120, -40}, 0},
      {"corner upwards: the width follows", 95, -95, 95, -85, 0, {20, -90, 86.6667f, -40}, 0},
      {"right edge stops at the work area", 95, -70, 240, -70, 0, {20, -100, 210, -40}, 0},
      {"bottom edge stops just below the top", 60, -95, 60, -20, 0, {20, -40.01f, 100, -40}, 0},
      {"left edge across the right mirrors", 25, -70, 140, -70, 0, {100, -100, 135, -40}, 1},
      {"top edge up to the sheet's top", 60, -45, 60, 20, 0, {20, -100, 100, 0}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    jPreviewClearBitmap(canvas_);
    Add(20, -100, 80, 60);
    Paint();
    CanvasOutsideFlagSet(canvas_, c.outside);
    Click(35, -55);  // the bitmap becomes the current one
    // From 25 to 140 the left side goes from 20 to 135, past the right side at 100, which leaves a
    // mirrored box 100 to 135. The bottom edge does not cross over: it is held 0.01 mm below the
    // top.
    Drag(c.pressX, c.pressY, c.toX, c.toY);
    ExpectBox(Box(0), c.box, 2e-3f);
    BitmapAlign a = Align(0);
    CanvasPlacement p;
    CornersToPlacement(&a.p0x, &p);
    EXPECT_EQ(p.mirror, c.mirror);
  }
}

TEST_F(CanvasTest, AHandleOfAnotherBitmapMovesFirst) {
  Add(20, -100, 80, 60);
  Add(120, -100, 80, 60);
  Paint();
  Click(35, -55);
  Drag(195, -95, 185, -95);  // the second bitmap's corner handle: selects and moves
  ExpectBox(Box(1), {110, -100, 190, -40});
  // The width grows from 80 to 90, so the height becomes 60 * 90 / 80 = 67.5 and the bottom
  // -107.5.
  Drag(185, -95, 195, -95);  // now it is current: the same handle scales
  ExpectBox(Box(1), {110, -107.5f, 200, -40});
}

TEST_F(CanvasTest, QuarterTurnOfTwoBitmaps) {
  // Together the bitmaps fill 80 by 20 around (60, -50), and the direction of the drag gives the
  // turn: up 90, left 180, down 270, right 0. At 90 the joint box becomes 20 by 80 and keeps its
  // top left corner (20, -40); the first bitmap, formerly on the left, ends at the bottom.
  struct Case {
    float toX, toY;
    int turn;
    std::initializer_list<float> a, b;
  } cases[] = {
      {62, -20, 90, {20, -120, 40, -80}, {20, -80, 40, -40}},
      {10, -50, 180, {60, -60, 100, -40}, {20, -60, 60, -40}},
      {62, -90, 270, {20, -80, 40, -40}, {20, -120, 40, -80}},
      {95, -50, 0, {20, -60, 60, -40}, {60, -60, 100, -40}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.turn);
    jPreviewClearBitmap(canvas_);
    Add(20, -60, 40, 20);
    Add(60, -60, 40, 20);
    Paint();
    Click(25, -45);
    Click(90, -45, MK_SHIFT);
    EXPECT_EQ(jPreviewGetBitmapSelectFlag(canvas_, 0), 1);
    EXPECT_EQ(jPreviewGetBitmapSelectFlag(canvas_, 1), 1);
    // The press is 2 mm from the joint centre; from there a drag turns the selected pair instead
    // of moving it.
    Drag(62, -50, c.toX, c.toY);
    ExpectBox(Box(0), c.a);
    ExpectBox(Box(1), c.b);
    BitmapAlign a = Align(0);
    CanvasPlacement p;
    CornersToPlacement(&a.p0x, &p);
    EXPECT_EQ(p.turn, c.turn);
  }
}

TEST_F(CanvasTest, RubberBandSelectsWhatItTouches) {
  Add(20, -60, 40, 20);
  Add(160, -30, 20, 20);
  Paint();
  Drag(150, -120, 80, -50);
  EXPECT_EQ(jPreviewGetBitmapSelectFlag(canvas_, 0), 0);
  // This band reaches left to 50 and cuts only a corner of the first bitmap, which is enough; the
  // one before ended at 80, clear of its right side at 60. The second bitmap begins at 160, beyond
  // the band's 150.
  Drag(150, -190, 50, -50);
  EXPECT_EQ(jPreviewGetBitmapSelectFlag(canvas_, 0), 1);
  EXPECT_EQ(jPreviewGetBitmapSelectFlag(canvas_, 1), 0);
  float band[4] = {1, 1, 1, 1};
  jPreviewGetMouseArea(canvas_, &band[0], &band[1], &band[2], &band[3]);
  EXPECT_EQ(band[2] - band[0], 0.0f);  // the band is gone after the release
}

TEST_F(CanvasTest, GuidesAreEditedOnTheRuler) {
  CanvasGuidesSet(canvas_, 1, 0, 255);
  Paint();
  RECT ruler;
  ASSERT_EQ(jPreviewGetHRulerRect(canvas_, &ruler), 1);
  ASSERT_FALSE(IsRectEmpty(&ruler));
  int y = ruler.bottom - 3;  // on the guide markers
  auto xAt = [&](float model) { return scope_.left + (int)lroundf((model - kStartX) * kScale); };
  auto post = [&](UINT m, WPARAM k, float model) { Post(m, k, MAKELPARAM(xAt(model), y)); };
  // Without a move between them, press and release set a guide on a bare spot and remove one that
  // is already there. Moves in between shift the guide and keep it.
  post(WM_LBUTTONDOWN, MK_LBUTTON, 50);
  post(WM_LBUTTONUP, 0, 50);
  ASSERT_TRUE(WaitFor([&] { return jPreviewGetXGuideNum(canvas_) == 1; }));
  float g = 0;
  jPreviewGetXGuidePointByIndex(canvas_, 0, &g);
  EXPECT_EQ(g, 50.0f);
  // Dragged along the ruler it moves, the coordinate window showing x.
  post(WM_LBUTTONDOWN, MK_LBUTTON, 50);
  post(WM_MOUSEMOVE, MK_LBUTTON, 65);
  post(WM_MOUSEMOVE, MK_LBUTTON, 80);
  // The coordinate window goes away on release, so its text has to be read after the last move and
  // before the button comes up.
  ASSERT_TRUE(WaitFor([&] { return jPreviewGetXGuidePointByIndex(canvas_, 0, &g) && g == 80.0f; }));
  HWND coordinate = FindWindowA("NEST_COORDINATE", NULL);
  ASSERT_NE(coordinate, nullptr);
  EXPECT_EQ(dialog_driver::Text(GetDlgItem(coordinate, 1047)), "80.00");
  post(WM_LBUTTONUP, 0, 80);
  ASSERT_TRUE(WaitFor([&] { return FindWindowA("NEST_COORDINATE", NULL) == NULL; }));
  EXPECT_EQ(jPreviewGetXGuideNum(canvas_), 1);
  // A click on the guide removes it.
  post(WM_LBUTTONDOWN, MK_LBUTTON, 80);
  post(WM_LBUTTONUP, 0, 80);
  ASSERT_TRUE(WaitFor([&] { return jPreviewGetXGuideNum(canvas_) == 0; }));
  // Hidden guides: the ruler does nothing.
  CanvasGuidesSet(canvas_, 0, 0, 255);
  post(WM_LBUTTONDOWN, MK_LBUTTON, 50);
  post(WM_LBUTTONUP, 0, 50);
  // Posted messages are handled in order, so once this click is reported the ruler has had its
  // press and release.
  Click(200, -300);  // something to wait for behind it
  EXPECT_EQ(jPreviewGetXGuideNum(canvas_), 0);
}

TEST_F(CanvasTest, GuidesPersistInTheSettingsFile) {
  TempDir dir;
  std::string path = dir / "Plasket.rgs";
  jPreviewAppendXGuide(canvas_, 12.5f);
  jPreviewAppendXGuide(canvas_, 100);
  jPreviewAppendYGuide(canvas_, -40.25f);
  ASSERT_EQ(GuideLinesSave(canvas_, path.c_str()), 1);
  std::string text = ReadBytes(path);
  EXPECT_NE(text.find("LINE_001 = 100.00"), std::string::npos) << text;
  jPreviewClearXGuide(canvas_);
  jPreviewClearYGuide(canvas_);
  ASSERT_EQ(GuideLinesLoad(canvas_, path.c_str()), 1);
  EXPECT_EQ(jPreviewGetXGuideNum(canvas_), 2);
  float v = 0;
  jPreviewGetYGuidePointByIndex(canvas_, 0, &v);
  EXPECT_NEAR(v, -40.25f, 1e-4);
  ASSERT_TRUE(WriteBytes(path, "<GUIDELINE>\r\n    <X_LINE>\r\n        LINE_000 = 5\r\n        LINE_002 = 9\r\n"
                                 "    </X_LINE>\r\n</GUIDELINE>\r\n"));
  // Loading replaces the guides set before. LINE_001 is absent, so reading stops before LINE_002,
  // and without a y section no y guide is left.
  GuideLinesLoad(canvas_, path.c_str());
  EXPECT_EQ(jPreviewGetXGuideNum(canvas_), 1);  // up to the first missing number
  EXPECT_EQ(jPreviewGetYGuideNum(canvas_), 0);
  EXPECT_EQ(GuideLinesLoad(canvas_, nullptr), 0);
}

TEST_F(CanvasTest, ArrowKeysMoveAMillimetreAndStopAtTheSides) {
  Add(0.5f, -60, 20, 20);
  Add(100, -60, 20, 20);
  Paint();
  Click(5, -55);
  // The first left press would reach -0.5 and is held at 0. The second cannot move the bitmap but
  // must still report, or the wait below fails.
  struct Step {
    WPARAM key;
    std::initializer_list<float> box;
  } steps[] = {
      {VK_LEFT, {0, -60, 20, -40}},
      {VK_LEFT, {0, -60, 20, -40}},
      {VK_UP, {0, -59, 20, -39}},
      {VK_RIGHT, {1, -59, 21, -39}},
      {VK_DOWN, {1, -60, 21, -40}},
  };
  for (const Step &s : steps) {
    size_t before = ChangeCount();
    Post(WM_KEYDOWN, s.key, 0);
    ASSERT_TRUE(WaitFor([&] { return ChangeCount() > before; }));
    ExpectBox(Box(0), s.box);
  }
  ExpectBox(Box(1), {100, -60, 120, -40});  // not selected
}

TEST_F(CanvasTest, DuplicateLaysCopiesBelowEveryBitmap) {
  Add(0, -50, 100, 50);
  Paint();
  Click(50, -40);
  CanvasCopyCountSet(canvas_, 3);
  size_t before = ChangeCount();
  SendMessageA(canvas_, WM_COMMAND, CANVAS_CMD_DUPLICATE, 0);
  ASSERT_EQ(jPreviewGetBitmapNum(canvas_), 4);
  // Copies start below the original, at -50. Two widths of 100 fit across the 210 of the sheet and
  // a third would not, so the last copy opens a new row at -100.
  ExpectBox(Box(1), {0, -100, 100, -50});
  ExpectBox(Box(2), {100, -100, 200, -50});
  ExpectBox(Box(3), {0, -150, 100, -100});
  ASSERT_EQ(ChangeCount(), before + 3);
  const std::vector<Report> &r = Reports();
  // Each copy is reported, but only the last report asks for a record, so the undo history gets
  // one step for the whole command.
  int records = 0;
  for (size_t i = 0; i < r.size(); ++i)
    if (r[i].message == NWM_CANVAS_CHANGED && i >= r.size() - 3) records += r[i].record;
  EXPECT_EQ(records, 1);
  EXPECT_EQ(LastChange()->record, 1);
  EXPECT_EQ(Align(3).zOrder, 3);
  // A cancelled copy-count dialog makes nothing.
  CanvasSetCopyCountDialog([](HWND, int *) { return 0; });
  SendMessageA(canvas_, WM_COMMAND, CANVAS_CMD_DUPLICATE, 0);
  // The setter takes no canvas, so the lambda would otherwise stay in place for later tests.
  CanvasSetCopyCountDialog(nullptr);
  EXPECT_EQ(jPreviewGetBitmapNum(canvas_), 4);
}

TEST_F(CanvasTest, DeleteAsksFirst) {
  Add(0, -50, 40, 40);
  Add(50, -50, 40, 40);
  Add(100, -50, 40, 40);
  Paint();
  // z-orders 0, 1, 2; the middle one goes.
  Click(70, -30);
  size_t before = ChangeCount();
  // The sent command returns only after the box is answered, so the checks can follow without a
  // wait.
  auto answer = [&](int button) {
    dialog_driver::Run([button](HWND box) { dialog_driver::Press(box, button); },
                       [&] { return (int)SendMessageA(canvas_, WM_COMMAND, CANVAS_CMD_DELETE, 0); });
  };
  answer(IDNO);
  EXPECT_EQ(jPreviewGetBitmapNum(canvas_), 3);
  EXPECT_EQ(ChangeCount(), before);
  answer(IDYES);
  ASSERT_EQ(jPreviewGetBitmapNum(canvas_), 2);
  EXPECT_EQ(Align(0).zOrder, 0);
  EXPECT_EQ(Align(1).zOrder, 1);
  EXPECT_EQ(ChangeCount(), before + 1);
  EXPECT_EQ(LastChange()->lParam, 1);
  EXPECT_EQ(LastChange()->record, 1);
  // Nothing selected: no question, no report.
  jPreviewSetBitmapSelectFlagAll(canvas_, 0);
  // Sent without the dialog driver: if a box came up, nothing here would press its button.
  SendMessageA(canvas_, WM_COMMAND, CANVAS_CMD_DELETE, 0);
  EXPECT_EQ(ChangeCount(), before + 1);
}

TEST_F(CanvasTest, Restacking) {
  struct Case {
    const char *what;
    std::vector<int> selected;
    int kind;
    // Holds the z-order of each bitmap, not the bitmaps from bottom to top. Moving 1 and 2
    // backward gives them 0 and 1 and lifts the unselected one to 2. Selected bitmaps keep their
    // order among themselves: sent to the back, 0 and 2 get 0 and 1.
    std::vector<int> want;
  } cases[] = {
      {"forward, top two", {1, 2}, 0, {0, 1, 2}},
      {"backward, top two", {1, 2}, 1, {2, 0, 1}},
      {"to the front, the middle", {1}, 2, {0, 2, 1}},
      {"to the back, first and last", {0, 2}, 3, {0, 2, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    jPreviewClearBitmap(canvas_);
    for (int i = 0; i < 3; ++i) Add(10.0f + 50 * i, -50, 40, 40);
    for (int s : c.selected) jPreviewSetBitmapSelectFlag(canvas_, s, 1);
    EXPECT_EQ(CanvasZOrderMove(c.kind, canvas_), 1);
    std::vector<int> z;
    for (int i = 0; i < 3; ++i) z.push_back(Align(i).zOrder);
    EXPECT_EQ(z, c.want);
    // This holds even for the first case, where both bitmaps are already on top and no z-order
    // changes.
    EXPECT_EQ(LastChange()->record, 1);
  }
  EXPECT_EQ(CanvasZOrderMove(0, NULL), 0);
}

TEST_F(CanvasTest, ZoomStepsAndLimits) {
  // Factors are multiples of CANVAS_SCALE_K and a step is 0.1: 2.95 would become 3.05 and is cut
  // to 3.0, while 0.15 lands on the lower limit.
  struct Case {
    float from;
    int command;
    float want;
  } cases[] = {
      {2.95f, CANVAS_CMD_ZOOM_IN, 3.0f},  {3.0f, CANVAS_CMD_ZOOM_IN, 3.0f},   {0.15f, CANVAS_CMD_ZOOM_OUT, 0.05f},
      {0.05f, CANVAS_CMD_ZOOM_OUT, 0.05f}, {0.5f, CANVAS_CMD_ACTUAL_SIZE, 1.0f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.from);
    jPreviewSetScope(canvas_, kStartX, kStartY, c.from * CANVAS_SCALE_K, c.from * CANVAS_SCALE_K);
    SendMessageA(canvas_, WM_COMMAND, c.command, 0);
    float sx = 0, sy = 0;
    jPreviewGetScope(canvas_, &sx, &sy);
    EXPECT_NEAR(sx / CANVAS_SCALE_K, c.want, 1e-4);
    EXPECT_NEAR(sy / CANVAS_SCALE_K, c.want, 1e-4);
    EXPECT_EQ(LastChange()->lParam, -1);
  }
  // The wheel with Ctrl zooms in; the view's centre stays.
  jPreviewSetScope(canvas_, kStartX, kStartY, CANVAS_SCALE_K, CANVAS_SCALE_K);
  SendMessageA(canvas_, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 0);
  float sx = 0, sy = 0;
  jPreviewGetScope(canvas_, &sx, &sy);
  EXPECT_NEAR(sx / CANVAS_SCALE_K, 1.1f, 1e-4);
  // Fit all keeps the sheet and every bitmap in view.
  Add(200, -350, 50, 40);
  // The bitmap sticks out of the sheet on the right (250 against 210) and below (-350 against
  // -297), so fitting the sheet alone would fail the checks.
  SendMessageA(canvas_, WM_COMMAND, CANVAS_CMD_FIT_ALL, 0);
  Paint();
  float x0, y0, x1, y1;
  jPreviewGetPointByScope(canvas_, scope_.left, scope_.bottom, &x0, &y0);
  jPreviewGetPointByScope(canvas_, scope_.right, scope_.top, &x1, &y1);
  EXPECT_LE(x0, 0);
  EXPECT_LE(y0, -350);
  EXPECT_GE(x1, 250);
  EXPECT_GE(y1, 0);
}

TEST_F(CanvasTest, ShiftKeepsAMoveToOneAxis) {
  // The larger displacement picks the axis: 10 across against 3 down keeps y, 3 across against 20
  // down keeps x.
  struct Case {
    float toX, toY;
    std::initializer_list<float> box;
  } cases[] = {{45, -58, {30, -100, 110, -40}}, {38, -75, {20, -120, 100, -60}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.toY);
    jPreviewClearBitmap(canvas_);
    Add(20, -100, 80, 60);
    Paint();
    Drag(35, -55, c.toX, c.toY, MK_SHIFT);
    ExpectBox(Box(0), c.box);
  }
}

// Scroll ranges three times the sheet, the position from the view's centre;
// each scroll code moves the view; Ctrl with a drag on nothing pans.
TEST_F(CanvasTest, ScrollBarsAndPanning) {
  SendMessageA(canvas_, WM_SIZE, 0, 0);  // the bars appear: the client shrinks
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS;
  ASSERT_TRUE(GetScrollInfo(canvas_, SB_HORZ, &si));
  RECT client;
  GetClientRect(canvas_, &client);
  int w = client.right - CANVAS_RULER_ROOM;
  // The sheet's 210 mm are 420 pixels. The middle position means that the sheet's centre, 105, is
  // in the view's centre: with w = 500 the range would be 760, the centre -20 + 125 = 105 and the
  // position 380.
  int maximum = 3 * 420 - w;
  float centre = kStartX + w / kScale * 0.5f;
  EXPECT_EQ(si.nMax, maximum);
  EXPECT_EQ(si.nPos, maximum / 2 - (int)truncf(maximum * (105 - centre) / (1.5f * 210)));
  // SB_LEFT goes to position 0. The line step before it has raised the position by one, so the way
  // back is nPos + 1 pixels of half a millimetre.
  const float leftEnd = kStartX + 0.5f - (si.nPos + 1) / kScale;
  struct Case {
    UINT message;
    int code;
    float startX, startY;
  } cases[] = {
      {WM_HSCROLL, SB_LINERIGHT, kStartX + 0.5f, kStartY},
      {WM_VSCROLL, SB_PAGEDOWN, kStartX + 0.5f, kStartY - 10},
      {WM_VSCROLL, SB_LINEUP, kStartX + 0.5f, kStartY - 9.5f},
      {WM_HSCROLL, SB_LEFT, leftEnd, kStartY - 9.5f},
      {WM_HSCROLL, SB_LINELEFT, leftEnd, kStartY - 9.5f},  // at the end of the range
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    SendMessageA(canvas_, c.message, (WPARAM)c.code, 0);
    float x = 0, y = 0;
    jPreviewGetStartPoint(canvas_, &x, &y);
    EXPECT_NEAR(x, c.startX, 1e-3);
    EXPECT_NEAR(y, c.startY, 1e-3);
  }
  // At reckons with kStartX and kStartY, so the scrolled view goes back to them before the drag.
  jPreviewSetScope(canvas_, kStartX, kStartY, kScale, kScale);
  Paint();
  Drag(100, -100, 110, -90, MK_CONTROL);
  float x = 0, y = 0;
  jPreviewGetStartPoint(canvas_, &x, &y);
  // The sheet follows the pointer, so a drag right and up lowers both start coordinates.
  EXPECT_NEAR(x, kStartX - 10, 1e-3);
  EXPECT_NEAR(y, kStartY - 10, 1e-3);
}

TEST_F(CanvasTest, AccessorsWithoutAWindow) {
  float r[4];
  EXPECT_EQ(CanvasWorkAreaGet(NULL, r), 0);
  EXPECT_EQ(CanvasWorkAreaGet(canvas_, NULL), 0);
  // The getters answer -1 without a window, distinct from the settings 0 and 1.
  EXPECT_EQ(CanvasOutsideFlagGet(NULL), -1);
  EXPECT_EQ(CanvasSnapGet(NULL), -1);
  EXPECT_EQ(CanvasCopyCountSet(canvas_, 0), 0);
  EXPECT_EQ(CanvasDestroy(NULL), 0);
  EXPECT_EQ(BitmapHitTest(NULL, 0, 0, 1), -1);
  ASSERT_EQ(CanvasWorkAreaGet(canvas_, r), 1);
  EXPECT_EQ(r[1], -297.0f);
  int view = -1, snap = -1, colour = -1;
  EXPECT_EQ(CanvasGuidesGet(canvas_, &view, &snap, &colour), 1);
  EXPECT_EQ(colour, 255);
}

}  // namespace
