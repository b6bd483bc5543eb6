// LUT evaluation (interpolation tables, 8-bit and 16-bit evaluation),
// tone-reproduction curves, and the Lab and XYZ conversions and encodings.
#include <math.h>

#include "test_util.h"

namespace {

// A LUT loaded from a one-tag profile file, prepared for evaluation and
// released with the profile.
class LoadedLut {
 public:
  // A failed write, load or setup leaves get() NULL instead of reporting an error, so each test
  // asserts on get() before it uses the LUT.
  LoadedLut(const TempDir &dir, const std::string &body) {
    IccFile f;
    f.Add("A2B0", body);
    std::string path = dir / "lut.icc";
    if (!f.Write(path)) return;
    profile_ = jIccLoadHeader(path.c_str());
    if (profile_) lut_ = (IccLut *)jIccLoadTag(profile_, Sig("A2B0"));
    // A LUT that setup refuses is merely hidden from get(); its block still belongs to the profile
    // and goes with it.
    if (lut_ && !jIccLutSetup(lut_)) lut_ = NULL;
  }
  // After a failed load profile_ is still NULL, which jIccRelease accepts by returning 0.
  ~LoadedLut() { jIccRelease(profile_); }
  IccLut *get() const { return lut_; }

 private:
  IccProfile *profile_ = NULL;
  IccLut *lut_ = NULL;
};

class IccLutTest : public MemLeakCheck {
 protected:
  TempDir dir_;
};

// A row holds eight values: columns 0 to 3 are the input curves and 4 to 7 the output curves.
// Columns beyond the LUT's own channel counts hold 0, as the cases for columns 3 and 7 expect.
int Row(const IccLut *lut, int row, int column) { return lut->interpolation[row * 8 + column]; }

TEST_F(IccLutTest, SetupResamplesSixteenBitTablesTo16384Rows) {
  std::vector<unsigned> in = {0, 1000, 65535, 0, 65535, 65535, 0, 65535, 65535};
  std::vector<unsigned> out = {65535, 0, 0, 65535, 0, 65535};
  LoadedLut lut(dir_, IccTag::Lut(2, 3, 3, 2, IdentityMatrix(), in,
                                  MakeClut(3, 3, 2, [](const int *, int) { return 0u; }), out, 3, 2));
  ASSERT_NE(lut.get(), nullptr);
  struct Case {
    int row, column, expected;
  };
  // Rows 0 to 8191 span the first two of the three input entries and the next 8192 rows the rest.
  // Row 4000 gives 4000 / 8191 x 1000 = 488.3, so 488. Row 12287 is 4096 rows past the middle
  // entry: 1000 + 64535 / 2 = 33267.5, so 33267. Column 4 is a falling output curve, 65535 down to
  // 0.
  const Case cases[] = {
      {0, 0, 0},         {8191, 0, 1000},      {4000, 0, 488},       {12287, 0, 33267},
      {16383, 0, 65535}, {8191, 1, 65535},     {1, 1, 8},            {16383, 4, 0},
      {8192, 4, 32766},  {16383, 5, 65535},    {0, 3, 0},            {100, 7, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
    EXPECT_EQ(Row(lut.get(), c.row, c.column), c.expected);
  }
  EXPECT_EQ(jIccLutClose(lut.get()), 1);
  // The second call finds no tables left to free and says so with 0. The LUT itself stays with the
  // profile.
  EXPECT_EQ(jIccLutClose(lut.get()), 0);
}

TEST_F(IccLutTest, SetupRefusesWhatTheTablesCannotHold) {
  EXPECT_EQ(jIccLutSetup(NULL), 0);
  uint8_t arrays[4096] = {};
  IccLut lut = {};
  // Five inputs do not fit the four input columns of a row. The other fields are valid, and each
  // later step mends one fault before it brings in the next, so that every refusal has a single
  // cause.
  lut.inputs = 5;
  lut.outputs = 3;
  lut.gridPoints = 2;
  lut.precision = 1;
  lut.inputTableLength = lut.outputTableLength = 256;
  lut.inputTables = lut.clut = lut.outputTables = arrays;
  EXPECT_EQ(jIccLutSetup(&lut), 0);
  lut.inputs = 3;
  lut.inputTableLength = 100;  // 8-bit tables have 256 entries
  EXPECT_EQ(jIccLutSetup(&lut), 0);
  lut.inputTableLength = 256;
  lut.precision = 3;
  EXPECT_EQ(jIccLutSetup(&lut), 0);
  // Without its tables, no evaluation.
  int values[4] = {1, 2, 3, 4};
  // The refused setups left lut.interpolation NULL, and evaluation has to notice that and leave
  // the values alone.
  EXPECT_EQ(jIccLutColor(&lut, values), 0);
  EXPECT_EQ(jIccLutColor16(&lut, values), 0);
  EXPECT_EQ(jIccLutColor(NULL, values), 0);
  EXPECT_EQ(values[0], 1);
}

TEST_F(IccLutTest, TopInputTakesTheLastNodeUnchanged) {
  // Node (1,1,1) alone holds 10, 60, 110 and 160; the other seven hold 200. Any weight given to a
  // neighbour, or a read past the last node, would show in the outputs.
  std::vector<unsigned> clut = MakeClut(3, 4, 2, [](const int *i, int o) { return (unsigned)(i[0] + i[1] + i[2] == 3 ? 10 + 50 * o : 200); });
  LoadedLut lut(dir_, IccTag::Lut(1, 3, 4, 2, IdentityMatrix(), IdentityTables(3, 256, 1), clut,
                                  IdentityTables(4, 256, 1), 256, 256));
  ASSERT_NE(lut.get(), nullptr);
  int v[4] = {255, 255, 255, 0};
  // Evaluation works in place and returns the number of outputs, so the array needs four elements
  // even though this LUT has three inputs.
  EXPECT_EQ(jIccLutColor(lut.get(), v), 4);
  EXPECT_EQ(v[0], 10);
  EXPECT_EQ(v[1], 60);
  EXPECT_EQ(v[2], 110);
  EXPECT_EQ(v[3], 160);
}

// Tetrahedral and multilinear interpolation both reproduce a CLUT that is a
// linear function of the grid position, whichever tetrahedron holds the
// input (ties included).
TEST_F(IccLutTest, InterpolationReproducesLinearClutsAtAnyPrecision) {
  // Each row is one output's weights for the three inputs. The rows add up to 0.875, 1.0 and 0.9,
  // so no node goes past the maximum and clamping cannot bend the plane.
  const double slope[3][3] = {{0.5, 0.25, 0.125}, {0.1, 0.6, 0.3}, {0.3, 0.3, 0.3}};
  for (int precision : {1, 2}) {
    int max = precision == 1 ? 255 : 65535;
    int grid = 5;
    auto f = [&](const int *i, int o) {
      double v = 0;
      for (int k = 0; k < 3; ++k) v += slope[o][k] * i[k] * max / (grid - 1);
      return (unsigned)lround(v);
    };
    int length = precision == 1 ? 256 : 2;
    LoadedLut lut(dir_, IccTag::Lut(precision, 3, 3, grid, IdentityMatrix(), IdentityTables(3, length, precision),
                                    MakeClut(3, 3, grid, f), IdentityTables(3, length, precision), length, length));
    ASSERT_NE(lut.get(), nullptr);
    // The unequal triples put the inputs in different orders of size, which selects different
    // tetrahedra; the equal ones lie on the faces and the diagonal they share.
    const int inputs[][3] = {{0, 0, 0}, {128, 128, 128}, {200, 100, 50}, {50, 100, 200}, {100, 200, 50},
                             {100, 100, 30}, {30, 100, 100}, {255, 0, 255}, {17, 250, 3}, {255, 255, 255}};
    for (const auto &in : inputs) {
      SCOPED_TRACE(testing::Message() << "precision " << precision << " input " << in[0] << "," << in[1] << ","
                                      << in[2]);
      int v[4], w[4];
      // v is on the LUT's own scale and w on the 16-bit one: 128 becomes 128 or 32896 in v,
      // depending on the precision, and 32896 in w.
      for (int k = 0; k < 3; ++k) v[k] = in[k] * max / 255, w[k] = in[k] * 65535 / 255;
      ASSERT_EQ(jIccLutColor(lut.get(), v), 3);
      ASSERT_EQ(jIccLutColor16(lut.get(), w), 3);
      for (int o = 0; o < 3; ++o) {
        double expected = 0, expected16 = 0;
        for (int k = 0; k < 3; ++k) {
          expected += slope[o][k] * (in[k] * max / 255);
          expected16 += slope[o][k] * (in[k] * 65535 / 255);
        }
        // The 16-bit curves of an 8-bit LUT reach 65280, not 65535.
        if (precision == 1) expected16 = expected16 * 65280 / 65535;
        // Curve lookups by row and truncation cost a few units; an 8-bit LUT
        // evaluated in 16 bits tops out at 65280 and its nodes are rounded
        // to 256.
        EXPECT_NEAR(v[o], expected, precision == 1 ? 2.5 : 12) << "output " << o;
        EXPECT_NEAR(w[o], expected16, precision == 1 ? 400 : 12) << "output " << o;
      }
    }
  }
}

TEST_F(IccLutTest, FourInputsInterpolateQuadrilinearly) {
  // Node value = 1000 c + 2000 m + 3000 y + 4000 k (indices 0..2).
  auto f = [](const int *i, int o) { return (unsigned)(1000 * i[0] + 2000 * i[1] + 3000 * i[2] + 4000 * i[3] + o); };
  LoadedLut lut(dir_, IccTag::Lut(2, 4, 3, 3, IdentityMatrix(), IdentityTables(4, 2, 2), MakeClut(4, 3, 3, f),
                                  IdentityTables(3, 2, 2), 2, 2));
  ASSERT_NE(lut.get(), nullptr);
  const int inputs[][4] = {{0, 0, 0, 0}, {65535, 65535, 65535, 65535}, {32767, 0, 0, 0}, {16384, 49151, 1000, 60000}};
  for (const auto &in : inputs) {
    SCOPED_TRACE(testing::Message() << in[0] << "," << in[1] << "," << in[2] << "," << in[3]);
    int v[4] = {in[0], in[1], in[2], in[3]};
    ASSERT_EQ(jIccLutColor(lut.get(), v), 3);
    // Full scale spans two grid steps, hence the factor 2 / 65535. The last input gives 357686000
    // x 2 / 65535, about 10915.9.
    double expected = (1000.0 * in[0] + 2000.0 * in[1] + 3000.0 * in[2] + 4000.0 * in[3]) * 2 / 65535;
    EXPECT_NEAR(v[0], expected, 8);
    // Outputs 0 and 2 differ by 2 at every node, so they must differ by about 2 anywhere between
    // them; the tolerance allows for each being cut to an integer separately.
    EXPECT_NEAR(v[2] - v[0], 2, 2);
  }
}

TEST_F(IccLutTest, SixteenBitEvaluationOfAnEightBitLutScalesBy256) {
  LoadedLut lut(dir_, IccTag::Lut(1, 3, 2, 2, IdentityMatrix(), IdentityTables(3, 256, 1),
                                  MakeClut(3, 2, 2, [](const int *, int o) { return o ? 128u : 255u; }),
                                  IdentityTables(2, 256, 1), 256, 256));
  ASSERT_NE(lut.get(), nullptr);
  for (int in : {0, 30000, 65535}) {
    SCOPED_TRACE(in);
    int v[4] = {in, in, in, 0};
    ASSERT_EQ(jIccLutColor16(lut.get(), v), 2);
    // The CLUT is constant, so the input does not matter. 255 becomes 255 x 256 = 65280, not
    // 65535.
    EXPECT_EQ(v[0], 65280);
    EXPECT_EQ(v[1], 128 * 256);
  }
}

TEST_F(IccLutTest, ValuesOutsideTheRangeAreClamped) {
  // A matrix that doubles the first input moves it past the top.
  LoadedLut lut(dir_, IccTag::Lut(1, 3, 3, 2, {2, 0, 0, 0, 1, 0, 0, 0, 1}, IdentityTables(3, 256, 1),
                                  MakeClut(3, 3, 2, [](const int *i, int o) { return (unsigned)(i[o] * 255); }),
                                  IdentityTables(3, 256, 1), 256, 256));
  ASSERT_NE(lut.get(), nullptr);
  // The matrix turns 200 into 400, which is cut to 255. The other two are out of range before the
  // matrix touches them.
  int v[4] = {200, -40, 9999, 0};
  ASSERT_EQ(jIccLutColor(lut.get(), v), 3);
  EXPECT_EQ(v[0], 255);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], 255);
  // The in-range array top gives the reference for the second channel, because an 8-bit LUT does
  // not reach 65535 here.
  int w[4] = {-1, 70000, 30000, 0}, top[4] = {0, 65535, 30000, 0};
  ASSERT_EQ(jIccLutColor16(lut.get(), w), 3);
  ASSERT_EQ(jIccLutColor16(lut.get(), top), 3);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[1], top[1]);
  EXPECT_GT(w[1], 65000);
}

TEST_F(IccLutTest, LutsOfOtherInputCountsAreNotEvaluated) {
  LoadedLut lut(dir_, IccTag::Lut(1, 1, 1, 2, IdentityMatrix(), IdentityTables(1, 256, 1), {0, 255},
                                  IdentityTables(1, 256, 1), 256, 256));
  ASSERT_NE(lut.get(), nullptr);  // loads and prepares, but has one input
  int v[4] = {7, 8, 9, 10};
  // A return of 0 is the sole sign that nothing was evaluated; the caller's values stay as they
  // were.
  EXPECT_EQ(jIccLutColor(lut.get(), v), 0);
  EXPECT_EQ(jIccLutColor16(lut.get(), v), 0);
  EXPECT_EQ(v[0], 7);
}

TEST_F(IccLutTest, TrcCurveValues) {
  struct Case {
    std::vector<uint16_t> entries;
    int in, expected;
  };
  // The position in the curve is input / 255 x (entries - 1), and the interpolated 16-bit value is
  // cut to its high byte. Input 64 with three entries gives 0.50196, then 501, then 1.
  const Case cases[] = {
      {{}, 77, 77},                 // no entries: unchanged
      {{0x8000}, 200, 0x80},        // one entry: its high byte
      {{0, 65535}, 255, 255},       // the last entry
      {{0, 65535}, 128, 128},       // trunc(0.50196 x 65535) / 256
      {{0, 65535}, 0, 0},
      {{0, 1000, 65535}, 64, 1},    // x = 0.50196: trunc(501.96) / 256
      {{0, 1000, 65535}, 300, 255}, // clamped to 255
      {{0, 1000, 65535}, -5, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries.size() << " entries, input " << c.in);
    // The block imitates the curve's layout in memory: a 4-byte count followed directly by the
    // 16-bit entries, with two bytes to spare.
    std::vector<uint8_t> block(4 + 2 * c.entries.size() + 2);
    IccCurve *curve = (IccCurve *)block.data();
    curve->count = (int32_t)c.entries.size();
    for (size_t i = 0; i < c.entries.size(); ++i) curve->entries[i] = c.entries[i];
    int v = c.in;
    jIccTrcColor(curve, &v);
    EXPECT_EQ(v, c.expected);
  }
  int v = 5;
  jIccTrcColor(NULL, &v);
  EXPECT_EQ(v, 5);
}

TEST(IccMaths, LabAndXyzAgainstAWhitePoint) {
  const double d50[3] = {0.9642, 1.0, 0.8249};
  double t[3] = {0.9642, 1.0, 0.8249};
  jIccXYZtoLab(t, d50);
  EXPECT_NEAR(t[0], 100.0, 1e-9);
  EXPECT_NEAR(t[1], 0.0, 1e-9);
  EXPECT_NEAR(t[2], 0.0, 1e-9);
  double lab[3] = {100, 0, 0};
  jIccLabtoXYZ(lab, d50);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(lab[i], d50[i], 1e-9);

  // The second colour is below the CIE threshold of 0.008856 relative to white in all three
  // components, so both the linear part and the cube root part are taken there and back.
  const double colours[][3] = {{0.4, 0.3, 0.2}, {0.001, 0.002, 0.003}, {0.9, 0.5, 0.05}};
  for (const auto &c : colours) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << "," << c[2]);
    double v[3] = {c[0], c[1], c[2]};
    jIccXYZtoLab(v, d50);
    jIccLabtoXYZ(v, d50);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c[i], 2e-4);
  }
  // A dark grey on the linear part of the curve.
  double dark[3] = {0.0009642, 0.001, 0.0008249};
  // All three components are 0.001 of the white, so a and b would be 0 and L comes to about 0.903.
  jIccXYZtoLab(dark, d50);
  EXPECT_NEAR(dark[0], 116 * (7.787 * 0.001 + 16.0 / 116) - 16, 1e-9);
}

TEST(IccMaths, AWhitePointOfZeroFallsBackToD50) {
  const double zero[3] = {0, 0, 0};
  double t[3] = {0.9642, 1.0, 0.8249};
  // Dividing by this white would give infinities or NaN; the D50 white has to step in, and below
  // it does so for a NULL white as well.
  jIccXYZtoLab(t, zero);
  EXPECT_NEAR(t[0], 100.0, 1e-9);
  double lab[3] = {100, 0, 0};
  jIccLabtoXYZ(lab, NULL);
  EXPECT_NEAR(lab[0], 0.9642, 1e-9);
  EXPECT_FALSE(isnan(lab[2]));
}

TEST(IccMaths, Encodings) {
  struct Case {
    const char *name;
    void (*fn)(double *, int);
    // The width is given in bits or in bytes: 16 and 2 select the 16-bit encoding, 8 and 1 the
    // 8-bit one.
    int type;
    double in[3], out[3];
  };
  // In 16 bits L is scaled by 652.8 and a and b become (value + 128) x 256, so 127 gives 65280. In
  // 8 bits the factors are 2.55 and 1. XYZ is scaled by 32768 or 128. Results are clamped but not
  // rounded: L 50 gives 127.5.
  const Case cases[] = {
      {"Lab 16", jIccLabEncode, 16, {100, -128, 127}, {65280, 0, 65280}},
      {"Lab 16 clamped", jIccLabEncode, 16, {120, 200, -300}, {65535, 65535, 0}},
      {"Lab 8", jIccLabEncode, 8, {100, 0, -128}, {255, 128, 0}},
      {"Lab 8 by type 1", jIccLabEncode, 1, {50, 0, 0}, {127.5, 128, 128}},
      {"Lab decode 16", jIccLabDecode, 2, {65280, 0, 32768}, {100, -128, 0}},
      {"Lab decode 8", jIccLabDecode, 8, {255, 128, 0}, {100, 0, -128}},
      {"XYZ 16", jIccXYZEncode, 16, {1.0, 0.5, 3.0}, {32768, 16384, 65535}},
      {"XYZ 8", jIccXYZEncode, 8, {1.0, 0.0, -1.0}, {128, 0, 0}},
      {"XYZ decode 16", jIccXYZDecode, 16, {32768, 16384, 0}, {1.0, 0.5, 0}},
      {"XYZ decode 8", jIccXYZDecode, 1, {128, 64, 0}, {1.0, 0.5, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    double v[3] = {c.in[0], c.in[1], c.in[2]};
    c.fn(v, c.type);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.out[i], 1e-9) << i;
  }
}

TEST_F(IccLutTest, SystemPrinterProfileMapsPaperAndBlack) {
  std::string path = RealProfile("default_cmyk.icc");
  REQUIRE_REAL_PROFILE(path);
  IccProfile *p = jIccLoadHeader(path.c_str());
  ASSERT_NE(p, nullptr);
  IccLut *a2b = (IccLut *)jIccLoadTag(p, Sig("A2B0"));
  ASSERT_NE(a2b, nullptr);
  ASSERT_EQ(jIccLutSetup(a2b), 1);
  // Encoded L* of no ink and of full black.
  int paper[4] = {0, 0, 0, 0}, black[4] = {0, 0, 0, 65535};
  ASSERT_EQ(jIccLutColor16(a2b, paper), 3);
  ASSERT_EQ(jIccLutColor16(a2b, black), 3);
  // The call has replaced the ink values with encoded Lab, in which 65280 stands for L* 100 and
  // 128 x 256 for a neutral a*.
  EXPECT_GT(paper[0] * 100.0 / 65280, 90.0);
  EXPECT_LT(black[0] * 100.0 / 65280, 35.0);
  EXPECT_NEAR(paper[1] / 256.0 - 128, 0.0, 5.0);
  jIccRelease(p);
}

}  // namespace
