// Device profiles: a CMYK printer's measured behaviour in the library's
// own grids, saved as an ICC printer profile ('prtr', CMYK to 'Lab ').
//
//   A2B0  8-bit, 4 in, 3 out, 9 points: CMYK-to-Lab grid, bytes L a b
//   B2A0  8-bit, 3 in, 4 out, 17 points: perceptual Lab-to-CMYK, bytes C M Y K
//   B2A1  the same from the colorimetric grid
//   gamt  8-bit, 3 in, 1 out, 17 points: the gamut bytes
// A2B1, A2B2 and B2A2 share the data of A2B0 and B2A1 in the file.
#include "tintra_internal.h"

#include <string>

namespace {

const char kUntitled[] = "無題";
const char kNotice[] = "Printer profile. Free to copy and use with the printer it was measured on.";

static_assert(offsetof(DeviceProfile, whitePoint) == 824, "white point follows the texts");
static_assert(offsetof(DeviceProfile, cmykToLab) == 836, "grids follow the white point");

IccXYZ *XyzBlock(double x, double y, double z) {
  IccXYZ *xyz = (IccXYZ *)jMemAlloc(sizeof(IccXYZ));
  if (xyz) *xyz = {(float)x, (float)y, (float)z};
  return xyz;
}

// The black point: the Lab of the darkest CMYK node as XYZ against D50.
IccXYZ *BlackPoint(const DeviceProfile *profile) {
  int32_t lab = profile->cmykToLab[DEVICE_LAB_GRID - 1];
  double t[3] = {(double)(lab & 0xFF), (double)(lab >> 8 & 0xFF), (double)(lab >> 16 & 0xFF)};
  jIccLabDecode(t, 1);
  jIccLabtoXYZ(t, kIccD50);
  return XyzBlock(t[0], t[1], t[2]);
}

// An 8-bit LUT whose CLUT takes `bytes` bytes of each node value.
template <typename T>
IccLut *GridLut(int inputs, int outputs, int grid, const T *nodes, size_t count, int (*byte)(T, int)) {
  IccLut *lut = IccNewLut8(inputs, outputs, grid);
  if (!lut) return NULL;
  uint8_t *clut = (uint8_t *)lut->clut;
  for (size_t n = 0; n < count; ++n)
    for (int o = 0; o < outputs; ++o) *clut++ = (uint8_t)byte(nodes[n], o);
  return lut;
}

int LabByte(int32_t v, int o) { return v >> (8 * o) & 0xFF; }
int CmykByte(int32_t v, int o) { return PackedChannel((uint32_t)v, o); }
int GamutByte(uint8_t v, int) { return v; }

int Save(DeviceProfile *profile, const char *path) {
  IccProfile *icc = jIccCreate(ICC_CREATE_PRINTER);
  if (!icc) {
    TintraCopyText(profile->path, sizeof profile->path, path);
    return 0;
  }
  const char *description = profile->description;
  const void *end = memchr(description, 0, sizeof profile->description);
  std::string desc = "_TINTRA_10J\n";
  desc.append(description, end ? (const char *)end - description : sizeof profile->description);
  bool ok = IccBindBlock(icc, "cprt", IccTextBlock(kNotice, strlen(kNotice)));
  ok = IccBindBlock(icc, "desc", IccTextBlock(desc.data(), desc.size())) && ok;
  const float *w = profile->whitePoint;
  ok = IccBindBlock(icc, "wtpt", XyzBlock(w[0], w[1], w[2])) && ok;
  ok = IccBindBlock(icc, "bkpt", BlackPoint(profile)) && ok;
  ok = IccBindBlock(icc, "gamt", GridLut(3, 1, 17, profile->gamut, DEVICE_CMYK_GRID, GamutByte)) && ok;
  ok = IccBindBlock(icc, "A2B0", GridLut(4, 3, 9, profile->cmykToLab, DEVICE_LAB_GRID, LabByte)) && ok;
  ok = IccBindBlock(icc, "B2A0", GridLut(3, 4, 17, profile->labToCmykPerceptual, DEVICE_CMYK_GRID, CmykByte)) && ok;
  ok = IccBindBlock(icc, "B2A1", GridLut(3, 4, 17, profile->labToCmykColorimetric, DEVICE_CMYK_GRID, CmykByte)) && ok;
  ok = jIccSaveDeviceProfile(icc, path) && ok;
  jIccRelease(icc);
  TintraCopyText(profile->path, sizeof profile->path, path);
  return ok ? 1 : 0;
}

}  // namespace

extern "C" int jPFDevsInitProfile(DeviceProfile *profile) {
  if (!profile) return 0;
  memset(profile, 0, sizeof *profile);
  TintraCopyText(profile->name, sizeof profile->name, kUntitled);
  return 1;
}

extern "C" DeviceProfile *jPFDevsCreateProfile(void) {
  DeviceProfile *profile = (DeviceProfile *)jMemAlloc(sizeof(DeviceProfile));
  if (profile) jPFDevsInitProfile(profile);
  return profile;
}

extern "C" int jPFDevsSaveProfile(DeviceProfile *profile, const char *path) {
  if (!profile || !path || !*path) return 0;
  return NoThrow(0, [&] { return Save(profile, path); });
}
