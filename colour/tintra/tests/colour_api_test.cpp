// The single-colour conversions: built-in tables while no links are set
// up, process-wide links from the user's profiles, grey values, and the
// percent and byte conversions and link parameters that go with them.
#include <string.h>

#include "test_util.h"

namespace {

// Channels are held as plain ints, 0 to 255, so that a case table and an unpacked result can be
// compared channel by channel and a failure names the channel that differs.
struct Cmyk {
  int c, m, y, k;
};
struct Rgb {
  int r, g, b;
};

// C sits in the top byte and K in the lowest, so 0x6D4F4820 unpacks to 109, 79, 72, 32. The mask
// on the lower channels removes the bytes above them; the unsigned shift already leaves C alone.
Cmyk Unpack(uint32_t v) { return {(int)(v >> 24), (int)(v >> 16) & 255, (int)(v >> 8) & 255, (int)v & 255}; }
// The byte order runs the other way from Unpack: R is the lowest byte and B the third, so 0x7F02F0
// gives 240, 2, 127. The top byte is ignored.
Rgb UnpackRgb(uint32_t v) { return {(int)v & 255, (int)(v >> 8) & 255, (int)(v >> 16) & 255}; }

class ColourApiTest : public MemLeakCheck {
 protected:
  // The links are process-wide, so a set of links still in place from earlier would replace the
  // built-in tables here. They are dropped before the base class's own set-up runs.
  void SetUp() override {
    jColorEndProfile();
    MemLeakCheck::SetUp();
  }
  // Links that the test set up are dropped first, so they are already gone when the base class's
  // tear-down runs.
  void TearDown() override {
    jColorEndProfile();
    MemLeakCheck::TearDown();
  }
};

TEST_F(ColourApiTest, BuiltInTablesHoldTheirCorners) {
  struct RgbCase {
    Rgb in;
    Cmyk out;
  };
  // Most inputs lie on table nodes, so no interpolation blurs the expected values: 128 is node 4
  // of a 32-level grid and 255 is the last node. The out-of-range row must clamp each channel by
  // itself, -20 to 0, 300 to 255 and -1 to 0.
  const RgbCase toCmyk[] = {
      {{0, 0, 0}, {255, 255, 255, 255}},  {{255, 255, 255}, {0, 0, 0, 0}}, {{128, 128, 128}, {109, 79, 72, 32}},
      {{255, 0, 0}, {6, 255, 233, 0}},    {{0, 255, 0}, {236, 0, 255, 0}}, {{0, 0, 255}, {244, 237, 0, 0}},
      {{-20, 300, -1}, {236, 0, 255, 0}},  // clamped to green
  };
  for (const RgbCase &c : toCmyk) {
    SCOPED_TRACE(testing::Message() << "RGB " << c.in.r << "," << c.in.g << "," << c.in.b);
    Cmyk v = Unpack(jColorRGBtoCMYK(c.in.r, c.in.g, c.in.b));
    EXPECT_EQ(v.c, c.out.c);
    EXPECT_EQ(v.m, c.out.m);
    EXPECT_EQ(v.y, c.out.y);
    EXPECT_EQ(v.k, c.out.k);
  }
  struct CmykCase {
    Cmyk in;
    Rgb out;
  };
  // C, M and Y pick the colour and K then scales it, dropping the fraction. In the last row 128,
  // 128, 128 gives 127, 101, 94 and K 51 leaves 204/255 of that: 101.6, 80.8 and 75.2 become 101,
  // 80 and 75.
  const CmykCase toRgb[] = {
      {{0, 0, 0, 0}, {255, 255, 255}},       {{255, 255, 255, 0}, {0, 0, 0}},   {{128, 128, 128, 0}, {127, 101, 94}},
      {{255, 0, 0, 0}, {0, 160, 198}},       {{0, 255, 0, 0}, {240, 2, 127}},   {{0, 0, 255, 0}, {255, 255, 0}},
      {{0, 0, 0, 255}, {0, 0, 0}},           {{0, 0, 0, 128}, {127, 127, 127}},  // (255 - K) / 255
      {{128, 128, 128, 51}, {101, 80, 75}},
  };
  for (const CmykCase &c : toRgb) {
    SCOPED_TRACE(testing::Message() << "CMYK " << c.in.c << "," << c.in.m << "," << c.in.y << "," << c.in.k);
    Rgb v = UnpackRgb(jColorCMYKtoRGB(c.in.c, c.in.m, c.in.y, c.in.k));
    EXPECT_EQ(v.r, c.out.r);
    EXPECT_EQ(v.g, c.out.g);
    EXPECT_EQ(v.b, c.out.b);
  }
}

// Inside a cell an input halfway between two nodes weighs both equally;
// 224 takes node 7 alone and the last cell is 31 levels wide.
TEST_F(ColourApiTest, BuiltInInterpolationWeighsTheCellCorners) {
  // Each axis is moved alone through all eight cells while the other two stay at their share of
  // 200, 100, 50, which are not nodes. The ends of a cell are therefore interpolated on the other
  // axes as well.
  for (int axis = 0; axis < 3; ++axis) {
    for (int cell = 0; cell < 8; ++cell) {
      SCOPED_TRACE(testing::Message() << "axis " << axis << " cell " << cell);
      // Cell 7 runs from 224 to 255 with its middle at 240, so the upper node weighs 16/31 there
      // and 16/32 in the other cells.
      int lo = 32 * cell, hi = cell == 7 ? 255 : lo + 32, mid = lo + 16;
      int a[3] = {200, 100, 50}, b[3] = {200, 100, 50}, m[3] = {200, 100, 50};
      a[axis] = lo, b[axis] = hi, m[axis] = mid;
      uint32_t low = jColorRGBtoCMYK(a[0], a[1], a[2]), high = jColorRGBtoCMYK(b[0], b[1], b[2]);
      uint32_t middle = jColorRGBtoCMYK(m[0], m[1], m[2]);
      // K stays 0 so that its scaling does not enter the comparison.
      uint32_t rgbLow = jColorCMYKtoRGB(a[0], a[1], a[2], 0), rgbHigh = jColorCMYKtoRGB(b[0], b[1], b[2], 0);
      uint32_t rgbMiddle = jColorCMYKtoRGB(m[0], m[1], m[2], 0);
      int width = hi - lo;
      for (int shift = 0; shift < 32; shift += 8) {
        // Both ends are exact nodes on this axis, so the middle is their
        // weighted mean (16 of the width toward the upper node).
        int l = (low >> shift) & 255, h = (high >> shift) & 255;
        // The tolerance of 1 is needed because both ends and the middle have each been reduced to
        // whole levels before they are compared.
        EXPECT_NEAR((int)((middle >> shift) & 255), (l * (width - 16) + h * 16) / width, 1) << "CMYK byte " << shift;
        // The RGB result has three channels, so the top byte is left out. The two formats order
        // their channels differently, but each byte is compared only with the same byte of its own
        // format.
        if (shift < 24) {
          int rl = (rgbLow >> shift) & 255, rh = (rgbHigh >> shift) & 255;
          EXPECT_NEAR((int)((rgbMiddle >> shift) & 255), (rl * (width - 16) + rh * 16) / width, 1)
              << "RGB byte " << shift;
        }
      }
    }
  }
}

TEST_F(ColourApiTest, GreyValues) {
  struct Case {
    Rgb in;
    int grey;
  };
  // Grey counts as ink: white is 0 and black 255. The values match 255 minus the truncated luma
  // with weights 0.299, 0.587 and 0.114: for 100, 150, 200 the luma is 140.75, and 255 - 140 is
  // 115.
  const Case cases[] = {{{255, 255, 255}, 0}, {{0, 0, 0}, 255}, {{255, 0, 0}, 179}, {{0, 255, 0}, 106},
                        {{0, 0, 255}, 226},   {{100, 150, 200}, 115}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.r << "," << c.in.g << "," << c.in.b);
    EXPECT_EQ(jColorRGBtoGRAY(c.in.r, c.in.g, c.in.b), c.grey);
  }
  // CMYK grey goes through the CMYK-to-RGB conversion.
  EXPECT_EQ(jColorCMYKtoGRAY(0, 0, 0, 0), 0);
  EXPECT_EQ(jColorCMYKtoGRAY(0, 0, 0, 255), 255);
  // Full yellow is 255, 255, 0 in the built-in CMYK-to-RGB table, so both sides must reach the
  // same grey.
  EXPECT_EQ(jColorCMYKtoGRAY(0, 0, 255, 0), jColorRGBtoGRAY(255, 255, 0));
}

TEST_F(ColourApiTest, FailedSetUpLeavesTheBuiltInTables) {
  // Taken before the failing calls, so the later comparison shows that they changed nothing.
  uint32_t grey = jColorRGBtoCMYK(128, 128, 128);
  std::string cmyk = RealProfile("default_cmyk.icc");
  // Each of these calls lacks at least one path, so 0 is the right answer whether or not the real
  // profiles are installed.
  EXPECT_EQ(jColorSetupProfile(RealProfile("srgb.icc").c_str(), "", 0), 0);
  EXPECT_EQ(jColorSetupProfile("", cmyk.c_str(), 0), 0);
  EXPECT_EQ(jColorSetupProfile(NULL, NULL, 0), 0);
  EXPECT_EQ(jColorRGBtoCMYK(128, 128, 128), grey);
  EXPECT_EQ(jColorRGBtoCMYK(0, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(jColorCMYKtoRGB(0, 0, 0, 0), 0xFFFFFFu);
}

TEST_F(ColourApiTest, SetUpConvertsThroughTheUsersProfiles) {
  std::string rgb = RealProfile("srgb.icc"), cmyk = RealProfile("default_cmyk.icc");
  REQUIRE_REAL_PROFILE(rgb);
  REQUIRE_REAL_PROFILE(cmyk);
  ASSERT_EQ(jColorSetupProfile(rgb.c_str(), cmyk.c_str(), 0), 1);

  // The same links built directly.
  LinkBuildParams p;
  // The initial intent is 0, the same as the one given to jColorSetupProfile above; with another
  // intent the two sets of links would not have to agree.
  jCmsInitCms(&p);
  // targetPath holds the source of the link and printerPath its destination, which is why the two
  // are swapped for the CMYK-to-RGB link.
  strcpy(p.targetPath, rgb.c_str());
  strcpy(p.printerPath, cmyk.c_str());
  LinkProfile *rgbToCmyk = jTintraCombineIcmRgbProfile(&p);
  strcpy(p.targetPath, cmyk.c_str());
  strcpy(p.printerPath, rgb.c_str());
  LinkProfile *cmykToRgb = jTintraCombineIcmCmykProfile(&p);
  ASSERT_TRUE(rgbToCmyk && cmykToRgb);
  const int colours[][4] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {255, 0, 0, 0}, {12, 200, 99, 30}, {128, 128, 128, 128}};
  for (const auto &c : colours) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << "," << c[2] << "," << c[3]);
    // Only three values go in, but four come back in the same array, so it needs the fourth slot
    // for K.
    int v[4] = {c[0], c[1], c[2], 0};
    jTintraCOLtoCMYK16(rgbToCmyk, v);
    Cmyk got = Unpack(jColorRGBtoCMYK(c[0], c[1], c[2]));
    // The 16 form returns sixteenths of a level. The integer division drops the fraction, and the
    // packed result has to agree with that exactly.
    EXPECT_EQ(got.c, v[0] / 16);
    EXPECT_EQ(got.m, v[1] / 16);
    EXPECT_EQ(got.y, v[2] / 16);
    EXPECT_EQ(got.k, v[3] / 16);
    int w[4] = {c[0], c[1], c[2], c[3]};
    jTintraCOLtoCMYK16(cmykToRgb, w);
    Rgb back = UnpackRgb(jColorCMYKtoRGB(c[0], c[1], c[2], c[3]));
    EXPECT_EQ(back.r, w[0] / 16);
    EXPECT_EQ(back.g, w[1] / 16);
    EXPECT_EQ(back.b, w[2] / 16);
  }
  // These two links belong to the test. The process-wide ones are separate and stay in use for the
  // checks below.
  jTintraReleaseProfile(rgbToCmyk);
  jTintraReleaseProfile(cmykToRgb);

  // White takes no ink, and no ink is light.
  Cmyk white = Unpack(jColorRGBtoCMYK(255, 255, 255));
  EXPECT_LE(white.c + white.m + white.y + white.k, 8);
  Rgb paper = UnpackRgb(jColorCMYKtoRGB(0, 0, 0, 0));
  EXPECT_GT(paper.r + paper.g + paper.b, 700);
  EXPECT_NE(jColorRGBtoCMYK(128, 128, 128), 0x6D4F4820u);  // not the built-in grey

  // A second set-up that fails drops the links.
  EXPECT_EQ(jColorSetupProfile(rgb.c_str(), (RealProfileFolder() + "\\absent.icc").c_str(), 0), 0);
  EXPECT_EQ(jColorRGBtoCMYK(128, 128, 128), 0x6D4F4820u);
  EXPECT_EQ(jColorSetupProfile(rgb.c_str(), cmyk.c_str(), 7), 0);  // no such intent
  // Intent 3 is accepted straight after a refused call, so a failure must not block a later
  // set-up.
  EXPECT_EQ(jColorSetupProfile(rgb.c_str(), cmyk.c_str(), 3), 1);
  jColorEndProfile();
  EXPECT_EQ(jColorRGBtoCMYK(128, 128, 128), 0x6D4F4820u);
}

// A copy of a real profile in `dir` with another device class.
std::string WithClass(const TempDir &dir, const std::string &profile, const char *deviceClass) {
  std::string bytes = ReadBytes(profile);
  // An ICC header is 128 bytes, so anything shorter has no complete header to patch. The empty
  // string reports failure, and callers check for it before using the path.
  if (bytes.size() < 128) return "";
  // The device class is the four-byte signature at offset 12 of the header. Colour space and tags
  // stay as they were, so a refusal of the copy comes from its class alone.
  bytes.replace(12, 4, deviceClass, 4);
  // The file is named after the class, so a second copy with the same class in the same folder
  // would overwrite the first.
  std::string path = dir / (std::string(deviceClass, 4) + ".icc");
  return WriteBytes(path, bytes) ? path : "";
}

// Each profile must fit its role: the RGB profile gives RGB and takes it
// back (an output class), the CMYK profile is a printer's. A mismatch is
// refused with ERROR_INVALID_COLORSPACE and leaves the built-in tables.
TEST_F(ColourApiTest, SetUpRefusesProfilesThatDoNotFitTheirRole) {
  std::string rgb = RealProfile("srgb.icc"), cmyk = RealProfile("default_cmyk.icc"), grey = RealProfile("sgray.icc");
  REQUIRE_REAL_PROFILE(rgb);
  REQUIRE_REAL_PROFILE(cmyk);
  REQUIRE_REAL_PROFILE(grey);
  TempDir dir;
  std::string rgbInput = WithClass(dir, rgb, "scnr"), cmykDisplay = WithClass(dir, cmyk, "mntr");
  std::string cmykLink = WithClass(dir, cmyk, "link");
  ASSERT_FALSE(rgbInput.empty() || cmykDisplay.empty() || cmykLink.empty());
  struct Case {
    const char *name;
    std::string rgb, cmyk;
  };
  const Case cases[] = {
      {"grey profile as the RGB profile", grey, cmyk},
      {"grey profile as the printer", rgb, grey},
      {"RGB profile as the printer", rgb, rgb},
      {"CMYK profile as the RGB profile", cmyk, cmyk},
      {"input-only RGB profile", rgbInput, cmyk},
      {"CMYK display profile as the printer", rgb, cmykDisplay},
      {"device link as the printer", rgb, cmykLink},
  };
  uint32_t builtIn = jColorRGBtoCMYK(128, 128, 128);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset, the error code left by the previous case could satisfy the check even if
    // this call set none.
    SetLastError(0);
    EXPECT_EQ(jColorSetupProfile(c.rgb.c_str(), c.cmyk.c_str(), 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_COLORSPACE);
    EXPECT_EQ(jColorRGBtoCMYK(128, 128, 128), builtIn);
  }
  // The same profiles in their roles, and another printer class profile.
  EXPECT_EQ(jColorSetupProfile(rgb.c_str(), cmyk.c_str(), 0), 1);
  std::string psCmyk = RealProfile("ps_cmyk.icc");
  if (Exists(psCmyk)) {
    EXPECT_EQ(jColorSetupProfile(RealProfile("default_rgb.icc").c_str(), psCmyk.c_str(), 0), 1);
  }
}

// The sampling builders take a source whose data the link takes in and a
// destination that gives RGB or CMYK.
TEST_F(ColourApiTest, SampledLinksRefuseProfilesThatDoNotFitTheirRole) {
  std::string rgb = RealProfile("srgb.icc"), cmyk = RealProfile("default_cmyk.icc"), grey = RealProfile("sgray.icc");
  REQUIRE_REAL_PROFILE(rgb);
  REQUIRE_REAL_PROFILE(cmyk);
  REQUIRE_REAL_PROFILE(grey);
  TempDir dir;
  std::string rgbInput = WithClass(dir, rgb, "scnr");
  ASSERT_FALSE(rgbInput.empty());
  struct Case {
    const char *name;
    // The builders share one signature, so a single loop can run the same checks on all of them.
    LinkProfile *(*build)(const LinkBuildParams *);
    std::string source, destination;
    bool made;
  };
  // The input-only RGB profile is a valid source here, although jColorSetupProfile refuses it:
  // there the same profile must also be the destination of the CMYK-to-RGB link. As a destination
  // it is refused here too, in the last row.
  const Case cases[] = {
      {"RGB to CMYK", jTintraCombineIcmRgbProfile, rgb, cmyk, true},
      {"CMYK to RGB", jTintraCombineIcmCmykProfile, cmyk, rgb, true},
      {"input-only RGB source", jTintraCombineIcmRgbProfile, rgbInput, cmyk, true},
      {"grey source of an RGB link", jTintraCombineIcmRgbProfile, grey, cmyk, false},
      {"CMYK source of an RGB link", jTintraCombineIcmRgbProfile, cmyk, cmyk, false},
      {"RGB source of a CMYK link", jTintraCombineIcmCmykProfileEx, rgb, cmyk, false},
      {"grey destination", jTintraCombineIcmRgbProfile, rgb, grey, false},
      {"input-only destination", jTintraCombineIcmCmykProfile, cmyk, rgbInput, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LinkBuildParams p;
    jCmsInitCms(&p);
    strcpy(p.targetPath, c.source.c_str());
    strcpy(p.printerPath, c.destination.c_str());
    LinkProfile *link = c.build(&p);
    EXPECT_EQ(link != nullptr, c.made);
    // Refused cases pass a null link here, so the release call has to accept one.
    jTintraReleaseProfile(link);
  }
}

TEST(PercentValues, ConvertBothWays) {
  struct Case {
    int in, expected;
  };
  // Values round to the nearest percent after clamping: 1 is 0.39 and gives 0, while 2 is 0.78 and
  // gives 1. Small levels therefore do not survive a trip both ways.
  const Case to100[] = {{0, 0}, {128, 50}, {200, 78}, {255, 100}, {300, 100}, {-1, 0}, {1, 0}, {2, 1}};
  for (const Case &c : to100) EXPECT_EQ(Value255to100(c.in), c.expected) << c.in;
  // Halves round up: 50 percent is 127.5 and gives 128, while 99 percent is 252.45 and gives 252.
  const Case to255[] = {{0, 0}, {50, 128}, {100, 255}, {-5, 0}, {150, 255}, {1, 3}, {99, 252}};
  for (const Case &c : to255) EXPECT_EQ(Value100to255(c.in), c.expected) << c.in;
}

TEST(LinkBuildParams, InitialValues) {
  LinkBuildParams p;
  // The non-zero fill makes a field that jCmsInitCms fails to set show up, where zeroed memory
  // would hide it.
  memset(&p, 0x5A, sizeof p);
  EXPECT_EQ(jCmsInitCms(&p), 1);
  for (const char *path : {p.correctionPath, p.targetPath, p.printerPath, p.kCorrectionPath, p.outputPath})
    EXPECT_STREQ(path, "");
  EXPECT_EQ(p.intent, 0);
  EXPECT_EQ(p.separationMode, 0);
  EXPECT_EQ(p.paperMode, 0);
  for (int v : p.paperColor) EXPECT_EQ(v, 0);
  EXPECT_EQ(p.attenuation, 200);
  EXPECT_EQ(jCmsInitCms(NULL), 0);
}

}  // namespace
