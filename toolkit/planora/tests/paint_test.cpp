// Painting: pixels of the layers drawn into a memory device context with
// jPreviewDrawBuffer, and of the window itself after WM_PAINT.
#include "planora_fixture.h"
#include <algorithm>
#include <vector>

namespace {

const COLORREF kRed = RGB(220, 0, 0), kBlue = RGB(0, 0, 230), kBackground = 0x666666;
const COLORREF kRulerLine = 0x222222, kRulerFill = 0xCCCCCC, kMarker = 0x993333;

class PaintTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    // No sheet, no edge: the drawing area shows the background only.
    jPreviewSetDomainColor(preview_, kBackground, (COLORREF)-1, (COLORREF)-1, PS_SOLID);
  }
  // Draws the picture into the canvas.
  Canvas &Draw() {
    EXPECT_EQ(1, jPreviewDrawBuffer(preview_, canvas_.dc()));
    return canvas_;
  }
  int AppendAt(HBITMAP bitmap, BitmapAlign a) { return jPreviewAppendBitmap(preview_, bitmap, &a); }
  Canvas canvas_{kWidth, kHeight};
};

// Model (x, y) to pixel with start (sx, sy), scale 1 and no rulers.
POINT Pixel(float x, float y, float sx, float sy) { return {(LONG)(x - sx), (LONG)(PreviewTest::kHeight - (y - sy))}; }

}  // namespace

TEST_F(PaintTest, SheetEdgeAndGuides) {
  PlainScope();
  jPreviewSetDomain(preview_, 100, 100, 300, 200);
  jPreviewSetDomainColor(preview_, kBackground, RGB(255, 255, 255), kRed, PS_SOLID);
  jPreviewSetGuideColor(preview_, kMarker, kBlue, PS_SOLID);
  jPreviewAppendXGuide(preview_, 50);
  jPreviewAppendYGuide(preview_, 20);
  Canvas &c = Draw();
  EXPECT_EQ(kBackground, c.At(10, 10));
  EXPECT_EQ(RGB(255, 255, 255), c.At(200, 270));  // inside the sheet
  EXPECT_EQ(kRed, c.At(100, 270));                 // left edge
  EXPECT_EQ(kRed, c.At(200, 220));                 // top edge (y 200)
  EXPECT_EQ(kRed, c.At(300, 270));                 // right edge
  EXPECT_EQ(kBlue, c.At(50, 10));                  // x guide
  EXPECT_EQ(kBlue, c.At(10, 400));                 // y guide
  jPreviewSetGuideFlag(preview_, 0);
  jPreviewSetDomainColor(preview_, kBackground, (COLORREF)-1, kRed, PS_SOLID);
  Draw();
  EXPECT_EQ(kBackground, c.At(50, 10));
  EXPECT_EQ(kBackground, c.At(200, 270));
  EXPECT_EQ(kRed, c.At(100, 270));
}

TEST_F(PaintTest, RulerTicksAndMarkers) {
  jPreviewSetScope(preview_, 0, 0, 1, 1);  // rulers top and left, 15 deep
  jPreviewAppendXGuide(preview_, 200);      // column 215
  jPreviewAppendYGuide(preview_, 200);      // row 220
  Canvas &c = Draw();
  EXPECT_EQ(RGB(1, 2, 3), c.At(5, 5)) << "the corner is the window fill, not painted here";
  EXPECT_EQ(kBackground, c.At(300, 300));
  struct Tick {
    const char *name;
    int x, y;
    COLORREF color;
  };
  // Horizontal ruler: base line y 15, ticks pointing up; column 15 + v.
  // The labels stand right of (below) their tick from 2 pixels on: the
  // pixels read beside the markers lie on the other side, clear of any
  // label whatever its face.
  const Tick ticks[] = {
      {"short tick at 10", 25, 12, kRulerLine},  {"short tick ends", 25, 11, kRulerFill},
      {"medium tick at 50", 65, 10, kRulerLine}, {"medium tick ends", 65, 9, kRulerFill},
      {"long tick at 100", 115, 2, kRulerLine},  {"no tick at 105", 120, 13, kRulerFill},
      {"vertical short tick at y 10", 12, 410, kRulerLine}, {"vertical short tick ends", 11, 410, kRulerFill},
      {"vertical long tick at y 100", 2, 320, kRulerLine},
      {"x marker", 215, 11, kMarker}, {"x marker side", 213, 9, kMarker}, {"beside the x marker", 210, 9, kRulerFill},
      {"y marker", 11, 220, kMarker}, {"beside the y marker", 9, 215, kRulerFill},
  };
  for (const Tick &t : ticks) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.color, c.At(t.x, t.y));
  }
  // Longer short ticks: ordinary ticks 6 pixels, medium ones 8.
  EXPECT_EQ(1, jPreviewSetRulerLabel(preview_, 0, 6));
  Draw();
  EXPECT_EQ(kRulerLine, c.At(25, 10));
  EXPECT_EQ(kRulerFill, c.At(25, 9));
  EXPECT_EQ(kRulerLine, c.At(65, 8));
  EXPECT_EQ(kRulerFill, c.At(65, 7));
  RECT h, v;
  jPreviewGetHRulerRect(preview_, &h);
  EXPECT_TRUE(IsRectEmpty(&h)) << "drawing into a caller's context records nothing";
  UpdateWindow(preview_);
  jPreviewGetHRulerRect(preview_, &h);
  jPreviewGetVRulerRect(preview_, &v);
  EXPECT_EQ((RECT{15, 0, 620, 15}), h);
  EXPECT_EQ((RECT{0, 15, 15, 420}), v);
}

TEST_F(PaintTest, RulerLabels) {
  // Each label is compared with the same text drawn by hand into a ruler
  // of the same colours and font, above the tick marks' reach.
  struct Case {
    const char *name;
    float scale;
    WORD style;
    bool horizontal;
    int at;  // tick column or row
    const char *text;
    const char *wrong;  // a text that must not match
  };
  const Case cases[] = {
      {"scale 1: label 10 at 100", 1, 0, true, 115, "10", "1m"},
      {"tick 0 in the short form", 1, 0, true, 15, "0 ", "0m"},
      {"scale 0.05: 1m at 1000", 0.05f, 0, true, 65, "1m", "10"},
      {"scale 0.05: 2m at 2000", 0.05f, 0, true, 115, "2m", "20"},
      {"scale 1: 1m at 1000", 1, 0, true, 1015, "1m", "100"},
      {"negated horizontal labels", 1, PREVIEW_RULER_NEG_H, true, 215, "-20", "20"},
      {"vertical label", 1, 0, false, 320, "10", "1m"},
      {"negated vertical labels", 4, PREVIEW_RULER_NEG_V, false, 380, "-1", "1 "},
  };
  PlacePreview(preview_, 1200, kHeight);
  Canvas wide(1200, kHeight), expected(1200, kHeight);
  HFONT font = CreateFontA(10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    jPreviewSetScope(preview_, 0, 0, c.scale, c.scale);
    jPreviewSetRulerStyle(preview_, c.style);
    ASSERT_EQ(1, jPreviewDrawBuffer(preview_, wide.dc()));
    RECT box, compare;
    if (c.horizontal) {
      SetRect(&box, c.at + 2, 0, 1200, 15);
      SetRect(&compare, c.at + 2, 1, c.at + 22, 9);
    } else {
      SetRect(&box, 2, c.at + 2, 13, kHeight);
      SetRect(&compare, 2, c.at + 2, 10, c.at + 9);
    }
    auto Matches = [&](const char *text) {
      HBRUSH fill = CreateSolidBrush(kRulerFill);
      FillRect(expected.dc(), &compare, fill);
      DeleteObject(fill);
      HGDIOBJ old = SelectObject(expected.dc(), font);
      SetBkMode(expected.dc(), TRANSPARENT);
      SetTextColor(expected.dc(), kRulerLine);
      RECT textBox = box;
      DrawTextA(expected.dc(), text, -1, &textBox, DT_SINGLELINE | DT_TOP | DT_LEFT | DT_NOPREFIX);
      SelectObject(expected.dc(), old);
      for (int y = compare.top; y < compare.bottom; ++y)
        for (int x = compare.left; x < compare.right; ++x)
          if (wide.At(x, y) != expected.At(x, y)) return false;
      return true;
    };
    int area = (compare.right - compare.left) * (compare.bottom - compare.top);
    EXPECT_GT(area - wide.Count(compare, kRulerFill), 0) << "no text drawn";
    EXPECT_TRUE(Matches(c.text)) << "drawn:\n" << wide.Mask(compare, kRulerFill);
    EXPECT_FALSE(Matches(c.wrong));
  }
  DeleteObject(font);
}

TEST_F(PaintTest, LabelsNearTheRulersEndStandBeforeTheirTick) {
  // Scale 1, a label every 100. The horizontal ruler runs to column 620:
  // start x -497 puts the tick of 100 at column 612. The vertical ruler
  // runs to row 420: start y 96 puts the tick of 100 at row 416.
  jPreviewSetScope(preview_, -497, 96, 1, 1);
  Canvas &c = Draw();
  EXPECT_EQ(kRulerLine, c.At(612, 2)) << "the long tick";
  EXPECT_EQ(kRulerLine, c.At(2, 416)) << "the long tick";
  EXPECT_GT(c.Count(RECT{590, 1, 610, 10}, kRulerLine), 0) << "the label left of its tick";
  EXPECT_EQ(0, c.Count(RECT{614, 1, 619, 10}, kRulerLine)) << "nothing cut at the end:\n"
                                                          << c.Mask(RECT{590, 1, 619, 10}, kRulerLine);
  EXPECT_GT(c.Count(RECT{2, 400, 11, 414}, kRulerLine), 0) << "the label above its tick";
  EXPECT_EQ(0, c.Count(RECT{2, 417, 11, 419}, kRulerLine)) << "nothing cut at the end:\n"
                                                          << c.Mask(RECT{2, 400, 11, 419}, kRulerLine);
}

TEST_F(PaintTest, VerticalLabelWiderThanTheRulerReadsDownwards) {
  // Scale 1, labels negated: "-10" at row 320 is wider than the vertical
  // ruler (15 deep, 11 pixels for the text) and turns to run down along it.
  jPreviewSetScope(preview_, 0, 0, 1, 1);
  jPreviewSetRulerStyle(preview_, PREVIEW_RULER_NEG_V);
  HDC probe = CreateCompatibleDC(NULL);
  HFONT font = CreateFontA(10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
  HGDIOBJ old = SelectObject(probe, font);
  SIZE size;
  GetTextExtentPoint32A(probe, "-10", 3, &size);
  SelectObject(probe, old);
  DeleteObject(font);
  DeleteDC(probe);
  ASSERT_GT(size.cx, 11) << "the label fits the ruler: nothing to turn";
  Canvas &c = Draw();
  // The label's ink below its tick, ticks left out (columns 2 .. 9 hold no
  // tick of the rows 322 .. 339).
  RECT ink = {100, 1000, -1, -1};
  for (int y = 322; y < 340; ++y)
    for (int x = 1; x < 14; ++x)
      if (c.At(x, y) == kRulerLine && !(x >= 10 && (y - 320) % 10 == 0)) {
        ink.left = std::min(ink.left, (LONG)x), ink.right = std::max(ink.right, (LONG)x);
        ink.top = std::min(ink.top, (LONG)y), ink.bottom = std::max(ink.bottom, (LONG)y);
      }
  ASSERT_GE(ink.right, 0) << "no label";
  EXPECT_GE(ink.left, 2);
  EXPECT_LE(ink.right, 12) << "within the ruler";
  EXPECT_GE(ink.bottom - ink.top + 1, size.cx - 3) << "the whole text runs along the ruler:\n"
                                                  << c.Mask(RECT{0, 318, 15, 342}, kRulerLine);
}

TEST_F(PaintTest, StepAndRepeatCopiesWrapAtTheWrapWidth) {
  // A 50 x 100 image with a blue block at its top-left corner.
  HBITMAP image = SolidBitmap(50, 100, kRed);
  PaintBlock(image, RECT{0, 0, 10, 10}, kBlue);
  BitmapAlign a = Upright(0, 0, 50, 100, 5);
  a.stepX = 10;
  a.stepY = 20;
  ASSERT_EQ(0, jPreviewAppendBitmap(preview_, image, &a));
  DeleteObject(image);  // the preview keeps its own copy
  jPreviewSetRulerFlag(preview_, 0);
  const float sx = -10, sy = -250;
  jPreviewSetScope(preview_, sx, sy, 1, 1);
  struct Case {
    const char *name;
    float wrap;
    std::vector<POINT> copies;  // model offsets of the copies drawn
  };
  const Case cases[] = {
      {"wrap 150", 150, {{0, 0}, {60, 0}, {0, -120}, {60, -120}, {0, -240}}},
      {"wrap 40, narrower than the image", 40, {}},
      {"wrap 0, one row", 0, {{0, 0}, {60, 0}, {120, 0}, {180, 0}, {240, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    a.wrapWidth = c.wrap;
    ASSERT_EQ(1, jPreviewSetBitmapAlign(preview_, 0, &a));
    Canvas &canvas = Draw();
    int drawn = 0;
    for (int ox = 0; ox <= 240; ox += 60)
      for (int oy = 0; oy >= -240; oy -= 120) {
        bool expected = false;
        for (const POINT &p : c.copies) expected |= p.x == ox && p.y == oy;
        POINT centre = Pixel(ox + 25.0f, oy + 50.0f, sx, sy), corner = Pixel(ox + 5.0f, oy + 95.0f, sx, sy);
        SCOPED_TRACE(testing::Message() << "copy at " << ox << "," << oy);
        EXPECT_EQ(expected ? kRed : kBackground, canvas.At(centre.x, centre.y));
        EXPECT_EQ(expected ? kBlue : kBackground, canvas.At(corner.x, corner.y));
        drawn += expected;
      }
    EXPECT_EQ(c.copies.size(), (size_t)drawn);
  }
}

TEST_F(PaintTest, CornersSetTheImageOrientation) {
  HBITMAP image = SolidBitmap(20, 20, kRed);
  PaintBlock(image, RECT{0, 0, 5, 5}, kBlue);  // top-left of the image
  PlainScope();
  BitmapAlign mirrored = Upright(100, 100, 100, 100);
  std::swap(mirrored.p0x, mirrored.p1x);  // P0 at the right: mirrored left to right
  mirrored.p2x = mirrored.p0x;
  ASSERT_EQ(0, jPreviewAppendBitmap(preview_, image, &mirrored));
  DeleteObject(image);
  Canvas &c = Draw();
  EXPECT_EQ(kBlue, c.At(190, 230));  // model (190, 190): top-right
  EXPECT_EQ(kRed, c.At(110, 230));
  EXPECT_EQ(kRed, c.At(190, 310));
}

TEST_F(PaintTest, QuarterTurnsAndMirrorsPutEveryCornerInPlace) {
  const COLORREF kGreen = RGB(0, 200, 0), kYellow = RGB(230, 230, 0);
  // A 20 x 10 image: blue, green and yellow blocks at its top-left,
  // top-right and bottom-left corners, red elsewhere.
  HBITMAP image = SolidBitmap(20, 10, kRed);
  PaintBlock(image, RECT{0, 0, 5, 5}, kBlue);
  PaintBlock(image, RECT{15, 0, 20, 5}, kGreen);
  PaintBlock(image, RECT{0, 5, 5, 10}, kYellow);
  PlainScope();
  struct Case {
    const char *name;
    float p[6];           // p0, p1, p2 in model space
    RECT box;             // the screen box
    COLORREF corners[4];  // screen top-left, top-right, bottom-left, bottom-right
  } cases[] = {
      {"upright", {100, 110, 120, 110, 100, 100}, {100, 310, 120, 320}, {kBlue, kGreen, kYellow, kRed}},
      {"quarter turn right", {110, 120, 110, 100, 100, 120}, {100, 300, 110, 320}, {kYellow, kBlue, kRed, kGreen}},
      {"half turn", {120, 100, 100, 100, 120, 110}, {100, 310, 120, 320}, {kRed, kYellow, kGreen, kBlue}},
      {"quarter turn left", {100, 100, 100, 120, 110, 100}, {100, 300, 110, 320}, {kGreen, kRed, kBlue, kYellow}},
      {"upside down", {100, 100, 120, 100, 100, 110}, {100, 310, 120, 320}, {kYellow, kRed, kBlue, kGreen}},
      {"turned and mirrored", {100, 120, 100, 100, 110, 120}, {100, 300, 110, 320}, {kBlue, kYellow, kGreen, kRed}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    jPreviewClearBitmap(preview_);
    BitmapAlign a = {c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], 1, 0, 0, 0, 0};
    ASSERT_EQ(0, jPreviewAppendBitmap(preview_, image, &a));
    // Twice: the second paint uses the turned image kept from the first.
    for (int round = 0; round < 2; ++round) {
      Canvas &canvas = Draw();
      const RECT &b = c.box;
      const POINT at[4] = {{b.left + 2, b.top + 2}, {b.right - 3, b.top + 2},
                           {b.left + 2, b.bottom - 3}, {b.right - 3, b.bottom - 3}};
      for (int k = 0; k < 4; ++k) EXPECT_EQ(c.corners[k], canvas.At(at[k].x, at[k].y)) << "corner " << k;
      // Nothing outside the box (an axis running backwards covers
      // (end, start], as a mirrored stretch does: one pixel on).
      EXPECT_EQ(kBackground, canvas.At(b.left - 2, b.top + 2));
      EXPECT_EQ(kBackground, canvas.At(b.right + 1, b.bottom - 3));
      EXPECT_EQ(kBackground, canvas.At(b.left + 2, b.top - 2));
      EXPECT_EQ(kBackground, canvas.At(b.right - 3, b.bottom + 1));
    }
  }
  DeleteObject(image);
}

TEST_F(PaintTest, ZOrderIdsSetThePaintingOrder) {
  HBITMAP red = SolidBitmap(10, 10, kRed), blue = SolidBitmap(10, 10, kBlue);
  PlainScope();
  AppendAt(red, Upright(0, 0, 100, 100));
  AppendAt(blue, Upright(50, 50, 100, 100));
  DeleteObject(red);
  DeleteObject(blue);
  POINT overlap = Pixel(75, 75, 0, 0), blueOnly = Pixel(125, 125, 0, 0);
  EXPECT_EQ(kBlue, Draw().At(overlap.x, overlap.y));
  // Swap the ids.
  BitmapAlign a0, a1;
  jPreviewGetBitmapAlign(preview_, 0, &a0);
  jPreviewGetBitmapAlign(preview_, 1, &a1);
  std::swap(a0.zOrder, a1.zOrder);
  jPreviewSetBitmapAlign(preview_, 0, &a0);
  jPreviewSetBitmapAlign(preview_, 1, &a1);
  EXPECT_EQ(kRed, Draw().At(overlap.x, overlap.y));
  // An id outside 0 .. count - 1 is not drawn.
  a0.zOrder = 2;
  jPreviewSetBitmapAlign(preview_, 0, &a0);
  EXPECT_EQ(kBlue, Draw().At(overlap.x, overlap.y)) << "red's id is the count";
  a1.zOrder = 2;
  jPreviewSetBitmapAlign(preview_, 1, &a1);
  EXPECT_EQ(kBackground, Draw().At(overlap.x, overlap.y));
  EXPECT_EQ(kBackground, canvas_.At(blueOnly.x, blueOnly.y));
}

TEST_F(PaintTest, OneSelectionBoxAroundAllSelectedCopies) {
  HBITMAP image = SolidBitmap(10, 10, kRed);
  jPreviewSetRulerFlag(preview_, 0);
  jPreviewSetScope(preview_, -50, -50, 1, 1);  // model (x, y) is pixel (x + 50, 370 - y)
  AppendAt(image, Upright(0, 0, 20, 20));
  AppendAt(image, Upright(200, 100, 20, 20));
  DeleteObject(image);
  Canvas &c = Draw();
  EXPECT_EQ(kBackground, c.At(160, 250));
  jPreviewSetBitmapSelectFlagAll(preview_, 1);
  Draw();
  // The box spans (50, 250)-(270, 370): its top edge is white and dotted red.
  RECT top = {60, 250, 150, 251};
  EXPECT_GT(c.Count(top, RGB(255, 0, 0)), 20);
  EXPECT_EQ(90, c.Count(top, RGB(255, 0, 0)) + c.Count(top, RGB(255, 255, 255)));
  EXPECT_EQ(kBackground, c.At(100, 249));
  // Handles: black squares outlined around white ones at corners and middles.
  struct Handle {
    const char *name;
    int x, y;
    COLORREF color;
  };
  const Handle handles[] = {{"top-left outer", 49, 251, RGB(0, 0, 0)},   {"top-left inner", 50, 251, RGB(255, 255, 255)},
                            {"middle outer", 158, 311, RGB(0, 0, 0)},    {"middle inner", 159, 311, RGB(255, 255, 255)},
                            {"bottom-right outer", 270, 368, RGB(0, 0, 0)}};
  for (const Handle &h : handles) {
    SCOPED_TRACE(h.name);
    EXPECT_EQ(h.color, c.At(h.x, h.y));
  }
}

TEST_F(PaintTest, FramesAreBlendedAtTheirOpacity) {
  PlainScope();
  jPreviewSetFrameColor(preview_, RGB(0, 0, 255), RGB(255, 255, 0), 128);
  jPreviewAppendFrame(preview_, 100, 100, 200, 200, 1);
  jPreviewAppendFrame(preview_, 300, 100, 400, 200, 0);   // hidden
  jPreviewAppendFrame(preview_, -1e6f, 300, 1e6f, 1e6f, 1);  // far larger than the window
  Canvas &c = Draw();
  auto Near = [](COLORREF got, COLORREF want) {
    return abs(GetRValue(got) - GetRValue(want)) <= 2 && abs(GetGValue(got) - GetGValue(want)) <= 2 &&
           abs(GetBValue(got) - GetBValue(want)) <= 2;
  };
  COLORREF inside = RGB(0x33, 0x33, 0xB3), edge = RGB(0xB3, 0xB3, 0x33);
  EXPECT_PRED2(Near, c.At(150, 270), inside);
  EXPECT_PRED2(Near, c.At(100, 270), edge);   // left edge
  EXPECT_PRED2(Near, c.At(150, 220), edge);   // top edge
  EXPECT_EQ(kBackground, c.At(350, 270));
  EXPECT_PRED2(Near, c.At(310, 60), inside);  // the large frame's visible part
  EXPECT_PRED2(Near, c.At(310, 119), edge);   // its bottom edge (y 300)
  EXPECT_EQ(kBackground, c.At(310, 120));
}

TEST_F(PaintTest, MouseAreaIsADottedRectangle) {
  PlainScope();
  jPreviewSetMouseArea(preview_, 100, 50, 10, 10);
  Canvas &c = Draw();
  RECT top = {10, 370, 100, 371}, inside = {12, 372, 98, 409};
  EXPECT_GT(c.Count(top, RGB(0, 0, 0)), 20);
  EXPECT_EQ(0, c.Count(inside, RGB(0, 0, 0)));
}

TEST_F(PaintTest, WindowPaintFillsTheCornerAndRecordsTheAreas) {
  jPreviewSetScope(preview_, 0, 0, 1, 1);
  PaintInto(preview_, &canvas_);
  EXPECT_EQ((COLORREF)0xDDDDDD, canvas_.At(5, 5));
  EXPECT_EQ(kRulerFill, canvas_.At(300, 5));
  EXPECT_EQ(kBackground, canvas_.At(300, 300));
  RECT scope, h;
  jPreviewGetScopingRect(preview_, &scope);
  EXPECT_EQ((RECT{15, 15, 620, 420}), scope);
  // Hidden rulers: the whole client is drawn on; the ruler rectangles stay.
  jPreviewSetRulerFlag(preview_, 0);
  PaintInto(preview_, &canvas_);
  EXPECT_EQ(kBackground, canvas_.At(5, 5));
  jPreviewGetScopingRect(preview_, &scope);
  jPreviewGetHRulerRect(preview_, &h);
  EXPECT_EQ((RECT{0, 0, 620, 420}), scope);
  EXPECT_EQ((RECT{15, 0, 620, 15}), h);
  // Rulers at the bottom and right.
  jPreviewSetRulerFlag(preview_, 1);
  jPreviewSetRulerStyle(preview_, PREVIEW_RULER_BOTTOM | PREVIEW_RULER_RIGHT);
  PaintInto(preview_, &canvas_);
  jPreviewGetScopingRect(preview_, &scope);
  jPreviewGetHRulerRect(preview_, &h);
  EXPECT_EQ((RECT{0, 0, 605, 405}), scope);
  EXPECT_EQ((RECT{0, 405, 605, 420}), h);
  EXPECT_EQ((COLORREF)0xDDDDDD, canvas_.At(612, 412));
  // Ticks point away from the drawing area: down from y 405, right from x 605.
  EXPECT_EQ(kRulerLine, canvas_.At(10, 407));
  EXPECT_EQ(kRulerFill, canvas_.At(10, 409));
  EXPECT_EQ(kRulerLine, canvas_.At(607, 395));
  EXPECT_EQ(kRulerFill, canvas_.At(609, 395));
}
