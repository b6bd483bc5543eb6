// Tone curves: the spline and straight-line interpolation, encoding, the
// conversions, and the .bkc, .tnc and .dcc files with their broken forms.
#include <string.h>

#include <functional>

#include "test_util.h"
#include "tintra_internal.h"

namespace {

class ToneCurveTest : public MemLeakCheck {
 protected:
  TempDir dir_;
  std::string Path(const char *name) { return dir_ / name; }
};

TEST_F(ToneCurveTest, SplineAndLinearAtTheirEdges) {
  const TonePoint line[] = {{0, 0}, {255, 255}};
  for (int x = 0; x <= 255; ++x) {
    ASSERT_EQ(jPFToneGetSplineTone(line, 2, x), x);
    ASSERT_EQ(jPFToneGetLinerTone(line, 2, x), x);
  }
  const TonePoint three[] = {{10, 20}, {100, 200}, {200, 50}};
  struct Case {
    int count, x, spline, linear;
  } cases[] = {
      {3, 9, 0, 0},        // left of the first point
      {3, 201, 0, 0},      // right of the last
      {1, 10, 0, 0},       // fewer than two points
      {0, 0, 0, 0},
      {3, 10, 20, 20},     // on the control points
      {3, 100, 200, 200},
      {3, 200, 50, 50},
      {3, 150, -1, 125},   // spline checked below
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " points, x " << c.x);
    if (c.spline >= 0) {
      EXPECT_EQ(jPFToneGetSplineTone(three, c.count, c.x), c.spline);
    }
    EXPECT_EQ(jPFToneGetLinerTone(three, c.count, c.x), c.linear);
  }
  // Between the points the spline stays between its neighbours' values and
  // bends above the straight line on the way down from the peak.
  int y = jPFToneGetSplineTone(three, 3, 150);
  EXPECT_GT(y, 125);
  EXPECT_LT(y, 200);
  EXPECT_EQ(jPFToneGetSplineTone(NULL, 3, 50), 0);
}

TEST_F(ToneCurveTest, EncodingAndConversions) {
  ToneCurve *curve = jPFToneCreateToneCurve(6);
  ASSERT_NE(curve, nullptr);
  EXPECT_STREQ(curve->title, "無題");
  for (int ch = 0; ch < 6; ++ch) {
    EXPECT_EQ(ToneFlags(curve, ch)[0], 1);
    EXPECT_EQ(ToneFlags(curve, ch)[128], 0);
    EXPECT_EQ(ToneFlags(curve, ch)[255], 1);
    EXPECT_EQ(ToneValues(curve, ch)[77], 77);
  }
  // Channel 0 through (0,0) (128,255) (255,255), capped at a maximum:
  // the cap reaches the control values too.
  ToneFlags(curve, 0)[128] = 1;
  ToneValues(curve, 0)[128] = 255;
  ASSERT_EQ(jPFToneEncodeToneCurve(curve, 1, 200), 1);
  EXPECT_EQ(ToneValues(curve, 0)[128], 200);
  EXPECT_EQ(ToneValues(curve, 0)[0], 0);
  EXPECT_EQ(ToneValues(curve, 1)[99], 99);
  EXPECT_EQ(ToneValues(curve, 1)[255], 200);
  ToneValues(curve, 0)[128] = 255;
  ASSERT_EQ(jPFToneEncodeToneCurve(curve, 0, 255), 1);
  EXPECT_EQ(ToneValues(curve, 0)[64], 128);
  jPFToneReleaseToneCurve(curve);
  curve = jPFToneCreateToneCurve(6);

  int cmyk[4] = {64, 10, 300, -4};
  EXPECT_EQ(jPFToneCMYKtoCMYK(curve, cmyk), 0);  // six channels: not a CMYK curve
  // RGB through the device colour curve: GCR 0 and UCR 0 leave K at 0.
  for (int ch = 4; ch < 6; ++ch)
    for (int x = 0; x < 256; ++x) ToneValues(curve, ch)[x] = 0;
  uint8_t rgb[3] = {255, 191, 0};
  int out[4];
  ASSERT_EQ(jPFToneRGBtoCMYK16(curve, rgb, out), 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 64);
  EXPECT_EQ(out[2], 255);
  EXPECT_EQ(out[3], 0);
  // GCR as 16 x grey, UCR 16 x grey: the grey moves to K.
  for (int x = 0; x < 256; ++x) ToneValues(curve, 4)[x] = ToneValues(curve, 5)[x] = (int16_t)(16 * x);
  uint8_t grey[3] = {155, 155, 155};
  ASSERT_EQ(jPFToneRGBtoCMYK16(curve, grey, out), 1);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[3], 100);
  jPFToneReleaseToneCurve(curve);

  ToneCurve *four = jPFToneCreateToneCurve(4);
  int v[4] = {64, 10, 300, -4};
  ASSERT_EQ(jPFToneCMYKtoCMYK(four, v), 1);
  EXPECT_EQ(v[0], 64);
  EXPECT_EQ(v[2], 255);
  EXPECT_EQ(v[3], 0);
  EXPECT_EQ(jPFToneRGBtoCMYK16(four, rgb, out), 0);
  jPFToneReleaseToneCurve(four);
  EXPECT_EQ(jPFToneCreateToneCurve(0), nullptr);
  EXPECT_EQ(jPFToneReleaseToneCurve(NULL), 0);
}

TEST_F(ToneCurveTest, CmykToneFile) {
  std::string path = Path("c.tnc");
  ASSERT_TRUE(WriteBytes(path,
                         "TONE c =    0, +16,  40,  48,  64,  80,  96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 255;\r\n"
                         "TONE m =    0, 128;\r\n"
                         "tone Y = 0,16,32,48,64,80,96,112,128,144,160,176,192,208,224,240,255;\r\n"));
  ToneCurve *curve = jPFToneCreateToneCurve(4);
  ASSERT_EQ(jPFToneLoadCmykToneCurve(curve, path.c_str()), 1);
  EXPECT_STREQ(curve->path, path.c_str());
  EXPECT_EQ(ToneFlags(curve, 0)[16], 0);  // "+16": a table value, no control point
  EXPECT_EQ(ToneFlags(curve, 0)[32], 1);
  EXPECT_EQ(ToneValues(curve, 0)[32], 40);
  // A short line: the missing nodes become control points of value 0.
  EXPECT_EQ(ToneFlags(curve, 1)[16], 1);
  EXPECT_EQ(ToneValues(curve, 1)[16], 128);
  EXPECT_EQ(ToneFlags(curve, 1)[32], 1);
  EXPECT_EQ(ToneValues(curve, 1)[32], 0);
  EXPECT_EQ(ToneValues(curve, 1)[255], 0);
  EXPECT_EQ(ToneFlags(curve, 2)[144], 1);  // keys without regard to case
  EXPECT_EQ(ToneValues(curve, 3)[100], 100);

  std::string out = Path("out.tnc");
  ASSERT_EQ(jPFToneSaveCmykToneCurve(curve, out.c_str()), 1);
  std::string text = ReadBytes(out);
  // The plain value at 16 is recomputed from the control points around it.
  std::string first = text.substr(0, text.find("\r\n"));
  EXPECT_EQ(first.substr(0, 16), "TONE c =    0, +");
  EXPECT_EQ(first.substr(18), ",  40,  48,  64,  80,  96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 255;");
  ToneCurve *back = jPFToneCreateToneCurve(4);
  ASSERT_EQ(jPFToneLoadCmykToneCurve(back, out.c_str()), 1);
  EXPECT_EQ(memcmp(back->table, curve->table, 4 * 1024), 0);
  ToneCurve *six = jPFToneCreateToneCurve(6);
  EXPECT_EQ(jPFToneLoadCmykToneCurve(six, out.c_str()), 0);
  EXPECT_EQ(jPFToneLoadCmykToneCurve(back, Path("missing.tnc").c_str()), 0);
  EXPECT_EQ(ToneValues(back, 0)[32], 32);  // reset before the failed open
  for (ToneCurve *c : {curve, back, six}) jPFToneReleaseToneCurve(c);
}

TEST_F(ToneCurveTest, KCorrectionFile) {
  ToneCurve *curve = jPFToneCreateToneCurve(1);
  TintraCopyText(curve->title, sizeof curve->title, "K for paper A");
  ToneFlags(curve, 0)[100] = 1;
  ToneValues(curve, 0)[100] = 60;
  std::string path = Path("k.bkc");
  ASSERT_EQ(jPFToneSaveBkcCurve(curve, path.c_str()), 1);
  std::string rule(48, '-');
  EXPECT_EQ(ReadBytes(path), rule + "\r\n  TONE CURVE file ver2.0\r\n" + rule +
                               "\r\nTITLE  = K for paper A\r\nTONE   =   0,  0\r\nTONE   = 100, 60\r\nTONE   = 255,255\r\n");
  ToneCurve *back = jPFToneCreateToneCurve(1);
  ASSERT_EQ(jPFToneLoadBkcCurve(back, path.c_str()), 1);
  EXPECT_STREQ(back->title, "K for paper A");
  EXPECT_EQ(ToneFlags(back, 0)[100], 1);
  EXPECT_EQ(ToneValues(back, 0)[100], 60);
  EXPECT_LT(ToneValues(back, 0)[50], 50);

  // Broken lines: a title cut at ";", points outside the table refused, a
  // title longer than its field cut whole characters.
  std::string longTitle(40, 'a');
  for (int i = 0; i < 20; ++i) longTitle += "漢";
  ASSERT_TRUE(WriteBytes(path, "TITLE  = Paper;B\r\nTONE   = 300, 10\r\nTONE   = -1, 10\r\nTONE   = 128, 500\r\n"));
  ASSERT_EQ(jPFToneLoadBkcCurve(back, path.c_str()), 1);
  EXPECT_STREQ(back->title, "Paper");
  EXPECT_EQ(ToneValues(back, 0)[128], 255);
  EXPECT_EQ(ToneValues(back, 0)[255], 255);
  ASSERT_TRUE(WriteBytes(path, "TITLE  = " + longTitle + "\r\n"));
  ASSERT_EQ(jPFToneLoadBkcCurve(back, path.c_str()), 1);
  EXPECT_EQ(strlen(back->title), 62u);  // 40 + 11 double-byte characters
  EXPECT_EQ(std::string(back->title), longTitle.substr(0, 62));
  for (ToneCurve *c : {curve, back}) jPFToneReleaseToneCurve(c);
}

TEST_F(ToneCurveTest, DeviceColourFile) {
  ToneCurve *curve = jPFToneCreateToneCurve(6);
  TintraCopyText(curve->title, sizeof curve->title, "Press 7");
  ToneFlags(curve, 4)[128] = 1;
  ToneValues(curve, 4)[128] = 100;
  DccSettings settings = {600, 1200, 230, 40, curve};
  std::string path = Path("p.dcc");
  ASSERT_EQ(jPFToneSaveDcc(&settings, path.c_str()), 1);
  std::string text = ReadBytes(path);
  const std::string head = "DEV    = Press 7;\r\nDPIX   = 600;\r\nDPIY   = 1200;\r\nWINK   = 230;\r\nLCLM   = 40;\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  size_t gcr = text.find("\r\nGCR    =    0, +");
  ASSERT_NE(gcr, std::string::npos);
  EXPECT_EQ(text.substr(gcr + 2 + 48, 5), ", 100");  // node 8 (x 128) is a control point

  ToneCurve *back = jPFToneCreateToneCurve(6);
  DccSettings read = {0, 0, 0, 0, back};
  ASSERT_EQ(jPFToneLoadDcc(&read, path.c_str()), 1);
  EXPECT_STREQ(back->title, "Press 7");
  EXPECT_EQ(read.dpiX, 600);
  EXPECT_EQ(read.dpiY, 1200);
  EXPECT_EQ(read.totalInk, 230);
  EXPECT_EQ(read.lightInk, 40);
  EXPECT_EQ(ToneValues(back, 4)[128], 100);

  // The curves alone, in 12 bits.
  ToneCurve *twelve = jPFToneCreateToneCurve(6);
  ASSERT_EQ(jPFToneLoadDccCurve(twelve, path.c_str()), 1);
  EXPECT_STREQ(twelve->title, "無題");
  EXPECT_EQ(ToneValues(twelve, 4)[128], 1600);
  EXPECT_EQ(ToneValues(twelve, 0)[255], 4080);
  EXPECT_EQ(ToneValues(twelve, 0)[16], 16 * ToneValues(back, 0)[16]);

  ASSERT_TRUE(WriteBytes(path, "DPI    = 720;\r\n"));
  ASSERT_EQ(jPFToneLoadDcc(&read, path.c_str()), 1);
  EXPECT_EQ(read.dpiX, 720);
  EXPECT_EQ(read.dpiY, 720);
  ToneCurve *four = jPFToneCreateToneCurve(4);
  DccSettings few = {0, 0, 0, 0, four}, none = {0, 0, 0, 0, NULL};
  EXPECT_EQ(jPFToneLoadDcc(&few, path.c_str()), 0);
  EXPECT_EQ(jPFToneLoadDcc(&none, path.c_str()), 0);
  EXPECT_EQ(jPFToneLoadDccCurve(four, path.c_str()), 0);
  EXPECT_EQ(jPFToneSaveDcc(&few, path.c_str()), 0);
  for (ToneCurve *c : {curve, back, twelve, four}) jPFToneReleaseToneCurve(c);
}

}  // namespace

namespace {

// A file read and written again gives the same bytes, for every kind.
TEST_F(ToneCurveTest, FilesWrittenAgainAreTheSameBytes) {
  ToneCurve *curve = jPFToneCreateToneCurve(6);
  TintraCopyText(curve->title, sizeof curve->title, "印刷機 A");
  // Control points on the 17 inputs that the curve lines hold.
  for (int ch = 0; ch < 6; ++ch) {
    ToneFlags(curve, ch)[32 + 16 * ch] = 1;
    ToneValues(curve, ch)[32 + 16 * ch] = (int16_t)(20 + 30 * ch);
  }
  jPFToneEncodeToneCurve(curve, 1, 255);
  DccSettings settings = {720, 720, 255, 30, curve};
  ToneCurve *four = jPFToneCreateToneCurve(4);
  memcpy(four->table, curve->table, 4 * 1024);
  ToneCurve *one = jPFToneCreateToneCurve(1);
  memcpy(one->table, curve->table, 1024);
  TintraCopyText(one->title, sizeof one->title, curve->title);

  struct Case {
    const char *name;
    std::function<int(const char *)> save, load;
  } cases[] = {
      {"a.dcc", [&](const char *p) { return jPFToneSaveDcc(&settings, p); },
       [&](const char *p) { return jPFToneLoadDcc(&settings, p); }},
      {"a.tnc", [&](const char *p) { return jPFToneSaveCmykToneCurve(four, p); },
       [&](const char *p) { return jPFToneLoadCmykToneCurve(four, p); }},
      {"a.bkc", [&](const char *p) { return jPFToneSaveBkcCurve(one, p); },
       [&](const char *p) { return jPFToneLoadBkcCurve(one, p); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string first = Path(c.name), second = Path((std::string("2") + c.name).c_str());
    ASSERT_EQ(c.save(first.c_str()), 1);
    ASSERT_EQ(c.load(first.c_str()), 1);
    ASSERT_EQ(c.save(second.c_str()), 1);
    EXPECT_EQ(ReadBytes(first), ReadBytes(second));
  }
  EXPECT_STREQ(one->title, "印刷機 A");
  for (ToneCurve *c : {curve, four, one}) jPFToneReleaseToneCurve(c);
}

}  // namespace
