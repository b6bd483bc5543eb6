// Link profiles chained from two ICC profiles with the library's own LUT
// evaluation: source device values -> connection space (A2Bx of the
// source, or its curves and colorants) -> destination CMYK (B2Ax of the
// destination), sampled at the 17 x ... x 17 grid nodes.
#include "tintra_internal.h"

#include <math.h>

namespace {

const uint32_t kSigLab = TINTRA_SIG('L', 'a', 'b', ' ');
const uint32_t kSigXYZ = TINTRA_SIG('X', 'Y', 'Z', ' ');
const int kLast = LINK_GRID_POINTS - 1;

inline int Clamp16(int v) { return v < 0 ? 0 : v > 65535 ? 65535 : v; }

// The two profiles of a build, released together.
struct ProfilePair {
  IccProfile *source = NULL;
  IccProfile *destination = NULL;
  ~ProfilePair() {
    jIccRelease(source);
    jIccRelease(destination);
  }
};

bool ConnectionSpace(uint32_t pcs) { return pcs == kSigLab || pcs == kSigXYZ; }

// The source in its colour space, the destination a CMYK printer; both
// connect through Lab or XYZ.
bool Suitable(const ProfilePair &pair, uint32_t sourceSpace) {
  bool fits = IccFitsRole(pair.source, sourceSpace, ProfileRole::kSource) &&
              IccFitsRole(pair.destination, kIccSpaceCmyk, ProfileRole::kPrinter);
  if (!fits) SetLastError(ERROR_INVALID_COLORSPACE);
  return fits && ConnectionSpace(pair.source->header.pcs) && ConnectionSpace(pair.destination->header.pcs);
}

// The LUT of `signature`, prepared for evaluation, when it has the
// channels the build needs; NULL otherwise.
IccLut *PreparedLut(IccProfile *profile, uint32_t signature, int inputs, int outputs) {
  IccLut *lut = (IccLut *)jIccLoadTag(profile, signature);
  if (!lut || lut->inputs != inputs || lut->outputs != outputs || !jIccLutSetup(lut)) return NULL;
  return lut;
}

uint32_t IntentTag(char a, char b, char c, int intent) { return TINTRA_SIG(a, b, c, '0' + intent); }

// Keeps only the channels of `keep` (bit 3 = C ... bit 0 = K).
void KeepChannels(int *v, int keep) {
  for (int ch = 0; ch < 4; ++ch)
    if (!((keep >> (3 - ch)) & 1)) v[ch] = 0;
}

// Separation of an RGB node (index 16 = full light): a primary of ink is a
// node with two full channels, a secondary one with one.
void SeparateRgb(int mode, const int *index, int *v) {
  if (mode != 1 && mode != 2) return;
  bool full[3] = {index[0] == kLast, index[1] == kLast, index[2] == kLast};
  int fullCount = full[0] + full[1] + full[2];
  if (fullCount == 3 || fullCount == 0 || (fullCount == 1 && mode != 2)) return;
  // The ink of a channel that is not full: R -> C, G -> M, B -> Y.
  int keep = 0;
  for (int ch = 0; ch < 3; ++ch)
    if (!full[ch]) keep |= 1 << (3 - ch);
  KeepChannels(v, keep);
}

// CMYK builder's connection-space change, white point W (XYZ x 100).
void ConvertCmykPcs(uint32_t from, const double *white, int *v) {
  double t[3];
  if (from == kSigXYZ) {
    for (int i = 0; i < 3; ++i) t[i] = v[i] * 100.0 / 32768.0;
    jIccXYZtoLab(t, white);
    v[0] = (int)(t[0] * 65280.0 / 100.0);
    v[1] = (int)(t[1] + 128.0) * 256;
    v[2] = (int)(t[2] + 128.0) * 256;
  } else {
    t[0] = v[0] * 100.0 / 65280.0;
    t[1] = v[1] / 256.0 - 128.0;
    t[2] = v[2] / 256.0 - 128.0;
    jIccLabtoXYZ(t, white);
    for (int i = 0; i < 3; ++i) v[i] = (int)(t[i] * 32768.0 / 100.0);
  }
}

// RGB builder's connection-space change with the 16-bit encodings.
void ConvertRgbPcs(uint32_t from, const double *white, int *v) {
  double t[3] = {(double)v[0], (double)v[1], (double)v[2]};
  if (from == kSigXYZ) {
    jIccXYZDecode(t, ICC_ENCODING_16);
    jIccXYZtoLab(t, white);
    jIccLabEncode(t, ICC_ENCODING_16);
  } else {
    jIccLabDecode(t, ICC_ENCODING_16);
    jIccLabtoXYZ(t, white);
    jIccXYZEncode(t, ICC_ENCODING_16);
  }
  for (int i = 0; i < 3; ++i) v[i] = (int)t[i];
}

// The destination step shared by both builders: clamp the connection-space
// values, evaluate the destination LUT and keep 12 bits.
void ToDestination(IccLut *lut, int *v) {
  for (int i = 0; i < 3; ++i) v[i] = Clamp16(v[i]);
  v[3] = 0;
  jIccLutColor16(lut, v);
  for (int i = 0; i < 4; ++i) v[i] /= 16;
}

void StoreNode(LinkProfile *link, size_t node, const int *v) {
  for (int i = 0; i < 4; ++i) link->grid[node * 4 + i] = (uint16_t)v[i];
}

// Matrix/TRC source: the channel levels through their curves, summed with
// the colorants into 16-bit XYZ.
struct MatrixSource {
  const IccCurve *curve[3];
  const IccXYZ *colorant[3];

  bool Complete() const {
    for (int i = 0; i < 3; ++i)
      if (!curve[i] || !colorant[i]) return false;
    return true;
  }

  static int Shape(const IccCurve *curve, int level) {
    if (curve->count == 1) return (int)(pow(level / 255.0, curve->entries[0] / 256.0) * 255.0);
    jIccTrcColor(curve, &level);
    return level;
  }

  void ToXYZ(const int *index, int *v) const {
    double xyz[3] = {0, 0, 0};
    for (int ch = 0; ch < 3; ++ch) {
      int level = Shape(curve[ch], index[ch] * 65280 / 4096);
      xyz[0] += level * colorant[ch]->X / 255.0;
      xyz[1] += level * colorant[ch]->Y / 255.0;
      xyz[2] += level * colorant[ch]->Z / 255.0;
    }
    jIccXYZEncode(xyz, ICC_ENCODING_16);
    for (int i = 0; i < 3; ++i) v[i] = (int)xyz[i];
  }
};

LinkProfile *CombineCmyk(const LinkBuildParams *params) {
  ProfilePair pair;
  pair.source = jIccLoadHeader(params->targetPath);
  pair.destination = jIccLoadHeader(params->printerPath);
  if (!Suitable(pair, kIccSpaceCmyk)) return NULL;
  if (params->intent < 0 || params->intent > 2) return NULL;
  IccLut *sourceLut = PreparedLut(pair.source, IntentTag('A', '2', 'B', params->intent), 4, 3);
  IccLut *destinationLut = PreparedLut(pair.destination, IntentTag('B', '2', 'A', params->intent), 3, 4);
  if (!sourceLut || !destinationLut) return NULL;
  // A source without a white point is taken as D50.
  double white[3];
  IccWhitePoint((const IccXYZ *)jIccLoadTag(pair.source, TINTRA_SIG('w', 't', 'p', 't')), 100.0, white);
  uint32_t sourcePcs = pair.source->header.pcs, destinationPcs = pair.destination->header.pcs;

  LinkProfile *link = jTintraCreateProfile(4, LINK_GRID_POINTS);
  if (!link) return NULL;
  TintraWaitCursor wait;
  ForEachLinkNode(4, [&](const int *index, size_t node) {
    int v[4] = {0, 0, 0, 0};
    if (params->paperMode == 1 && !index[0] && !index[1] && !index[2] && !index[3]) {
      StoreNode(link, node, v);
      return;
    }
    for (int i = 0; i < 4; ++i) v[i] = LinkLevel16(index[i]);
    jIccLutColor16(sourceLut, v);
    if (sourcePcs != destinationPcs) ConvertCmykPcs(sourcePcs, white, v);
    ToDestination(destinationLut, v);
    TintraSeparateCmyk(params->separationMode, index, v);
    StoreNode(link, node, v);
  });
  return link;
}

LinkProfile *CombineRgb(const LinkBuildParams *params) {
  ProfilePair pair;
  pair.source = jIccLoadHeader(params->targetPath);
  pair.destination = jIccLoadHeader(params->printerPath);
  if (!Suitable(pair, kIccSpaceRgb)) return NULL;
  if (params->intent < 0 || params->intent > 2) return NULL;
  IccProfile *source = pair.source;
  IccLut *sourceLut = PreparedLut(source, IntentTag('A', '2', 'B', params->intent), 3, 3);
  IccLut *destinationLut = PreparedLut(pair.destination, IntentTag('B', '2', 'A', params->intent), 3, 4);
  MatrixSource matrix;
  static const char kChannels[3] = {'r', 'g', 'b'};
  for (int ch = 0; ch < 3; ++ch) {
    matrix.curve[ch] = (const IccCurve *)jIccLoadTag(source, TINTRA_SIG(kChannels[ch], 'T', 'R', 'C'));
    matrix.colorant[ch] = (const IccXYZ *)jIccLoadTag(source, TINTRA_SIG(kChannels[ch], 'X', 'Y', 'Z'));
  }
  if (!destinationLut || (!sourceLut && !matrix.Complete())) return NULL;
  IccXYZ illuminant = {(float)(source->header.illuminant[0] / 65536.0),
                       (float)(source->header.illuminant[1] / 65536.0),
                       (float)(source->header.illuminant[2] / 65536.0)};
  double white[3];
  IccWhitePoint(&illuminant, 1.0, white);
  // Curves and colorants give XYZ whatever the header names.
  uint32_t sourcePcs = sourceLut ? source->header.pcs : kSigXYZ;
  uint32_t destinationPcs = pair.destination->header.pcs;

  LinkProfile *link = jTintraCreateProfile(3, LINK_GRID_POINTS);
  if (!link) return NULL;
  TintraWaitCursor wait;
  ForEachLinkNode(3, [&](const int *index, size_t node) {
    int v[4] = {0, 0, 0, 0};
    if (params->paperMode == 1 && index[0] == kLast && index[1] == kLast && index[2] == kLast) {
      StoreNode(link, node, v);
      return;
    }
    if (sourceLut) {
      for (int i = 0; i < 3; ++i) v[i] = LinkLevel16(index[i]);
      jIccLutColor16(sourceLut, v);
    } else {
      matrix.ToXYZ(index, v);
    }
    if (sourcePcs != destinationPcs) ConvertRgbPcs(sourcePcs, white, v);
    ToDestination(destinationLut, v);
    SeparateRgb(params->separationMode, index, v);
    StoreNode(link, node, v);
  });
  return link;
}

bool HasPaths(const LinkBuildParams *params) {
  return params && TintraPathGiven(params->targetPath) && TintraPathGiven(params->printerPath);
}

}  // namespace

void TintraSeparateCmyk(int mode, const int *index, int *v) {
  if (mode != 1 && mode != 2) return;
  if (index[3] != 0) return;
  int keep = 0, count = 0;
  for (int ch = 0; ch < 3; ++ch)
    if (index[ch] != 0) keep |= 1 << (3 - ch), ++count;
  if (count == 1 || (count == 2 && mode == 2)) KeepChannels(v, keep);
}

extern "C" LinkProfile *jTintraCombineCmykProfile(const LinkBuildParams *params) {
  if (!HasPaths(params)) return NULL;
  return NoThrow<LinkProfile *>(NULL, [&] { return CombineCmyk(params); });
}

extern "C" LinkProfile *jTintraCombineRgbProfile(const LinkBuildParams *params) {
  if (!HasPaths(params)) return NULL;
  return NoThrow<LinkProfile *>(NULL, [&] { return CombineRgb(params); });
}
