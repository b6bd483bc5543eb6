// Link profiles: creation, evaluation, the chaining builders on synthetic
// profiles and both kinds of builders on the system's real profiles,
// checked against the system's colour management.
#include <stdio.h>
#include <string.h>

#include <random>

#include "scoped_handle.h"
#include "test_util.h"

namespace {

const int kNodes3 = 17 * 17 * 17;
const int kNodes4 = 17 * 17 * 17 * 17;

class LinkTest : public MemLeakCheck {
 protected:
  TempDir dir_;
};

// Releases a link at the end of a scope.
struct LinkHolder {
  LinkProfile *link;
  explicit LinkHolder(LinkProfile *l) : link(l) {}
  ~LinkHolder() { jTintraReleaseProfile(link); }
  const uint16_t *Node(int a, int b, int c, int d = -1) const {
    int n = d < 0 ? (a * 17 + b) * 17 + c : ((a * 17 + b) * 17 + c) * 17 + d;
    return link->grid + 4 * n;
  }
};

void FillGrid(LinkProfile *link, uint32_t seed) {
  std::mt19937 random(seed);
  int nodes = link->inputs == 3 ? kNodes3 : kNodes4;
  for (int i = 0; i < 4 * nodes; ++i) link->grid[i] = (uint16_t)(random() % 4096);
}

TEST_F(LinkTest, NewLinkHasItsInitialFields) {
  LinkHolder h(jTintraCreateProfile(4, 17));
  ASSERT_NE(h.link, nullptr);
  EXPECT_STREQ(h.link->name, "無題");
  EXPECT_STREQ(h.link->path, "");
  EXPECT_STREQ(h.link->description, "");
  EXPECT_EQ(h.link->inputs, 4);
  EXPECT_EQ(h.link->gridPoints, 17);
  for (int side = 0; side < 2; ++side)
    for (int ch = 0; ch < 4; ++ch) {
      EXPECT_EQ(h.link->toneValues[side][ch][0], 0);
      EXPECT_EQ(h.link->toneValues[side][ch][1], 4);
      EXPECT_EQ(h.link->toneValues[side][ch][63], 252);
      EXPECT_EQ(h.link->toneValues[side][ch][64], 255);
      EXPECT_EQ(h.link->toneFlags[side][ch][0], 1);
      EXPECT_EQ(h.link->toneFlags[side][ch][32], 0);
      EXPECT_EQ(h.link->toneFlags[side][ch][64], 1);
    }
  for (int i = 0; i < 4 * kNodes4; ++i) ASSERT_EQ(h.link->grid[i], 0) << i;

  EXPECT_EQ(jTintraCreateProfile(2, 17), nullptr);
  EXPECT_EQ(jTintraCreateProfile(5, 17), nullptr);
  EXPECT_EQ(jTintraCreateProfile(3, 1), nullptr);
  EXPECT_EQ(jTintraCreateProfile(4, 256), nullptr);  // 256^4 nodes do not fit
  EXPECT_EQ(jTintraReleaseProfile(NULL), 0);
}

TEST_F(LinkTest, EvaluationCapsAt4080) {
  for (int inputs : {3, 4}) {
    SCOPED_TRACE(inputs);
    LinkHolder h(jTintraCreateProfile(inputs, 17));
    ASSERT_NE(h.link, nullptr);
    for (int i = 0; i < 4 * (inputs == 3 ? kNodes3 : kNodes4); ++i) h.link->grid[i] = 4095;
    const int inputsToTry[][4] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {17, 100, 200, 33}};
    for (const auto &in : inputsToTry) {
      int v[4] = {in[0], in[1], in[2], in[3]};
      jTintraCOLtoCMYK16(h.link, v);
      for (int o = 0; o < 4; ++o) EXPECT_EQ(v[o], 4080);
    }
  }
}

TEST_F(LinkTest, CornersOfAThreeInputLinkTakeTheirNodeAlone) {
  LinkHolder h(jTintraCreateProfile(3, 17));
  ASSERT_NE(h.link, nullptr);
  FillGrid(h.link, 3);
  struct Case {
    int in[3];
    int node[3];
  };
  const Case cases[] = {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {16, 16, 16}}, {{255, 0, 0}, {16, 0, 0}},
                        {{0, 255, 0}, {0, 16, 0}}, {{31, 63, 127}, {2, 4, 8}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.in[0] << "," << c.in[1] << "," << c.in[2]);
    int v[4] = {c.in[0], c.in[1], c.in[2], 99};
    jTintraCOLtoCMYK16_3(h.link, v);
    const uint16_t *node = h.Node(c.node[0], c.node[1], c.node[2]);
    for (int o = 0; o < 4; ++o) EXPECT_EQ(v[o], node[o]);
  }
  // jTintraCOLtoCMYK16 hands a three-input link to the same evaluation.
  int v[4] = {255, 255, 255, 0};
  jTintraCOLtoCMYK16(h.link, v);
  EXPECT_EQ(v[2], h.Node(16, 16, 16)[2]);
}

// The four-input evaluation in integers gives exactly what the weighted
// sum over the product of the widths gives in floating point.
TEST_F(LinkTest, FourInputEvaluationMatchesTheWeightedSum) {
  LinkHolder h(jTintraCreateProfile(4, 17));
  ASSERT_NE(h.link, nullptr);
  FillGrid(h.link, 4);
  std::mt19937 random(44);
  for (int trial = 0; trial < 3000; ++trial) {
    int in[4];
    for (int &x : in) x = trial < 16 ? (trial & 1) * 255 : (int)(random() % 256);
    int cell[4], width[4], offset[4];
    for (int i = 0; i < 4; ++i) {
      cell[i] = 16 * in[i] / 255;
      if (cell[i] == 16) cell[i] = 15;
      int base = cell[i] * 255 / 16;
      width[i] = (cell[i] * 255 + 255) / 16 - base;
      offset[i] = in[i] - base;
    }
    int v[4] = {in[0], in[1], in[2], in[3]};
    jTintraCOLtoCMYK16(h.link, v);
    for (int o = 0; o < 4; ++o) {
      double sum = 0;
      for (int bits = 0; bits < 16; ++bits) {
        double w = 1;
        int n[4];
        for (int i = 0; i < 4; ++i) {
          int up = (bits >> (3 - i)) & 1;
          w *= up ? offset[i] : width[i] - offset[i];
          n[i] = cell[i] + up;
        }
        sum += w * h.Node(n[0], n[1], n[2], n[3])[o];
      }
      int expected = (int)(sum / ((double)width[0] * width[1] * width[2] * width[3]));
      ASSERT_EQ(v[o], expected > 4080 ? 4080 : expected)
          << "input " << in[0] << "," << in[1] << "," << in[2] << "," << in[3] << " output " << o;
    }
  }
}

TEST_F(LinkTest, ThreeInputEvaluationIsExactOnLinearGrids) {
  LinkHolder h(jTintraCreateProfile(3, 17));
  ASSERT_NE(h.link, nullptr);
  for (int a = 0; a < 17; ++a)
    for (int b = 0; b < 17; ++b)
      for (int c = 0; c < 17; ++c) {
        uint16_t *n = h.link->grid + 4 * ((a * 17 + b) * 17 + c);
        n[0] = (uint16_t)(a * 240);
        n[1] = (uint16_t)(b * 120 + c * 100);
        n[2] = (uint16_t)(4080 - c * 255);
        n[3] = 1234;
      }
  for (int r = 0; r < 256; r += 5) {
    int v[4] = {r, 255 - r, (r * 7) % 256, 0};
    int in[3] = {v[0], v[1], v[2]};
    jTintraCOLtoCMYK16_3(h.link, v);
    // The grid position of an input within its cell, as the evaluation
    // sees it.
    double pos[3];
    for (int i = 0; i < 3; ++i) {
      int cell = 16 * in[i] / 255 == 16 ? 15 : 16 * in[i] / 255;
      int base = cell * 255 / 16, width = (cell * 255 + 255) / 16 - base;
      pos[i] = cell + (double)(in[i] - base) / width;
    }
    SCOPED_TRACE(r);
    EXPECT_NEAR(v[0], pos[0] * 240, 1.0);
    EXPECT_NEAR(v[1], pos[1] * 120 + pos[2] * 100, 1.0);
    EXPECT_NEAR(v[2], 4080 - pos[2] * 255, 1.0);
    EXPECT_EQ(v[3], 1234);
  }
}

TEST_F(LinkTest, BadArgumentsLeaveTheValuesAlone) {
  int v[4] = {1, 2, 3, 4};
  jTintraCOLtoCMYK16(NULL, v);
  jTintraCOLtoCMYK16_3(NULL, v);
  LinkHolder h(jTintraCreateProfile(4, 17));
  ASSERT_NE(h.link, nullptr);
  jTintraCOLtoCMYK16(h.link, NULL);
  jTintraCOLtoCMYK16_3(h.link, v);  // a four-input link
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[3], 4);
  // Inputs outside 0..255 are clamped.
  FillGrid(h.link, 5);
  int low[4] = {-50, -1, 0, 0}, high[4] = {300, 256, 255, 255};
  jTintraCOLtoCMYK16(h.link, low);
  jTintraCOLtoCMYK16(h.link, high);
  for (int o = 0; o < 4; ++o) {
    EXPECT_EQ(low[o], h.Node(0, 0, 0, 0)[o]);
    EXPECT_EQ(high[o], h.Node(16, 16, 16, 16)[o]);
  }
}

// ---------------------------------------------------------------------
// Chaining builders on synthetic profiles
// ---------------------------------------------------------------------

// A CMYK source whose A2B0 gives PCS = (60000 c + 5000, 60000 m + 5000,
// 60000 y + 5000) on a two-point grid, and a CMYK destination whose B2A0
// passes the PCS through to C, M, Y (K = 0): the chained link is about
// the identity on C, M, Y with 312 (5000 / 16) at no ink.
IccFile CmykSource(const char *pcs) {
  IccFile f;
  f.pcs = Sig(pcs);
  f.Add("A2B0", IccTag::Lut(2, 4, 3, 2, IdentityMatrix(), IdentityTables(4, 2, 2),
                            MakeClut(4, 3, 2, [](const int *i, int o) { return (unsigned)(60000 * i[o] + 5000); }),
                            IdentityTables(3, 2, 2), 2, 2));
  return f;
}

IccFile PassThroughPrinter(const char *pcs) {
  IccFile f;
  f.pcs = Sig(pcs);
  f.Add("B2A0", IccTag::Lut(2, 3, 4, 2, IdentityMatrix(), IdentityTables(3, 2, 2),
                            MakeClut(3, 4, 2, [](const int *i, int o) { return o < 3 ? (unsigned)(65535 * i[o]) : 0u; }),
                            IdentityTables(4, 2, 2), 2, 2));
  return f;
}

class ChainTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    jCmsInitCms(&params_);
    strcpy(params_.targetPath, (dir_ / "source.icc").c_str());
    strcpy(params_.printerPath, (dir_ / "printer.icc").c_str());
  }
  LinkBuildParams params_;
};

// Each case names the outputs it keeps from the plain build (mode 0);
// the others must be 0.
struct ModeCase {
  const char *name;
  int paperMode, separation;
  int node[4];
  const char *keep;  // "CMYK" letters kept
};

void ExpectModes(const LinkHolder &plain, const LinkBuildParams &base, const ModeCase *cases, size_t count,
                 LinkProfile *(*build)(const LinkBuildParams *)) {
  for (size_t i = 0; i < count; ++i) {
    const ModeCase &c = cases[i];
    SCOPED_TRACE(c.name);
    LinkBuildParams p = base;
    p.paperMode = c.paperMode;
    p.separationMode = c.separation;
    LinkHolder h(build(&p));
    ASSERT_NE(h.link, nullptr);
    const uint16_t *n = h.Node(c.node[0], c.node[1], c.node[2], c.node[3]);
    const uint16_t *m = plain.Node(c.node[0], c.node[1], c.node[2], c.node[3]);
    for (int o = 0; o < 4; ++o) EXPECT_EQ(n[o], strchr(c.keep, "CMYK"[o]) ? m[o] : 0) << "output " << o;
  }
}

TEST_F(ChainTest, CmykChainHonoursPaperAndSeparationModes) {
  ASSERT_TRUE(CmykSource("Lab ").Write(params_.targetPath));
  ASSERT_TRUE(PassThroughPrinter("Lab ").Write(params_.printerPath));
  LinkHolder plain(jTintraCombineCmykProfile(&params_));
  ASSERT_NE(plain.link, nullptr);
  EXPECT_EQ(plain.link->inputs, 4);
  EXPECT_EQ(plain.link->gridPoints, 17);
  // About the identity on C, M and Y, with 5000 / 16 where there is no ink.
  EXPECT_NEAR(plain.Node(0, 0, 0, 0)[0], 312, 2);
  EXPECT_NEAR(plain.Node(16, 0, 0, 0)[0], 4062, 20);
  EXPECT_NEAR(plain.Node(8, 4, 0, 16)[1], (5000 + 60000 / 4) / 16, 4);
  EXPECT_EQ(plain.Node(0, 0, 0, 16)[3], 0);
  const ModeCase cases[] = {
      {"white paper", 1, 0, {0, 0, 0, 0}, ""},
      {"white paper, inked node", 1, 0, {0, 8, 0, 0}, "CMYK"},
      {"primary kept pure", 0, 1, {16, 0, 0, 0}, "C"},
      {"light primary kept pure", 0, 2, {0, 0, 3, 0}, "Y"},
      {"secondary under mode 1", 0, 1, {16, 16, 0, 0}, "CMYK"},
      {"secondary kept pure", 0, 2, {16, 0, 9, 0}, "CY"},
      {"primary with black", 0, 2, {16, 0, 0, 8}, "CMYK"},
      {"three inks", 0, 2, {1, 1, 1, 0}, "CMYK"},
  };
  ExpectModes(plain, params_, cases, sizeof cases / sizeof cases[0], jTintraCombineCmykProfile);
}

TEST_F(ChainTest, BuildsThatCannotBeMadeGiveNull) {
  ASSERT_TRUE(CmykSource("Lab ").Write(params_.targetPath));
  ASSERT_TRUE(PassThroughPrinter("Lab ").Write(params_.printerPath));
  LinkBuildParams p = params_;
  p.intent = 3;  // no LUT stands for absolute colorimetry
  EXPECT_EQ(jTintraCombineCmykProfile(&p), nullptr);
  p.intent = 1;  // no A2B1 / B2A1
  EXPECT_EQ(jTintraCombineCmykProfile(&p), nullptr);
  p = params_;
  p.targetPath[0] = '\0';
  EXPECT_EQ(jTintraCombineCmykProfile(&p), nullptr);
  EXPECT_EQ(jTintraCombineRgbProfile(&p), nullptr);
  EXPECT_EQ(jTintraCombineCmykProfile(NULL), nullptr);
  p = params_;
  memset(p.printerPath, 'x', sizeof p.printerPath);  // not terminated
  EXPECT_EQ(jTintraCombineCmykProfile(&p), nullptr);
  // A CMYK source for the RGB builder, and a source in the wrong space.
  EXPECT_EQ(jTintraCombineRgbProfile(&params_), nullptr);
  IccFile rgbSource = CmykSource("Lab ");
  rgbSource.colorSpace = Sig("RGB ");
  ASSERT_TRUE(rgbSource.Write(params_.targetPath));
  EXPECT_EQ(jTintraCombineCmykProfile(&params_), nullptr);
  // A connection space the builders do not know.
  IccFile odd = CmykSource("Lab ");
  odd.pcs = Sig("CMYK");
  ASSERT_TRUE(odd.Write(params_.targetPath));
  EXPECT_EQ(jTintraCombineCmykProfile(&params_), nullptr);
}

// Between different connection spaces the CMYK builder divides by the
// source's white point: without a "wtpt" tag, or with one of zeros, it
// takes D50.
TEST_F(ChainTest, CmykChainWithoutWhitePointTakesD50) {
  ASSERT_TRUE(PassThroughPrinter("Lab ").Write(params_.printerPath));
  IccFile withD50 = CmykSource("XYZ ");
  withD50.Add("wtpt", IccTag::Xyz(0.9642, 1.0, 0.8249));
  ASSERT_TRUE(withD50.Write(params_.targetPath));
  LinkHolder reference(jTintraCombineCmykProfile(&params_));
  ASSERT_NE(reference.link, nullptr);

  IccFile zeroWhite = CmykSource("XYZ ");
  zeroWhite.Add("wtpt", IccTag::Xyz(0, 0, 0));
  const IccFile sources[] = {CmykSource("XYZ "), zeroWhite};
  for (const IccFile &source : sources) {
    ASSERT_TRUE(source.Write(params_.targetPath));
    LinkHolder h(jTintraCombineCmykProfile(&params_));
    ASSERT_NE(h.link, nullptr);
    EXPECT_EQ(memcmp(h.link->grid, reference.link->grid, 8 * kNodes4), 0);
  }
  // No ink is XYZ 5000 / 32768 = 0.153 x 100 on each axis: L* 46.
  EXPECT_NEAR(reference.Node(0, 0, 0, 0)[0] * 16 * 100.0 / 65280, 46.0, 0.5);
}

// An RGB matrix source with the colorants of sRGB adapted to D50.
IccFile MatrixRgbSource(const std::vector<uint16_t> &curve, const char *pcs = "XYZ ") {
  IccFile f;
  f.deviceClass = Sig("mntr");
  f.colorSpace = Sig("RGB ");
  f.pcs = Sig(pcs);
  f.Add("rXYZ", IccTag::Xyz(0.4361, 0.2225, 0.0139))
      .Add("gXYZ", IccTag::Xyz(0.3851, 0.7169, 0.0971))
      .Add("bXYZ", IccTag::Xyz(0.1431, 0.0606, 0.7141))
      .Add("rTRC", IccTag::Curve(curve))
      .Add("gTRC", IccTag::Curve(curve))
      .Add("bTRC", IccTag::Curve(curve));
  return f;
}

// Encoded L* of a node of a link into the pass-through printer.
double NodeL(const uint16_t *node) { return node[0] * 16 * 100.0 / 65280; }

TEST_F(ChainTest, RgbChainFromCurvesAndColorants) {
  ASSERT_TRUE(PassThroughPrinter("Lab ").Write(params_.printerPath));
  struct Case {
    const char *name;
    std::vector<uint16_t> curve;
    double greyL;  // L* of the node (8, 8, 8), level 127
  };
  const Case cases[] = {
      {"identity curve", {}, 75.9},
      {"gamma 2.2", {563}, 53.6},
      {"three-entry table", {0, 16384, 65535}, 56.8},  // level 63
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(MatrixRgbSource(c.curve).Write(params_.targetPath));
    LinkHolder h(jTintraCombineRgbProfile(&params_));
    ASSERT_NE(h.link, nullptr);
    EXPECT_EQ(h.link->inputs, 3);
    // White is the white point: L* 100, a* = b* = 0.
    EXPECT_NEAR(NodeL(h.Node(16, 16, 16)), 100.0, 0.3);
    EXPECT_NEAR(h.Node(16, 16, 16)[1], 2048, 3);
    EXPECT_NEAR(h.Node(16, 16, 16)[2], 2048, 3);
    EXPECT_NEAR(NodeL(h.Node(0, 0, 0)), 0.0, 0.1);
    EXPECT_NEAR(NodeL(h.Node(8, 8, 8)), c.greyL, 1.5);
    EXPECT_NEAR(h.Node(8, 8, 8)[1], 2048, 16);
    // Red has a positive a*.
    EXPECT_GT(h.Node(16, 0, 0)[1], 2048 + 500);
  }
}

// Curves and colorants give XYZ even when the header names Lab as the
// connection space.
TEST_F(ChainTest, RgbChainTakesCurvesAndColorantsAsXyz) {
  ASSERT_TRUE(PassThroughPrinter("Lab ").Write(params_.printerPath));
  ASSERT_TRUE(MatrixRgbSource({}, "Lab ").Write(params_.targetPath));
  LinkHolder h(jTintraCombineRgbProfile(&params_));
  ASSERT_NE(h.link, nullptr);
  EXPECT_NEAR(NodeL(h.Node(16, 16, 16)), 100.0, 0.3);
}

TEST_F(ChainTest, RgbChainPrefersTheSourceLut) {
  ASSERT_TRUE(PassThroughPrinter("Lab ").Write(params_.printerPath));
  // A Lab source whose A2B0 passes the RGB levels through as L*, a*, b*.
  IccFile f = MatrixRgbSource({});
  f.pcs = Sig("Lab ");
  f.Add("A2B0", IccTag::Lut(2, 3, 3, 2, IdentityMatrix(), IdentityTables(3, 2, 2),
                            MakeClut(3, 3, 2, [](const int *i, int o) { return (unsigned)(65535 * i[o]); }),
                            IdentityTables(3, 2, 2), 2, 2));
  ASSERT_TRUE(f.Write(params_.targetPath));
  LinkHolder h(jTintraCombineRgbProfile(&params_));
  ASSERT_NE(h.link, nullptr);
  EXPECT_NEAR(h.Node(16, 8, 0)[0], 4080, 4);
  EXPECT_NEAR(h.Node(16, 8, 0)[1], 2040, 4);
  EXPECT_NEAR(h.Node(16, 8, 0)[2], 0, 1);
  // Without the curves the LUT alone is enough.
  IccFile lutOnly;
  lutOnly.colorSpace = Sig("RGB ");
  lutOnly.Add("A2B0", IccTag::Lut(1, 3, 3, 2, IdentityMatrix(), IdentityTables(3, 256, 1),
                                  MakeClut(3, 3, 2, [](const int *, int) { return 100u; }),
                                  IdentityTables(3, 256, 1), 256, 256));
  ASSERT_TRUE(lutOnly.Write(params_.targetPath));
  LinkHolder l(jTintraCombineRgbProfile(&params_));
  ASSERT_NE(l.link, nullptr);
  // 100 x 256 through the pass-through printer.
  EXPECT_NEAR(l.Node(5, 6, 7)[1], 100 * 256 / 16, 2);
  // Neither a LUT nor all three curves: no link.
  IccFile partial;
  partial.colorSpace = Sig("RGB ");
  partial.pcs = Sig("XYZ ");
  partial.Add("rTRC", IccTag::Curve({})).Add("rXYZ", IccTag::Xyz(0.4, 0.2, 0.01));
  ASSERT_TRUE(partial.Write(params_.targetPath));
  EXPECT_EQ(jTintraCombineRgbProfile(&params_), nullptr);
}

TEST_F(ChainTest, RgbChainHonoursPaperAndSeparationModes) {
  ASSERT_TRUE(PassThroughPrinter("Lab ").Write(params_.printerPath));
  ASSERT_TRUE(MatrixRgbSource({563}).Write(params_.targetPath));
  LinkHolder plain(jTintraCombineRgbProfile(&params_));
  ASSERT_NE(plain.link, nullptr);
  const ModeCase cases[] = {
      {"white paper", 1, 0, {16, 16, 16, -1}, ""},
      {"white paper, other node", 1, 0, {16, 16, 15, -1}, "CMYK"},
      {"yellow", 0, 1, {16, 16, 3, -1}, "Y"},
      {"magenta", 0, 1, {16, 0, 16, -1}, "M"},
      {"cyan", 0, 2, {7, 16, 16, -1}, "C"},
      {"red under mode 1", 0, 1, {16, 0, 0, -1}, "CMYK"},
      {"red", 0, 2, {16, 2, 0, -1}, "MY"},
      {"green", 0, 2, {0, 16, 0, -1}, "CY"},
      {"blue", 0, 2, {0, 0, 16, -1}, "CM"},
      {"white", 0, 2, {16, 16, 16, -1}, "CMYK"},
      {"dark grey", 0, 2, {3, 3, 3, -1}, "CMYK"},
  };
  ExpectModes(plain, params_, cases, sizeof cases / sizeof cases[0], jTintraCombineRgbProfile);
}

// The source must turn its colours into the connection space and the
// destination be a printer's profile, whatever tags they hold.
TEST_F(ChainTest, ProfilesMustFitTheirRole) {
  auto withClass = [](IccFile f, const char *deviceClass) {
    f.deviceClass = Sig(deviceClass);
    return f;
  };
  struct Case {
    const char *name;
    IccFile source, printer;
    LinkProfile *(*build)(const LinkBuildParams *);
    bool made;
  };
  const Case cases[] = {
      {"CMYK printer to printer", CmykSource("Lab "), PassThroughPrinter("Lab "), jTintraCombineCmykProfile, true},
      {"CMYK colour space source", withClass(CmykSource("Lab "), "spac"), PassThroughPrinter("Lab "),
       jTintraCombineCmykProfile, true},
      {"RGB display source", MatrixRgbSource({563}), PassThroughPrinter("Lab "), jTintraCombineRgbProfile, true},
      {"RGB input source", withClass(MatrixRgbSource({563}), "scnr"), PassThroughPrinter("Lab "),
       jTintraCombineRgbProfile, true},
      {"device link as the source", withClass(CmykSource("Lab "), "link"), PassThroughPrinter("Lab "),
       jTintraCombineCmykProfile, false},
      {"abstract profile as the source", withClass(MatrixRgbSource({563}), "abst"), PassThroughPrinter("Lab "),
       jTintraCombineRgbProfile, false},
      {"input profile as the printer", CmykSource("Lab "), withClass(PassThroughPrinter("Lab "), "scnr"),
       jTintraCombineCmykProfile, false},
      {"display profile as the printer", MatrixRgbSource({563}), withClass(PassThroughPrinter("Lab "), "mntr"),
       jTintraCombineRgbProfile, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.source.Write(params_.targetPath));
    ASSERT_TRUE(c.printer.Write(params_.printerPath));
    SetLastError(0);
    LinkHolder h(c.build(&params_));
    EXPECT_EQ(h.link != nullptr, c.made);
    if (!c.made) {
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_COLORSPACE);
    }
  }
}

// A profile that another handle holds open for reading (another job's
// build, another program) is read all the same; one held open for writing
// is not read.
TEST_F(ChainTest, BuildsWhileOthersReadTheProfiles) {
  std::string rgbPath = dir_ / "rgb.icc";
  ASSERT_TRUE(CmykSource("Lab ").Write(params_.targetPath));
  ASSERT_TRUE(PassThroughPrinter("Lab ").Write(params_.printerPath));
  ASSERT_TRUE(MatrixRgbSource({563}).Write(rgbPath));
  auto hold = [](const std::string &path, DWORD access, DWORD share) {
    return ScopedFile(CreateFileA(path.c_str(), access, share, NULL, OPEN_EXISTING, 0, NULL));
  };
  LinkBuildParams rgb = params_;
  strcpy(rgb.targetPath, rgbPath.c_str());
  {
    ScopedFile source = hold(params_.targetPath, GENERIC_READ, FILE_SHARE_READ);
    ScopedFile printer = hold(params_.printerPath, GENERIC_READ, FILE_SHARE_READ);
    ScopedFile rgbSource = hold(rgbPath, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(source && printer && rgbSource);
    LinkHolder cmykLink(jTintraCombineCmykProfile(&params_));
    EXPECT_NE(cmykLink.link, nullptr);
    LinkHolder rgbLink(jTintraCombineRgbProfile(&rgb));
    EXPECT_NE(rgbLink.link, nullptr);
    IccProfile *header = jIccLoadHeader(params_.printerPath);
    ASSERT_NE(header, nullptr);
    EXPECT_NE(jIccLoadTag(header, Sig("B2A0")), nullptr);
    jIccRelease(header);
  }
  ScopedFile writer = hold(params_.printerPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(writer);
  EXPECT_EQ(jTintraCombineCmykProfile(&params_), nullptr);
}

// ---------------------------------------------------------------------
// The system's real profiles, and the system's colour management
// ---------------------------------------------------------------------

struct Difference {
  int largest = 0;
  double mean = 0;
};

Difference Compare(const LinkProfile *a, const LinkProfile *b, int channels) {
  Difference d;
  int nodes = a->inputs == 3 ? kNodes3 : kNodes4;
  double sum = 0;
  for (int n = 0; n < nodes; ++n)
    for (int o = 0; o < channels; ++o) {
      int diff = abs((int)a->grid[4 * n + o] - (int)b->grid[4 * n + o]);
      if (diff > d.largest) d.largest = diff;
      sum += diff;
    }
  d.mean = sum / ((double)nodes * channels);
  return d;
}

class SystemLinkTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    cmyk_ = RealProfile("default_cmyk.icc");
    srgb_ = RealProfile("srgb.icc");
    jCmsInitCms(&params_);
  }
  void Use(const std::string &source, const std::string &destination, int intent) {
    strcpy(params_.targetPath, source.c_str());
    strcpy(params_.printerPath, destination.c_str());
    params_.intent = intent;
  }
  std::string cmyk_, srgb_;
  LinkBuildParams params_;
};

// The chained link against the system's transform of the same profiles and
// intent. The chain interpolates the printer's B2A LUT multilinearly and an
// 8-bit LUT tops out at 65280 (4080 in the link, where the system gives
// 4095); the largest differences lie where the printer's black generation
// is steep. The figures are printed for the record.
TEST_F(SystemLinkTest, ChainedLinksAgreeWithTheSystemTransform) {
  REQUIRE_REAL_PROFILE(cmyk_);
  REQUIRE_REAL_PROFILE(srgb_);
  struct Case {
    const char *name;
    std::string source;
    LinkProfile *(*chain)(const LinkBuildParams *);
    LinkProfile *(*sample)(const LinkBuildParams *);
    int intent;
  };
  const Case cases[] = {
      {"sRGB to CMYK, perceptual", srgb_, jTintraCombineRgbProfile, jTintraCombineIcmRgbProfile, 0},
      {"sRGB to CMYK, relative", srgb_, jTintraCombineRgbProfile, jTintraCombineIcmRgbProfile, 1},
      {"CMYK to CMYK, perceptual", cmyk_, jTintraCombineCmykProfile, jTintraCombineIcmCmykProfile, 0},
      {"CMYK to CMYK, saturation", cmyk_, jTintraCombineCmykProfile, jTintraCombineIcmCmykProfile, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.source, cmyk_, c.intent);
    LinkHolder chained(c.chain(&params_));
    LinkHolder sampled(c.sample(&params_));
    ASSERT_NE(chained.link, nullptr);
    ASSERT_NE(sampled.link, nullptr);
    Difference d = Compare(chained.link, sampled.link, 4);
    printf("[ figures  ] %s: largest node difference %d of 4095, mean %.2f\n", c.name, d.largest, d.mean);
    EXPECT_LT(d.mean, 20.0);
    EXPECT_LT(d.largest, 300);
  }
}

TEST_F(SystemLinkTest, SampledLinksFromTheSystemTransform) {
  REQUIRE_REAL_PROFILE(cmyk_);
  REQUIRE_REAL_PROFILE(srgb_);
  Use(srgb_, cmyk_, 0);
  LinkHolder rgbToCmyk(jTintraCombineIcmRgbProfile(&params_));
  ASSERT_NE(rgbToCmyk.link, nullptr);
  EXPECT_EQ(rgbToCmyk.link->inputs, 3);
  // White takes no ink; black takes much of every ink.
  for (int o = 0; o < 4; ++o) EXPECT_LT(rgbToCmyk.Node(16, 16, 16)[o], 40) << o;
  EXPECT_GT(rgbToCmyk.Node(0, 0, 0)[3], 2000);

  Use(cmyk_, srgb_, 0);
  LinkHolder cmykToRgb(jTintraCombineIcmCmykProfile(&params_));
  ASSERT_NE(cmykToRgb.link, nullptr);
  EXPECT_EQ(cmykToRgb.link->inputs, 4);
  // An RGB destination leaves the fourth value 0.
  for (int n = 0; n < kNodes4; ++n) ASSERT_EQ(cmykToRgb.link->grid[4 * n + 3], 0) << n;
  EXPECT_GT(cmykToRgb.Node(0, 0, 0, 0)[1], 3800);
  EXPECT_LT(cmykToRgb.Node(0, 0, 0, 16)[1], 1200);

  // The Ex forms give the same links.
  LinkHolder ex(jTintraCombineIcmCmykProfileEx(&params_));
  ASSERT_NE(ex.link, nullptr);
  EXPECT_EQ(memcmp(ex.link->grid, cmykToRgb.link->grid, 8 * kNodes4), 0);
  Use(srgb_, cmyk_, 0);
  LinkHolder exRgb(jTintraCombineIcmRgbProfileEx(&params_));
  ASSERT_NE(exRgb.link, nullptr);
  EXPECT_EQ(memcmp(exRgb.link->grid, rgbToCmyk.link->grid, 8 * kNodes3), 0);
}

TEST_F(SystemLinkTest, IntentsAndRefusals) {
  REQUIRE_REAL_PROFILE(cmyk_);
  REQUIRE_REAL_PROFILE(srgb_);
  // Absolute colorimetry goes to the system as it is; the chain has no LUT
  // for it.
  Use(srgb_, cmyk_, 3);
  LinkHolder absolute(jTintraCombineIcmRgbProfile(&params_));
  EXPECT_NE(absolute.link, nullptr);
  EXPECT_EQ(jTintraCombineRgbProfile(&params_), nullptr);
  for (int intent : {-1, 4}) {
    Use(srgb_, cmyk_, intent);
    EXPECT_EQ(jTintraCombineIcmRgbProfile(&params_), nullptr) << intent;
  }
  TempDir dir;
  std::string broken = dir / "broken.icc";
  ASSERT_TRUE(WriteBytes(broken, std::string(500, 'x')));
  const std::string sources[] = {dir / "absent.icc", broken};
  for (const std::string &source : sources) {
    SCOPED_TRACE(source);
    Use(source, cmyk_, 0);
    EXPECT_EQ(jTintraCombineIcmRgbProfile(&params_), nullptr);
    Use(srgb_, source, 0);
    EXPECT_EQ(jTintraCombineIcmRgbProfile(&params_), nullptr);
  }
  Use("", cmyk_, 0);
  EXPECT_EQ(jTintraCombineIcmCmykProfile(&params_), nullptr);
  EXPECT_EQ(jTintraCombineIcmCmykProfile(NULL), nullptr);
}

}  // namespace
