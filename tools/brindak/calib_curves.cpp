// Correction curves: densities of measured patches through a fixed table of
// band weights, the piecewise-linear inverse of the current printer's
// response evaluated at the target's densities, and eleven points per
// channel on the colour library's tone spline. The finished set is written
// as a calibration-curve file of the colour library.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base.h"
#include "brindak_calib.h"
#include "tintra.h"

namespace {

// Weights of the bands (rows, 380 nm first) for densities 0 ... 3. The
// columns are not normalised; they are used as they stand.
const float kDensityWeights[SPECTRAL_BANDS][4] = {
    {0.0000f, 0.0000f, 0.0004f, 0.0000f}, {0.0004f, 0.0004f, 0.0021f, 0.0004f},
    {0.0021f, 0.0021f, 0.0084f, 0.0021f}, {0.0021f, 0.0021f, 0.0239f, 0.0021f},
    {0.0001f, 0.0001f, 0.0563f, 0.0001f}, {0.0003f, 0.0003f, 0.0844f, 0.0003f},
    {0.0006f, 0.0006f, 0.1153f, 0.0006f}, {0.0012f, 0.0012f, 0.1322f, 0.0012f},
    {0.0012f, 0.0012f, 0.1406f, 0.0012f}, {0.0036f, 0.0036f, 0.1364f, 0.0036f},
    {0.0062f, 0.0019f, 0.1195f, 0.0062f}, {0.0104f, 0.0095f, 0.0914f, 0.0104f},
    {0.0179f, 0.0570f, 0.0179f, 0.0179f}, {0.0308f, 0.1292f, 0.0253f, 0.0308f},
    {0.0477f, 0.1748f, 0.0070f, 0.0477f}, {0.0632f, 0.1900f, 0.0632f, 0.0632f},
    {0.0760f, 0.1672f, 0.0760f, 0.0760f}, {0.0857f, 0.1254f, 0.0857f, 0.0857f},
    {0.0922f, 0.0798f, 0.0922f, 0.0922f}, {0.0002f, 0.0418f, 0.0002f, 0.0946f},
    {0.0014f, 0.0171f, 0.0923f, 0.0923f}, {0.0958f, 0.0048f, 0.0048f, 0.0854f},
    {0.3195f, 0.0013f, 0.0755f, 0.0755f}, {0.2715f, 0.0636f, 0.0636f, 0.0636f},
    {0.1757f, 0.0507f, 0.0507f, 0.0507f}, {0.0799f, 0.0371f, 0.0371f, 0.0371f},
    {0.0319f, 0.0256f, 0.0256f, 0.0256f}, {0.0160f, 0.0164f, 0.0164f, 0.0164f},
    {0.0097f, 0.0946f, 0.0946f, 0.0097f}, {0.0016f, 0.0053f, 0.0053f, 0.0053f},
    {0.0010f, 0.0029f, 0.0029f, 0.0029f}, {0.0005f, 0.0053f, 0.0053f, 0.0053f},
    {0.0001f, 0.0021f, 0.0021f, 0.0008f}, {0.0021f, 0.0021f, 0.0021f, 0.0004f},
    {0.0021f, 0.0021f, 0.0021f, 0.0001f}, {0.0021f, 0.0021f, 0.0021f, 0.0000f},
};

// A weighted sum that is zero or negative (a broken measurement) has no
// finite density: it is read as this much reflectance, density 6.
const float kSmallestSum = 1e-6f;

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// The tone spline over pairs (the layouts of CorrectionPair and TonePoint
// are the same two 32-bit integers).
int Spline(const CorrectionPair *pairs, int count, int x) {
  static_assert(sizeof(CorrectionPair) == sizeof(TonePoint), "pairs are tone points");
  return jPFToneGetSplineTone(reinterpret_cast<const TonePoint *>(pairs), count, x);
}

}  // namespace

// Each density is the negative decimal logarithm of one weighted sum of the reflectances: a sum of
// 0.01 gives density 2.
int SpectrumToDensities(const SpectralSet *set, float densities[4]) {
  if (!set || !densities) return 0;
  for (int i = 0; i < 4; ++i) {
    float sum = 0.0f;
    for (int k = 0; k < SPECTRAL_BANDS; ++k) {
      float product = set->reflectance[k] * kDensityWeights[k][i];
      sum += product;
    }
    // Compared this way round, a sum that is not a number also takes the floor value.
    densities[i] = -log10f(sum > kSmallestSum ? sum : kSmallestSum);
  }
  return 1;
}

// Finds, for each target density, the level at which current reaches the same density. Inputs are
// j * step and outputs are in tenths of that unit, so eleven levels with step 10 give inputs 0 ...
// 100 and outputs 0 ... 1000.
int CorrectionPairsBuild(const float *target, const float *current, int count, CorrectionPair *pairs, int step) {
  if (!target || !current || !pairs || count < 1 || count > CURVE_POINTS || step < 1) return 0;
  int jmax = 0, jmin = 0;
  // Both extremes are searched for, because a measured response need not rise steadily; of equal
  // values the lowest level is kept.
  for (int j = 1; j < count; ++j) {
    if (current[j] > current[jmax]) jmax = j;
    if (current[j] < current[jmin]) jmin = j;
  }
  for (int j = 0; j < count; ++j) {
    const float m = target[j];
    pairs[j].input = j * step;
    // A density at or beyond the ends of the current range takes the level of that extreme: with
    // the maximum at level 9 and step 10 the output is 900.
    if (m >= current[jmax]) {
      pairs[j].output = 10 * step * jmax;
    } else if (m <= current[jmin]) {
      pairs[j].output = 10 * step * jmin;
    } else {
      pairs[j].output = 0;
      // Segments are tried from level 0 up and the first one holding m wins, so a response that
      // turns back yields its lowest crossing.
      for (int k = 0; k + 1 < count; ++k) {
        const float a = current[k], b = current[k + 1];
        // A flat segment at m has no single answer and gives its middle, 350 for k = 3 and step
        // 10. Taking this case first also keeps b - a from being zero below.
        if (a == m && m == b) {
          pairs[j].output = step * (10 * k + 5);
          break;
        }
        if ((a <= m && m <= b) || (a >= m && m >= b)) {
          // With step 10, k = 2, a = 0.25, b = 0.75 and m = 0.5 this is 200 + 50 = 250; the
          // fraction is cut, not rounded. On a falling segment both differences are negative, so
          // the quotient is still positive.
          pairs[j].output = 10 * step * k + (int)(10.0f * step * (m - a) / (b - a));
          break;
        }
      }
    }
  }
  return 1;
}

// The new set starts as the identity curve and belongs to the caller, who releases it with
// CurveSetFree. The limit has to fit the 16-bit values.
CorrectionCurveSet *CurveSetCreate(int channelCount, int limit) {
  if (channelCount < 1 || limit < 1 || limit > INT16_MAX || channelCount > 0xFFFF) return NULL;
  CorrectionCurveSet *set = (CorrectionCurveSet *)jMemAlloc(sizeof(CorrectionCurveSet));
  if (!set) return NULL;
  set->values = (int16_t *)jMemAlloc((DWORD)(sizeof(int16_t) * CURVE_POINTS * channelCount));
  if (!set->values) {
    jMemFree(set);
    return NULL;
  }
  set->channelCount = channelCount;
  set->limit = (int16_t)limit;
  CurveSetIdentity(set);
  return set;
}

// Also clears the title. The values are tenths of the limit, cut to whole numbers: limit 1000
// gives 0, 100 ... 1000, and limit 255 gives 76 at i = 3.
void CurveSetIdentity(CorrectionCurveSet *set) {
  if (!set || !set->values) return;
  set->title[0] = '\0';
  for (int c = 0; c < set->channelCount; ++c)
    for (int i = 0; i < CURVE_POINTS; ++i) set->values[c * CURVE_POINTS + i] = (int16_t)(i * set->limit / 10);
}

// The pointer leads into the set itself, so writing through it edits the curve; it is valid until
// CurveSetFree. Channel 2 starts at value 22.
int16_t *CurveSetChannel(CorrectionCurveSet *set, int channel) {
  if (!set || !set->values || channel < 0 || channel >= set->channelCount) return NULL;
  return set->values + channel * CURVE_POINTS;
}

// Resamples the pairs at eleven evenly spaced inputs. The checks all come before the first write,
// so a refused call leaves the channel as it was.
int CurveSetFitChannel(CorrectionCurveSet *set, int channel, const CorrectionPair *pairs, int count) {
  int16_t *values = CurveSetChannel(set, channel);
  if (!values || !pairs || count < 2) return 0;
  for (int i = 0; i < count; ++i)
    if (i > 0 && pairs[i].input <= pairs[i - 1].input) return 0;  // the spline needs rising inputs
  const int first = pairs[0].input, span = pairs[count - 1].input - first;
  for (int i = 0; i < CURVE_POINTS; ++i) {
    int x = first + i * span / 10;
    // A spline can swing past the points it runs through, hence the clamp.
    values[i] = (int16_t)Clamp(Spline(pairs, count, x), 0, set->limit);
  }
  return 1;
}

int CurveSetWriteClb(const CorrectionCurveSet *set, const char *path, const char *description) {
  if (!set || !set->values || !path || !*path) return 0;
  CalibCurveSet *clb = jPFCalibCreateCurve(set->channelCount, 100, set->limit);
  if (!clb) return 0;
  jPFCalibSetTitle(clb, set->title, description ? description : "");
  for (int c = 0; c < set->channelCount; ++c) {
    char name[16];
    snprintf(name, sizeof name, "CH%d", c + 1);
    jPFCalibSetToneName(clb, c, name, 0);
    for (int i = 0; i < CURVE_POINTS; ++i)
      jPFCalibSetToneValue(clb, c, (float)(10 * i), (float)set->values[c * CURVE_POINTS + i]);
  }
  // The result is kept so that the library's curve is released whether or not saving worked.
  int result = jPFCalibSaveCurve(clb, path);
  jPFCalibReleaseCurve(clb);
  return result ? 1 : 0;
}

void CurveSetFree(CorrectionCurveSet *set) {
  if (!set) return;
  if (set->values) jMemFree(set->values);
  jMemFree(set);
}

// A dip is an inner point no higher than its left neighbour and lower than its right one, so the
// last point of a flat run before a rise counts too. The two end points never change. Returns 1
// when a dip was found, even if the new value equals the old.
int CurveSmoothDips(int16_t values[CURVE_POINTS]) {
  if (!values) return 0;
  int16_t work[CURVE_POINTS];
  memcpy(work, values, sizeof work);
  bool changed = false;
  // Replacements go into work at once, so later tests see the points already smoothed.
  for (int idx = 1; idx <= 9; ++idx) {
    if (!(work[idx] <= work[idx - 1] && work[idx + 1] > work[idx])) continue;
    CorrectionPair pairs[CURVE_POINTS - 1];
    int n = 0;
    for (int k = 0; k < CURVE_POINTS; ++k)
      if (k != idx) pairs[n++] = {10 * k, work[k]};
    // The height is read from a spline through the other ten points. The range is a fixed 0 ...
    // 1000, since no set and no limit are passed in.
    work[idx] = (int16_t)Clamp(Spline(pairs, n, 10 * idx), 0, 1000);
    changed = true;
  }
  if (changed) memcpy(values, work, sizeof work);
  return changed ? 1 : 0;
}

CurveBuildResult CurveBuildFromMeasurements(const CurveBuildInput *input, CorrectionCurveSet **out) {
  if (!input || !out) return kCurveBuildFailed;
  *out = NULL;
  const int expected = input->expectedSets;
  // Without a destination only the header counts are read, so they are checked before room is
  // made; the second reading below must then deliver that many rows.
  if (CgatsReadSets(input->targetPath, NULL) != expected) return kCurveBuildTargetFile;
  if (CgatsReadSets(input->currentPath, NULL) != expected) return kCurveBuildCurrentFile;
  // The chart holds 20 sets per channel after the paper: eight channels.
  const int channels = input->channelCount;
  // The last channel's set at level 10 must lie within the expected sets, as the arrays below are
  // indexed up to it.
  if (channels < 1 || channels > CHART_MAX_CHANNELS || expected < ChartSetIndex(channels - 1, 10) + 1)
    return kCurveBuildFailed;
  CorrectionCurveSet *set = CurveSetCreate(channels, 1000);
  if (!set) return kCurveBuildFailed;
  std::vector<SpectralSet> target, current;
  bool ok = true;
  try {
    target.resize((size_t)expected);
    current.resize((size_t)expected);
  } catch (...) {
    ok = false;
  }
  ok = ok && CgatsReadSets(input->targetPath, target.data()) == expected &&
       CgatsReadSets(input->currentPath, current.data()) == expected;
  float targetPaper[4], currentPaper[4];
  ok = ok && SpectrumToDensities(&target[0], targetPaper) && SpectrumToDensities(&current[0], currentPaper);
  // A densityLimit of 75 gives 8 levels, 0 ... 70 %; the clamp keeps the number between 6 and 10.
  const int levels = Clamp(input->densityLimit, 50, 90) / 10 + 1;
  int done = 0;
  for (int c = 0; ok && c < channels; ++c) {
    // The four densities repeat: channels 0 and 4 both read density 0.
    const int i = c % 4;
    float t[CURVE_POINTS], k[CURVE_POINTS];
    t[0] = targetPaper[i];
    k[0] = currentPaper[i];
    for (int level = 1; level <= 10; ++level) {
      float dt[4], dk[4];
      SpectrumToDensities(&target[(size_t)ChartSetIndex(c, level)], dt);
      SpectrumToDensities(&current[(size_t)ChartSetIndex(c, level)], dk);
      t[level] = dt[i];
      k[level] = dk[i];
    }
    CorrectionPair pairs[CURVE_POINTS];
    // A channel skipped here is missing from done, which makes the whole build fail below.
    if (!CorrectionPairsBuild(t, k, levels, pairs, 10)) continue;
    // Above the limit the curve returns to the identity: 8 levels are followed by 80/800, 90/900
    // and 100/1000. The fit therefore spans 0 ... 100 whatever the limit.
    for (int n = levels; n < CURVE_POINTS; ++n) pairs[n] = {10 * n, 100 * n};
    if (CurveSetFitChannel(set, c, pairs, CURVE_POINTS)) ++done;
  }
  if (!ok || done != channels) {
    CurveSetFree(set);
    return kCurveBuildFailed;
  }
  *out = set;
  return kCurveBuildOk;
}
