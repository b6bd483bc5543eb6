// The suite's single-colour conversions: RGB to CMYK, CMYK to RGB and
// colour to grey, through the two process-wide links that
// jColorSetupProfile builds from the user's profile selection, or through
// the built-in 9 x 9 x 9 tables while none is set up.
#include "tintra_internal.h"

namespace {

// Set up and dropped by jColorSetupProfile and jColorEndProfile on one
// thread; no conversion may run meanwhile (the links have no lock).
LinkProfile *gRgbToCmyk = NULL;
LinkProfile *gCmykToRgb = NULL;

inline int Byte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Trilinear interpolation in a built-in table over three inputs: cells of
// 32 levels, the last one 31 wide (its upper node is 255).
template <int N>
void InterpolateBuiltin(const uint8_t (*table)[N], int a, int b, int c, int *out) {
  int in[3] = {Byte(a), Byte(b), Byte(c)};
  int cell[3], frac[3], width[3];
  for (int i = 0; i < 3; ++i) {
    cell[i] = in[i] / 32;
    width[i] = cell[i] == 7 ? 31 : 32;
    frac[i] = in[i] - 32 * cell[i];
  }
  int sum[N] = {};
  for (int bits = 0; bits < 8; ++bits) {
    int weight = 1, node = 0;
    for (int i = 0; i < 3; ++i) {
      int upper = (bits >> (2 - i)) & 1;
      weight *= upper ? frac[i] : width[i] - frac[i];
      node = node * 9 + cell[i] + upper;
    }
    if (weight == 0) continue;
    for (int o = 0; o < N; ++o) sum[o] += weight * table[node][o];
  }
  int widths = width[0] * width[1] * width[2];
  for (int o = 0; o < N; ++o) out[o] = sum[o] / widths;
}

int Grey(int r, int g, int b) { return 255 - (int)(0.299 * r + 0.587 * g + 0.114 * b); }

// A LinkBuildParams for the process-wide links: source and destination
// paths, the intent, no separation, white paper.
bool LinkParams(LinkBuildParams *params, const char *source, const char *destination, int intent) {
  jCmsInitCms(params);
  params->intent = intent;
  params->separationMode = 0;
  params->paperMode = 1;
  return TintraCopyText(params->targetPath, MAX_PATH, source ? source : "") &&
         TintraCopyText(params->printerPath, MAX_PATH, destination ? destination : "");
}

}  // namespace

extern "C" void jColorEndProfile(void) {
  jTintraReleaseProfile(gRgbToCmyk);
  jTintraReleaseProfile(gCmykToRgb);
  gRgbToCmyk = NULL;
  gCmykToRgb = NULL;
}

extern "C" int jColorSetupProfile(const char *rgbPath, const char *cmykPath, int intent) {
  jColorEndProfile();
  // The RGB profile is both the source of RGB colours and the destination
  // of CMYK ones; the CMYK profile is the printer's.
  if (!rgbPath || !cmykPath || !IccFileFitsRole(rgbPath, kIccSpaceRgb, ProfileRole::kOutput) ||
      !IccFileFitsRole(cmykPath, kIccSpaceCmyk, ProfileRole::kPrinter))
    return 0;
  LinkBuildParams params;
  LinkProfile *cmykToRgb = NULL, *rgbToCmyk = NULL;
  if (LinkParams(&params, cmykPath, rgbPath, intent)) cmykToRgb = jTintraCombineIcmCmykProfile(&params);
  if (LinkParams(&params, rgbPath, cmykPath, intent)) rgbToCmyk = jTintraCombineIcmRgbProfile(&params);
  if (!cmykToRgb || !rgbToCmyk) {
    jTintraReleaseProfile(cmykToRgb);
    jTintraReleaseProfile(rgbToCmyk);
    return 0;
  }
  gCmykToRgb = cmykToRgb;
  gRgbToCmyk = rgbToCmyk;
  return 1;
}

extern "C" uint32_t jColorRGBtoCMYK(int r, int g, int b) {
  int v[4] = {Byte(r), Byte(g), Byte(b), 0};
  if (gRgbToCmyk) {
    jTintraCOLtoCMYK16(gRgbToCmyk, v);
    for (int i = 0; i < 4; ++i) v[i] /= 16;
  } else {
    InterpolateBuiltin(kBuiltinRgbToCmyk, v[0], v[1], v[2], v);
  }
  return (uint32_t)v[0] << 24 | (uint32_t)v[1] << 16 | (uint32_t)v[2] << 8 | (uint32_t)v[3];
}

extern "C" uint32_t jColorCMYKtoRGB(int c, int m, int y, int k) {
  int v[4] = {Byte(c), Byte(m), Byte(y), Byte(k)};
  if (gCmykToRgb) {
    jTintraCOLtoCMYK16(gCmykToRgb, v);
    for (int i = 0; i < 3; ++i) v[i] /= 16;
  } else {
    int black = v[3];
    InterpolateBuiltin(kBuiltinCmyToRgb, v[0], v[1], v[2], v);
    for (int i = 0; i < 3; ++i) v[i] = (255 - black) * v[i] / 255;
  }
  return (uint32_t)v[0] | (uint32_t)v[1] << 8 | (uint32_t)v[2] << 16;
}

extern "C" int jColorRGBtoGRAY(int r, int g, int b) { return Grey(Byte(r), Byte(g), Byte(b)); }

extern "C" int jColorCMYKtoGRAY(int c, int m, int y, int k) {
  uint32_t rgb = jColorCMYKtoRGB(c, m, y, k);
  return Grey(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255);
}
