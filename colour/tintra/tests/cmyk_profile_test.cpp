// The CMYK correction profile: the identity, its ICC form written and read
// back, the private block, .lut/.amt tables, files that are no correction
// profile, and combining from profiles, target tables and curves.
#include <string.h>

#include "test_util.h"
#include "tintra_internal.h"

namespace {

class CmykProfileTest : public MemLeakCheck {
 protected:
  TempDir dir_;
  std::string Path(const char *name) { return dir_ / name; }
};

inline int Level(int v) { return 8 * v - v / 32; }
inline size_t Node(int c, int m, int y, int k) { return (((size_t)c * 33 + m) * 33 + y) * 33 + k; }

struct ProfileDeleter {
  void operator()(CmykProfile *p) const { jPFCmykReleaseProfile(p); }
};
using Profile = std::unique_ptr<CmykProfile, ProfileDeleter>;

// A .lut (972-byte header, description at 472) or .amt (256, 64) file.
std::string TableFile(size_t header, size_t descOffset, const std::string &name, const std::string &desc,
                      uint32_t (*node)(size_t)) {
  std::string bytes(header, '\0');
  bytes.replace(0, std::min(name.size(), descOffset), name.substr(0, descOffset));
  bytes.replace(descOffset, std::min(desc.size(), header - descOffset), desc.substr(0, header - descOffset));
  bytes.reserve(header + CMYKPROFILE_NODES * 4);
  for (size_t n = 0; n < CMYKPROFILE_NODES; ++n) {
    uint32_t v = node(n);
    bytes.append((const char *)&v, 4);
  }
  return bytes;
}

bool SameGrid(const CmykProfile *a, const CmykProfile *b) { return memcmp(a->grid, b->grid, sizeof a->grid) == 0; }

TEST_F(CmykProfileTest, NewProfileIsTheIdentity) {
  Profile p(jPFCmykCreateProfile());
  ASSERT_TRUE(p);
  EXPECT_STREQ(p->name, "無題");
  EXPECT_EQ(p->inputValues[2][64], 255);
  EXPECT_EQ(p->outputValues[1][10], 40);
  EXPECT_EQ(p->inputFlags[3][0] + p->inputFlags[3][64] + p->inputFlags[3][32], 2);
  EXPECT_EQ(p->grid[Node(32, 1, 2, 31)], PackCmyk(255, 8, 16, 248));
  for (int v = 0; v <= 255; ++v) {
    int c[4] = {v, 255 - v, (v * 5) % 256, v / 3};
    int expected[4] = {c[0] * 16, c[1] * 16, c[2] * 16, c[3] * 16};
    jPFCmykCMYKtoCMYK16(p.get(), c);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(c[i], expected[i]) << v;
  }
  EXPECT_EQ(jPFCmykIccRevLong(0x11223344u), 0x44332211u);
  EXPECT_EQ(jPFCmykIccRevShort(0xA1B2), 0xB2A1);
}

TEST_F(CmykProfileTest, IccFormRoundTrips) {
  Profile p(jPFCmykCreateProfile());
  strcpy(p->name, "Proof 1");
  strcpy(p->description, "First line\nsecond line");
  p->inputFlags[0][32] = 1, p->inputValues[0][32] = 100;
  p->outputFlags[3][16] = 1, p->outputValues[3][16] = 40;
  for (size_t n = 0; n < CMYKPROFILE_NODES; n += 13) p->grid[n] = (uint32_t)(n * 2654435761u);
  std::string path = Path("proof.icc");
  ASSERT_EQ(jPFCmykSaveProfile(p.get(), path.c_str()), 1);
  EXPECT_STREQ(p->path, path.c_str());

  Profile back(jPFCmykCreateProfile());
  ASSERT_EQ(jPFCmykLoadProfile(back.get(), path.c_str()), 1);
  EXPECT_STREQ(back->name, "Proof 1");
  EXPECT_STREQ(back->description, "First line\nsecond line");
  EXPECT_EQ(memcmp(back->inputFlags, p->inputFlags, sizeof p->inputFlags), 0);
  EXPECT_EQ(memcmp(back->outputFlags, p->outputFlags, sizeof p->outputFlags), 0);
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 65; ++i) {
      if (p->inputFlags[c][i]) {
        EXPECT_EQ(back->inputValues[c][i], p->inputValues[c][i]) << c << " " << i;
      }
      if (p->outputFlags[c][i]) {
        EXPECT_EQ(back->outputValues[c][i], p->outputValues[c][i]) << c << " " << i;
      }
    }
  EXPECT_TRUE(SameGrid(back.get(), p.get()));
  EXPECT_STREQ(back->path, path.c_str());

  // The file is a device link the reader takes: its A2B0 holds the grid,
  // node bytes C, M, Y, K, and the curve tables.
  IccProfile *icc = jIccLoadHeader(path.c_str());
  ASSERT_NE(icc, nullptr);
  EXPECT_EQ(icc->header.deviceClass, Sig("link"));
  EXPECT_EQ(icc->header.pcs, Sig("CMYK"));
  ASSERT_EQ(icc->tagCount, 4);
  const char *order[] = {"cprt", "desc", "pseq", "A2B0"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(icc->tags[i].signature, Sig(order[i]));
  IccLut *lut = (IccLut *)jIccLoadTag(icc, Sig("A2B0"));
  ASSERT_NE(lut, nullptr);
  EXPECT_EQ(lut->gridPoints, 33);
  const uint8_t *clut = (const uint8_t *)lut->clut + Node(0, 0, 0, 13) * 4;
  EXPECT_EQ(PackCmyk(clut[0], clut[1], clut[2], clut[3]), p->grid[Node(0, 0, 0, 13)]);
  EXPECT_EQ(((const uint8_t *)lut->inputTables)[128], 100);  // the spline through (128, 100)
  ASSERT_EQ(jIccLutSetup(lut), 1);
  int v[4] = {255, 255, 255, 255};
  jIccLutColor(lut, v);
  uint32_t last = p->grid[CMYKPROFILE_NODES - 1];
  for (int c = 0; c < 4; ++c) EXPECT_EQ(v[c], p->outputValues[c][64] == 255 ? PackedChannel(last, c) : v[c]);
  jIccRelease(icc);
}

// The private block is sized from its parts: a full name and description
// (well past 1,024 bytes together with the flags) come back whole.
TEST_F(CmykProfileTest, LongTextsFitThePrivateBlock) {
  Profile p(jPFCmykCreateProfile());
  std::string name(63, 'N'), desc;
  while (desc.size() < 499) desc += "description line\n";
  desc.resize(499);
  strcpy(p->name, name.c_str());
  strcpy(p->description, desc.c_str());
  std::string path = Path("long.icc");
  ASSERT_EQ(jPFCmykSaveProfile(p.get(), path.c_str()), 1);
  Profile back(jPFCmykCreateProfile());
  ASSERT_EQ(jPFCmykLoadProfile(back.get(), path.c_str()), 1);
  EXPECT_EQ(back->name, name);
  EXPECT_EQ(back->description, desc);
  // Fields that are not terminated are written up to their size.
  memset(p->name, 'x', sizeof p->name);
  memset(p->description, 'y', sizeof p->description);
  ASSERT_EQ(jPFCmykSaveProfile(p.get(), path.c_str()), 1);
  ASSERT_EQ(jPFCmykLoadProfile(back.get(), path.c_str()), 1);
  EXPECT_EQ(strlen(back->name), 63u);
  EXPECT_EQ(strlen(back->description), 499u);
}

TEST_F(CmykProfileTest, LutAndAmtTables) {
  struct Case {
    const char *file;
    size_t header, descOffset;
  } cases[] = {{"t.lut", 972, 472}, {"t.AMT", 256, 64}, {"t.LUT", 972, 472}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = Path(c.file);
    ASSERT_TRUE(WriteBytes(path, TableFile(c.header, c.descOffset, "Press", "Coated paper",
                                           [](size_t n) { return (uint32_t)n * 7u; })));
    Profile p(jPFCmykCreateProfile());
    p->inputFlags[1][5] = 1, p->outputFlags[2][6] = 1, p->outputValues[2][6] = 99;
    ASSERT_EQ(jPFCmykLoadProfile(p.get(), path.c_str()), 1);
    EXPECT_STREQ(p->name, "Press");
    EXPECT_STREQ(p->description, "Coated paper");
    EXPECT_STREQ(p->path, path.c_str());
    EXPECT_EQ(p->grid[1000], 7000u);
    EXPECT_EQ(p->inputFlags[1][5], 0);  // input curves reset
    EXPECT_EQ(p->outputFlags[2][6], 1);  // output curves kept
    EXPECT_EQ(p->outputValues[2][6], 99);
  }
  // Header texts without a terminator are cut to their fields.
  std::string path = Path("full.lut");
  ASSERT_TRUE(WriteBytes(path, TableFile(972, 472, std::string(472, 'n'), std::string(500, 'd'),
                                         [](size_t) { return 0u; })));
  Profile p(jPFCmykCreateProfile());
  ASSERT_EQ(jPFCmykLoadLutable(p.get(), path.c_str()), 1);
  EXPECT_EQ(strlen(p->name), 63u);
  EXPECT_EQ(strlen(p->description), 499u);
  // A short table or a missing one leaves the profile unchanged.
  Profile fresh(jPFCmykCreateProfile());
  Profile q(jPFCmykCreateProfile());
  ASSERT_TRUE(WriteBytes(path, std::string(972 + 1000, 'z')));
  EXPECT_EQ(jPFCmykLoadLutable(q.get(), path.c_str()), 0);
  EXPECT_EQ(jPFCmykLoadLutableAmatch(q.get(), Path("missing.amt").c_str()), 0);
  EXPECT_EQ(memcmp(q.get(), fresh.get(), sizeof(CmykProfile)), 0);
}

// A wrong path must not act as an identity correction: files that are no
// ICC profile, or have no CMYK-to-CMYK A2B0, are refused.
TEST_F(CmykProfileTest, FilesThatAreNoCorrectionProfile) {
  IccFile noLut;
  noLut.Add("desc", IccTag::Desc("_TINTRA_10J\nNAME: X\n"));
  IccFile threeOutputs;
  threeOutputs.Add("A2B0", IccTag::Lut(1, 4, 3, 2, IdentityMatrix(), IdentityTables(4, 256, 1),
                                       MakeClut(4, 3, 2, [](const int *i, int o) { return (unsigned)i[o] * 255; }),
                                       IdentityTables(3, 256, 1), 256, 256));
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"text", std::string(300, 'a')},
      {"zeros", std::string(4096, '\0')},
      {"no A2B0", noLut.Bytes()},
      {"A2B0 to three channels", threeOutputs.Bytes()},
      {"header only", noLut.Bytes().substr(0, 128)},
  };
  Profile fresh(jPFCmykCreateProfile());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path("wrong.icc");
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    Profile p(jPFCmykCreateProfile());
    EXPECT_EQ(jPFCmykLoadProfile(p.get(), path.c_str()), 0);
    EXPECT_EQ(memcmp(p.get(), fresh.get(), sizeof(CmykProfile)), 0);
  }
  EXPECT_EQ(jPFCmykLoadProfile(fresh.get(), Path("missing.icc").c_str()), 0);
  EXPECT_EQ(jPFCmykLoadProfile(NULL, Path("missing.icc").c_str()), 0);
  EXPECT_EQ(jPFCmykSaveProfile(fresh.get(), (dir_ / "none\\x.icc").c_str()), 0);
}

// A 16-bit device link: curves resampled to bytes, the grid evaluated.
TEST_F(CmykProfileTest, SixteenBitLinkIsEvaluatedIntoTheGrid) {
  IccFile f;
  f.deviceClass = Sig("link");
  f.pcs = Sig("CMYK");
  f.Add("A2B0", IccTag::Lut(2, 4, 4, 2, IdentityMatrix(), IdentityTables(4, 2, 2),
                            MakeClut(4, 4, 2, [](const int *i, int o) { return (unsigned)(i[o] ? 65535 - (o == 3) * 257 * 55 : 0); }),
                            IdentityTables(4, 3, 2), 2, 3));
  std::string path = Path("link16.icc");
  ASSERT_TRUE(f.Write(path));
  Profile p(jPFCmykCreateProfile());
  ASSERT_EQ(jPFCmykLoadProfile(p.get(), path.c_str()), 1);
  EXPECT_EQ(p->inputValues[0][32], 128);
  EXPECT_EQ(p->grid[Node(0, 0, 0, 0)], 0u);
  EXPECT_EQ(p->grid[Node(32, 32, 32, 32)], PackCmyk(255, 255, 255, 200));
  EXPECT_EQ(PackedChannel(p->grid[Node(16, 0, 0, 0)], 0), 128);
}

// ---------------------------------------------------------------------
// Combining
// ---------------------------------------------------------------------

class CmykCombineTest : public CmykProfileTest {
 protected:
  void SetUp() override {
    CmykProfileTest::SetUp();
    jCmsInitCms(&params_);
    identity_.reset(jPFCmykCreateProfile());
  }
  void TearDown() override {
    identity_.reset();
    CmykProfileTest::TearDown();
  }
  LinkBuildParams params_;
  Profile identity_;
};

TEST_F(CmykCombineTest, WithoutPartsTheGridIsTheIdentity) {
  for (int paper : {0, 1})
    for (int separation : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "paper " << paper << ", separation " << separation);
      params_.paperMode = paper;
      params_.separationMode = separation;
      Profile p(jPFCmykCombineProfile(&params_));
      ASSERT_TRUE(p);
      EXPECT_TRUE(SameGrid(p.get(), identity_.get()));
    }
  Profile icc(jPFCmykCombineIccProfile(&params_));
  ASSERT_TRUE(icc);
  EXPECT_TRUE(SameGrid(icc.get(), identity_.get()));
}

TEST_F(CmykCombineTest, KCorrectionPaperColourAndSeparation) {
  std::string bkc = Path("k.bkc");
  ASSERT_TRUE(WriteBytes(bkc, "TONE   = 128, 64\r\n"));
  strcpy(params_.kCorrectionPath, bkc.c_str());
  Profile p(jPFCmykCombineProfile(&params_));
  ASSERT_TRUE(p);
  ToneCurve *k = jPFToneCreateToneCurve(1);
  ASSERT_EQ(jPFToneLoadBkcCurve(k, bkc.c_str()), 1);
  for (int i = 0; i < 33; ++i) {
    ASSERT_EQ(p->grid[Node(0, 0, 0, i)], PackCmyk(0, 0, 0, ToneValues(k, 0)[Level(i)])) << i;
    ASSERT_EQ(p->grid[Node(i, 3, 0, i)], identity_->grid[Node(i, 3, 0, i)]) << i;
  }
  jPFToneReleaseToneCurve(k);

  // Paper colour: below the attenuation point the paper's ink is added.
  params_.kCorrectionPath[0] = '\0';
  params_.paperMode = 2;
  params_.attenuation = 200;
  params_.paperColor[0] = 20;
  params_.paperColor[2] = 255;
  Profile paper(jPFCmykCombineProfile(&params_));
  ASSERT_TRUE(paper);
  EXPECT_EQ(paper->grid[Node(0, 0, 0, 0)], PackCmyk(20, 0, 255, 0));
  EXPECT_EQ(paper->grid[Node(0, 0, 0, 10)], PackCmyk(12, 0, 153, 80));  // (200 - 80) / 200 of the paper
  EXPECT_EQ(paper->grid[Node(32, 0, 0, 0)], identity_->grid[Node(32, 0, 0, 0)]);

  // Separation keeps pure primaries (and with mode 2 secondaries) pure.
  params_.separationMode = 2;
  Profile separated(jPFCmykCombineProfile(&params_));
  ASSERT_TRUE(separated);
  EXPECT_EQ(separated->grid[Node(0, 4, 0, 0)], PackCmyk(0, 32, 0, 0));
  EXPECT_EQ(separated->grid[Node(2, 4, 0, 0)], PackCmyk(16 + 15, 32, 0, 0));  // paper C kept, Y dropped
  EXPECT_EQ(separated->grid[Node(0, 4, 0, 1)], paper->grid[Node(0, 4, 0, 1)]);
}

// A non-ICC target goes to Vallo: its RGB comes back as CMYK through the
// device colour curve; white paper keeps the node of no colour free of ink.
TEST_F(CmykCombineTest, TargetTableThroughVallo) {
  std::string target = Path("target.icm");
  ASSERT_TRUE(WriteBytes(target, "TITLE=grey paper\r\n#begindata\r\n0 0 0 0 200 200 200\r\n"));
  strcpy(params_.targetPath, target.c_str());
  for (int paper : {0, 1}) {
    SCOPED_TRACE(paper);
    params_.paperMode = paper;
    Profile p(jPFCmykCombineProfile(&params_));
    ASSERT_TRUE(p);
    // No device colour file: full grey replacement, so grey 55 is all K.
    EXPECT_EQ(p->grid[Node(0, 0, 0, 0)], paper == 1 ? 0u : PackCmyk(0, 0, 0, 55));
    EXPECT_EQ(p->grid[Node(20, 0, 0, 0)], PackCmyk(160, 0, 0, 0));
  }
  // The device colour file shapes the result.
  std::string dcc = Path("printer.dcc");
  ASSERT_TRUE(WriteBytes(dcc, "TONE c = 0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128;\r\n"));
  strcpy(params_.printerPath, dcc.c_str());
  Profile halved(jPFCmykCombineProfile(&params_));
  ASSERT_TRUE(halved);
  EXPECT_EQ(PackedChannel(halved->grid[Node(20, 0, 0, 0)], 0), 80);

  std::string notTable = Path("not.icm");
  ASSERT_TRUE(WriteBytes(notTable, "no table here\r\n"));
  strcpy(params_.targetPath, notTable.c_str());
  EXPECT_EQ(jPFCmykCombineProfile(&params_), nullptr);
  strcpy(params_.targetPath, target.c_str());
  strcpy(params_.printerPath, Path("missing.dcc").c_str());
  EXPECT_EQ(jPFCmykCombineProfile(&params_), nullptr);
}

TEST_F(CmykCombineTest, TargetExtensionChoosesTheReader) {
  std::string icc = Path("T.ICC");
  ASSERT_TRUE(WriteBytes(icc, "#begindata\r\n"));
  strcpy(params_.targetPath, icc.c_str());
  // ".ICC" is an ICC profile: without a printer there is no pair to convert.
  Profile p(jPFCmykCombineProfile(&params_));
  ASSERT_TRUE(p);
  EXPECT_TRUE(SameGrid(p.get(), identity_.get()));
  // The same table named ".icm" goes to Vallo, which reads it.
  std::string icm = Path("T.icm");
  ASSERT_TRUE(WriteBytes(icm, "#begindata\r\n"));
  strcpy(params_.targetPath, icm.c_str());
  Profile q(jPFCmykCombineProfile(&params_));
  EXPECT_TRUE(q);
  // A correction profile that cannot be read fails the build.
  strcpy(params_.correctionPath, icc.c_str());
  EXPECT_EQ(jPFCmykCombineProfile(&params_), nullptr);
  EXPECT_EQ(jPFCmykCombineProfile(NULL), nullptr);
}

TEST_F(CmykCombineTest, RealProfilesThroughTheIccPair) {
  std::string cmyk = RealProfile("default_cmyk.icc");
  REQUIRE_REAL_PROFILE(cmyk);
  strcpy(params_.targetPath, cmyk.c_str());
  strcpy(params_.printerPath, cmyk.c_str());
  params_.intent = 3;
  EXPECT_EQ(jPFCmykCombineIccProfile(&params_), nullptr);
  params_.intent = 1;
  params_.paperMode = 1;
  Profile p(jPFCmykCombineIccProfile(&params_));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->grid[Node(0, 0, 0, 0)], 0u);
  // The profile to itself keeps a pure cyan mostly cyan.
  uint32_t cyan = p->grid[Node(32, 0, 0, 0)];
  EXPECT_GT(PackedChannel(cyan, 0), 200);
  EXPECT_LT(PackedChannel(cyan, 1), 80);
  // The result saves as a link that reads back the same.
  std::string out = Path("link.icc");
  ASSERT_EQ(jPFCmykSaveProfile(p.get(), out.c_str()), 1);
  Profile back(jPFCmykCreateProfile());
  ASSERT_EQ(jPFCmykLoadProfile(back.get(), out.c_str()), 1);
  EXPECT_TRUE(SameGrid(back.get(), p.get()));
  // And it serves as the correction profile of a later build.
  params_.targetPath[0] = params_.printerPath[0] = '\0';
  strcpy(params_.correctionPath, out.c_str());
  params_.paperMode = 0;
  Profile again(jPFCmykCombineProfile(&params_));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->grid[Node(32, 0, 0, 0)], cyan);
}

}  // namespace
