// Link evaluation throughput: jTintraCOLtoCMYK16 over a large buffer of
// pixels, single thread, for an RGB-to-CMYK (3-input) and a CMYK-to-CMYK
// (4-input) link. The links come from the system's profiles when they are
// there (first argument: their folder), else from random grids.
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

#include "tintra.h"

namespace {

LinkProfile *RandomLink(int inputs) {
  LinkProfile *link = jTintraCreateProfile(inputs, LINK_GRID_POINTS);
  if (!link) return NULL;
  std::mt19937 random(inputs);
  size_t nodes = inputs == 3 ? 17 * 17 * 17 : 17 * 17 * 17 * 17;
  for (size_t i = 0; i < 4 * nodes; ++i) link->grid[i] = (uint16_t)(random() % 4096);
  return link;
}

LinkProfile *ProfileLink(const std::string &folder, int inputs) {
  LinkBuildParams params;
  jCmsInitCms(&params);
  snprintf(params.targetPath, sizeof params.targetPath, "%s\\%s", folder.c_str(),
           inputs == 3 ? "srgb.icc" : "default_cmyk.icc");
  snprintf(params.printerPath, sizeof params.printerPath, "%s\\default_cmyk.icc", folder.c_str());
  return inputs == 3 ? jTintraCombineIcmRgbProfile(&params) : jTintraCombineCmykProfile(&params);
}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER frequency) {
  return (double)(b.QuadPart - a.QuadPart) / (double)frequency.QuadPart;
}

// Evaluates every pixel of `pixels` (4 bytes each, the first `inputs`
// used) into `out` (4 x 16-bit each); returns the best pixels per second
// of `rounds` passes.
double Run(const LinkProfile *link, int inputs, const std::vector<uint8_t> &pixels, std::vector<uint16_t> &out,
           int rounds, uint64_t *checksum) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  size_t count = pixels.size() / 4;
  double best = 0;
  for (int round = 0; round < rounds; ++round) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    const uint8_t *p = pixels.data();
    uint16_t *o = out.data();
    for (size_t i = 0; i < count; ++i, p += 4, o += 4) {
      int v[4] = {p[0], p[1], p[2], inputs == 4 ? p[3] : 0};
      jTintraCOLtoCMYK16(link, v);
      o[0] = (uint16_t)v[0];
      o[1] = (uint16_t)v[1];
      o[2] = (uint16_t)v[2];
      o[3] = (uint16_t)v[3];
    }
    QueryPerformanceCounter(&end);
    double rate = count / Seconds(start, end, frequency);
    if (rate > best) best = rate;
  }
  uint64_t sum = 0;
  for (size_t i = 0; i < out.size(); i += 97) sum += out[i];
  *checksum = sum;
  return best;
}

}  // namespace

int main(int argc, char **argv) {
  std::string folder = argc > 1 ? argv[1] : "Z:\\usr\\share\\color\\icc\\ghostscript";
  int megapixels = argc > 2 ? atoi(argv[2]) : 16;
  if (megapixels < 1) megapixels = 1;
  size_t count = (size_t)megapixels << 20;

  std::vector<uint8_t> pixels(count * 4);
  std::mt19937 random(1);
  // Smooth gradients with noise, as an image's pixels are.
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 4; ++c)
      pixels[4 * i + c] = (uint8_t)((i / (1 + c * 1024) + (random() & 15)) & 255);
  std::vector<uint16_t> out(count * 4);

  printf("link evaluation, %d Mpixel buffer, single thread, best of 5\n", megapixels);
  for (int inputs : {3, 4}) {
    LinkProfile *link = ProfileLink(folder, inputs);
    const char *source = "profiles";
    if (!link) {
      link = RandomLink(inputs);
      source = "random grid";
    }
    if (!link) {
      printf("cannot make a link\n");
      return 1;
    }
    uint64_t checksum = 0;
    double rate = Run(link, inputs, pixels, out, 5, &checksum);
    printf("%-14s (%s): %8.1f Mpixel/s  (checksum %llu)\n", inputs == 3 ? "RGB to CMYK" : "CMYK to CMYK", source,
           rate / 1e6, (unsigned long long)checksum);
    jTintraReleaseProfile(link);
  }
  return 0;
}
