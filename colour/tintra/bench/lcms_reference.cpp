// Link accuracy and speed against lcms2.
#include "lcms_reference.h"

#include <windows.h>

#include <string.h>

#include "bench_clock.h"

namespace {

// Measures a colour link against lcms2 by running both over a grid of inputs and comparing the
// inks in Lab. The two link comparisons check the channel count, wrap the link as a candidate that
// answers in percent and pass it to the general comparison, which makes the transforms and gathers
// the figures. The speed measurement stands apart and makes its own transform. Level spreads grid
// indices over 0..255 with rounding: index 1 of 16 gives (255 + 8) / 16 = 16.
int Level(int index, int last) { return (index * 255 + last / 2) / last; }

}  // namespace

bool CompareWithLcms(int inputs, const char *source, const char *printer, int intent,
                     const CmykCandidate &candidate, LinkAccuracy *accuracy) {
  if ((inputs != 3 && inputs != 4) || !accuracy) return false;
  LcmsProfile in(cmsOpenProfileFromFile(source, "r")), out(cmsOpenProfileFromFile(printer, "r"));
  LcmsProfile lab(cmsCreateLab4Profile(NULL));
  if (!in || !out || !lab) return false;
  // Without these flags lcms2 may replace the pipeline by a sampled table, and the reference would
  // carry an interpolation error of its own.
  const cmsUInt32Number exact = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;
  LcmsTransform reference(cmsCreateTransform(in.get(), inputs == 3 ? TYPE_RGB_DBL : TYPE_CMYK_DBL, out.get(), TYPE_CMYK_DBL,
                                             (cmsUInt32Number)intent, exact));
  LcmsTransform toLab(
      cmsCreateTransform(out.get(), TYPE_CMYK_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, exact));
  if (!reference || !toLab) return false;

  // This makes 17^3 = 4913 or 9^4 = 6561 samples; 17 points on four channels would need 83,521.
  const int points = inputs == 3 ? 17 : 9;
  int samples = 1;
  for (int i = 0; i < inputs; ++i) samples *= points;
  *accuracy = LinkAccuracy();
  double sum = 0;
  for (int n = 0; n < samples; ++n) {
    int level[4] = {0, 0, 0, 0};
    // Reads n as a number in base `points`, the last channel being the lowest digit. For RGB, n =
    // 290 gives indices 1, 0, 1 and levels 16, 0, 16.
    for (int i = inputs - 1, rest = n; i >= 0; --i, rest /= points) level[i] = Level(rest % points, points - 1);
    double device[4], expected[4], got[4] = {0, 0, 0, 0};
    // lcms2 takes RGB as 0..1 and CMYK as percent.
    for (int i = 0; i < inputs; ++i) device[i] = inputs == 3 ? level[i] / 255.0 : level[i] * 100.0 / 255.0;
    cmsDoTransform(reference.get(), device, expected, 1);
    candidate(level, got);
    cmsCIELab a, b;
    cmsDoTransform(toLab.get(), expected, &a, 1);
    cmsDoTransform(toLab.get(), got, &b, 1);
    double e = cmsDeltaE(&a, &b);
    sum += e;
    // Strictly greater, so the first of several equally bad inputs is kept.
    if (e > accuracy->largest) {
      accuracy->largest = e;
      memcpy(accuracy->worst, level, sizeof level);
    }
  }
  accuracy->mean = sum / samples;
  accuracy->samples = samples;
  return true;
}

namespace {

CmykCandidate LinkCandidate(const LinkProfile *link) {
  return [link](const int *input, double *cmyk) {
    // The evaluation overwrites its input with the result, hence the copy.
    int v[4] = {input[0], input[1], input[2], link->inputs == 4 ? input[3] : 0};
    jTintraCOLtoCMYK16(link, v);
    for (int i = 0; i < 4; ++i) cmyk[i] = v[i] * 100.0 / 4080.0;
  };
}

}  // namespace

bool CompareRgbLink(const LinkProfile *link, const char *source, const char *printer, int intent,
                    LinkAccuracy *accuracy) {
  // The null check must come first, because the candidate reads the link on every call.
  return link && link->inputs == 3 && CompareWithLcms(3, source, printer, intent, LinkCandidate(link), accuracy);
}

bool CompareCmykLink(const LinkProfile *link, const char *source, const char *printer, int intent,
                     LinkAccuracy *accuracy) {
  return link && link->inputs == 4 && CompareWithLcms(4, source, printer, intent, LinkCandidate(link), accuracy);
}

double LcmsPixelRate(const char *source, const char *printer, int intent, int inputs,
                     const std::vector<uint8_t> &pixels, int rounds) {
  LcmsProfile in(cmsOpenProfileFromFile(source, "r")), out(cmsOpenProfileFromFile(printer, "r"));
  if (!in || !out) return 0;
  // Four bytes a pixel in, as the link's buffer holds them.
  cmsUInt32Number inFormat = inputs == 3 ? TYPE_RGBA_8 : TYPE_CMYK_8;
  // No flags, so lcms2's optimisation and cache stay on.
  LcmsTransform transform(cmsCreateTransform(in.get(), inFormat, out.get(), TYPE_CMYK_16, (cmsUInt32Number)intent, 0));
  if (!transform) return 0;
  size_t count = pixels.size() / 4;
  std::vector<uint16_t> result(count * 4);
  double best = 0;
  for (int round = 0; round < rounds; ++round) {
    double start = BenchSeconds();
    cmsDoTransform(transform.get(), pixels.data(), result.data(), (cmsUInt32Number)count);
    double seconds = BenchSeconds() - start;
    // A round too short for the clock is left out, which avoids dividing by zero.
    if (seconds > 0 && count / seconds > best) best = count / seconds;
  }
  return best;
}
