// The preview's model: creation, settings, scope and fit, the pixel to
// model conversion, guides and frames.
#include "planora_fixture.h"
#include <functional>
#include <vector>

// Checks the window's class, style, property and control id, then the default settings, before any
// other call has changed them.
TEST_F(PreviewTest, CreationRegistersTheClassAndAttachesTheState) {
  EXPECT_STREQ(PREVIEW_CLASS_NAME, "_GLIMPET_CLASS_");
  char name[64];
  GetClassNameA(preview_, name, sizeof name);
  EXPECT_STREQ("_GLIMPET_CLASS_", name);
  EXPECT_TRUE(GetWindowLongA(preview_, GWL_STYLE) & WS_CHILD);
  EXPECT_EQ((DWORD)(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS), (DWORD)GetClassLongPtrA(preview_, GCL_STYLE));
  EXPECT_TRUE(GetPropA(preview_, "_GLIMPET_PROP_") != NULL);
  EXPECT_EQ(100, GetDlgCtrlID(preview_));
  // Defaults seen through the calls.
  EXPECT_EQ(1, jPreviewGetGuideFlag(preview_));
  EXPECT_EQ(1, jPreviewGetRulerFlag(preview_));
  // Start at 0 so that the two 7s must come from the call.
  int along = 0, across = 0;
  EXPECT_EQ(1, jPreviewGetGuideMarker(preview_, &along, &across));
  EXPECT_EQ(7, along);
  EXPECT_EQ(7, across);
  // The setters return the old value, so storing the default again reads it without changing it.
  EXPECT_EQ(15, jPreviewSetRulerDepth(preview_, 15));
  EXPECT_EQ(0, jPreviewSetRulerStyle(preview_, 0));
  // -1 stands for a list not created yet; a list that was emptied gives 0.
  EXPECT_EQ(-1, jPreviewGetXGuideNum(preview_));
  EXPECT_EQ(-1, jPreviewGetFrameNum(preview_));
  EXPECT_EQ(-1, jPreviewGetBitmapNum(preview_));
}

// The failure value depends on what a call returns: 0 where the result is a success flag, -1 where
// it is an index, a count or an old setting, since 0 is a valid answer there. The ruler style
// fails with 0xFFFF.
TEST_F(PreviewTest, CallsFailOnAWindowWithoutState) {
  float f = 0;
  int i = 0;
  RECT r;
  BitmapAlign align = {};
  // A real bitmap, so that AppendBitmap can fail only because of the window.
  HBITMAP bitmap = SolidBitmap(4, 4, RGB(255, 0, 0));
  struct Case {
    const char *name;
    // Wraps calls with different parameters into one shape, so that the same loop can run them on
    // any window.
    std::function<long(HWND)> call;
    long failure;
  };
  const std::vector<Case> cases = {
      {"SetDomain", [&](HWND w) { return jPreviewSetDomain(w, 0, 0, 1, 1); }, 0},
      {"GetDomain", [&](HWND w) { return jPreviewGetDomain(w, &f, &f, &f, &f); }, 0},
      {"SetDomainColor", [&](HWND w) { return jPreviewSetDomainColor(w, 0, 0, 0, 0); }, 0},
      {"GetGuideFlag", [&](HWND w) { return jPreviewGetGuideFlag(w); }, -1},
      {"SetGuideFlag", [&](HWND w) { return jPreviewSetGuideFlag(w, 1); }, -1},
      {"GetGuideMarker", [&](HWND w) { return jPreviewGetGuideMarker(w, &i, &i); }, 0},
      {"SetRulerFlag", [&](HWND w) { return jPreviewSetRulerFlag(w, 1); }, -1},
      {"SetRulerDepth", [&](HWND w) { return jPreviewSetRulerDepth(w, 3); }, -1},
      {"SetRulerStyle", [&](HWND w) { return (long)jPreviewSetRulerStyle(w, 1); }, 0xFFFF},
      {"SetRulerLabel", [&](HWND w) { return jPreviewSetRulerLabel(w, 12, 5); }, 0},
      {"GetHRulerRect", [&](HWND w) { return jPreviewGetHRulerRect(w, &r); }, 0},
      {"SetScope", [&](HWND w) { return jPreviewSetScope(w, 0, 0, 1, 1); }, 0},
      {"GetScope", [&](HWND w) { return jPreviewGetScope(w, &f, &f); }, 0},
      {"FitScopeToArea", [&](HWND w) { return jPreviewFitScopeToArea(w, 0, 0, 10, 10, 0); }, 0},
      {"GetPointByScope", [&](HWND w) { return jPreviewGetPointByScope(w, 1, 1, &f, &f); }, 0},
      {"SetMouseArea", [&](HWND w) { return jPreviewSetMouseArea(w, 0, 0, 1, 1); }, 0},
      {"AppendXGuide", [&](HWND w) { return jPreviewAppendXGuide(w, 1); }, -1},
      {"UpdateYGuide", [&](HWND w) { return jPreviewUpdateYGuide(w, 0, 1, 1); }, -1},
      {"GetYGuideNum", [&](HWND w) { return jPreviewGetYGuideNum(w); }, -1},
      {"GetXGuideIndexByPoint", [&](HWND w) { return jPreviewGetXGuideIndexByPoint(w, 0, 0); }, -1},
      {"AppendFrame", [&](HWND w) { return jPreviewAppendFrame(w, 0, 0, 1, 1, 1); }, 0},
      {"GetFrameFlag", [&](HWND w) { return jPreviewGetFrameFlag(w, 0); }, -1},
      {"GetFrameByPoint", [&](HWND w) { return jPreviewGetFrameByPoint(w, 0, 0, 1); }, -1},
      {"AppendBitmap", [&](HWND w) { return jPreviewAppendBitmap(w, bitmap, NULL); }, -1},
      {"GetBitmapAlign", [&](HWND w) { return jPreviewGetBitmapAlign(w, 0, &align); }, 0},
      {"SetBitmapSelectFlag", [&](HWND w) { return jPreviewSetBitmapSelectFlag(w, 0, 2); }, 0},
      {"GetBitmapSelectArea", [&](HWND w) { return jPreviewGetBitmapSelectArea(w, &f, &f, &f, &f); }, 0},
      {"CopyBitmap", [&](HWND w) { return jPreviewCopyBitmap(w, 0); }, -1},
      {"GetBitmapByZOrder", [&](HWND w) { return jPreviewGetBitmapByZOrder(w, 0); }, -1},
      {"DrawBuffer", [&](HWND w) { return jPreviewDrawBuffer(w, GetDC(NULL)); }, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.failure, c.call(NULL));
    EXPECT_EQ(c.failure, c.call(host_));  // a window that is not a preview
  }
  // Missing out-pointers on a real preview.
  EXPECT_EQ(0, jPreviewGetDomain(preview_, &f, NULL, &f, &f));
  // One missing pointer is enough for a refusal, even when the other one is good.
  EXPECT_EQ(0, jPreviewGetScope(preview_, &f, NULL));
  EXPECT_EQ(0, jPreviewGetScopingRect(preview_, NULL));
  EXPECT_EQ(0, jPreviewGetGuideMarker(preview_, &i, NULL));
  EXPECT_EQ(0, jPreviewDrawBuffer(preview_, NULL));
  // These return nothing to check; the test is that they come back from a NULL window or one that
  // is not a preview.
  jPreviewClearXGuide(NULL);
  jPreviewClearFrame(host_);
  jPreviewClearBitmap(NULL);
  DeleteObject(bitmap);
}

// The second corner may equal the first but not lie below it on either axis. A refused call leaves
// the last accepted domain in place.
TEST_F(PreviewTest, DomainAcceptsEqualCornersAndRefusesReversedOnes) {
  float x0, y0, x1, y1;
  EXPECT_EQ(1, jPreviewSetDomain(preview_, 10, 20, 310, 220));
  ASSERT_EQ(1, jPreviewGetDomain(preview_, &x0, &y0, &x1, &y1));
  EXPECT_FLOAT_EQ(10, x0);
  EXPECT_FLOAT_EQ(20, y0);
  EXPECT_FLOAT_EQ(310, x1);
  EXPECT_FLOAT_EQ(220, y1);
  EXPECT_EQ(1, jPreviewSetDomain(preview_, 5, 5, 5, 50));  // width 0
  EXPECT_EQ(0, jPreviewSetDomain(preview_, 6, 0, 5, 50));
  EXPECT_EQ(0, jPreviewSetDomain(preview_, 0, 9, 5, 8));
  // Still the domain of width 0: x reversed (6 to 5) and y reversed (9 to 8) were both refused.
  ASSERT_EQ(1, jPreviewGetDomain(preview_, &x0, &y0, &x1, &y1));
  EXPECT_FLOAT_EQ(5, x0);
  EXPECT_FLOAT_EQ(5, x1);
}

// A negative argument toggles the flag, another value is stored as it is, and the old flag is
// returned in both cases.
TEST_F(PreviewTest, FlagSettersStoreOrToggleAndReturnTheOldFlag) {
  struct Setter {
    const char *name;
    int (*set)(HWND, int);
    int (*get)(HWND);
  };
  for (const Setter &s : {Setter{"guide", jPreviewSetGuideFlag, jPreviewGetGuideFlag},
                          Setter{"ruler", jPreviewSetRulerFlag, jPreviewGetRulerFlag}}) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(1, s.set(preview_, -1));
    EXPECT_EQ(0, s.get(preview_));
    // Toggles like -1 does: the setter looks at the sign, not at the exact value.
    EXPECT_EQ(0, s.set(preview_, -5));
    EXPECT_EQ(1, s.get(preview_));
    EXPECT_EQ(1, s.set(preview_, 7));
    // A toggle turns any non-zero flag off, so 7 becomes 0.
    EXPECT_EQ(7, s.set(preview_, -1));
    EXPECT_EQ(0, s.get(preview_));
  }
}

TEST_F(PreviewTest, RulerAndMarkerSettersKeepValuesTheyRefuse) {
  EXPECT_EQ(-1, jPreviewSetRulerDepth(preview_, -1));
  // The 15 shows that the refused -1 changed nothing. A depth of 0 is accepted, as the next call's
  // result shows.
  EXPECT_EQ(15, jPreviewSetRulerDepth(preview_, 0));
  EXPECT_EQ(0, jPreviewSetRulerDepth(preview_, 20));
  EXPECT_EQ(0, jPreviewSetRulerStyle(preview_, 0x1234));
  EXPECT_EQ(0x1234, jPreviewSetRulerStyle(preview_, 3));
  // The two values are judged apart: the negative one is skipped, the other is stored, and the
  // call still succeeds.
  EXPECT_EQ(1, jPreviewSetGuideMarker(preview_, -1, 9));
  int along, across;
  jPreviewGetGuideMarker(preview_, &along, &across);
  EXPECT_EQ(7, along);
  EXPECT_EQ(9, across);
  EXPECT_EQ(1, jPreviewSetGuideMarker(preview_, 3, -2));
  jPreviewGetGuideMarker(preview_, &along, &across);
  EXPECT_EQ(3, along);
  EXPECT_EQ(9, across);
  EXPECT_EQ(1, jPreviewSetRulerLabel(preview_, 0, 0));  // nothing changes
  EXPECT_EQ(1, jPreviewSetRulerLabel(preview_, 14, 6));
}

TEST_F(PreviewTest, ScopeRefusesNegativeScalesAndKeepsStartAndScaleApart) {
  EXPECT_EQ(0, jPreviewSetScope(preview_, 1, 2, -1, 1));
  EXPECT_EQ(0, jPreviewSetScope(preview_, 1, 2, 1, -0.5f));
  // A scale of 0 is accepted here, though the conversion from pixels later refuses to work with
  // it.
  EXPECT_EQ(1, jPreviewSetScope(preview_, 1, 2, 0, 3));
  float a, b;
  ASSERT_EQ(1, jPreviewGetScope(preview_, &a, &b));
  EXPECT_FLOAT_EQ(0, a);
  EXPECT_FLOAT_EQ(3, b);
  ASSERT_EQ(1, jPreviewGetStartPoint(preview_, &a, &b));
  EXPECT_FLOAT_EQ(1, a);
  EXPECT_FLOAT_EQ(2, b);
}

// The scale is the smaller of (width - 2 * margin) / box width and the same for the height, and
// the start centres the box. First case: 600 / 1000 = 0.6 beats 400 / 500 = 0.8, so start x is
// (1000 - 620 / 0.6) / 2 = -16.67 and start y is (500 - 420 / 0.6) / 2 = -100.
TEST_F(PreviewTest, FitScopeToArea) {
  struct Case {
    const char *name;
    int rulerFlag;
    float x0, y0, x1, y1;
    int margin;
    int result;
    float scale, startX, startY;
  };
  const float h = 420 - 15, w = 620 - 15;  // client less the ruler
  // In the last row a margin of 210 on both sides takes the full height of 420, so no room is left
  // and the call is refused.
  const Case cases[] = {
      {"width decides", 0, 0, 0, 1000, 500, 10, 1, 0.6f, -16.666667f, -100},
      {"height decides", 0, 0, 0, 500, 1000, 10, 1, 0.4f, (500 - 620 / 0.4f) / 2, -25},
      {"negative margin counts as 0", 0, 0, 0, 620, 210, -4, 1, 1, 0, (210 - 420) / 2.0f},
      {"ruler depth taken off", 1, 0, 0, 1000, 500, 10, 1, 0.585f, -10 / 0.585f, (500 - h / 0.585f) / 2},
      {"ruler, height decides", 1, 0, 0, 100, 1000, 0, 1, h / 1000, (100 - w / (h / 1000)) / 2, 0},
      {"empty box", 0, 0, 0, 0, 500, 10, 0, 0, 0, 0},
      {"reversed box", 0, 0, 10, 100, 5, 10, 0, 0, 0, 0},
      {"margin eats the window", 0, 0, 0, 100, 100, 210, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    jPreviewSetRulerFlag(preview_, c.rulerFlag);
    // Cleared before the call, so the zeros expected in the refused cases show that neither scale
    // nor start was touched.
    jPreviewSetScope(preview_, 0, 0, 0, 0);
    ASSERT_EQ(c.result, jPreviewFitScopeToArea(preview_, c.x0, c.y0, c.x1, c.y1, c.margin));
    float sx, sy, x, y;
    jPreviewGetScope(preview_, &sx, &sy);
    jPreviewGetStartPoint(preview_, &x, &y);
    EXPECT_NEAR(c.scale, sx, 1e-5);
    // Both axes get the same scale, so the box keeps its proportions.
    EXPECT_FLOAT_EQ(sx, sy);
    EXPECT_NEAR(c.startX, x, 1e-3);
    EXPECT_NEAR(c.startY, y, 1e-3);
  }
}

TEST_F(PreviewTest, PointByScopeNeedsAPaintAndInvertsTheModel) {
  PlacePreview(preview_, 400, 300);  // rulers: drawing area left 15, bottom 300
  jPreviewSetScope(preview_, 0, 0, 2, 2);
  float x, y;
  // The conversion uses the drawing area recorded by the window's paint, and nothing has been
  // painted yet.
  EXPECT_EQ(0, jPreviewGetPointByScope(preview_, 35, 260, &x, &y));
  // Paints at once, without waiting for the message loop, since placing the window left it in need
  // of a repaint.
  UpdateWindow(preview_);
  RECT scope;
  ASSERT_EQ(1, jPreviewGetScopingRect(preview_, &scope));
  EXPECT_EQ(15, scope.left);
  EXPECT_EQ(15, scope.top);
  EXPECT_EQ(400, scope.right);
  EXPECT_EQ(300, scope.bottom);
  // x is (35 - 15) / 2 = 10 from the left edge; y is (300 - 260) / 2 = 20 from the bottom, because
  // model y runs upwards.
  ASSERT_EQ(1, jPreviewGetPointByScope(preview_, 35, 260, &x, &y));
  EXPECT_FLOAT_EQ(10, x);
  EXPECT_FLOAT_EQ(20, y);
  jPreviewSetScope(preview_, 0, 0, 0, 2);
  // A horizontal scale of 0 cannot be inverted, so the call fails although the window has been
  // painted.
  EXPECT_EQ(0, jPreviewGetPointByScope(preview_, 35, 260, &x, &y));
}

TEST_F(PreviewTest, MouseAreaIsReturnedAsMinimumAndMaximum) {
  // The corners are given in reverse and come back sorted on each axis.
  EXPECT_EQ(1, jPreviewSetMouseArea(preview_, 5, 8, 1, 2));
  float v[4];
  ASSERT_EQ(1, jPreviewGetMouseArea(preview_, &v[0], &v[1], &v[2], &v[3]));
  EXPECT_FLOAT_EQ(1, v[0]);
  EXPECT_FLOAT_EQ(2, v[1]);
  EXPECT_FLOAT_EQ(5, v[2]);
  EXPECT_FLOAT_EQ(8, v[3]);
}

// The x and y guide calls are twins: every guide test runs on both.
struct GuideCalls {
  const char *name;
  // Returns the index at which the sorted list took the new guide, or -1 on failure.
  int (*append)(HWND, float);
  // The last argument chooses whether the list is sorted again after the change; 0 leaves the
  // guide at its index.
  int (*update)(HWND, int, float, int);
  int (*remove)(HWND, int);
  void (*clear)(HWND);
  // Gives -1 until the list exists and 0 once it is empty.
  int (*num)(HWND);
  // Writes the position through the pointer; returns 0 for an index out of range or a NULL
  // pointer.
  int (*point)(HWND, int, float *);
};
const GuideCalls kGuideCalls[] = {
    {"x", jPreviewAppendXGuide, jPreviewUpdateXGuide, jPreviewRemoveXGuide, jPreviewClearXGuide,
     jPreviewGetXGuideNum, jPreviewGetXGuidePointByIndex},
    {"y", jPreviewAppendYGuide, jPreviewUpdateYGuide, jPreviewRemoveYGuide, jPreviewClearYGuide,
     jPreviewGetYGuideNum, jPreviewGetYGuidePointByIndex},
};

// Reads the list in index order. A missing list counts as -1, so the loop does not run and the
// result is empty.
std::vector<float> Guides(HWND w, const GuideCalls &g) {
  std::vector<float> out;
  for (int i = 0; i < g.num(w); ++i) {
    float v = 0;
    g.point(w, i, &v);
    out.push_back(v);
  }
  return out;
}

TEST_F(PreviewTest, GuidesStaySortedThroughAppendUpdateAndRemove) {
  for (const GuideCalls &g : kGuideCalls) {
    SCOPED_TRACE(g.name);
    // Holds on the y round too, after the x list was filled: the two lists are separate.
    EXPECT_EQ(-1, g.num(preview_));
    EXPECT_EQ(0, g.remove(preview_, 0));
    EXPECT_EQ(0, g.append(preview_, 30));
    EXPECT_EQ(0, g.append(preview_, 10));
    // 20 goes between 10 and 30, hence index 1; the 10 before it went in front of 30 and got index
    // 0.
    EXPECT_EQ(1, g.append(preview_, 20));
    EXPECT_EQ((std::vector<float>{10, 20, 30}), Guides(preview_, g));
    EXPECT_EQ(2, g.append(preview_, 20));  // after the equal one
    EXPECT_EQ(1, g.remove(preview_, 2));
    // Moves 30 to 5, and sorting takes it from the end to the front.
    EXPECT_EQ(1, g.update(preview_, 2, 5, 1));
    EXPECT_EQ((std::vector<float>{5, 10, 20}), Guides(preview_, g));
    EXPECT_EQ(1, g.update(preview_, 0, 25, 1));
    EXPECT_EQ((std::vector<float>{10, 20, 25}), Guides(preview_, g));
    // The list is out of order from here on; the checks below go by index and do not need it
    // sorted.
    EXPECT_EQ(1, g.update(preview_, 0, 99, 0));  // left in place
    EXPECT_EQ((std::vector<float>{99, 20, 25}), Guides(preview_, g));
    EXPECT_EQ(0, g.update(preview_, 3, 1, 1));
    EXPECT_EQ(0, g.update(preview_, -1, 1, 1));
    float v;
    EXPECT_EQ(0, g.point(preview_, 3, &v));
    EXPECT_EQ(0, g.point(preview_, 0, NULL));
    EXPECT_EQ(1, g.remove(preview_, 0));
    EXPECT_EQ((std::vector<float>{20, 25}), Guides(preview_, g));
    EXPECT_EQ(0, g.remove(preview_, 2));
    g.clear(preview_);
    EXPECT_EQ(0, g.num(preview_));
    // The values fall from 100 to 66, so each one goes in at the front and moves the whole list
    // up.
    for (int i = 0; i < 35; ++i) EXPECT_EQ(0, g.append(preview_, (float)(100 - i)));  // grows past its steps
    EXPECT_EQ(35, g.num(preview_));
    g.clear(preview_);
  }
}

// The call fails for want of a guide, yet leaves an empty x list behind: the count goes from -1 to
// 0. The y list stays missing.
TEST_F(PreviewTest, UpdateCreatesTheMissingListButFindsNoGuide) {
  EXPECT_EQ(0, jPreviewUpdateXGuide(preview_, 0, 1, 1));
  EXPECT_EQ(0, jPreviewGetXGuideNum(preview_));
  EXPECT_EQ(-1, jPreviewGetYGuideNum(preview_));
}

TEST_F(PreviewTest, GuideMarkersAreHitOnTheRulers) {
  // Rulers at the top and left (depth 15), scale 1, start 0: the drawing
  // area is (15, 15)-(620, 420); a marker is 4 pixels to each side of its
  // guide and 7 pixels deep from the ruler's inner edge.
  jPreviewSetScope(preview_, 0, 0, 1, 1);
  jPreviewAppendXGuide(preview_, 50);   // column 65
  jPreviewAppendXGuide(preview_, 52);   // column 67, overlapping
  jPreviewAppendYGuide(preview_, 100);  // row 320
  // The hit test relies on the areas recorded by a paint, so one must come first.
  UpdateWindow(preview_);
  // Model point of pixel (px, py).
  auto X = [](int px) { return (float)(px - 15); };
  // Rows count down from the top and model y counts up from the bottom edge at 420.
  auto Y = [](int py) { return (float)(420 - py); };
  struct Case {
    const char *name;
    int px, py;
    int xGuide, yGuide;
  };
  // The x markers cover columns 61 to 68 and 63 to 70 in rows 8 to 14. Where they overlap, as at
  // 65, the lower index wins. The y marker covers rows 316 to 323 in columns 8 to 14.
  const Case cases[] = {
      {"x marker centre", 65, 12, 0, -1},
      {"x marker left edge", 61, 14, 0, -1},
      {"x marker of the second guide only", 70, 12, 1, -1},
      {"x marker right of both", 71, 12, -1, -1},
      {"x marker too shallow", 65, 7, -1, -1},
      {"x marker below the ruler", 65, 15, -1, -1},
      {"y marker centre", 10, 320, -1, 0},
      {"y marker top edge", 8, 316, -1, 0},
      {"y marker bottom edge excluded", 10, 324, -1, -1},
      {"y marker outside the ruler", 15, 320, -1, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Both axes are asked about every point, so a marker answering for the wrong ruler would show.
    EXPECT_EQ(c.xGuide, jPreviewGetXGuideIndexByPoint(preview_, X(c.px), Y(c.py)));
    EXPECT_EQ(c.yGuide, jPreviewGetYGuideIndexByPoint(preview_, X(c.px), Y(c.py)));
  }
  // With the horizontal ruler at the bottom, markers hang from its top.
  jPreviewSetRulerStyle(preview_, PREVIEW_RULER_BOTTOM);
  // A new style takes effect in the recorded rectangles with the next paint, so one is forced.
  InvalidateRect(preview_, NULL, FALSE);
  UpdateWindow(preview_);
  RECT h;
  jPreviewGetHRulerRect(preview_, &h);
  EXPECT_EQ(405, h.top);
  // The drawing area's bottom is now 405: model y -1 is pixel row 406.
  EXPECT_EQ(0, jPreviewGetXGuideIndexByPoint(preview_, 50, -1));
  // Model y 1 is row 404, inside the drawing area and so off the ruler.
  EXPECT_EQ(-1, jPreviewGetXGuideIndexByPoint(preview_, 50, 1));
}

TEST_F(PreviewTest, FramesAreFoundWhateverTheirFlag) {
  // A frame needs a real extent: width 0 is refused here, although the domain accepts it.
  EXPECT_EQ(0, jPreviewAppendFrame(preview_, 0, 0, 0, 10, 1));
  EXPECT_EQ(0, jPreviewAppendFrame(preview_, 0, 10, 10, 5, 1));
  // The refused frames did not create the list.
  EXPECT_EQ(-1, jPreviewGetFrameNum(preview_));
  // Returns 1 for success and not the new index, unlike the calls that append guides and bitmaps.
  EXPECT_EQ(1, jPreviewAppendFrame(preview_, 0, 0, 100, 100, 1));
  EXPECT_EQ(1, jPreviewAppendFrame(preview_, 50, 50, 150, 150, 0));
  EXPECT_EQ(2, jPreviewGetFrameNum(preview_));
  struct Case {
    float x, y;
    int first, found;
  };
  // Edges belong to a frame: (100, 100) is still in frame 0 and (120, 60) is in frame 1 alone.
  // Frame 1 is found although its flag is 0.
  const Case cases[] = {{75, 75, 1, 0}, {75, 75, 0, 1}, {100, 100, 0, 1}, {120, 60, 1, 1},
                        {10, 10, 0, 0}, {151, 10, 1, -1}, {-0.5f, 0, 1, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " first " << c.first);
    EXPECT_EQ(c.found, jPreviewGetFrameByPoint(preview_, c.x, c.y, c.first));
  }
  EXPECT_EQ(0, jPreviewGetFrameFlag(preview_, 1));
  // -1 toggles the flag as in the guide and ruler setters, but the result is success and not the
  // old flag.
  EXPECT_EQ(1, jPreviewSetFrameFlag(preview_, 1, -1));
  EXPECT_EQ(1, jPreviewGetFrameFlag(preview_, 1));
  EXPECT_EQ(1, jPreviewSetFrameFlag(preview_, 1, -1));
  EXPECT_EQ(0, jPreviewGetFrameFlag(preview_, 1));
  EXPECT_EQ(0, jPreviewSetFrameFlag(preview_, 2, 1));
  EXPECT_EQ(-1, jPreviewGetFrameFlag(preview_, 2));
  EXPECT_EQ(1, jPreviewRemoveFrame(preview_, 0));
  // Removing frame 0 moved the other one down to index 0, which also makes index 1 invalid below.
  EXPECT_EQ(0, jPreviewGetFrameByPoint(preview_, 120, 120, 1));
  EXPECT_EQ(0, jPreviewRemoveFrame(preview_, 1));
  for (int i = 0; i < 150; ++i) EXPECT_EQ(1, jPreviewAppendFrame(preview_, 0, 0, 1, 1, 1));
  // The 150 new frames and the one left from before.
  EXPECT_EQ(151, jPreviewGetFrameNum(preview_));
  jPreviewClearFrame(preview_);
  EXPECT_EQ(0, jPreviewGetFrameNum(preview_));
}
