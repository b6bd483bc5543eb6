// Error diffusion: creation arguments, output layouts, scan order, tone
// fidelity, edge mode and resets.
#include <functional>
#include <random>
#include "halvern_test.h"

namespace {

const int kM = 4080;

class Diffusion {
 public:
  explicit Diffusion(ErrDiffHandle *h) : h_(h) {}
  ~Diffusion() { jErrDiffRelease(h_); }
  ErrDiffHandle *get() const { return h_; }

 private:
  ErrDiffHandle *h_;
};

using Tone = std::function<int16_t(int y, int x, int p)>;
using Rows = std::vector<std::vector<uint8_t>>;

// Diffuses lines first ... first + height - 1 of a page. In edge mode each
// line's previous line is handed in (line 0 stands for its own previous).
Rows Diffuse(ErrDiffHandle *h, int width, int planes, int first, int height, bool twoBits,
             const Tone &tone, bool edge = false) {
  Rows rows;
  std::vector<int16_t> previous, line(width * planes);
  for (int y = first; y < first + height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int p = 0; p < planes; ++p) line[x * planes + p] = tone(y, x, p);
    if (y == first) previous = line;
    std::vector<uint8_t> out(RowBytes(width, planes, twoBits));
    EXPECT_EQ(jErrDiffConvertLine(h, line.data(), edge ? previous.data() : nullptr, out.data(), width,
                                  nullptr),
              1);
    rows.push_back(out);
    previous = line;
  }
  return rows;
}

Tone Flat(int16_t v) {
  return [v](int, int, int) { return v; };
}

// Mean output level of plane p: the dot's weight (M for a one-bit dot;
// M, T2, T1 or 0 for the three levels) averaged over the page.
double MeanLevel(const Rows &rows, int width, int planes, int p, bool threeLevels, int t1, int t2) {
  double sum = 0;
  for (const auto &row : rows)
    for (int x = 0; x < width; ++x) {
      const int dot = DotAt(row.data(), planes, x, p, threeLevels);
      if (!threeLevels) sum += dot ? kM : 0;
      else sum += dot == 3 ? kM : dot == 2 ? t2 : dot == 1 ? t1 : 0;
    }
  return sum / (double(rows.size()) * width);
}

class ErrDiffTest : public LeakCheckedTest {};

TEST_F(ErrDiffTest, CreateRefusesBadArguments) {
  struct Case {
    const char *name;
    int width, planes, maxLevel, mode, amplitude, noiseSize;
  } cases[] = {
      {"zero width", 0, 4, kM, 0, 64, 4199},
      {"negative width", -5, 4, kM, 0, 64, 4199},
      {"no planes", 16, 0, kM, 0, 64, 4199},
      {"zero level", 16, 4, 0, 0, 64, 4199},
      {"level negative as int16", 16, 4, 40000, 0, 64, 4199},
      {"level zero as int16", 16, 4, 65536, 0, 64, 4199},
      {"mode above 4", 16, 4, kM, 5, 64, 4199},
      {"negative mode", 16, 4, kM, -1, 64, 4199},
      {"zero amplitude", 16, 4, kM, 0, 0, 4199},
      {"amplitude zero as int16", 16, 4, kM, 0, 65536, 4199},
      {"no noise table", 16, 4, kM, 0, 64, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jErrDiffCreateEx(c.width, c.planes, c.maxLevel, c.mode, nullptr, c.amplitude, c.noiseSize,
                               0, 0),
              nullptr);
  }
  for (int mode = 0; mode <= 4; ++mode)
    for (int edge = 0; edge <= 1; ++edge) {
      Diffusion d(jErrDiffCreateEx(16, 4, kM, mode, nullptr, 64, 4199, edge, -3));
      EXPECT_NE(d.get(), nullptr) << "mode " << mode << " edge " << edge;
    }
}

TEST_F(ErrDiffTest, CreateTakesAmplitudeAsSignedByte) {
  EXPECT_EQ(jErrDiffCreate(16, 4, kM, 0, nullptr, 200, 4199, 0), nullptr);  // -56
  EXPECT_EQ(jErrDiffCreate(16, 4, kM, 0, nullptr, 256, 4199, 0), nullptr);  // 0
  Diffusion d(jErrDiffCreate(16, 4, kM, 0, nullptr, 127, 4199, 0));
  EXPECT_NE(d.get(), nullptr);
}

TEST_F(ErrDiffTest, MissingArgumentsChangeNothing) {
  Diffusion plain(jErrDiffCreate(16, 1, kM, 0, nullptr, 64, 4199, 0));
  Diffusion edge(jErrDiffCreate(16, 1, kM, 0, nullptr, 64, 4199, 1));
  std::vector<int16_t> line(16, kM);
  std::vector<uint8_t> out(2, 0);
  EXPECT_EQ(jErrDiffConvertLine(nullptr, line.data(), nullptr, out.data(), 16, nullptr), 0);
  EXPECT_EQ(jErrDiffConvertLine(plain.get(), nullptr, nullptr, out.data(), 16, nullptr), 0);
  EXPECT_EQ(jErrDiffConvertLine(plain.get(), line.data(), nullptr, nullptr, 16, nullptr), 0);
  EXPECT_EQ(jErrDiffConvertLine(plain.get(), line.data(), nullptr, out.data(), 0, nullptr), 0);
  EXPECT_EQ(jErrDiffConvertLine(plain.get(), line.data(), nullptr, out.data(), -1, nullptr), 0);
  EXPECT_EQ(jErrDiffConvertLine(edge.get(), line.data(), nullptr, out.data(), 16, nullptr), 0);
  EXPECT_EQ(out, std::vector<uint8_t>(2, 0));
  EXPECT_EQ(jErrDiffInit(nullptr), nullptr);
  EXPECT_EQ(jErrDiffSeedNoise(nullptr, 1), 0);
  jErrDiffRelease(nullptr);
}

TEST_F(ErrDiffTest, FullToneSetsEveryDotOfTheMode) {
  struct Case {
    int mode;
    int16_t tone;
    uint8_t byte;  // every byte of the row
  } cases[] = {
      {0, kM, 0xFF}, {1, kM, 0x55}, {2, kM, 0xAA}, {3, kM, 0xFF}, {4, kM, 0xFF},
      {0, 32767, 0xFF},  // above the maximum counts as the maximum
      {4, 5000, 0xFF},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " tone " << c.tone);
    Diffusion d(jErrDiffCreate(32, 2, kM, c.mode, nullptr, 64, 4199, 0));
    const bool twoBits = c.mode != 0;
    for (const auto &row : Diffuse(d.get(), 32, 2, 0, 4, twoBits, Flat(c.tone)))
      EXPECT_EQ(row, std::vector<uint8_t>(row.size(), c.byte));
  }
}

TEST_F(ErrDiffTest, DotDensityFollowsTheTone) {
  const int width = 256, height = 128, planes = 4;
  for (int16_t tone : {255, 1020, 2040, 3060, 3825}) {
    SCOPED_TRACE(tone);
    Diffusion d(jErrDiffCreate(width, planes, kM, 0, nullptr, 64, 4199, 0));
    jErrDiffSeedNoise(d.get(), 7);
    const Rows rows = Diffuse(d.get(), width, planes, 0, height, false, Flat(tone));
    for (int p = 0; p < planes; ++p)
      EXPECT_NEAR(MeanLevel(rows, width, planes, p, false, 0, 0) / kM, double(tone) / kM, 0.02)
          << "plane " << p;
  }
}

TEST_F(ErrDiffTest, ThreeLevelsAverageToTheTone) {
  const int width = 256, height = 128;
  struct Case {
    bool given;
    int16_t t1, t2, tone;
  } cases[] = {
      {false, kM / 4, kM / 2, kM / 2},  // a flat tone equal to T2
      {false, kM / 4, kM / 2, kM / 4},
      {true, 1020, 3060, 3060},
      {true, 1020, 3060, 600},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "T1 " << c.t1 << " T2 " << c.t2 << " tone " << c.tone);
    const int16_t thresholds[2] = {c.t1, c.t2};
    Diffusion d(jErrDiffCreate(width, 1, kM, 4, c.given ? thresholds : nullptr, 64, 4199, 0));
    jErrDiffSeedNoise(d.get(), 11);
    const Rows rows = Diffuse(d.get(), width, 1, 0, height, true, Flat(c.tone));
    EXPECT_NEAR(MeanLevel(rows, width, 1, 0, true, c.t1, c.t2), c.tone, 0.02 * kM);
  }
}

// Two neighbours just below the threshold: the one scanned first passes
// its error on to the other, which then prints.
TEST_F(ErrDiffTest, OddLinesRunRightToLeft) {
  Diffusion d(jErrDiffCreate(12, 1, kM, 0, nullptr, 1, 4199, 0));
  std::vector<int16_t> pair(12, 0), zeros(12, 0);
  pair[4] = pair[5] = 1500;
  std::vector<uint8_t> even(2), odd(2), blank(2);
  ASSERT_EQ(jErrDiffConvertLine(d.get(), pair.data(), nullptr, even.data(), 12, nullptr), 1);
  jErrDiffInit(d.get());
  ASSERT_EQ(jErrDiffConvertLine(d.get(), zeros.data(), nullptr, blank.data(), 12, nullptr), 1);
  ASSERT_EQ(jErrDiffConvertLine(d.get(), pair.data(), nullptr, odd.data(), 12, nullptr), 1);
  EXPECT_EQ(DotAt(even.data(), 1, 4, 0, false), 0);
  EXPECT_EQ(DotAt(even.data(), 1, 5, 0, false), 1);
  EXPECT_EQ(DotAt(odd.data(), 1, 4, 0, false), 1);
  EXPECT_EQ(DotAt(odd.data(), 1, 5, 0, false), 0);
  EXPECT_EQ(blank, std::vector<uint8_t>(2, 0));
}

// Error carried into a line of zeros is dropped there, so the error row is
// clean when it comes round again three lines later.
TEST_F(ErrDiffTest, ZeroLineDropsCarriedError) {
  const int width = 48;
  Tone pattern = [](int, int x, int) { return int16_t(x % 7 == 0 ? 1900 : 300 + 40 * (x % 5)); };
  Rows expected, got;
  {
    Diffusion d(jErrDiffCreate(width, 1, kM, 0, nullptr, 64, 4199, 0));
    Diffuse(d.get(), width, 1, 0, 4, false, Flat(0));
    jErrDiffSeedNoise(d.get(), 3);
    expected = Diffuse(d.get(), width, 1, 4, 2, false, pattern);
  }
  {
    Diffusion d(jErrDiffCreate(width, 1, kM, 0, nullptr, 64, 4199, 0));
    const Rows first = Diffuse(d.get(), width, 1, 0, 1, false, Flat(1500));
    const Rows zeros = Diffuse(d.get(), width, 1, 1, 3, false, Flat(0));
    for (const auto &row : zeros) EXPECT_EQ(row, std::vector<uint8_t>(row.size(), 0));
    jErrDiffSeedNoise(d.get(), 3);
    got = Diffuse(d.get(), width, 1, 4, 2, false, pattern);
  }
  EXPECT_EQ(got, expected);
}

TEST_F(ErrDiffTest, NegativeTonesPrintNothing) {
  const int width = 40;
  Tone negative = [](int, int x, int) { return int16_t(x % 2 ? -1 : -32768); };
  Diffusion d(jErrDiffCreate(width, 2, kM, 0, nullptr, 64, 4199, 1));
  for (const auto &row : Diffuse(d.get(), width, 2, 0, 6, false, negative, true))
    EXPECT_EQ(row, std::vector<uint8_t>(row.size(), 0));
}

TEST_F(ErrDiffTest, OnlyEnabledPlanesWithinTheWidthGetBits) {
  Diffusion d(jErrDiffCreate(8, 2, kM, 0, nullptr, 64, 4199, 0));
  std::vector<int16_t> line(16 * 2, kM);
  line[0] = 0;  // pixel 0 of plane 0: no ink, its old bit stays
  std::vector<uint8_t> out = {0x80, 0x5A, 0x00, 0x00};
  const int32_t enables[2] = {1, 0};
  ASSERT_EQ(jErrDiffConvertLine(d.get(), line.data(), nullptr, out.data(), 16, enables), 1);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0x5A, 0x00, 0x00}));
}

TEST_F(ErrDiffTest, EdgeModeMatchesPlainOnFlatTones) {
  const int width = 64;
  Rows plain, edge;
  for (int mode : {0, 4}) {
    SCOPED_TRACE(mode);
    {
      Diffusion d(jErrDiffCreate(width, 2, kM, mode, nullptr, 64, 4199, 0));
      jErrDiffSeedNoise(d.get(), 5);
      plain = Diffuse(d.get(), width, 2, 0, 16, mode != 0, Flat(1500));
    }
    {
      Diffusion d(jErrDiffCreate(width, 2, kM, mode, nullptr, 64, 4199, 1));
      jErrDiffSeedNoise(d.get(), 5);
      edge = Diffuse(d.get(), width, 2, 0, 16, mode != 0, Flat(1500), true);
    }
    EXPECT_EQ(edge, plain);
  }
}

// Before a sharp rise in tone the pixel keeps its error from the bright
// side: here the step's first pixel prints only without edge mode.
TEST_F(ErrDiffTest, EdgeModeKeepsErrorFromCrossingAStep) {
  const int width = 12;
  Tone step = [](int, int x, int) { return int16_t(x < 2 ? 500 : 1700); };
  for (int edge = 0; edge <= 1; ++edge) {
    SCOPED_TRACE(edge);
    Diffusion d(jErrDiffCreate(width, 1, kM, 0, nullptr, 1, 4199, edge));
    const Rows rows = Diffuse(d.get(), width, 1, 0, 1, false, step, edge == 1);
    EXPECT_EQ(DotAt(rows[0].data(), 1, 2, 0, false), edge ? 0 : 1);
  }
}

TEST_F(ErrDiffTest, InitAndSeedRepeatAPass) {
  const int width = 40, planes = 4;
  std::mt19937 random(1);
  std::vector<int16_t> tones(16 * width * planes);
  for (auto &t : tones) t = int16_t(random() % 5000);
  Tone page = [&](int y, int x, int p) { return tones[(y * width + x) * planes + p]; };
  for (int mode : {0, 4})
    for (int edge = 0; edge <= 1; ++edge) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " edge " << edge);
      Diffusion d(jErrDiffCreate(width, planes, kM, mode, nullptr, 64, 4199, edge));
      jErrDiffSeedNoise(d.get(), 9);
      const Rows first = Diffuse(d.get(), width, planes, 0, 16, mode != 0, page, edge == 1);
      jErrDiffInit(d.get());
      jErrDiffSeedNoise(d.get(), 9);
      EXPECT_EQ(Diffuse(d.get(), width, planes, 0, 16, mode != 0, page, edge == 1), first);
    }
}

TEST_F(ErrDiffTest, SeedsGiveRepeatableNoise) {
  const int width = 64;
  auto run = [&](uint32_t seed) {
    Diffusion d(jErrDiffCreate(width, 1, kM, 0, nullptr, 64, 4199, 0));
    jErrDiffSeedNoise(d.get(), seed);
    return Diffuse(d.get(), width, 1, 0, 8, false, Flat(2040));
  };
  EXPECT_EQ(run(42), run(42));
  EXPECT_NE(run(42), run(43));
}

}  // namespace
