// The CMYK and RGB lookup tables: identity interpolation, the text form
// (written and read back, separators, level mapping), the raw form, broken
// files and the shared release function.
#include <string.h>

#include "test_util.h"
#include "tintra_internal.h"

namespace {

// Checks the CMYK and RGB tables by driving the library's create, evaluate, save, load and release
// functions on files in a temporary directory. Evaluation is checked on identity tables first,
// then with a single node changed so the corner weights show. The loading tests write small files
// by hand and compare the table's memory with an identity table or an earlier copy, which shows
// both what a load stores and what it leaves alone. Tables are raw allocations without an owner
// object, so each test releases its own.
class LutTablesTest : public MemLeakCheck {
 protected:
  TempDir dir_;
  std::string Path(const char *name = "t.txt") { return dir_ / name; }
};

// True when the raw image's first line holds a control byte, as the
// reader recognises a raw image.
bool HasControlByte(const CmykLut *t) {
  // Bytes are taken in memory order, low byte first on Windows: a node of 0x00000010 gives 10 00
  // 00 00.
  const uint8_t *p = (const uint8_t *)t->nodes;
  // Leading zeros and line ends are skipped, so an identity table's all-zero node 0 does not end
  // the search before the 16 in node 1.
  size_t i = 0;
  while (i < sizeof t->nodes && (p[i] == 0 || p[i] == '\r' || p[i] == '\n')) ++i;
  // The 512 limit counts from the start of the image, skipped bytes included. Tab (9) lies outside
  // both control ranges, so tab-separated text is not taken for a raw image.
  for (; i < sizeof t->nodes && i < 512 && p[i] && p[i] != '\r' && p[i] != '\n'; ++i)
    if ((p[i] >= 1 && p[i] <= 8) || (p[i] >= 14 && p[i] <= 31)) return true;
  return false;
}

// Index of a node in the 17-per-axis grid, with K running fastest and C slowest: (1, 2, 3, 4) is
// ((17 + 2) * 17 + 3) * 17 + 4 = 5546.
size_t CmykNode(int c, int m, int y, int k) { return ((c * 17 + m) * 17 + y) * 17 + k; }

TEST_F(LutTablesTest, IdentityTablesReturnSixteenTimesTheInput) {
  CmykLut *cmyk = jPFCmykCreateCmykLut();
  RgbLut *rgb = jPFRgbCreateRgbLut();
  ASSERT_TRUE(cmyk && rgb);
  for (int v = 0; v <= 255; ++v) {
    int c[4] = {v, 255 - v, v / 2, (v * 7) % 256};
    // Worked out before the call, because the evaluation overwrites its input array. The top level
    // 255 gives 4080, not 4095.
    int expected[4] = {c[0] * 16, c[1] * 16, c[2] * 16, c[3] * 16};
    jPFCmykLutCMYKtoCMYK16(cmyk, c);
    int r[3] = {v, (v * 3) % 256, 255 - v};
    int expectedRgb[3] = {r[0] * 16, r[1] * 16, r[2] * 16};
    jPFRgbRGBtoRGB16(rgb, r);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(c[i], expected[i]) << v << " channel " << i;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(r[i], expectedRgb[i]) << v << " channel " << i;
  }
  EXPECT_EQ(jPFCmykReleaseCmykLut(cmyk), 1);
  EXPECT_EQ(jPFRgbReleaseRgbLut(rgb), 1);
}

TEST_F(LutTablesTest, InterpolationWeighsTheCellCorners) {
  CmykLut *cmyk = jPFCmykCreateCmykLut();
  // Only the C = 16 neighbour of the origin changes, so level 8 averages 0 and 100 to 50, which
  // comes out as 800 in the sixteenfold output scale.
  cmyk->nodes[CmykNode(1, 0, 0, 0)] = PackCmyk(100, 0, 0, 0);
  int v[4] = {8, 0, 0, 0};  // half-way from the node of level 0 to the node of 16
  jPFCmykLutCMYKtoCMYK16(cmyk, v);
  EXPECT_EQ(v[0], 50 * 16);
  RgbLut *rgb = jPFRgbCreateRgbLut();
  rgb->nodes[(1 * 17 + 1) * 17 + 1] = 0x00646464;  // P111 of the first cell = 100
  // fr = 0.5 >= fg = 0.25 >= fb = 0: (1 - fr) P000 + (fr - fg) P100 + (fg - fb) P110 + fb P111.
  int r[3] = {8, 4, 0};
  // The weights are 0.5, 0.25, 0.25 and 0, so the changed P111 has no share. Red gets 8 x 16 = 128
  // from P100 and P110, green 4 x 16 = 64 from P110 alone.
  jPFRgbRGBtoRGB16(rgb, r);
  EXPECT_EQ(r[0], (int)((0.25 * 16 + 0.25 * 16) * 16));
  EXPECT_EQ(r[1], (int)((0.25 * 16) * 16));
  // Level 16 is node 1 on each axis, so this input takes P111 alone: 100 x 16.
  int corner[3] = {16, 16, 16};
  jPFRgbRGBtoRGB16(rgb, corner);
  EXPECT_EQ(corner[0], 1600);
  jPFCmykReleaseCmykLut(cmyk);
  jPFRgbReleaseRgbLut(rgb);
}

TEST_F(LutTablesTest, TextFormRoundTrips) {
  CmykLut *a = jPFCmykCreateCmykLut();
  // The product is cut to 32 bits, which spreads values over all four bytes. Node 0 stays 0, as
  // the first data line expected below requires.
  for (size_t n = 0; n < CMYKLUT_NODES; n += 97) a->nodes[n] = (uint32_t)(n * 2654435761u);
  ASSERT_EQ(jPFCmykSaveCmykLut(a, Path().c_str()), 1);
  std::string text = ReadBytes(Path());
  EXPECT_EQ(text.substr(0, 29), "#begindata\r\n0\t0\t0\t0\t0\t0\t0\t0\r\n");
  // One line for the marker and one for each node.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), CMYKLUT_NODES + 1);
  // The last node is written as level 255, although 16 x 16 would be 256.
  EXPECT_NE(text.find("\r\n255\t255\t255\t255\t"), std::string::npos);
  CmykLut *b = jPFCmykCreateCmykLut();
  ASSERT_EQ(jPFCmykLoadCmykLut(b, Path().c_str()), 1);
  EXPECT_EQ(memcmp(a->nodes, b->nodes, sizeof a->nodes), 0);
  ASSERT_EQ(jPFCmykSaveCmykLut(b, Path("again.txt").c_str()), 1);
  EXPECT_TRUE(ReadBytes(Path("again.txt")) == text);
  // The raw image of a table reads back as that table.
  ASSERT_TRUE(WriteBytes(Path("raw.lut"), std::string((const char *)a->nodes, sizeof a->nodes)));
  CmykLut *raw = jPFCmykCreateCmykLut();
  // The loader tells a raw image from text by such a byte, so the raw check applies only if the
  // table has one.
  if (HasControlByte(a)) {
    ASSERT_EQ(jPFCmykLoadCmykLut(raw, Path("raw.lut").c_str()), 1);
    EXPECT_EQ(memcmp(raw->nodes, a->nodes, sizeof a->nodes), 0);
  }
  jPFCmykReleaseCmykLut(raw);

  RgbLut *r = jPFRgbCreateRgbLut(), *s = jPFRgbCreateRgbLut();
  // The mask clears the top byte: an RGB line holds just three output values, so a fourth byte
  // would not survive the round trip.
  for (size_t n = 0; n < RGBLUT_NODES; n += 7) r->nodes[n] = (uint32_t)(n * 40503u) & 0xFFFFFF;
  ASSERT_EQ(jPFRgbSaveRgbLut(r, Path("rgb.txt").c_str()), 1);
  EXPECT_EQ(ReadBytes(Path("rgb.txt")).substr(0, 25), "#begindata\r\n0\t0\t0\t0\t0\t0\r\n");
  ASSERT_EQ(jPFRgbLoadRgbLut(s, Path("rgb.txt").c_str()), 1);
  EXPECT_EQ(memcmp(r->nodes, s->nodes, sizeof r->nodes), 0);
  for (void *t : {(void *)a, (void *)b, (void *)r, (void *)s}) jPFCmykReleaseCmykLut(t);
}

TEST_F(LutTablesTest, DataLinesAndTheirNodes) {
  struct Case {
    const char *line;
    size_t node;
    uint32_t value;
  } cases[] = {
      {"16\t32\t48\t64\t1\t2\t3\t4", CmykNode(1, 2, 3, 4), 0x01020304},
      {"16, 32, 48, 64, 1, 2, 3, 4", CmykNode(1, 2, 3, 4), 0x01020304},
      {"16  32 ,48\t 64 1 2 3 4", CmykNode(1, 2, 3, 4), 0x01020304},
      {"250 0 0 0 9 9 9 9", CmykNode(15, 0, 0, 0), 0x09090909},
      {"255 0 0 0 9 9 9 9", CmykNode(16, 0, 0, 0), 0x09090909},
      {"0 0 0 16 300 -1 7", CmykNode(0, 0, 0, 1), 0x2CFF0700},  // low bytes; missing value 0
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    // The extra line ahead of the marker and the marker's mixed case must both be accepted.
    ASSERT_TRUE(WriteBytes(Path(), std::string("; header\r\n#BeginData\r\n") + c.line + "\r\n"));
    CmykLut *t = jPFCmykCreateCmykLut();
    ASSERT_EQ(jPFCmykLoadCmykLut(t, Path().c_str()), 1);
    EXPECT_EQ(t->nodes[c.node], c.value);
    jPFCmykReleaseCmykLut(t);
  }
}

// Input levels outside 0..255 name no node: the line is refused and no
// memory outside the table is touched.
TEST_F(LutTablesTest, LevelsOutsideTheGridAreRefused) {
  // The last line is the nearest miss: 256 / 16 would give the valid index 16, yet the level is
  // still refused.
  const char *lines[] = {"300 0 0 0 1 1 1 1", "-5 0 0 0 1 1 1 1", "0 0 0 99999 1 1 1 1", "0 0 0 256 1 1 1 1"};
  CmykLut *identity = jPFCmykCreateCmykLut();
  for (const char *line : lines) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(WriteBytes(Path(), std::string("#begindata\r\n") + line + "\r\n"));
    CmykLut *t = jPFCmykCreateCmykLut();
    // A refused line does not fail the load; the result is 1 and the table keeps its identity
    // values.
    ASSERT_EQ(jPFCmykLoadCmykLut(t, Path().c_str()), 1);
    EXPECT_EQ(memcmp(t->nodes, identity->nodes, sizeof t->nodes), 0);
    jPFCmykReleaseCmykLut(t);
  }
  ASSERT_TRUE(WriteBytes(Path(), "#begindata\r\n0 999 0 1 1 1\r\n"));
  RgbLut *r = jPFRgbCreateRgbLut(), *rgbIdentity = jPFRgbCreateRgbLut();
  ASSERT_EQ(jPFRgbLoadRgbLut(r, Path().c_str()), 1);
  EXPECT_EQ(memcmp(r->nodes, rgbIdentity->nodes, sizeof r->nodes), 0);
  for (void *t : {(void *)identity, (void *)r, (void *)rgbIdentity}) jPFCmykReleaseCmykLut(t);
}

TEST_F(LutTablesTest, FilesWithoutDataAndRawImages) {
  CmykLut *identity = jPFCmykCreateCmykLut(), *t = jPFCmykCreateCmykLut();
  // The odd value makes a reset to identity visible: a load that stores no node must leave this
  // one as it is.
  t->nodes[5] = 0x12345678;
  CmykLut before = *t;
  struct Case {
    const char *name;
    std::string bytes;
    int result;
  } cases[] = {
      {"only the marker", "#begindata\r\n", 1},
      {"no marker", "0 0 0 0 1 1 1 1\r\n", 0},
      {"empty", "", 0},
      {"raw, cut short", std::string("\x10\x00\x00\x00", 4) + std::string(100, 'x'), 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(Path(), c.bytes));
    EXPECT_EQ(jPFCmykLoadCmykLut(t, Path().c_str()), c.result);
    EXPECT_EQ(memcmp(t, &before, sizeof before), 0);
  }
  EXPECT_EQ(jPFCmykLoadCmykLut(t, Path("missing.txt").c_str()), 0);
  EXPECT_EQ(jPFCmykLoadCmykLut(NULL, Path().c_str()), 0);
  EXPECT_EQ(jPFCmykSaveCmykLut(NULL, Path().c_str()), 0);
  // The subdirectory does not exist, so the file cannot be created.
  EXPECT_EQ(jPFCmykSaveCmykLut(t, (dir_ / "none\\t.txt").c_str()), 0);

  // The raw image of an identity table: its first bytes hold the control byte 16.
  ASSERT_TRUE(WriteBytes(Path(), std::string((const char *)identity, sizeof *identity)));
  ASSERT_EQ(jPFCmykLoadCmykLut(t, Path().c_str()), 1);
  // A raw load replaces the whole table, including the node marked above.
  EXPECT_EQ(memcmp(t, identity, sizeof *identity), 0);
  jPFCmykReleaseCmykLut(identity);
  jPFCmykReleaseCmykLut(t);
}

TEST_F(LutTablesTest, OneReleaseFunctionUnderFiveNames) {
  int (*release[])(void *) = {jPFCmykReleaseCmykLut, jPFRgbReleaseRgbLut, jPFCmykReleaseProfile,
                              jPFDevsReleaseProfile, jPFCalibReleaseCurve};
  for (auto f : release) {
    EXPECT_EQ(f(NULL), 0);
    // A plain block is enough for a result of 1, so release does not depend on the kind of table.
    EXPECT_EQ(f(jMemAlloc(16)), 1);
  }
}

}  // namespace
