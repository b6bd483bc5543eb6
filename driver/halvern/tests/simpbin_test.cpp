// Fixed binarisation: creation arguments, the threshold, the bit layouts,
// and the edge marking of the two-line routine.
#include <string>
#include "halvern_testing.h"

namespace {

// The fixture counts allocator blocks around each test, so a handle has to be released before
// TearDown runs. The tests hold theirs in Binariser locals, which release at the end of the scope,
// also when an ASSERT leaves the test early.
class SimpBinTest : public LeakCheckedTest {};

// Each row breaks one argument and keeps the others valid. The widths of 0 and -8 are tried with
// option 1, the two-line routine, so nothing is settled here about such widths with option 0.
TEST_F(SimpBinTest, CreateRefusesBadArguments) {
  struct Case {
    const char *name;
    int width, planes, mode, threshold, option;
  } cases[] = {
      {"no planes", 8, 0, 0, 100, 0},     {"negative planes", 8, -1, 0, 100, 0},
      {"bit 15 set", 8, 1, 0, 0x8000, 0}, {"negative threshold", 8, 1, 0, -1, 0},
      {"mode above 3", 8, 1, 4, 100, 0},  {"negative mode", 8, 1, -1, 100, 0},
      {"zero width", 0, 1, 3, 100, 1},    {"negative width", -8, 1, 3, 100, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jSimpBinCreate(c.width, c.planes, c.mode, c.threshold, c.option), nullptr);
  }
  // 0x7FFF is the largest value a 16-bit sample can have and the highest threshold accepted;
  // 0x8000 above is the first one refused.
  Binariser highest(jSimpBinCreate(8, 1, 3, 0x7FFF, 2));
  EXPECT_NE(highest.get(), nullptr);
  EXPECT_EQ(jSimpBinInit(nullptr), nullptr);
  jSimpBinRelease(nullptr);
}

// Pixel 0 is 200 against a threshold of 100, so a call that got as far as converting would set a
// bit. The zero in out at the end shows that refused calls write nothing. The next line is
// required even with option 0.
TEST_F(SimpBinTest, MissingArgumentsFail) {
  Binariser b(jSimpBinCreate(8, 1, 0, 100, 0));
  int16_t line[8] = {200}, next[8] = {};
  uint8_t out[1] = {};
  EXPECT_EQ(jSimpBinConvertLine(nullptr, line, next, out, 8, nullptr), 0);
  EXPECT_EQ(jSimpBinConvertLine(b.get(), nullptr, next, out, 8, nullptr), 0);
  EXPECT_EQ(jSimpBinConvertLine(b.get(), line, nullptr, out, 8, nullptr), 0);
  EXPECT_EQ(jSimpBinConvertLine(b.get(), line, next, nullptr, 8, nullptr), 0);
  EXPECT_EQ(jSimpBinConvertLine(b.get(), line, next, out, 0, nullptr), 0);
  EXPECT_EQ(out[0], 0);
}

TEST_F(SimpBinTest, SingleLineInksAboveTheThreshold) {
  struct Case {
    int mode;
    int16_t value;
    int dot;  // bit, or pair (high 2, low 1)
  } cases[] = {
      {0, 100, 0}, {0, 101, 1}, {1, 101, 1}, {2, 101, 2}, {3, 101, 3},
      {3, 100, 0}, {0, -5, 0},  {2, 32767, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " value " << c.value);
    Binariser b(jSimpBinCreate(12, 2, c.mode, 100, 0));
    int16_t line[24] = {}, next[24] = {};
    // In one bit per dot this is byte (5 / 8) * 2 + 1 = 1, shift 2; in two bits it is byte (5 / 4)
    // * 2 + 1 = 3, shift 4. An odd pixel in the second plane catches mistakes in both the
    // interleaving and the bit order.
    line[5 * 2 + 1] = c.value;  // pixel 5, plane 1
    uint8_t out[8] = {};
    ASSERT_EQ(jSimpBinConvertLine(b.get(), line, next, out, 12, nullptr), 1);
    for (int x = 0; x < 12; ++x)
      for (int p = 0; p < 2; ++p)
        EXPECT_EQ(DotAt(out, 2, x, p, c.mode != 0), x == 5 && p == 1 ? c.dot : 0) << x << "/" << p;
  }
}

TEST_F(SimpBinTest, DisabledPlanesAreLeftAlone) {
  Binariser b(jSimpBinCreate(8, 2, 0, 100, 0));
  int16_t line[16], next[16] = {};
  for (int16_t &v : line) v = 500;
  // 0x3C is neither blank nor full, so clearing the disabled plane would show as well as inking
  // it.
  uint8_t out[2] = {0x00, 0x3C};
  const int32_t enables[2] = {1, 0};
  ASSERT_EQ(jSimpBinConvertLine(b.get(), line, next, out, 8, enables), 1);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[1], 0x3C);
}

// An 8 x 8 page with a 6 x 6 square inked from line top, one text line per
// page line with the level of each pixel: 1 small, 2 medium, 3 full dot.
std::vector<std::string> Square(SimpBinHandle *h, int top = 1) {
  const int size = 8;
  auto tone = [top](int y, int x) -> int16_t {
    return x >= 1 && x <= 6 && y >= top && y < top + 6 ? 200 : 0;
  };
  std::vector<std::string> picture;
  // Lines go in from top to bottom because the two-line routine carries flags from one call to the
  // next. For the last line, next is computed for y = 8, which lies below the square and is blank.
  for (int y = 0; y < size; ++y) {
    int16_t line[size], next[size];
    for (int x = 0; x < size; ++x) {
      line[x] = tone(y, x);
      next[x] = tone(y + 1, x);
    }
    uint8_t out[2] = {};
    EXPECT_EQ(jSimpBinConvertLine(h, line, next, out, size, nullptr), 1);
    std::string text;
    for (int x = 0; x < size; ++x) text += char('0' + DotAt(out, 1, x, 0, true));
    picture.push_back(text);
  }
  return picture;
}

TEST_F(SimpBinTest, TwoLinesGiveEdgesSmallerDots) {
  struct Case {
    const char *name;
    int mode, option;
    std::vector<std::string> picture;
  } cases[] = {
      {"mode 3, option 1", 3, 1,
       {"00000000", "01111110", "01222210", "01233310", "01233310", "01233310", "01111110", "00000000"}},
      {"mode 3, option 2", 3, 2,
       {"00000000", "01111110", "01222210", "01233210", "01233210", "01233210", "01111110", "00000000"}},
      {"mode 2, option 1", 2, 1,
       {"00000000", "01111110", "01222210", "01222210", "01222210", "01222210", "01111110", "00000000"}},
      {"mode 3, single line", 3, 0,
       {"00000000", "03333330", "03333330", "03333330", "03333330", "03333330", "03333330", "00000000"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Binariser b(jSimpBinCreate(8, 1, c.mode, 100, c.option));
    EXPECT_EQ(Square(b.get()), c.picture);
  }
}

TEST_F(SimpBinTest, InitForgetsTheWorkRows) {
  Binariser fresh(jSimpBinCreate(8, 1, 3, 100, 2));
  // With top = 0 the first line is already inked, so flags left over from an earlier line would
  // change the picture at once.
  const std::vector<std::string> expected = Square(fresh.get(), 0);
  Binariser used(jSimpBinCreate(8, 1, 3, 100, 2));
  int16_t line[8], next[8] = {};
  for (int16_t &v : line) v = 0;
  line[3] = 500;  // leaves flags for the next line behind
  uint8_t out[2] = {};
  jSimpBinConvertLine(used.get(), line, next, out, 8, nullptr);
  ASSERT_EQ(jSimpBinInit(used.get()), used.get());
  EXPECT_EQ(Square(used.get(), 0), expected);
}

}  // namespace
