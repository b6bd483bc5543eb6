// Error diffusion: creation arguments, output layouts, scan order, tone
// fidelity, edge mode and resets.
#include <math.h>
#include <stdlib.h>
#include <algorithm>
#include <functional>
#include <random>
#include "halvern_testing.h"
#include "../halvern_internal.h"

namespace {

// Feeds lines to the error diffusion exports and judges the rows they write. Diffuse sends a page
// through one handle, whose line count, carried error and noise position live on between calls, so
// a test that needs a known state takes a fresh handle or calls jErrDiffInit and jErrDiffSeedNoise
// first. ReferenceDiffusion does the same scan one share at a time; two tests run it beside a
// handle and compare after every line, one of them the internal error rows as well. The remaining
// tests check refused arguments, page averages and small lines whose dots can be worked out by
// hand.
const int kM = 4080;

using Tone = std::function<int16_t(int y, int x, int p)>;
using Rows = std::vector<std::vector<uint8_t>>;

// Diffuses lines first ... first + height - 1 of a page. In edge mode each
// line's previous line is handed in (line 0 stands for its own previous).
Rows Diffuse(ErrDiffHandle *h, int width, int planes, int first, int height, bool twoBits,
             const Tone &tone, bool edge = false) {
  // The argument first only moves the y given to tone. The handle counts its own lines, so the
  // scan direction depends on how many lines it has already taken.
  Rows rows;
  std::vector<int16_t> previous, line(width * planes);
  for (int y = first; y < first + height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int p = 0; p < planes; ++p) line[x * planes + p] = tone(y, x, p);
    if (y == first) previous = line;
    // A new zeroed row for each line, because the conversion only sets bits and a reused row would
    // keep the dots of the line above.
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
  // Each dot counts with the level it takes off the error, so the average should give the tone
  // back: full dots on half of the pixels make 2040.
  double sum = 0;
  for (const auto &row : rows)
    for (int x = 0; x < width; ++x) {
      const int dot = DotAt(row.data(), planes, x, p, threeLevels);
      if (!threeLevels) sum += dot ? kM : 0;
      else sum += dot == 3 ? kM : dot == 2 ? t2 : dot == 1 ? t1 : 0;
    }
  return sum / (double(rows.size()) * width);
}

// The diffusion without edge mode, written out step by step as a slow
// reference; its noise comes straight from the C library's rand().
class ReferenceDiffusion {
 public:
  ReferenceDiffusion(int width, int planes, int m, int mode, const int16_t *thresholds, int amplitude,
                     int noiseSize, int curve, unsigned seed)
      : width_(width), planes_(planes), m_(m), mode_(mode), unit_(((m >> 8) + m + 1) >> 8) {
    // With M = 4080 the unit is (15 + 4080 + 1) >> 8 = 16, which puts the band edge of 12 units at
    // tone 192. T1 and T2 default to 1020 and 2040; given ones are cut to M.
    t1_ = thresholds ? std::min<int>(thresholds[0], m) : m / 4;
    t2_ = thresholds ? std::min<int>(thresholds[1], m) : m / 2;
    const int o = mode == 4 ? std::clamp(curve + 14, 0, 18) : std::clamp(curve + 8, 0, 22);
    // The print threshold of each tone. With M 4080 and curve 0 in modes 0 to 3, o is 8: tone 0
    // gives 408, 2040 gives 2040 and 4080 gives 3672. An o of 0 gives M / 2 for every tone, and a
    // larger o lets the threshold follow the tone more closely.
    for (int i = 0; i <= m; ++i) table_.push_back(std::clamp((i * o + m) / (o + 2), 0, m));
    // Seeding right before the table is drawn makes it independent of earlier rand() calls. The
    // handle has to draw its entries in the same order, one call each, for the noise to agree.
    srand(seed);
    for (int i = 0; i < noiseSize; ++i) noise_.push_back(rand() % (2 * amplitude + 1) - amplitude);
    // Two guard pixels on each side catch the shares that fall off the line, as no share goes
    // further than two pixels.
    for (auto &row : error_) row.assign((width + 4) * planes, 0);
  }

  void Line(const int16_t *in, uint8_t *out, int count, const int32_t *enables) {
    const int n = std::min(count, width_), s = line_ % 2 ? -1 : 1, u = unit_;
    std::vector<int> &cur = error_[line_ % 3], &next = error_[(line_ + 1) % 3],
                     &after = error_[(line_ + 2) % 3];
    // The guard positions of the coming after-next row start clean.
    std::fill(after.begin(), after.begin() + 2 * planes_, 0);
    // Scanned pixels were zeroed on the line before, but the guards still hold what fell off then.
    // Nothing in this class reads them; they matter because a test compares whole rows, guards
    // included.
    std::fill(after.end() - 2 * planes_, after.end(), 0);
    auto at = [&](int x, int p) { return (x + 2) * planes_ + p; };
    for (int i = 0; i < n; ++i) {
      const int x = s > 0 ? i : n - 1 - i;
      for (int p = 0; p < planes_; ++p) {
        // A disabled plane is left alone entirely: it draws no noise, and the error waiting in its
        // cell stays until this row is current again three lines later. Pixels beyond a short
        // count keep theirs in the same way.
        if (enables && !enables[p]) continue;
        int v = in[x * planes_ + p];
        if (v <= 0) {
          // No ink drops the carried error and leaves before the noise position moves, so blank
          // pixels do not use up noise values.
          cur[at(x, p)] = 0;
          continue;
        }
        v = std::min(v, m_);
        const int r = m_ - v;
        int z = noise_[position_];
        position_ = (position_ + 1) % int(noise_.size());
        // Noise is weaker near both ends of the tone scale. Counted in units from the nearer end,
        // it is halved below 4, unchanged from 4, doubled from 8 and tripled from 12. The shift
        // rounds down, so -3 becomes -2.
        if (v < 4 * u || r < 4 * u) z >>= 1;
        else if (v >= 8 * u && r >= 8 * u) z *= (v < 12 * u || r < 12 * u) ? 2 : 3;
        int t = v + cur[at(x, p)];
        const int full = table_[v];
        // Modes 0 to 3 make the same decision and differ only in the bits they write; M comes off
        // the error whichever dot is set.
        if (mode_ < 4) {
          if (t > full + z) {
            Set(out, x, p, mode_ == 0 ? 1 : mode_ == 1 ? 1 : mode_ == 2 ? 2 : 3);
            t -= m_;
          }
        } else if (t > full + z) {
          Set(out, x, p, 3);
          t -= m_;
        } else if (t > full * t2_ / m_ + z) {
          // The lower levels scale the threshold by their part of M. At curve 0 tone 2040 has full
          // = 2040, so the default T2 is tried at 1020 and T1 at 510. A value of 2040 without
          // noise takes the T2 dot and leaves no error.
          Set(out, x, p, 2);
          t -= t2_;
        } else if (t > full * t1_ / m_ + z) {
          Set(out, x, p, 1);
          t -= t1_;
        }
        //                      a   b  c  d  e  f  g  h  k  divisor
        static const int k[6][10] = {{23, 0, 0, 0, 9, 0, 0, 0, 0, 32}, {5, 0, 0, 0, 3, 0, 0, 0, 0, 8},
                                     {18, 0, 1, 5, 8, 0, 0, 0, 0, 32}, {4, 3, 1, 2, 3, 2, 1, 0, 0, 16},
                                     {6, 5, 2, 4, 6, 4, 2, 1, 1, 32},  {5, 3, 2, 4, 5, 4, 2, 2, 3, 32}};
        // Mode 4 uses the same kernels at the dark end as at the light end, while the other modes
        // go no lower than kernel 3 there: with M 4080, tone 4000 (250 units) takes kernel 1 in
        // mode 4 and kernel 3 otherwise.
        int band;
        if (mode_ == 4)
          band = (v < 3 * u || v >= 253 * u) ? 0 : (v < 6 * u || v >= 250 * u) ? 1
               : (v < 12 * u || v >= 244 * u) ? 2 : (v < 14 * u || v >= 242 * u) ? 3
               : (v < 16 * u || v >= 240 * u) ? 4 : 5;
        else
          band = v < 3 * u ? 0 : v < 6 * u ? 1 : v < 12 * u ? 2 : (v < 14 * u || v >= 242 * u) ? 3
               : (v < 16 * u || v >= 240 * u) ? 4 : 5;
        const int *w = k[band];
        // Rounded down, not towards zero, because t goes negative when a dot takes off more than
        // was there: -1000 * 5 / 32 is -157 here, where integer division gives -156. The weights
        // of each kernel add up to its divisor with h counted twice, so only rounding loses error.
        auto share = [&](int weight) { return int(std::floor(double(t) * weight / w[9])); };
        // Its error is already in t; clearing the cell leaves it empty for when the row returns as
        // the after-next one.
        cur[at(x, p)] = 0;
        // Every sideways offset is multiplied by s, which mirrors the kernel on odd lines.
        // Otherwise these two shares would go to pixels already scanned.
        cur[at(x + s, p)] += share(w[0]);
        cur[at(x + 2 * s, p)] += share(w[1]);
        next[at(x - 2 * s, p)] += share(w[2]);
        next[at(x - s, p)] += share(w[3]);
        next[at(x, p)] += share(w[4]);
        next[at(x + s, p)] += share(w[5]);
        next[at(x + 2 * s, p)] += share(w[6]);
        after[at(x - s, p)] += share(w[7]);
        after[at(x + s, p)] += share(w[7]);
        after[at(x, p)] += share(w[8]);
      }
    }
    ++line_;
  }

 
  const std::vector<int> &ErrorRow(int i) const { return error_[i]; }
  int Position() const { return position_; }

 private:
  // Adds bits and clears none, with the leftmost pixel highest: in a two-bit row pixel 5 is in the
  // second byte of its plane, shifted left by 4.
  void Set(uint8_t *out, int x, int p, int level) {
    if (mode_ == 0) out[(x / 8) * planes_ + p] |= 0x80 >> (x % 8);
    else out[(x / 4) * planes_ + p] |= level << (6 - 2 * (x % 4));
  }

  int width_, planes_, m_, mode_, unit_, t1_, t2_;
  std::vector<int> table_, noise_;
  std::vector<int> error_[3];
  int position_ = 0, line_ = 0;
};

class ErrDiffTest : public LeakCheckedTest {};

TEST_F(ErrDiffTest, MatchesTheStepByStepReference) {
  struct Case {
    int mode, maxLevel, planes, curve;
    bool thresholds;
  } cases[] = {
      {0, kM, 4, 0, false}, {1, kM, 2, 3, false},   {2, kM, 1, -20, false}, {3, kM, 3, 30, false},
      {4, kM, 4, 0, false}, {4, kM, 2, -5, true},   {0, 1000, 1, 0, false}, {4, 32767, 2, 2, true},
  };
  std::mt19937 random(77);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", M " << c.maxLevel << ", curve " << c.curve);
    const int width = 61, lines = 24;
    const int16_t thresholds[2] = {int16_t(c.maxLevel / 5), int16_t(c.maxLevel * 2 / 3)};
    Diffusion d(jErrDiffCreateEx(width, c.planes, c.maxLevel, c.mode, c.thresholds ? thresholds : nullptr,
                                 50, 997, 0, c.curve));
    ASSERT_NE(d.get(), nullptr);
    jErrDiffSeedNoise(d.get(), 12345);
    ReferenceDiffusion reference(width, c.planes, c.maxLevel, c.mode, c.thresholds ? thresholds : nullptr,
                                 50, 997, c.curve, 12345);
    const bool twoBits = c.mode != 0;
    std::vector<int32_t> enables(c.planes, 1);
    if (c.planes > 1) enables[1] = 0;
    for (int y = 0; y < lines; ++y) {
      // Smooth ramps with some zeros and out-of-range values; some short lines.
      std::vector<int16_t> line(width * c.planes);
      for (size_t i = 0; i < line.size(); ++i) {
        const int pick = random() % 16;
        line[i] = int16_t(pick == 0 ? 0 : pick == 1 ? c.maxLevel + 100 : (i * 97 + y * 31) % (c.maxLevel + 1));
      }
      const int count = y % 5 == 4 ? width - 9 : width + 3;
      std::vector<uint8_t> got(RowBytes(width, c.planes, twoBits)), expected(got.size());
      ASSERT_EQ(jErrDiffConvertLine(d.get(), line.data(), nullptr, got.data(), count,
                                    y % 2 ? enables.data() : nullptr),
                1);
      reference.Line(line.data(), expected.data(), count, y % 2 ? enables.data() : nullptr);
      ASSERT_EQ(got, expected) << "line " << y;
    }
  }
}

// Four planes, all of a pixel scanned at once, against the reference after
// every line: output bytes, the three error rows and the noise position, in
// every mode, over long lines of random tones, runs of repeated pixels,
// empty runs, tones past M and at the band edges, short lines and lines
// longer than the width, some planes left out and noise tables that wrap.
TEST_F(ErrDiffTest, FourPlanesKeepTheReferenceState) {
  struct Case {
    int mode, maxLevel, width, noiseSize, amplitude;
    bool thresholds;
    int32_t enables[4];  // odd lines only
  } cases[] = {
      {0, kM, 1003, 4199, 64, false, {1, 0, 1, 1}},  {1, kM, 997, 997, 50, false, {0, 1, 1, 0}},
      {2, kM, 1001, 7, 64, false, {1, 1, 1, 1}},     {3, kM, 999, 4199, 64, false, {0, 0, 0, 1}},
      {4, kM, 1003, 4199, 64, false, {1, 1, 0, 1}},  {4, kM, 998, 3, 30, true, {0, 0, 0, 0}},
      {0, 32767, 517, 513, 2000, false, {1, 1, 1, 0}}, {4, 32767, 515, 4199, 127, true, {1, 0, 1, 0}},
      {0, 1, 333, 1, 1, false, {1, 1, 1, 1}},        {3, 255, 334, 31, 5, false, {1, 0, 0, 1}},
  };
  std::mt19937 random(2024);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", M " << c.maxLevel << ", width " << c.width);
    const int m = c.maxLevel, u = ((m >> 8) + m + 1) >> 8, lines = 14;
    const int16_t thresholds[2] = {int16_t(m / 3), int16_t(m * 3 / 4)};
    Diffusion d(jErrDiffCreateEx(c.width, 4, m, c.mode, c.thresholds ? thresholds : nullptr, c.amplitude,
                                 c.noiseSize, 0, 0));
    ASSERT_NE(d.get(), nullptr);
    jErrDiffSeedNoise(d.get(), 4711);
    ReferenceDiffusion reference(c.width, 4, m, c.mode, c.thresholds ? thresholds : nullptr, c.amplitude,
                                 c.noiseSize, 0, 4711);
    // Edges of the tone bands in units. They are hit exactly and one level to either side, so a
    // band test that is off by one shows. 256 units lie above M for 4080, hence the clamp below.
    const int edges[] = {0, 3, 6, 12, 14, 16, 240, 242, 244, 250, 253, 256};
    auto tone = [&]() -> int16_t {
      switch (random() % 8) {
        case 0: return 0;
        case 1: return int16_t(m);
        case 2: return int16_t(-int(random() % 100) - 1);
        case 3: return int16_t(std::min<int>(m + 1 + int(random() % 50), 32767));
        case 4: {
          const int level = edges[random() % 12] * u + int(random() % 3) - 1;
          return int16_t(std::clamp(level, 0, m));
        }
        default: return int16_t(random() % (m + 1));
      }
    };
    const bool twoBits = c.mode != 0;
    const int stored = (c.width + 4) * 4;
    for (int y = 0; y < lines; ++y) {
      // Runs: random pixels, one pixel repeated, or nothing inked.
      std::vector<int16_t> line((c.width + 8) * 4);
      for (size_t x = 0; x < line.size() / 4;) {
        const int kind = random() % 3;
        const size_t run = std::min<size_t>(1 + random() % 24, line.size() / 4 - x);
        int16_t pixel[4] = {tone(), tone(), tone(), tone()};
        for (size_t i = 0; i < run; ++i, ++x)
          for (int p = 0; p < 4; ++p) line[x * 4 + p] = kind == 2 ? 0 : kind == 1 ? pixel[p] : tone();
      }
      // The line has width + 8 pixels, so up to seven beyond the width can be offered with tones
      // of their own, and using them would change the state. Short lines are even here and so run
      // with all planes on.
      const int count = y % 4 == 2 ? c.width - 1 - int(random() % 13) : c.width + int(random() % 8);
      const int32_t *enables = y % 2 ? c.enables : nullptr;
      std::vector<uint8_t> got(RowBytes(c.width, 4, twoBits)), expected(got.size());
      ASSERT_EQ(jErrDiffConvertLine(d.get(), line.data(), nullptr, got.data(), count, enables), 1);
      reference.Line(line.data(), expected.data(), count, enables);
      ASSERT_EQ(got, expected) << "line " << y;
      for (int r = 0; r < 3; ++r) {
        // Equal output can hide a wrong error for several lines, so the rows are compared too,
        // guards included. Slot r must therefore play the same part in the handle as in the
        // reference.
        const std::vector<int> row(d.get()->errorRows[r], d.get()->errorRows[r] + stored);
        ASSERT_EQ(row, reference.ErrorRow(r)) << "line " << y << ", error row " << r;
      }
      // The position wraps at the table size, and one value drawn too many or too few shows here
      // even while the dots still agree.
      ASSERT_EQ(d.get()->noisePosition, reference.Position()) << "line " << y;
    }
  }
}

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
  // Good values in every mode and edge setting must be accepted, so the refusals above cannot come
  // from something those cases have in common.
  for (int mode = 0; mode <= 4; ++mode)
    for (int edge = 0; edge <= 1; ++edge) {
      Diffusion d(jErrDiffCreateEx(16, 4, kM, mode, nullptr, 64, 4199, edge, -3));
      EXPECT_NE(d.get(), nullptr) << "mode " << mode << " edge " << edge;
    }
}

TEST_F(ErrDiffTest, CreateTakesAmplitudeAsSignedByte) {
  // This entry point cuts the amplitude to eight bits, so 200 becomes 200 - 256 = -56. The Ex call
  // keeps sixteen, which is why its zero case needs 65536.
  EXPECT_EQ(jErrDiffCreate(16, 4, kM, 0, nullptr, 200, 4199, 0), nullptr);  // -56
  EXPECT_EQ(jErrDiffCreate(16, 4, kM, 0, nullptr, 256, 4199, 0), nullptr);  // 0
  Diffusion d(jErrDiffCreate(16, 4, kM, 0, nullptr, 127, 4199, 0));
  EXPECT_NE(d.get(), nullptr);
}

TEST_F(ErrDiffTest, MissingArgumentsChangeNothing) {
  Diffusion plain(jErrDiffCreate(16, 1, kM, 0, nullptr, 64, 4199, 0));
  Diffusion edge(jErrDiffCreate(16, 1, kM, 0, nullptr, 64, 4199, 1));
  // Full tone, so a call that went ahead despite a missing argument would leave bits in out. The
  // edge handle is refused for want of a previous line, which the plain one does without.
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
    // 32 pixels fill whole bytes in both layouts, so there are no padding bits to allow for. By
    // the reference's numbers for mode 0 and curve 0, tone 4080 meets a threshold of 3672 plus at
    // most 32 of noise, prints, and leaves an error of 0, so the next pixel starts the same.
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
    // The 32768 pixels of each plane average the noise out. Tone 255 should ink 1/16 of them,
    // within 0.02.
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
    // Cases without given thresholds pass NULL and leave the levels to the handle; their t1 and t2
    // repeat M / 4 and M / 2 because MeanLevel still needs the weights.
    Diffusion d(jErrDiffCreate(width, 1, kM, 4, c.given ? thresholds : nullptr, 64, 4199, 0));
    jErrDiffSeedNoise(d.get(), 11);
    const Rows rows = Diffuse(d.get(), width, 1, 0, height, true, Flat(c.tone));
    EXPECT_NEAR(MeanLevel(rows, width, 1, 0, true, c.t1, c.t2), c.tone, 0.02 * kM);
  }
}

// Two neighbours just below the threshold: the one scanned first passes
// its error on to the other, which then prints.
TEST_F(ErrDiffTest, OddLinesRunRightToLeft) {
  // Amplitude 1 keeps the noise within 3 levels, so the reference's numbers settle the dots. Tone
  // 1500 has threshold 1608 and does not print; it passes on 1500 * 5 / 32 = 234, and its
  // neighbour prints at 1734.
  Diffusion d(jErrDiffCreate(12, 1, kM, 0, nullptr, 1, 4199, 0));
  std::vector<int16_t> pair(12, 0), zeros(12, 0);
  pair[4] = pair[5] = 1500;
  std::vector<uint8_t> even(2), odd(2), blank(2);
  ASSERT_EQ(jErrDiffConvertLine(d.get(), pair.data(), nullptr, even.data(), 12, nullptr), 1);
  // The next line counts as an even one again and carries no error. The blank line uses it up,
  // which puts the pair on an odd line.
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
    // Four blank lines bring this handle to the same line count as the other one, so both scan the
    // pattern in the same directions.
    Diffuse(d.get(), width, 1, 0, 4, false, Flat(0));
    jErrDiffSeedNoise(d.get(), 3);
    expected = Diffuse(d.get(), width, 1, 4, 2, false, pattern);
  }
  {
    Diffusion d(jErrDiffCreate(width, 1, kM, 0, nullptr, 64, 4199, 0));
    const Rows first = Diffuse(d.get(), width, 1, 0, 1, false, Flat(1500));
    const Rows zeros = Diffuse(d.get(), width, 1, 1, 3, false, Flat(0));
    for (const auto &row : zeros) EXPECT_EQ(row, std::vector<uint8_t>(row.size(), 0));
    // The line of 1500 drew noise and the blank lines did not, so both handles are seeded at this
    // point. Leftover error is then all that could make the rows differ.
    jErrDiffSeedNoise(d.get(), 3);
    got = Diffuse(d.get(), width, 1, 4, 2, false, pattern);
  }
  EXPECT_EQ(got, expected);
}

// Negative tones are no ink: they print nothing and pass no error on.
TEST_F(ErrDiffTest, NegativeTonesAreNoInk) {
  const int width = 40;
  auto page = [](int16_t blank) -> Tone {
    return [blank](int, int x, int p) { return int16_t(x % 3 == p ? blank : 1500); };
  };
  for (int edge = 0; edge <= 1; ++edge) {
    SCOPED_TRACE(edge);
    Rows expected;
    // Zero has to come first because its rows become the expected ones. -32768 is the lowest tone
    // and has no positive counterpart in 16 bits, so negating it in that width would go wrong.
    for (int16_t blank : {int16_t(0), int16_t(-1), int16_t(-32768)}) {
      Diffusion d(jErrDiffCreate(width, 2, kM, 0, nullptr, 64, 4199, edge));
      jErrDiffSeedNoise(d.get(), 2);
      const Rows rows = Diffuse(d.get(), width, 2, 0, 6, false, page(blank), edge == 1);
      if (blank == 0) {
        expected = rows;
      } else {
        EXPECT_EQ(rows, expected) << blank;
      }
    }
  }
}

TEST_F(ErrDiffTest, OnlyEnabledPlanesWithinTheWidthGetBits) {
  Diffusion d(jErrDiffCreate(8, 2, kM, 0, nullptr, 64, 4199, 0));
  std::vector<int16_t> line(16 * 2, kM);
  line[0] = 0;  // pixel 0 of plane 0: no ink, its old bit stays
  // Bytes 0 and 1 hold pixels 0 to 7 of the two planes; bytes 2 and 3 belong to pixels 8 to 15,
  // which the count covers but the width does not. In byte 0 the old bit 0x80 stays and pixels 1
  // to 7 add 0x7F.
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
      // Seeded like the plain pass, since other noise would move dots by itself. A flat page has
      // no step at which error could be held back.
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
  // By the reference's numbers pixel 0 passes 78 to pixel 1 and 46 to pixel 2, and pixel 1, now at
  // 578, passes 90 on. Pixel 2 reaches 1700 + 46 + 90 = 1836 against a threshold of 1768 and
  // prints, while its own 1700 would not be enough.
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
  // Values run up to 4999, so some tones lie above M.
  for (auto &t : tones) t = int16_t(random() % 5000);
  Tone page = [&](int y, int x, int p) { return tones[(y * width + x) * planes + p]; };
  for (int mode : {0, 4})
    for (int edge = 0; edge <= 1; ++edge) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " edge " << edge);
      Diffusion d(jErrDiffCreate(width, planes, kM, mode, nullptr, 64, 4199, edge));
      jErrDiffSeedNoise(d.get(), 9);
      const Rows first = Diffuse(d.get(), width, planes, 0, 16, mode != 0, page, edge == 1);
      // Both calls come before the second pass, one for the line count and carried error and one
      // for the noise. Anything else the handle kept from the first pass would show as a
      // difference.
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
  // Each run makes its own handle, so nothing but the seed can tell two runs apart.
  EXPECT_EQ(run(42), run(42));
  EXPECT_NE(run(42), run(43));
}

}  // namespace
