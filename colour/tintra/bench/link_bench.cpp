// Link evaluation throughput and accuracy against lcms2 in one run.
//
// Speed: jTintraCOLtoCMYK16 over a large buffer of pixels, single thread,
// for the print road's RGB-to-CMYK (3-input) and CMYK-to-CMYK (4-input)
// links, beside lcms2's own optimised transform of the same profiles on
// the same pixels (the ratio is printed).
//
// Accuracy: the print road's chained links against lcms2 (17^3 RGB grid,
// 9^4 CMYK grid, delta E 76 after both go back to Lab through the printer
// profile), and where the difference comes from: each step of the chain
// replaced in turn by lcms2's exact evaluation.
//
//   tintra_bench [profile folder] [megapixels]
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "lcms_reference.h"
#include "tintra.h"

namespace {

// Runs an RGB and a CMYK source through the chained links, first for speed and then for accuracy
// under three intents. A Road names the profiles and the channel count; ChainedLink turns it into
// a link, which Run times on a pixel buffer that lcms2 is given too. For accuracy, the comparison
// functions fill a LinkAccuracy that is printed, and Breakdown follows with trials that keep one
// part of the chain and leave the rest to lcms2. Those trials share the handles in Steps, which
// must be Ready first.
struct Road {
  std::string source, printer;
  int inputs;
};

// Builds the link for one intent, the channel count choosing the builder. The caller checks for
// NULL and releases the link. jCmsInitCms runs first so that it cannot undo the paths and intent
// set after it.
LinkProfile *ChainedLink(const Road &road, int intent) {
  LinkBuildParams params;
  jCmsInitCms(&params);
  snprintf(params.targetPath, sizeof params.targetPath, "%s", road.source.c_str());
  snprintf(params.printerPath, sizeof params.printerPath, "%s", road.printer.c_str());
  params.intent = intent;
  return road.inputs == 3 ? jTintraCombineRgbProfile(&params) : jTintraCombineCmykProfile(&params);
}

// Evaluates every pixel of `pixels` (4 bytes each, the first `inputs`
// used) into `out` (4 x 16-bit each); returns the best pixels per second
// of `rounds` passes.
double Run(const LinkProfile *link, int inputs, const std::vector<uint8_t> &pixels, std::vector<uint16_t> &out,
           int rounds, uint64_t *checksum) {
  // `out` must already hold four values for each pixel; it is not resized here.
  size_t count = pixels.size() / 4;
  double best = 0;
  for (int round = 0; round < rounds; ++round) {
    double start = BenchSeconds();
    const uint8_t *p = pixels.data();
    uint16_t *o = out.data();
    for (size_t i = 0; i < count; ++i, p += 4, o += 4) {
      // A 3-input link gets 0 in the fourth slot, whatever the buffer's fourth byte holds. The
      // slot is still needed, because the result has four inks.
      int v[4] = {p[0], p[1], p[2], inputs == 4 ? p[3] : 0};
      jTintraCOLtoCMYK16(link, v);
      o[0] = (uint16_t)v[0];
      o[1] = (uint16_t)v[1];
      o[2] = (uint16_t)v[2];
      o[3] = (uint16_t)v[3];
    }
    double rate = count / (BenchSeconds() - start);
    if (rate > best) best = rate;
  }
  // Summed after the timing, so it costs the rate nothing. A step of 97 is one more than a
  // multiple of 4, so the samples move through the inks in turn: indices 0, 97, 194 and 291 are C,
  // M, Y and K.
  uint64_t sum = 0;
  for (size_t i = 0; i < out.size(); i += 97) sum += out[i];
  *checksum = sum;
  return best;
}

void PrintAccuracy(const char *what, const LinkAccuracy &a, int inputs) {
  printf("  %-44s largest %5.2f  mean %4.2f  (worst at %d,%d,%d", what, a.largest, a.mean, a.worst[0], a.worst[1],
         a.worst[2]);
  if (inputs == 4) printf(",%d", a.worst[3]);
  printf(")\n");
}

// ---------------------------------------------------------------------
// Where the difference comes from
// ---------------------------------------------------------------------

// lcms2 handles for the steps of the breakdown.
struct Steps {
  // Members are destroyed in reverse order, so the transforms below go before the profiles they
  // were made from.
  LcmsProfile source, printer, lab;
  LcmsTransform sourceToLab, labToPrinter;
  ScopedBlock<IccProfile, jIccRelease> printerIcc;
  // Loaded through printerIcc and not released separately. It stays NULL when the tag is absent or
  // its setup fails, and Ready then reports false.
  IccLut *b2a = NULL;

  Steps(const Road &road, int intent)
      : source(cmsOpenProfileFromFile(road.source.c_str(), "r")),
        printer(cmsOpenProfileFromFile(road.printer.c_str(), "r")),
        lab(cmsCreateLab2Profile(NULL)),
        printerIcc(jIccLoadHeader(road.printer.c_str())) {
    const cmsUInt32Number exact = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;
    if (source && printer && lab) {
      sourceToLab.reset(cmsCreateTransform(source.get(), road.inputs == 3 ? TYPE_RGB_DBL : TYPE_CMYK_DBL, lab.get(),
                                           TYPE_Lab_DBL, (cmsUInt32Number)intent, exact));
      labToPrinter.reset(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, printer.get(), TYPE_CMYK_DBL,
                                            (cmsUInt32Number)intent, exact));
    }
    // The intent is added to the last character, so intents 0, 1 and 2 ask for B2A0, B2A1 and
    // B2A2.
    if (printerIcc) b2a = (IccLut *)jIccLoadTag(printerIcc.get(), TINTRA_SIG('B', '2', 'A', '0' + intent));
    if (b2a && !jIccLutSetup(b2a)) b2a = NULL;
  }
  // Check this before calling the methods below, which use the handles without testing them.
  bool Ready() const { return sourceToLab && labToPrinter && b2a; }

  // Scales 8-bit levels to lcms2's floating-point ranges: level 51 becomes 0.2 for RGB and 20
  // percent for CMYK.
  void ExactLab(const int *level, int inputs, cmsCIELab *lab) const {
    double device[4];
    for (int i = 0; i < inputs; ++i) device[i] = inputs == 3 ? level[i] / 255.0 : level[i] * 100.0 / 255.0;
    cmsDoTransform(sourceToLab.get(), device, lab, 1);
  }
  // The chain's destination step: 16-bit Lab through the printer's LUT.
  void ChainPrinter(const cmsCIELab &lab, double *cmyk) const {
    // The 16-bit Lab encoding of ICC version 2 profiles: L 100 is 65280, and a and b are shifted
    // by 128 with 256 steps a unit. L 50, a 0, b 0 becomes 32640, 32768, 32768.
    int v[4] = {(int)(lab.L * 65280.0 / 100.0), (int)((lab.a + 128.0) * 256.0), (int)((lab.b + 128.0) * 256.0), 0};
    // The ends can fall outside 16 bits: a = 128 gives 65536, which is cut to 65535.
    for (int i = 0; i < 3; ++i) v[i] = v[i] < 0 ? 0 : v[i] > 65535 ? 65535 : v[i];
    jIccLutColor16(b2a, v);
    // The integer division by 16 comes first and drops the low four bits, as a 12-bit result
    // would. 65280 becomes 4080, or 100 percent; 65535 becomes 4095, slightly above 100.
    for (int i = 0; i < 4; ++i) cmyk[i] = v[i] / 16 * 100.0 / 4080.0;
  }
  void ExactPrinter(const cmsCIELab &lab, double *cmyk) const { cmsDoTransform(labToPrinter.get(), &lab, cmyk, 1); }
};

// A link whose nodes hold lcms2's exact result at the nodes' own levels
// (j x 255 / 16), in the link's 12-bit scale: what the grid and its
// interpolation cost alone.
LinkProfile *ExactNodeLink(const Steps &steps, int inputs) {
  // The node count and index steps below are written for 17 points a channel, so LINK_GRID_POINTS
  // has to be 17 for them to fit the grid.
  LinkProfile *link = jTintraCreateProfile(inputs, LINK_GRID_POINTS);
  if (!link) return NULL;
  size_t nodes = inputs == 3 ? 17 * 17 * 17 : 17 * 17 * 17 * 17;
  for (size_t n = 0; n < nodes; ++n) {
    double device[4];
    size_t rest = n;
    // The last channel varies fastest, the order in which the grid is filled: for RGB, n = 18 is
    // node 0, 1, 1.
    for (int i = inputs - 1; i >= 0; --i, rest /= 17) {
      // Kept as a fraction, so node 1 stands at 15.9375 and not at a rounded 16. Rounding here
      // would add an error that is not the grid's.
      double level = (double)(rest % 17) * 255.0 / 16.0;
      device[i] = inputs == 3 ? level / 255.0 : level * 100.0 / 255.0;
    }
    cmsCIELab lab;
    double cmyk[4];
    cmsDoTransform(steps.sourceToLab.get(), device, &lab, 1);
    steps.ExactPrinter(lab, cmyk);
    for (int o = 0; o < 4; ++o) {
      // The added half makes the later cast round to the nearest step: 50 percent gives 2040.5 and
      // is stored as 2040.
      double v = cmyk[o] * 4080.0 / 100.0 + 0.5;
      link->grid[n * 4 + o] = (uint16_t)(v < 0 ? 0 : v > 4095 ? 4095 : v);
    }
  }
  return link;
}

// Every trial is measured against the same lcms2 reference as the full link, so its figures can be
// read beside the link's. They need not add up to it, since errors can cancel. A trial that cannot
// be carried out prints no line.
void Breakdown(const Road &road, int intent) {
  Steps steps(road, intent);
  if (!steps.Ready()) {
    printf("  (no breakdown: lcms2 or the printer's LUT is not at hand)\n");
    return;
  }
  const char *source = road.source.c_str(), *printer = road.printer.c_str();
  LinkAccuracy a;
  LinkProfile *exact = ExactNodeLink(steps, road.inputs);
  if (exact && CompareWithLcms(road.inputs, source, printer, intent,
                               [&](const int *in, double *cmyk) {
                                 int v[4] = {in[0], in[1], in[2], road.inputs == 4 ? in[3] : 0};
                                 jTintraCOLtoCMYK16(exact, v);
                                 for (int i = 0; i < 4; ++i) cmyk[i] = v[i] * 100.0 / 4080.0;
                               },
                               &a))
    PrintAccuracy("grid: exact nodes, 17-point evaluation", a, road.inputs);
  jTintraReleaseProfile(exact);
  if (CompareWithLcms(road.inputs, source, printer, intent,
                      [&](const int *in, double *cmyk) {
                        cmsCIELab lab;
                        // With lcms2's exact Lab as input, the difference left comes from the
                        // printer step and its 16-bit and 12-bit rounding.
                        steps.ExactLab(in, road.inputs, &lab);
                        steps.ChainPrinter(lab, cmyk);
                      },
                      &a))
    PrintAccuracy("printer LUT: jIccLutColor16, no grid", a, road.inputs);
  if (road.inputs == 3) {
    // The chain's source step: 8-bit level through jIccTrcColor (an 8-bit
    // result) and the colorants.
    IccProfile *icc = jIccLoadHeader(source);
    const IccCurve *curve[3] = {NULL, NULL, NULL};
    const IccXYZ *colorant[3] = {NULL, NULL, NULL};
    // When the profile did not load, the loop does not run and the pointers stay NULL, which the
    // test below catches.
    for (int ch = 0; icc && ch < 3; ++ch) {
      // Indexing the string gives the first letter of the tag: rTRC, gTRC and bTRC here, rXYZ,
      // gXYZ and bXYZ next.
      curve[ch] = (const IccCurve *)jIccLoadTag(icc, TINTRA_SIG("rgb"[ch], 'T', 'R', 'C'));
      colorant[ch] = (const IccXYZ *)jIccLoadTag(icc, TINTRA_SIG("rgb"[ch], 'X', 'Y', 'Z'));
    }
    // Needs all three curves and all three colorants; a source profile without them skips this
    // trial.
    if (icc && curve[0] && curve[1] && curve[2] && colorant[0] && colorant[1] && colorant[2] &&
        CompareWithLcms(3, source, printer, intent,
                        [&](const int *in, double *cmyk) {
                          double xyz[3] = {0, 0, 0};
                          for (int ch = 0; ch < 3; ++ch) {
                            int level = in[ch];
                            // Replaces level by the curve's result, still on a 0..255 scale, so
                            // the rounding to whole steps that is being measured happens here.
                            jIccTrcColor(curve[ch], &level);
                            // Adds each colorant in proportion to its channel: a result of 255
                            // adds all of it, 51 a fifth.
                            xyz[0] += level * colorant[ch]->X / 255.0;
                            xyz[1] += level * colorant[ch]->Y / 255.0;
                            xyz[2] += level * colorant[ch]->Z / 255.0;
                          }
                          // D50 is the white of the ICC connection space, so Lab has to be taken
                          // relative to it.
                          const double d50[3] = {0.9642, 1.0, 0.8249};
                          // Converts in place: from here on xyz holds L, a and b.
                          jIccXYZtoLab(xyz, d50);
                          cmsCIELab lab = {xyz[0], xyz[1], xyz[2]};
                          steps.ExactPrinter(lab, cmyk);
                        },
                        &a))
      PrintAccuracy("source: 8-bit TRC results, no grid", a, 3);
    jIccRelease(icc);
  }
}

}  // namespace

int main(int argc, char **argv) {
  std::string folder = argc > 1 ? argv[1] : "Z:\\usr\\share\\color\\icc\\ghostscript";
  int megapixels = argc > 2 ? atoi(argv[2]) : 16;
  if (megapixels < 1) megapixels = 1;
  // The default 16 gives 16,777,216 pixels, which take 64 MiB for the input and 128 MiB for the
  // 16-bit results.
  size_t count = (size_t)megapixels << 20;
  // The second road has the same profile at both ends, so CMYK goes to Lab and returns to the same
  // inks' space.
  const Road roads[] = {{folder + "\\srgb.icc", folder + "\\default_cmyk.icc", 3},
                        {folder + "\\default_cmyk.icc", folder + "\\default_cmyk.icc", 4}};

  std::vector<uint8_t> pixels(count * 4);
  // A fixed seed keeps pixels and checksum the same from run to run.
  std::mt19937 random(1);
  // Smooth gradients with noise, as an image's pixels are.
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 4; ++c)
      pixels[4 * i + c] = (uint8_t)((i / (1 + c * 1024) + (random() & 15)) & 255);
  std::vector<uint16_t> out(count * 4);

  printf("link evaluation, %d Mpixel buffer, single thread, best of 5; lcms2 %d on the same pixels\n", megapixels,
         LCMS_VERSION);
  for (const Road &road : roads) {
    const char *name = road.inputs == 3 ? "sRGB to CMYK" : "CMYK to CMYK";
    // Speed is measured for intent 0 alone; the accuracy part below builds a link for each intent.
    LinkProfile *link = ChainedLink(road, 0);
    if (!link) {
      printf("%s: cannot build the link from %s\n", name, road.source.c_str());
      // A link that cannot be built ends the run here, whereas the accuracy part reports it and
      // goes on.
      return 1;
    }
    uint64_t checksum = 0;
    double rate = Run(link, road.inputs, pixels, out, 5, &checksum);
    double reference = LcmsPixelRate(road.source.c_str(), road.printer.c_str(), 0, road.inputs, pixels, 5);
    // A reference rate of 0 means lcms2 gave no measurement; the ratio is then printed as 0
    // instead of dividing by it.
    printf("%s: link %8.1f Mpixel/s, lcms2 %8.1f Mpixel/s, ratio %.2f  (checksum %llu)\n", name, rate / 1e6,
           reference / 1e6, reference > 0 ? rate / reference : 0.0, (unsigned long long)checksum);
    jTintraReleaseProfile(link);
  }

  printf("\naccuracy against lcms2 (delta E 76, back to Lab through the printer profile, relative colorimetric)\n");
  for (const Road &road : roads) {
    // ICC numbering: 0 perceptual, 1 relative colorimetric, 2 saturation.
    for (int intent = 0; intent < 3; ++intent) {
      LinkProfile *link = ChainedLink(road, intent);
      // Fresh for each intent, so a comparison that fails early shows 0 samples and not the
      // figures of the one before.
      LinkAccuracy a;
      bool ok = link && (road.inputs == 3 ? CompareRgbLink(link, road.source.c_str(), road.printer.c_str(), intent, &a)
                                          : CompareCmykLink(link, road.source.c_str(), road.printer.c_str(), intent, &a));
      jTintraReleaseProfile(link);
      printf("%s, intent %d, %d samples:\n", road.inputs == 3 ? "sRGB to CMYK" : "CMYK to CMYK", intent, a.samples);
      if (!ok) {
        printf("  cannot compare\n");
        continue;
      }
      PrintAccuracy("the print road's link", a, road.inputs);
      Breakdown(road, intent);
    }
  }
  return 0;
}
