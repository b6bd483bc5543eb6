// Colour links of the colour attributes: built by Tintra from the printer
// and source profiles, or sampled on Tintra's 17-point grid from the
// driver's colour callback when the printer profile is "*".
#include "device_internal.h"
#include "tintra.h"

namespace {

// Validates the colour attributes, then either fills a link's grid node by node here or hands the
// profile paths and intent to Tintra. Both grid builders scale node indices to 0..4080 (255 * 16)
// and store four outputs per node. The caller owns the returned link and gives it back through
// jColAttrReleaseLink; NULL means failure.
const int32_t kFull = 4080;

int32_t Clamp(int32_t v) { return v < 0 ? 0 : v > kFull ? kFull : v; }

// Grid level of node index i on the 0..255 input scale, as 12-bit value.
int32_t NodeLevel(int32_t i) { return i * 255 / (LINK_GRID_POINTS - 1) * 16; }

LinkProfile *SampledRgbLink(ColourCallback callback) {
  LinkProfile *link = jTintraCreateProfile(3, LINK_GRID_POINTS);
  if (!link) return NULL;
  size_t node = 0;
  for (int32_t r = 0; r < LINK_GRID_POINTS; ++r)
    for (int32_t g = 0; g < LINK_GRID_POINTS; ++g)
      for (int32_t b = 0; b < LINK_GRID_POINTS; ++b, ++node) {
        // The division truncates before the multiplication by 16: index 1 gives 15 * 16 = 240,
        // index 8 gives 127 * 16 = 2032, index 16 gives 4080.
        int32_t v[4] = {NodeLevel(r), NodeLevel(g), NodeLevel(b), 0};
        if (callback) {
          // The callback overwrites its RGB input in place with four outputs, which may leave the
          // range, hence the clamp below.
          callback(v);
        } else {
          // Without a callback each channel is inverted and the fourth stays 0, so white (4080,
          // 4080, 4080) becomes all zeros.
          v[0] = kFull - v[0], v[1] = kFull - v[1], v[2] = kFull - v[2];
        }
        for (int i = 0; i < 4; ++i) link->grid[node * 4 + (size_t)i] = (uint16_t)Clamp(v[i]);
      }
  return link;
}

LinkProfile *PassThroughCmykLink() {
  LinkProfile *link = jTintraCreateProfile(4, LINK_GRID_POINTS);
  if (!link) return NULL;
  size_t node = 0;
  // The last channel varies fastest, so node equals ((c * 17 + m) * 17 + y) * 17 + k.
  for (int32_t c = 0; c < LINK_GRID_POINTS; ++c)
    for (int32_t m = 0; m < LINK_GRID_POINTS; ++m)
      for (int32_t y = 0; y < LINK_GRID_POINTS; ++y)
        for (int32_t k = 0; k < LINK_GRID_POINTS; ++k, ++node) {
          const int32_t v[4] = {NodeLevel(c), NodeLevel(m), NodeLevel(y), NodeLevel(k)};
          for (int i = 0; i < 4; ++i) link->grid[node * 4 + (size_t)i] = (uint16_t)v[i];
        }
  return link;
}

}  // namespace

extern "C" LinkProfile *jColAttrCreateLink(const ColourAttributes *a, int32_t space, ColourCallback callback,
                                           int32_t flag) {
  (void)flag;
  // An exact size match rejects a caller built with a different structure layout before other
  // fields are read.
  if (!a || a->size != (int32_t)sizeof(ColourAttributes)) return NULL;
  if (space != RENDCOL_RGB && space != RENDCOL_CMYK) return NULL;
  if (!a->printerProfile[0]) return NULL;
  // The callback affects RGB with "*" alone; CMYK then passes through unchanged.
  if (strcmp(a->printerProfile, "*") == 0)
    return space == RENDCOL_RGB ? SampledRgbLink(callback) : PassThroughCmykLink();
  LinkBuildParams params;
  memset(&params, 0, sizeof params);
  CopyTextField(params.targetPath, sizeof params.targetPath, space == RENDCOL_RGB ? a->rgbProfile : a->cmykProfile);
  CopyTextField(params.printerPath, sizeof params.printerPath, a->printerProfile);
  params.intent = a->intent;
  return space == RENDCOL_RGB ? jTintraCombineRgbProfile(&params) : jTintraCombineCmykProfile(&params);
}

extern "C" int jColAttrReleaseLink(LinkProfile *link) { return link ? jTintraReleaseProfile(link) : 0; }
