// Error diffusion against checksums of its output: every kernel and tone
// band, every output mode, edge mode, curves, seeds, widths, plane counts,
// enabled planes and short lines. The checksums were taken from the plain
// nine-share scan; any faster scan must give the same bytes.
#include <stdio.h>
#include <string>
#include <vector>
#include "halvern_testing.h"

namespace {

// Tone patterns over a page of lines, pixels and planes.
enum Pattern {
  kRamp,     // every level from below 0 to above M, shifted by line and plane
  kBands,    // stripes of flat tones, one per tone band (and the three-level ones)
  kNoise,    // random tones with zeros and values past M
  kSteps,    // blocks of two tones: sharp edges for edge mode
  kLight,    // near paper white and near solid only
};

struct Case {
  int width, planes, maxLevel, mode;
  bool thresholds;
  int amplitude, noiseSize, edgeMode, curve;
  uint32_t seed;
  Pattern pattern;
  int lines;
  bool someDisabled;  // odd lines leave plane 1 out
  bool shortLines;    // every third line is shorter than the width
  uint64_t checksum;
};

// A small generator of our own so that the tones do not depend on the
// C library.
struct Random {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

int16_t ToneOf(const Case &c, Random &random, int y, int x, int p) {
  const int m = c.maxLevel, u = ((m >> 8) + m + 1) >> 8;
  switch (c.pattern) {
    case kRamp: {
      const int span = m + 2 * (u + 2) + 1;
      return int16_t((x * 7 + y * 13 + p * 101) % span - (u + 2));
    }
    case kBands: {
      // Band edges at 3, 6, 12, 14, 16, 240, 242, 244, 250, 253 units.
      static const int kUnits[] = {0, 1, 4, 8, 13, 15, 100, 241, 243, 247, 251, 254, 256};
      const int level = kUnits[((x / 5) + p + y / 3) % 13] * u + (x % 3);
      return int16_t(level > m ? m : level);
    }
    case kNoise: {
      const uint32_t r = random.Next();
      if (r % 11 == 0) return 0;
      if (r % 13 == 0) return int16_t(m + 1 + int(r % 50));
      if (r % 17 == 0) return int16_t(-int(r % 30) - 1);
      return int16_t((r >> 4) % (uint32_t)(m + 1));
    }
    case kSteps:
      return int16_t(((x / 4 + y / 3 + p) % 3 == 0) ? m / 8 : ((x / 4 + p) % 2 ? m * 7 / 8 : m / 2));
    case kLight: {
      const int r = int(random.Next() % (uint32_t)(5 * u + 1));
      return int16_t((x + y + p) % 2 ? r : m - r);
    }
  }
  return 0;
}

// FNV-1a over every output row of the case.
uint64_t RunCase(const Case &c) {
  const int16_t thresholds[2] = {int16_t(c.maxLevel / 5), int16_t(c.maxLevel * 2 / 3)};
  Diffusion d(jErrDiffCreateEx(c.width, c.planes, c.maxLevel, c.mode, c.thresholds ? thresholds : nullptr,
                               c.amplitude, c.noiseSize, c.edgeMode, c.curve));
  EXPECT_NE(d.get(), nullptr);
  if (!d.get()) return 0;
  jErrDiffSeedNoise(d.get(), c.seed);
  Random random = {c.seed ^ 0x9E3779B9u};
  std::vector<int32_t> enables(c.planes, 1);
  if (c.planes > 1) enables[1] = 0;
  const bool twoBits = c.mode != 0;
  std::vector<int16_t> line(c.width * c.planes), previous;
  std::vector<uint8_t> out(RowBytes(c.width, c.planes, twoBits));
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < c.lines; ++y) {
    for (int x = 0; x < c.width; ++x)
      for (int p = 0; p < c.planes; ++p) line[x * c.planes + p] = ToneOf(c, random, y, x, p);
    if (y == 0) previous = line;
    // Stale bits of other planes stay: the routine only sets bits.
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i % 7 == 3 ? 0x11 : 0);
    const int count = c.shortLines && y % 3 == 2 ? c.width - 1 - y % 4 : c.width;
    EXPECT_EQ(jErrDiffConvertLine(d.get(), line.data(), c.edgeMode ? previous.data() : nullptr, out.data(),
                                  count < 1 ? 1 : count,
                                  c.someDisabled && y % 2 ? enables.data() : nullptr),
              1);
    for (uint8_t b : out) hash = (hash ^ b) * 1099511628211ull;
    previous = line;
  }
  return hash;
}

const int kM = 4080;

// width planes M mode thr amp noise edge curve seed pattern lines disabled short checksum
const Case kCases[] = {
    {1, 1, kM, 0, false, 64, 4199, 0, 0, 1, kRamp, 9, false, false, 0xE302D1444ED524B9ull},
    {2, 1, kM, 0, false, 64, 4199, 0, 0, 2, kNoise, 9, false, false, 0xEA83BB2F1D931379ull},
    {3, 2, kM, 0, false, 64, 4199, 0, 0, 3, kBands, 12, true, false, 0xC3FCFCB7DF280783ull},
    {7, 1, kM, 1, false, 64, 4199, 0, 0, 4, kRamp, 15, false, false, 0x2EF9577D6E3EFC22ull},
    {64, 4, kM, 0, false, 64, 4199, 0, 0, 5, kRamp, 40, false, false, 0xC1A11FC9CDEA8980ull},
    {64, 4, kM, 0, false, 64, 4199, 0, 0, 6, kBands, 40, false, false, 0x856CB8C1FD91D760ull},
    {64, 4, kM, 0, false, 64, 4199, 0, 0, 7, kNoise, 40, true, true, 0xCFFC12DD67C02965ull},
    {64, 4, kM, 0, false, 64, 4199, 0, 0, 8, kLight, 40, false, false, 0x87936BB8CC9FC1F3ull},
    {333, 4, kM, 0, false, 64, 4199, 0, 0, 12345, kRamp, 30, false, false, 0x9685FC69BA6363FCull},
    {333, 4, kM, 0, false, 64, 4199, 0, 0, 0xDEADBEEF, kBands, 30, true, true, 0x1797A221958BA6D7ull},
    {1001, 4, kM, 0, false, 64, 4199, 0, 0, 99, kNoise, 12, false, false, 0x9F30DF46608280DEull},
    {129, 3, kM, 1, false, 64, 4199, 0, 3, 10, kBands, 30, false, true, 0x3196AC6D3D1217F4ull},
    {129, 3, kM, 2, false, 100, 997, 0, -4, 11, kNoise, 30, true, false, 0x4EA0D5EAEE009A95ull},
    {129, 3, kM, 3, false, 64, 4199, 0, 20, 12, kRamp, 30, false, false, 0xCD56E8974BD68CB0ull},
    {129, 4, kM, 4, false, 64, 4199, 0, 0, 13, kBands, 30, false, false, 0x17AC71C4ADF8AEBDull},
    {129, 4, kM, 4, true, 64, 4199, 0, -12, 14, kNoise, 30, true, true, 0x83113A376EE30AD9ull},
    {129, 2, kM, 4, false, 64, 4199, 0, 2, 15, kLight, 30, false, false, 0xE4C96AE7A64D755Full},
    {200, 4, kM, 4, true, 64, 4199, 0, 5, 16, kRamp, 30, false, false, 0xB3A70BE3D7B3A645ull},
    {96, 4, kM, 0, false, 64, 4199, 1, 0, 17, kSteps, 30, false, false, 0x542641A12E5DC0E7ull},
    {96, 4, kM, 0, false, 64, 4199, 1, 0, 18, kNoise, 30, true, true, 0x02A2530B173C1751ull},
    {96, 3, kM, 4, false, 64, 4199, 1, 0, 19, kSteps, 30, false, false, 0x905AF62877A29A0Cull},
    {96, 3, kM, 4, true, 64, 4199, 1, 7, 20, kBands, 30, false, false, 0xD7F4BEF0E1614AF6ull},
    {96, 2, kM, 2, false, 64, 4199, 1, -3, 21, kRamp, 30, true, false, 0xDE3B325F530199CBull},
    {77, 1, 255, 0, false, 5, 31, 0, 0, 22, kRamp, 25, false, false, 0xC49593CFB02D62F0ull},
    {77, 2, 255, 4, false, 5, 31, 0, 0, 23, kBands, 25, false, false, 0x691A731D8355333Aull},
    {77, 4, 32767, 0, false, 127, 4199, 0, 0, 24, kNoise, 25, false, false, 0xB63B8D7EED74FB64ull},
    {77, 4, 32767, 4, true, 2000, 513, 0, 1, 25, kRamp, 25, false, true, 0xA29DCDF517D5FC81ull},
    {77, 2, 1, 0, false, 1, 1, 0, 0, 26, kNoise, 25, false, false, 0xB7C6E5902264E954ull},
    {77, 2, 1000, 3, false, 3, 7, 1, 0, 27, kSteps, 25, false, false, 0x65E017D05DFA5474ull},
    {50, 6, kM, 0, false, 64, 4199, 0, 0, 28, kNoise, 25, true, false, 0x0A85709BD4F59BB7ull},
    {50, 6, kM, 4, false, 64, 4199, 0, 0, 29, kBands, 25, true, true, 0x2C645678095FA283ull},
    {50, 5, kM, 1, false, 64, 4199, 1, 0, 30, kSteps, 25, false, false, 0x7DA4799DE14ACE6Eull},
    // Four planes in every output mode, tiny noise tables, a one-level page,
    // and a full printer row.
    {150, 4, kM, 1, false, 64, 4199, 0, 0, 31, kRamp, 20, false, true, 0xAD183D6D4B884307ull},
    {150, 4, kM, 2, false, 64, 4199, 0, 0, 32, kNoise, 20, true, true, 0x29340B9172CE87DFull},
    {150, 4, kM, 3, false, 64, 4199, 0, 0, 33, kBands, 20, false, false, 0x714F9282293ABBC2ull},
    {64, 4, kM, 0, false, 30, 1, 0, 0, 34, kNoise, 20, true, false, 0x5A2F0270797C2FFAull},
    {64, 4, kM, 0, false, 30, 3, 0, 0, 35, kRamp, 20, false, true, 0x3A0FA3739CDCA08Bull},
    {64, 4, kM, 4, true, 30, 2, 0, 0, 36, kNoise, 20, true, false, 0x8C1CE69EDED6E5B0ull},
    {64, 4, 1, 0, false, 1, 5, 0, 0, 37, kNoise, 20, false, false, 0x511E649CD9FC0DCFull},
    {64, 4, 1, 4, false, 1, 5, 0, 0, 38, kRamp, 20, false, false, 0x79E4EFEB8D806BCFull},
    {4960, 4, kM, 0, false, 64, 4199, 0, 0, 39, kNoise, 6, true, true, 0xA12B1EF02104ED02ull},
};

class ErrDiffGoldenTest : public LeakCheckedTest {};

TEST_F(ErrDiffGoldenTest, OutputMatchesTheChecksums) {
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    const Case &c = kCases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << ": width " << c.width << ", planes " << c.planes
                                    << ", M " << c.maxLevel << ", mode " << c.mode << ", edge " << c.edgeMode);
    const uint64_t got = RunCase(c);
    char text[32];
    snprintf(text, sizeof text, "0x%016llXull", (unsigned long long)got);
    EXPECT_EQ(got, c.checksum) << "checksum " << text;
  }
}

// The same case twice on one handle after a reset gives the same bytes, and
// a different seed gives different ones: the checksums do see the noise.
TEST_F(ErrDiffGoldenTest, ChecksumsFollowTheSeed) {
  Case c = kCases[4];
  const uint64_t first = RunCase(c);
  EXPECT_EQ(RunCase(c), first);
  c.seed += 1;
  EXPECT_NE(RunCase(c), first);
}

}  // namespace
