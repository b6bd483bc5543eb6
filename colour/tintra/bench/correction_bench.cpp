// Correction throughput: the CMYK correction profile's 33^4 grid, the
// 17-point CMYK and RGB lookup tables evaluated over a buffer of pixels,
// and a whole correction-profile build (1,185,921 nodes) through the
// system's CMYK profile when it is there (first argument: its folder).
//
//   tintra_correction_bench [profile folder] [megapixels]
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tintra.h"
#include "bench_clock.h"

namespace {

// Best pixels per second of `rounds` passes of f over every pixel.
double Rate(const std::vector<uint8_t> &pixels, int rounds, uint64_t *checksum,
            const std::function<void(int *)> &f) {
  size_t count = pixels.size() / 4;
  double best = 0;
  uint64_t sum = 0;
  for (int round = 0; round < rounds; ++round) {
    // Starts again each round, so the checksum is that of the last pass alone and does not grow
    // with the number of rounds.
    sum = 0;
    double start = BenchSeconds();
    const uint8_t *p = pixels.data();
    for (size_t i = 0; i < count; ++i, p += 4) {
      // f works in place on this copy, so the buffer is unchanged and each round sees the same
      // input.
      int v[4] = {p[0], p[1], p[2], p[3]};
      f(v);
      sum += (uint64_t)(v[0] + v[1] + v[2] + v[3]);
    }
    // The timed span includes the copy, the call through std::function and the summing, so the
    // rate is a little below that of the bare evaluation.
    double rate = count / (BenchSeconds() - start);
    if (rate > best) best = rate;
  }
  *checksum = sum;
  return best;
}

}  // namespace

int main(int argc, char **argv) {
  std::string folder = argc > 1 ? argv[1] : "Z:\\usr\\share\\color\\icc\\ghostscript";
  int megapixels = argc > 2 ? atoi(argv[2]) : 8;
  // atoi gives 0 for text that is not a number, so such an argument ends up as one megapixel.
  if (megapixels < 1) megapixels = 1;
  // A megapixel is 2^20 pixels here: the default 8 gives 8,388,608 pixels in 32 MiB. The printed
  // rates divide by 1e6 instead.
  size_t count = (size_t)megapixels << 20;
  std::vector<uint8_t> pixels(count * 4);
  // The fixed seed gives the same pixels and tables on every run, so checksums can be compared
  // between builds.
  std::mt19937 random(1);
  // Channel c climbs one step every 1 + c * 1024 pixels, with noise of 0 to 15 on top. At i = 5000
  // channel 1 has climbed 4 steps and channel 3 one.
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 4; ++c) pixels[4 * i + c] = (uint8_t)((i / (1 + c * 1024) + (random() & 15)) & 255);

  CmykProfile *profile = jPFCmykCreateProfile();
  CmykLut *cmyk = jPFCmykCreateCmykLut();
  RgbLut *rgb = jPFRgbCreateRgbLut();
  if (!profile || !cmyk || !rgb) {
    printf("out of memory\n");
    return 1;
  }
  // Random nodes are enough for timing; the colours that come out have no meaning.
  for (size_t n = 0; n < CMYKPROFILE_NODES; ++n) profile->grid[n] = (uint32_t)random();
  for (size_t n = 0; n < CMYKLUT_NODES; ++n) cmyk->nodes[n] = (uint32_t)random();
  for (size_t n = 0; n < RGBLUT_NODES; ++n) rgb->nodes[n] = (uint32_t)random() & 0xFFFFFF;

  printf("evaluation, %d Mpixel buffer, single thread, best of 3\n", megapixels);
  uint64_t checksum;
  double r = Rate(pixels, 3, &checksum, [&](int *v) { jPFCmykCMYKtoCMYK16(profile, v); });
  printf("correction profile (33^4)  : %8.1f Mpixel/s  (checksum %llu)\n", r / 1e6, (unsigned long long)checksum);
  r = Rate(pixels, 3, &checksum, [&](int *v) { jPFCmykLutCMYKtoCMYK16(cmyk, v); });
  printf("CMYK lookup table (17^4)   : %8.1f Mpixel/s  (checksum %llu)\n", r / 1e6, (unsigned long long)checksum);
  r = Rate(pixels, 3, &checksum, [&](int *v) { jPFRgbRGBtoRGB16(rgb, v); });
  printf("RGB lookup table (17^3)    : %8.1f Mpixel/s  (checksum %llu)\n", r / 1e6, (unsigned long long)checksum);

  LinkBuildParams params;
  jCmsInitCms(&params);
  double start = BenchSeconds();
  // This build has to run before the paths are filled in below, since both builds share params.
  CmykProfile *built = jPFCmykCombineProfile(&params);
  double seconds = BenchSeconds() - start;
  printf("build without parts        : %8.2f s, %8.2f Mnode/s\n", seconds, CMYKPROFILE_NODES / seconds / 1e6);
  jPFCmykReleaseProfile(built);
  // Target and printer name the same file, so one CMYK profile serves both ends of the build.
  snprintf(params.targetPath, sizeof params.targetPath, "%s\\default_cmyk.icc", folder.c_str());
  snprintf(params.printerPath, sizeof params.printerPath, "%s\\default_cmyk.icc", folder.c_str());
  start = BenchSeconds();
  built = jPFCmykCombineIccProfile(&params);
  seconds = BenchSeconds() - start;
  if (built) {
    printf("build through an ICC pair  : %8.2f s, %8.2f Mnode/s\n", seconds, CMYKPROFILE_NODES / seconds / 1e6);
    jPFCmykReleaseProfile(built);
  } else {
    // A failed build is only reported; the exit code stays 0.
    printf("build through an ICC pair  : no profiles in %s\n", folder.c_str());
  }
  jPFCmykReleaseProfile(profile);
  jPFCmykReleaseCmykLut(cmyk);
  jPFRgbReleaseRgbLut(rgb);
  return 0;
}
