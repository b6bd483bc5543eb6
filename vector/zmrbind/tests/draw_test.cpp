// Drawings registered on a Device drawing context and rendered into bands:
// paths, layers, masks, gradients, tiled paths, solids, bitmaps and
// metafiles, checked by their pixels.
#include "zmr_page.h"

namespace {

const uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlack = 0, kWhite = 0xFFFFFF;

StyleFields Filled(uint32_t rgb) { return SolidStyle(rgb, false); }

Bytes Rect(int v, const StyleFields &s, float x0, float y0, float x1, float y1, int type = 1) {
  return PathData(v, type, s, RectPath(x0, y0, x1, y1), true);
}

TEST(ZmrDraw, FilledAndStrokedPathsAtTheirPlaces) {
  StyleFields s = Filled(kRed);
  s.lineKind = 1;
  s.width = 2;
  s.lineRgb = kBlack;
  std::string file = ZmrWriter(kZm66).Document({true}).Object(1, Rect(kZm66, s, 10, 10, 30, 30)).Finish();
  Page page;
  ASSERT_EQ(1, page.Regist(file));
  page.Render();
  EXPECT_EQ(kRed, page.At(20, 20));
  EXPECT_EQ(kBlack, page.At(10.2, 20));   // on the outline, inside
  EXPECT_EQ(kBlack, page.At(9.2, 20));    // on the outline, outside
  EXPECT_EQ(kEmpty, page.At(7, 20));
  EXPECT_EQ(kEmpty, page.At(40, 40));
  // Through a matrix: moved 20 mm right, scaled by 1/2 upward.
  Page moved;
  const ZmrMatrix m{1, 0, 0, 0.5f, 20, 0};
  ASSERT_EQ(1, moved.Regist(file, &m));
  moved.Render();
  EXPECT_EQ(kRed, moved.At(40, 10));
  EXPECT_EQ(kEmpty, moved.At(20, 10));
  EXPECT_EQ(kEmpty, moved.At(40, 20));
}

TEST(ZmrDraw, DashedLinesLeaveGaps) {
  StyleFields s;
  s.lineKind = 2;
  s.width = 1;
  s.dash[0] = 4, s.dash[1] = 4;
  s.lineRgb = kBlue;
  Bytes line = PathData(kZm66, 1, s, {{1, 0, 10}, {2, 40, 10}}, false);
  Page page;
  ASSERT_EQ(1, page.Regist(ZmrWriter(kZm66).Document({true}).Object(1, line).Finish()));
  page.Render();
  EXPECT_EQ(kBlue, page.At(2, 10));
  EXPECT_EQ(kEmpty, page.At(6, 10));
  EXPECT_EQ(kBlue, page.At(10, 10));
}

// The same drawing stored in every layout draws the same picture.
TEST(ZmrDraw, EveryVersionDrawsTheSamePicture) {
  std::vector<GdcPixel> reference;
  for (int v = kZm66; v >= kZm40; --v) {
    SCOPED_TRACE(kZmrTags[v]);
    ZmrWriter w(v);
    w.Document({true, false, true});
    int32_t top = v >= kZm60 ? -10 : 0;
    w.Object(1, Rect(v, SolidStyle(kRed, true, kBlack), 10, 10, 30, 30), 1, top, 0);
    w.Object(2, Rect(v, SolidStyle(kGreen, false), 20, 20, 50, 40, 2), 2, top, 2);
    w.Object(1, Rect(v, SolidStyle(kBlue, false), 0, 45, 60, 60), 3, top, 1);  // hidden layer
    Page page;
    ASSERT_EQ(1, page.Regist(w.Finish()));
    page.Render();
    EXPECT_EQ(kRed, page.At(15, 15));
    EXPECT_EQ(kGreen, page.At(25, 25));
    EXPECT_EQ(kBlack, page.At(10.2, 15));
    EXPECT_EQ(kEmpty, page.At(30, 50));
    if (v == kZm66)
      reference = page.pixels;
    else
      EXPECT_EQ(0, memcmp(reference.data(), page.pixels.data(), reference.size() * sizeof(GdcPixel)));
  }
}

TEST(ZmrDraw, LayersAndVisibility) {
  Bytes red = Rect(kZm66, Filled(kRed), 10, 10, 20, 20);
  Bytes blue = Rect(kZm66, Filled(kBlue), 30, 30, 40, 40);
  ZmrWriter w(kZm66);
  w.Document({true, false});
  w.Object(12, Bytes(), 1, -10, 5);   // a group on a layer beyond the table
  w.Object(1, red, 2, 1, 0);          // ... whose child is not drawn either
  w.Object(1, blue, 3, -10, 1);       // hidden layer
  w.Object(1, red, 4, -10, -1);       // negative layer
  w.Object(1, blue, 5, -10, 0, 1);    // flags without bit 1
  Page page;
  EXPECT_EQ(1, page.Regist(w.Finish()));
  EXPECT_EQ(0, jGdcGetObjectNum(page.gdc));
  // No layers at all: read, but nothing drawn.
  Page empty;
  EXPECT_EQ(1, empty.Regist(ZmrWriter(kZm60).Document({}).Object(1, red).Finish()));
  EXPECT_EQ(0, jGdcGetObjectNum(empty.gdc));
  // A drawing without objects.
  EXPECT_EQ(0, empty.Regist(ZmrWriter(kZm60).Document({true}).Finish()));
}

TEST(ZmrDraw, MasksClipTheSiblingsThatFollow) {
  StyleFields mask = Filled(kBlack);
  mask.fillKind = 2;
  StyleFields outlined = mask;
  outlined.lineKind = 1;
  outlined.lineRgb = kBlue;
  ZmrWriter w(kZm66);
  w.Document({true});
  w.Object(1, Rect(kZm66, mask, 0, 0, 20, 60), 1);                // mask A: x < 20
  w.Object(1, Rect(kZm66, Filled(kRed), 0, 30, 60, 60), 2);       // clipped by A
  w.Object(1, Rect(kZm66, outlined, 0, 0, 60, 20), 3);            // mask B: y < 20
  w.Object(1, Rect(kZm66, Filled(kGreen), 0, 0, 60, 25), 4);      // clipped by A and B
  w.Object(12, Bytes(), 5);                                      // a group
  w.Object(1, Rect(kZm66, mask, 40, 0, 50, 60), 6, 5);            // mask inside the group
  w.Object(1, Rect(kZm66, Filled(kGreen), 40, 0, 60, 10), 7, 5);  // clipped by the group's mask too
  w.Object(1, Rect(kZm66, Filled(kWhite), 0, 0, 60, 5), 8);        // the group's mask has ended
  Page page;
  ASSERT_EQ(1, page.Regist(w.Finish()));
  page.Render();
  EXPECT_EQ(kRed, page.At(10, 40));
  EXPECT_EQ(kEmpty, page.At(40, 40));
  EXPECT_EQ(kGreen, page.At(10, 10));
  EXPECT_EQ(kEmpty, page.At(10, 22));
  EXPECT_EQ(kEmpty, page.At(30, 10));
  // Mask B's outline is drawn once its own clip has ended, inside mask A.
  EXPECT_TRUE(page.Near(10, 20, kBlue));
  EXPECT_EQ(kEmpty, page.At(40, 19.9));
  EXPECT_EQ(kEmpty, page.At(40, 20.1));
  EXPECT_EQ(kWhite, page.At(10, 2));
  // Inside the group all three masks clip: nothing is left.
  EXPECT_EQ(kEmpty, page.At(45, 5));
}

// A mask without points clips nothing and is not rewound.
TEST(ZmrDraw, EmptyMasksSetNothing) {
  StyleFields mask = Filled(kBlack);
  mask.fillKind = 2;
  ZmrWriter w(kZm66);
  w.Document({true});
  w.Object(1, Rect(kZm66, mask, 0, 0, 10, 10), 1);
  w.Object(12, Bytes(), 2);
  w.Object(1, PathData(kZm66, 1, mask, {}, true), 3, 2);
  w.Object(1, Rect(kZm66, Filled(kRed), 0, 0, 30, 30), 4);
  Page page;
  ASSERT_EQ(1, page.Regist(w.Finish()));
  page.Render();
  EXPECT_EQ(kRed, page.At(5, 5));
  EXPECT_EQ(kEmpty, page.At(20, 20));  // the first mask still clips
  EXPECT_EQ(0, jZmrRegistObject((page.dir / "d.zmr").c_str(), nullptr, nullptr, nullptr));
  EXPECT_EQ(0, jZmrRegistObject(nullptr, page.gdc, nullptr, nullptr));
}

StyleFields Gradient(int32_t kind, uint32_t c0, uint32_t c1, uint16_t steps) {
  StyleFields s;
  s.fillKind = kind;
  s.stops = 2;
  s.stopWord[0] = c0;
  s.stopWord[1] = c1;
  s.pos[1] = 100;
  s.steps = steps;
  return s;
}

TEST(ZmrDraw, LinearGradientBandsTakeTheColoursAtTheirStops) {
  StyleFields s = Gradient(3, kBlack, kWhite, 3);
  s.p0[0] = 0, s.p0[1] = 5;
  s.corners[0] = 30, s.corners[1] = 5;
  Page page;
  ASSERT_EQ(1, page.Regist(ZmrWriter(kZm66).Document({true}).Object(1, Rect(kZm66, s, 0, 0, 30, 10)).Finish()));
  page.Render();
  EXPECT_EQ(kBlack, page.At(5, 5));
  EXPECT_EQ(0x7F7F7Fu, page.At(15, 5));
  EXPECT_EQ(kWhite, page.At(25, 5));
  EXPECT_EQ(kEmpty, page.At(15, 15));  // clipped to the path
}

TEST(ZmrDraw, ShapedGradients) {
  StyleFields elliptic = Gradient(19, kRed, kBlue, 10);
  elliptic.p0[0] = elliptic.p0[1] = 20;
  const float square[8] = {0, 0, 0, 40, 40, 40, 40, 0};
  memcpy(elliptic.corners, square, sizeof square);
  StyleFields angular = Gradient(51, kRed, kBlue, 12);
  angular.p0[0] = angular.p0[1] = 20;
  angular.corners[0] = 40, angular.corners[1] = 20;
  for (const StyleFields *s : {&elliptic, &angular}) {
    Page page;
    ASSERT_EQ(1, page.Regist(ZmrWriter(kZm66).Document({true}).Object(1, Rect(kZm66, *s, 0, 0, 40, 40)).Finish()));
    page.Render();
    if (s == &elliptic) {
      EXPECT_EQ(kRed, page.At(20, 20));   // innermost band
      EXPECT_EQ(kBlue, page.At(1, 1));    // background outside the ellipse
    } else {
      EXPECT_EQ(kRed, page.At(38, 20.2));  // narrowest sector, towards P1
      EXPECT_EQ(kBlue, page.At(2, 20.2));  // only the full circle reaches here
    }
    EXPECT_EQ(kEmpty, page.At(45, 20));
  }
}

// Gradients stored with an old fill kind, angle, centre and box draw like
// current ones stored with the points they convert to.
TEST(ZmrDraw, OldGradientsDrawLikeCurrentOnes) {
  StyleFields oldLinear = Gradient(0, kBlack, kWhite, 5);
  oldLinear.oldFill = 2;
  const float strip[4] = {0, 0, 30, 10};
  memcpy(oldLinear.box, strip, sizeof strip);
  StyleFields linear = Gradient(3, kBlack, kWhite, 5);
  const float line[10] = {0, 5, 30, 5, 0, 10, 30, 10, 30, 0};
  memcpy(linear.p0, line, 2 * sizeof(float));
  memcpy(linear.corners, line + 2, sizeof linear.corners);
  StyleFields oldElliptic = Gradient(0, kRed, kBlue, 6);
  oldElliptic.oldFill = 15;
  const float wide[4] = {0, 0, 40, 20};
  memcpy(oldElliptic.box, wide, sizeof wide);
  StyleFields elliptic = Gradient(19, kRed, kBlue, 6);
  const float ring[10] = {20, 10, 0, -10, 0, 30, 40, 30, 40, -10};
  memcpy(elliptic.p0, ring, 2 * sizeof(float));
  memcpy(elliptic.corners, ring + 2, sizeof elliptic.corners);
  const struct {
    int version;
    const StyleFields &old;
    const StyleFields &current;
    float x1, y1;
  } cases[] = {{kZm40, oldLinear, linear, 30, 10}, {kZm51, oldElliptic, elliptic, 40, 20}};
  for (const auto &c : cases) {
    SCOPED_TRACE(kZmrTags[c.version]);
    Page old, current;
    ASSERT_EQ(1, old.Regist(ZmrWriter(c.version).Document({true}).Object(1, Rect(c.version, c.old, 0, 0, c.x1, c.y1), 0, 0).Finish()));
    ASSERT_EQ(1, current.Regist(ZmrWriter(kZm66).Document({true}).Object(1, Rect(kZm66, c.current, 0, 0, c.x1, c.y1)).Finish()));
    old.Render();
    current.Render();
    EXPECT_NE(kEmpty, current.At(c.x1 / 2, c.y1 / 2));
    EXPECT_EQ(0, memcmp(old.pixels.data(), current.pixels.data(), old.pixels.size() * sizeof(GdcPixel)));
  }
}

TEST(ZmrDraw, GradientOfOneStepTakesItsStartColour) {
  StyleFields s = Gradient(3, kRed, kBlue, 1);
  s.p0[1] = 5;
  s.corners[0] = 30, s.corners[1] = 5;
  Page page;
  ASSERT_EQ(1, page.Regist(ZmrWriter(kZm66).Document({true}).Object(1, Rect(kZm66, s, 0, 0, 30, 10)).Finish()));
  page.Render();
  EXPECT_EQ(kRed, page.At(15, 5));
}

TEST(ZmrDraw, GradientColourGuards) {
  ZmrStyle s;
  memset(&s, 0, sizeof s);
  s.colors[0] = ZmrColorFromRgb(kRed, 0);
  s.colors[1] = ZmrColorFromRgb(kBlue, 0);
  s.colors[2] = ZmrColorFromRgb(kGreen, 0);
  s.colors[3] = ZmrColorFromRgb(kWhite, 0);
  const struct {
    const char *name;
    uint16_t count;
    uint16_t positions[4];
    double t;
    uint32_t rgb;
  } cases[] = {
      {"no stops", 0, {0, 100}, 50, kRed},
      {"one stop", 1, {0, 100}, 70, kRed},
      {"equal positions", 2, {0, 0}, 50, kBlue},
      {"equal positions, before", 2, {60, 60}, 50, kRed},
      {"step at 50", 4, {0, 50, 50, 100}, 50, kBlue},
      {"halfway", 2, {0, 100}, 50, 0x7F0080},  // 255 + (int)(-127.5), 0 + (int)127.5
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    s.stopCount = c.count;
    memcpy(s.positions, c.positions, sizeof c.positions);
    ZmrColor color = ZmrGradientColor(s, c.t);
    EXPECT_EQ(0, color.kind);
    EXPECT_EQ(c.rgb, color.rgb);
  }
  // More stops than the record holds: the 32 stored ones are used, the
  // last interval carrying on past the last stop.
  s.stopCount = 40;
  for (int i = 0; i < 32; ++i) {
    s.positions[i] = (uint16_t)(i * 90 / 31);
    s.colors[i] = ZmrColorFromRgb(i == 31 ? kGreen : kRed, 0);
  }
  EXPECT_EQ(kGreen, ZmrGradientColor(s, 100).rgb);
  // CMYK stops interpolate on 0..255 and give a kind-2 colour.
  s.stopCount = 2;
  s.positions[0] = 0, s.positions[1] = 100;
  s.colors[0] = ZmrColorFromCmykPercent(0);
  s.colors[1] = ZmrColorFromCmykPercent(100u << 24);
  ZmrColor cmyk = ZmrGradientColor(s, 50);
  EXPECT_EQ(2, cmyk.kind);
  EXPECT_EQ(127u << 24, cmyk.cmyk);
}

TEST(ZmrDraw, TiledPathRepeatsItsMotifInClippedCells) {
  // Area 30 x 20 on a lattice of 10 x 10 cells: 3 x 2 copies.
  const float tile[16] = {0, 0, 30, 0, 30, 20, 0, 20, 0, 0, 10, 0, 10, 10, 0, 10};
  Bytes d = PathData(kZm66, 6, Filled(kRed), RectPath(2, 2, 12, 5), true, tile);
  Page page;
  ASSERT_EQ(1, page.Regist(ZmrWriter(kZm66).Document({true}).Object(6, d).Finish()));
  page.Render();
  for (double y : {3.0, 13.0})
    for (double x : {3.0, 13.0, 23.0}) {
      SCOPED_TRACE(x + y / 100);
      EXPECT_EQ(kRed, page.At(x, y));
      EXPECT_EQ(kEmpty, page.At(x + 8, y));  // the motif is cut at its cell's edge
    }
  EXPECT_EQ(kEmpty, page.At(33, 3));
  EXPECT_EQ(kEmpty, page.At(3, 23));
}

Bytes SolidData(uint16_t kind, const std::vector<float> &vertices, const std::vector<std::vector<int32_t>> &faces,
                const std::vector<uint32_t> &colours, const float *light, const std::vector<int32_t> &edges = {}) {
  Bytes d;
  d.U16(kind).U16(1).Zeros(4).U32((uint32_t)vertices.size() / 3).Zeros(8).U32((uint32_t)edges.size() / 2).Zeros(8);
  d.U32((uint32_t)faces.size()).Zeros(16).F32(0).F32(0).F32(100).F32(light[0]).F32(light[1]).F32(light[2]);
  for (float v : vertices) d.F32(v);
  for (int32_t e : edges) d.U32((uint32_t)e);
  for (size_t i = 0; i < faces.size(); ++i) d.U16(2).U32((uint32_t)faces[i].size()).Zeros(4).U16(0).U16(0).U32(colours[i]).U32(0);
  for (const auto &f : faces)
    for (int32_t i : f) d.U32((uint32_t)i);
  return d;
}

TEST(ZmrDraw, SolidFacesTowardsTheViewerAreShadedByTheLight) {
  // Two squares at z = 0: the first turned towards +z, the second away.
  const std::vector<float> vertices = {10, 10, 0, 30, 10, 0, 30, 30, 0, 10, 30, 0,
                                       35, 10, 0, 55, 10, 0, 55, 30, 0, 35, 30, 0};
  const std::vector<std::vector<int32_t>> faces = {{0, 1, 2, 3}, {7, 6, 5, 4}};
  const float straight[3] = {0, 0, 1}, edgeOn[3] = {1, 0, 0};
  ZmrWriter w(kZm66);
  w.Document({true});
  w.Object(9, SolidData(2, vertices, faces, {kRed, kGreen}, straight), 1);
  Bytes moved = SolidData(2, {10, 35, 0, 30, 35, 0, 30, 55, 0, 10, 55, 0}, {{0, 1, 2, 3}}, {0x0064C8}, edgeOn);
  w.Object(9, moved, 2);
  // Edges only: the wire frame.
  w.Object(9, SolidData(1, vertices, faces, {kRed, kGreen}, straight, {4, 6}), 3);
  Page page;
  ASSERT_EQ(1, page.Regist(w.Finish()));
  page.Render();
  EXPECT_EQ(kRed, page.At(15, 15));
  EXPECT_EQ(kEmpty, page.At(50, 15));          // facing away: culled
  EXPECT_EQ(0x00468Cu, page.At(20, 45));       // 70 %: 100 -> 70, 200 -> 140
  EXPECT_TRUE(page.Near(45, 20, 0x330033));    // on the wire edge from (35,10) to (55,30)
  EXPECT_FALSE(page.Near(45, 25, 0x330033));
}

TEST(ZmrDraw, EmbeddedBitmapsOnTheirCorners) {
  std::vector<uint8_t> bmp = MakeBmp(2, 2, {kRed, kGreen, kBlue, kWhite});
  const float corners[8] = {10, 10, 10, 30, 30, 30, 30, 10};
  for (int v : {kZm51, kZm64, kZm66}) {
    SCOPED_TRACE(kZmrTags[v]);
    Page page;
    ASSERT_EQ(1, page.Regist(ZmrWriter(v).Document({true}).Object(3, BitmapData(v, bmp, corners)).Finish()));
    page.Render();
    EXPECT_EQ(kRed, page.At(15, 25));
    EXPECT_EQ(kGreen, page.At(25, 25));
    EXPECT_EQ(kBlue, page.At(15, 15));
    EXPECT_EQ(kWhite, page.At(25, 15));
    EXPECT_EQ(kEmpty, page.At(35, 15));
  }
  // Two images back to back: the second is drawn.
  std::vector<uint8_t> two = MakeBmp(1, 1, {kRed});
  std::vector<uint8_t> second = MakeBmp(1, 1, {kGreen});
  two.insert(two.end(), second.begin(), second.end());
  Page page;
  ASSERT_EQ(1, page.Regist(ZmrWriter(kZm66).Document({true}).Object(3, BitmapData(kZm66, two, corners)).Finish()));
  page.Render();
  EXPECT_EQ(kGreen, page.At(20, 20));
}

// The image's own sizes are checked against the bytes the record holds.
TEST(ZmrDraw, BitmapsWhoseImageOutrunsTheRecordAreNotDrawn) {
  const float corners[8] = {10, 10, 10, 30, 30, 30, 30, 10};
  std::vector<uint8_t> big = MakeBmp(4, 4, std::vector<uint32_t>(16, kRed));
  std::vector<uint8_t> cut(big.begin(), big.begin() + 60);  // own size says 102
  std::vector<uint8_t> tiny(big.begin(), big.begin() + 20);
  std::vector<uint8_t> second = MakeBmp(1, 1, {kGreen});
  std::vector<uint8_t> twoCut = big;
  twoCut.insert(twoCut.end(), second.begin(), second.begin() + 57);  // second image cut short
  for (const auto *image : {&cut, &tiny, &twoCut}) {
    Page page;
    EXPECT_EQ(1, page.Regist(ZmrWriter(kZm66).Document({true}).Object(3, BitmapData(kZm66, *image, corners)).Finish()));
    EXPECT_EQ(0, jGdcGetObjectNum(page.gdc));
  }
}

TEST(ZmrDraw, MetafilesUprightAndTurned) {
  std::vector<uint8_t> emf = MakeEmf(kRed);
  std::string file = ZmrWriter(kZm66).Document({true}).Object(4, MetafileData(kZm66, emf, 10, 10, 20, 30)).Finish();
  Page upright;
  ASSERT_EQ(1, upright.Regist(file));
  upright.Render();
  EXPECT_EQ(kRed, upright.At(15, 20));
  EXPECT_EQ(kEmpty, upright.At(25, 20));
  // Turned by 90 degrees: (x, y) -> (60 - y, x); rasterised.
  const ZmrMatrix turn{0, -1, 1, 0, 60, 0};
  Page turned;
  ASSERT_EQ(1, turned.Regist(file, &turn));
  turned.Render();
  EXPECT_EQ(kRed, turned.At(40, 15));
  EXPECT_EQ(kEmpty, turned.At(40, 25));
  EXPECT_EQ(kEmpty, turned.At(15, 20));
  for (int v : {kZm60, kZm65}) {
    Page old;
    ASSERT_EQ(1, old.Regist(ZmrWriter(v).Document({true}).Object(5, MetafileData(v, emf, 10, 10, 20, 30)).Finish()));
    old.Render();
    EXPECT_EQ(kRed, old.At(15, 20));
  }
}

TEST(ZmrDraw, RasterResolutionOfTurnedMetafiles) {
  EXPECT_EQ(360, ZmrRasterDpi(100, 100));
  EXPECT_EQ(212, ZmrRasterDpi(500, 500));
}

// Arcs and curves reach the device as true circles.
TEST(ZmrDraw, ArcsFollowTheirCircle) {
  // A disc of radius 20 around (30, 30) from two arcs.
  std::vector<PathPoint> disc = {{1, 10, 30}, {21, 30, 50}, {22, 50, 30}, {21, 30, 10}, {22, 10, 30}};
  Page page(4);
  ASSERT_EQ(1, page.Regist(ZmrWriter(kZm66).Document({true}).Object(1, PathData(kZm66, 1, Filled(kRed), disc, true)).Finish()));
  page.Render();
  for (int k = 0; k < 16; ++k) {
    double a = k * 3.1415926535 / 8 + 0.1;
    SCOPED_TRACE(k);
    EXPECT_EQ(kRed, page.At(30 + 19.5 * cos(a), 30 + 19.5 * sin(a)));
    EXPECT_EQ(kEmpty, page.At(30 + 20.5 * cos(a), 30 + 20.5 * sin(a)));
  }
}

}  // namespace

namespace {

// Paths, their dashed and widened copies and the tiled copies are all
// released, whether the read succeeds or fails half-way.
TEST(ZmrDraw, ReadingAndDrawingReleaseEveryPath) {
  StyleFields dashed = Filled(kRed);
  dashed.lineKind = 3;
  dashed.width = 0.5f;
  const float tile[16] = {0, 0, 20, 0, 20, 20, 0, 20, 0, 0, 10, 0, 10, 10, 0, 10};
  ZmrWriter w(kZm66);
  w.Document({true});
  w.Object(1, Rect(kZm66, dashed, 0, 0, 10, 10), 1);
  w.Object(6, PathData(kZm66, 6, dashed, RectPath(1, 1, 5, 5), true, tile), 2);
  std::string good = w.Finish();
  std::string broken = ZmrWriter(w).Object(1, Rect(kZm66, dashed, 0, 0, 5, 5), 3, 99).Finish();
  unsigned long before = LiveMemBlocks();
  Page page;
  EXPECT_EQ(1, page.Regist(good));
  EXPECT_EQ(0, page.Regist(broken));
  EXPECT_EQ(before, LiveMemBlocks());
}

}  // namespace
