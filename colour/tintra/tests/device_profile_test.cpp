// Device profiles saved as ICC printer profiles: the tags and their shared
// data, the grids as LUTs that evaluate back to them, the black point and
// the description block.
#include <math.h>
#include <string.h>

#include "test_util.h"
#include "tintra_internal.h"

namespace {

// Records and loaded ICC profiles are raw pointers in these tests, so each test has to release
// both itself.
class DeviceProfileTest : public MemLeakCheck {
 protected:
  TempDir dir_;
  std::string Path(const char *name = "device.icc") { return dir_ / name; }
};

TEST_F(DeviceProfileTest, FreshRecordSavesAValidPrinterProfile) {
  DeviceProfile *d = jPFDevsCreateProfile();
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "無題");
  ASSERT_EQ(jPFDevsSaveProfile(d, Path().c_str()), 1);
  EXPECT_STREQ(d->path, Path().c_str());

  IccProfile *icc = jIccLoadHeader(Path().c_str());
  ASSERT_NE(icc, nullptr);
  EXPECT_EQ(icc->header.deviceClass, Sig("prtr"));
  EXPECT_EQ(icc->header.colorSpace, Sig("CMYK"));
  EXPECT_EQ(icc->header.pcs, Sig("Lab "));
  const char *order[] = {"cprt", "desc", "wtpt", "bkpt", "gamt", "A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2"};
  // This must stop the test on a mismatch, because the loop and the offset checks below index the
  // tags up to 10.
  ASSERT_EQ(icc->tagCount, 11);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(icc->tags[i].signature, Sig(order[i])) << i;
  // A2B1 points at the data of A2B0, and B2A2 at that of B2A1. Equal offsets show that the table
  // is stored once and shared.
  EXPECT_EQ(icc->tags[6].offset, icc->tags[5].offset);
  EXPECT_EQ(icc->tags[10].offset, icc->tags[9].offset);
  EXPECT_STREQ((const char *)jIccLoadTag(icc, Sig("desc")), "_TINTRA_10J\n");

  // Every CMYK value maps to the encoded bytes 0, 0, 0.
  IccLut *a2b = (IccLut *)jIccLoadTag(icc, Sig("A2B2"));
  ASSERT_NE(a2b, nullptr);
  ASSERT_EQ(jIccLutSetup(a2b), 1);
  // The second and fourth inputs fall between grid nodes, so interpolation is covered as well as
  // exact nodes. The return value 3 is the number of output channels.
  for (int v : {0, 77, 255}) {
    int x[4] = {v, 255 - v, v, 10};
    ASSERT_EQ(jIccLutColor(a2b, x), 3);
    EXPECT_EQ(x[0] + x[1] + x[2], 0);
  }
  // The black point is the XYZ of L 0, a -128, b -128 against D50.
  const IccXYZ *black = (const IccXYZ *)jIccLoadTag(icc, Sig("bkpt"));
  ASSERT_NE(black, nullptr);
  // This is what the encoded bytes 0, 0, 0 mean in 8-bit Lab, where a and b are stored with 128
  // added. jIccLabtoXYZ converts in place, so t holds XYZ afterwards.
  double t[3] = {0, -128, -128};
  const double d50[3] = {0.9642, 1.0, 0.8249};
  jIccLabtoXYZ(t, d50);
  EXPECT_NEAR(black->X, t[0], 1e-4);
  EXPECT_NEAR(black->Z, t[2], 1e-4);
  jIccRelease(icc);
  jPFDevsReleaseProfile(d);
}

TEST_F(DeviceProfileTest, GridsBecomeTheProfilesLuts) {
  DeviceProfile *d = jPFDevsCreateProfile();
  strcpy(d->description, "Matte paper\n1200 dpi");
  d->whitePoint[0] = 0.95f, d->whitePoint[1] = 1.0f, d->whitePoint[2] = 0.8f;
  // Each byte advances at its own rate, so swapped channels or a wrong node order show up: node
  // 100 holds 100, 44 and 188.
  for (int n = 0; n < DEVICE_LAB_GRID; ++n) d->cmykToLab[n] = (n % 256) | ((n * 3) % 256) << 8 | ((n * 7) % 256) << 16;
  for (int n = 0; n < DEVICE_CMYK_GRID; ++n) {
    d->labToCmykPerceptual[n] = (int32_t)PackCmyk(n % 256, n / 17 % 256, 7, 200);
    // The fixed 1, 2, 3 keeps this grid distinct from the perceptual one, so exchanging the two
    // tables cannot pass.
    d->labToCmykColorimetric[n] = (int32_t)PackCmyk(1, 2, 3, n % 251);
    d->gamut[n] = (uint8_t)(n % 2);
  }
  ASSERT_EQ(jPFDevsSaveProfile(d, Path().c_str()), 1);
  IccProfile *icc = jIccLoadHeader(Path().c_str());
  ASSERT_NE(icc, nullptr);
  EXPECT_STREQ((const char *)jIccLoadTag(icc, Sig("desc")), "_TINTRA_10J\nMatte paper\n1200 dpi");
  const IccXYZ *white = (const IccXYZ *)jIccLoadTag(icc, Sig("wtpt"));
  ASSERT_NE(white, nullptr);
  EXPECT_NEAR(white->Z, 0.8, 1e-4);
  struct Case {
    const char *tag;
    int inputs, outputs, grid;
  } cases[] = {{"gamt", 3, 1, 17}, {"A2B0", 4, 3, 9}, {"B2A0", 3, 4, 17}, {"B2A1", 3, 4, 17}, {"B2A2", 3, 4, 17}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    IccLut *lut = (IccLut *)jIccLoadTag(icc, Sig(c.tag));
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ(lut->inputs, c.inputs);
    EXPECT_EQ(lut->outputs, c.outputs);
    EXPECT_EQ(lut->gridPoints, c.grid);
    EXPECT_EQ(lut->precision, 1);
    const uint8_t *clut = (const uint8_t *)lut->clut;
    // A grid has one node for each combination of inputs: 17 cubed is 4913 and 9 to the fourth is
    // 6561.
    size_t nodes = (size_t)pow(c.grid, c.inputs);
    for (size_t n = 0; n < nodes; ++n)
      for (int o = 0; o < c.outputs; ++o) {
        // The tag name selects the source grid: g is the gamut, A the Lab grid with its first
        // channel in the lowest byte, and the final digit separates B2A0 from B2A1 and B2A2, which
        // both expect the colorimetric grid.
        int expected = c.tag[0] == 'g'   ? d->gamut[n]
                       : c.tag[0] == 'A' ? d->cmykToLab[n] >> (8 * o) & 0xFF
                       : c.tag[3] == '0' ? PackedChannel((uint32_t)d->labToCmykPerceptual[n], o)
                                         : PackedChannel((uint32_t)d->labToCmykColorimetric[n], o);
        ASSERT_EQ(clut[n * c.outputs + o], expected) << n << " " << o;
      }
    // Identity tables: a node's own levels evaluate to the node.
    ASSERT_EQ(jIccLutSetup(lut), 1);
    // Full level on every input is the last node. For A2B0 that is node 6560, whose first byte is
    // 6560 % 256 = 160. Four slots are enough for the largest input or output count.
    int v[4] = {255, 255, 255, 255};
    jIccLutColor(lut, v);
    EXPECT_EQ(v[0], clut[(nodes - 1) * c.outputs]);
  }
  jIccRelease(icc);
  // The folder "none" was not created in the temporary directory, so the file cannot be opened for
  // writing and the save must report 0.
  EXPECT_EQ(jPFDevsSaveProfile(d, (dir_ / "none\\d.icc").c_str()), 0);
  EXPECT_EQ(jPFDevsSaveProfile(NULL, Path().c_str()), 0);
  jPFDevsReleaseProfile(d);
}

}  // namespace
