// Building a CMYK correction profile from its parts: a correction profile
// (ICC link, .lut or .amt), a target (an ICC profile, or a table that the
// outside Vallo library reads), the printer (its ICC profile or device
// colour file) and a K-correction curve. Every one of the 33^4 nodes runs
// through: paper colour, input curves, the correction grid, output curves,
// the target-to-printer conversion, K correction and separation.
#include "tintra_internal.h"

#include <stdio.h>

#include <functional>
#include <memory>

namespace {

// Makes one new CMYK profile by running every grid node through a chain that depends on which
// paths were given. The entry points pick a conversion (the ICC LUT pair, the outside library with
// the device curves, or none) and hand it to Build as a function that changes four values from 0
// to 255 in place. Build owns the loop and all the other steps and does not know where the
// conversion comes from. Whatever the conversion uses is opened before Build and has to stay alive
// until it returns.
const int kPoints = CMYKPROFILE_GRID_POINTS;
const uint32_t kSigCmyk = TINTRA_SIG('C', 'M', 'Y', 'K');
const uint32_t kSigLab = TINTRA_SIG('L', 'a', 'b', ' ');
const uint32_t kSigXYZ = TINTRA_SIG('X', 'Y', 'Z', ' ');

// The subtraction only acts on the last index: 31 gives 248, and 32 gives 256 - 1 = 255.
inline int GridLevel(int v) { return 8 * v - v / 32; }
inline int Clamp(int v, int max) { return v < 0 ? 0 : v > max ? max : v; }

struct ProfileDeleter {
  void operator()(CmykProfile *p) const { jPFCmykReleaseCmykLut(p); }
};
struct ToneDeleter {
  void operator()(ToneCurve *c) const { jPFToneReleaseToneCurve(c); }
};
struct IccDeleter {
  void operator()(IccProfile *p) const { jIccRelease(p); }
};
using ProfileHolder = std::unique_ptr<CmykProfile, ProfileDeleter>;
using ToneHolder = std::unique_ptr<ToneCurve, ToneDeleter>;
using IccHolder = std::unique_ptr<IccProfile, IccDeleter>;

// The outside target reader, loaded by full path from the library's
// folder; the open target is closed and the library freed with it.
class Vallo {
 public:
  ~Vallo() {
    // The function behind close_ lies in the library, so it has to run in this body, before the
    // member module_ is destroyed.
    if (opened_) close_();
  }
  bool Open(const char *target) {
    char path[MAX_PATH * 2];
    // The buffer is twice MAX_PATH so that an overlong path is still seen as too long by the next
    // test, even if it was cut here.
    snprintf(path, sizeof path, "%s\\Vallo.dll", gTintraFolder);
    if (strlen(path) >= MAX_PATH) return false;
    module_.reset(LoadLibraryA(path));
    if (!module_) return false;
    open_ = (int (*)(const char *))(void *)GetProcAddress(module_.get(), "LutOpen");
    close_ = (void (*)(void))(void *)GetProcAddress(module_.get(), "LutClose");
    info_ = (void *)GetProcAddress(module_.get(), "GetLutInfo");
    convert_ = (int (*)(const uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *, uint8_t *))(void *)
        GetProcAddress(module_.get(), "ConvertToRgb");
    // The target is opened last, once all four entry points are known, and 0 means success. On
    // failure opened_ stays false, so the destructor does not call close_.
    if (!open_ || !close_ || !info_ || !convert_ || open_(target) != 0) return false;
    opened_ = true;
    return true;
  }
  void ToRgb(const int *v, uint8_t *rgb) const {
    uint8_t c = (uint8_t)v[0], m = (uint8_t)v[1], y = (uint8_t)v[2], k = (uint8_t)v[3];
    convert_(&c, &m, &y, &k, rgb);
  }

 private:
  ScopedModule module_;
  bool opened_ = false;
  int (*open_)(const char *) = NULL;
  void (*close_)(void) = NULL;
  void *info_ = NULL;  // resolved as the library must offer it; not used
  int (*convert_)(const uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *, uint8_t *) = NULL;
};

// Target to printer through two ICC LUTs (values 0..255 on entry).
struct IccPair {
  IccHolder target, printer;
  IccLut *targetLut = NULL, *printerLut = NULL;
  double white[3];
  // The LUTs are tag data of the two profiles, so they are closed here, before the members release
  // the profiles themselves.
  ~IccPair() {
    if (targetLut) jIccLutClose(targetLut);
    if (printerLut) jIccLutClose(printerLut);
  }

  void Convert(int *v) const {
    int p1 = targetLut->precision, p2 = printerLut->precision;
    if (p1 == 2)
      for (int i = 0; i < 4; ++i) v[i] <<= 8;
    jIccLutColor(targetLut, v);
    uint32_t from = target->header.pcs, to = printer->header.pcs;
    if (from == to) {
      if (p1 != p2)
        for (int i = 0; i < 3; ++i) v[i] = p2 == 1 ? v[i] / 256 : v[i] << 8;
    } else if (from == kSigXYZ) {
      double t[3];
      // In the XYZ coding 128 (8-bit) or 32768 (16-bit) stands for 100; the last branch uses the
      // same scale the other way round.
      for (int i = 0; i < 3; ++i) t[i] = v[i] * 100.0 / (p1 == 1 ? 128.0 : 32768.0);
      jIccXYZtoLab(t, white);
      if (p2 == 1) {
        v[0] = (int)(t[0] * 255 / 100), v[1] = (int)(t[1] + 128), v[2] = (int)(t[2] + 128);
      } else {
        // In 16-bit Lab an L of 100 becomes 65280, and an a or b of 0 becomes 128 * 256 = 32768.
        v[0] = (int)(t[0] * 65280 / 100), v[1] = (int)(t[1] + 128) * 256, v[2] = (int)(t[2] + 128) * 256;
      }
    } else {
      double t[3];
      if (p1 == 1) {
        t[0] = v[0] * 100.0 / 255, t[1] = v[1] - 128.0, t[2] = v[2] - 128.0;
      } else {
        t[0] = v[0] * 100.0 / 65280, t[1] = v[1] / 256.0 - 128, t[2] = v[2] / 256.0 - 128;
      }
      jIccLabtoXYZ(t, white);
      for (int i = 0; i < 3; ++i) v[i] = (int)(t[i] * (p2 == 1 ? 128.0 : 32768.0) / 100);
    }
    // The change of space can give values outside the printer LUT's input range, so they are
    // limited before the lookup. That LUT takes three inputs and gives four outputs, hence the
    // cleared fourth value.
    for (int i = 0; i < 3; ++i) v[i] = Clamp(v[i], p2 == 1 ? 255 : 65535);
    v[3] = 0;
    jIccLutColor(printerLut, v);
    if (p2 == 2)
      for (int i = 0; i < 4; ++i) v[i] /= 256;
  }
};

bool ConnectionSpace(uint32_t pcs) { return pcs == kSigLab || pcs == kSigXYZ; }

IccProfile *CmykProfileHeader(const char *path) {
  IccProfile *p = jIccLoadHeader(path);
  if (p && (p->header.colorSpace != kSigCmyk || !ConnectionSpace(p->header.pcs))) {
    jIccRelease(p);
    return NULL;
  }
  return p;
}

// Builds the tag name from its letters and the intent, so 'A', '2', 'B' with intent 1 is "A2B1".
// The LUT stays the profile's property; a missing one or one of another shape gives NULL.
IccLut *IntentLut(IccProfile *p, char a, char b, char c, int intent, int inputs, int outputs) {
  IccLut *lut = (IccLut *)jIccLoadTag(p, TINTRA_SIG(a, b, c, '0' + intent));
  return lut && lut->inputs == inputs && lut->outputs == outputs ? lut : NULL;
}

bool OpenPair(const LinkBuildParams *params, IccPair *pair) {
  pair->target.reset(CmykProfileHeader(params->targetPath));
  pair->printer.reset(CmykProfileHeader(params->printerPath));
  // The intent becomes the last character of a tag name, so it has to be a single digit before
  // IntentLut is called.
  if (!pair->target || !pair->printer || params->intent < 0 || params->intent > 2) return false;
  IccLut *targetLut = IntentLut(pair->target.get(), 'A', '2', 'B', params->intent, 4, 3);
  IccLut *printerLut = IntentLut(pair->printer.get(), 'B', '2', 'A', params->intent, 3, 4);
  if (!targetLut || !printerLut) return false;
  IccWhitePoint((const IccXYZ *)jIccLoadTag(pair->target.get(), TINTRA_SIG('w', 't', 'p', 't')), 100.0, pair->white);
  if (!jIccLutSetup(targetLut)) return false;
  // Stored only after its setup succeeded, because the destructor closes whatever is stored. If
  // the printer LUT fails next, the target LUT is still closed.
  pair->targetLut = targetLut;
  if (!jIccLutSetup(printerLut)) return false;
  pair->printerLut = printerLut;
  return true;
}

// The common build: the correction profile, the K curve and the eight
// curve tables, then every node through `convert` (none: the corrected
// values stand).
CmykProfile *Build(const LinkBuildParams *params, const std::function<void(int *)> &convert) {
  // A new profile is an identity correction, so without a correction path the nodes pass through
  // it unchanged in substance.
  ProfileHolder working(jPFCmykCreateProfile());
  if (!working) return NULL;
  if (TintraPathGiven(params->correctionPath) && !jPFCmykLoadProfile(working.get(), params->correctionPath))
    return NULL;
  ToneHolder kCurve;
  if (TintraPathGiven(params->kCorrectionPath)) {
    kCurve.reset(jPFToneCreateToneCurve(1));
    if (!kCurve || !jPFToneLoadBkcCurve(kCurve.get(), params->kCorrectionPath)) return NULL;
  }
  ProfileHolder result(jPFCmykCreateProfile());
  if (!result) return NULL;

  TintraWaitCursor wait;
  int inTable[4][256], outTable[4][256];
  for (int c = 0; c < 4; ++c) {
    CmykCurveTable(working->inputValues[c], working->inputFlags[c], inTable[c]);
    CmykCurveTable(working->outputValues[c], working->outputFlags[c], outTable[c]);
  }
  const int *paper = params->paperColor;
  const int attenuation = params->attenuation;
  // Counts nodes with C slowest and K fastest, the order in which jPFCmykInitProfile fills the
  // grid.
  size_t node = 0;
  int index[4];
  for (index[0] = 0; index[0] < kPoints; ++index[0])
    for (index[1] = 0; index[1] < kPoints; ++index[1])
      for (index[2] = 0; index[2] < kPoints; ++index[2])
        for (index[3] = 0; index[3] < kPoints; ++index[3], ++node) {
          int v[4];
          for (int ch = 0; ch < 4; ++ch) v[ch] = GridLevel(index[ch]);
          // Adds the paper colour, fading out as the ink sum nears the attenuation: with
          // attenuation 100 and a paper value of 10, a sum of 0 adds 10, a sum of 50 adds 5 and a
          // sum of 100 nothing. An attenuation of 0 or less never gets to the division, as the sum
          // is not negative.
          if (params->paperMode == 2) {
            int sum = v[0] + v[1] + v[2] + v[3];
            if (sum < attenuation)
              for (int ch = 0; ch < 4; ++ch) {
                v[ch] += (int)((double)(attenuation - sum) * paper[ch] / attenuation);
                v[ch] = Clamp(v[ch], 255);
              }
          }
          if (params->paperMode == 1 && !v[0] && !v[1] && !v[2] && !v[3]) {
            // No colour stays no ink.
          } else if (!kCurve || v[0] || v[1] || v[2]) {
            for (int ch = 0; ch < 4; ++ch) v[ch] = inTable[ch][v[ch]];
            jPFCmykCMYKtoCMYK16(working.get(), v);
            // The grid result is 16 times the byte scale, so 4080 gives (4080 + 8) / 16 = 255; the
            // limit keeps it inside the 256-entry table.
            for (int ch = 0; ch < 4; ++ch) v[ch] = outTable[ch][Clamp((v[ch] + 8) / 16, 255)];
            if (convert) convert(v);
          } else {
            v[3] = ToneValues(kCurve.get(), 0)[v[3]];
            v[0] = v[1] = v[2] = 0;
          }
          // Runs after all three branches, and gets the node's grid indices besides the converted
          // values.
          TintraSeparateCmyk(params->separationMode, index, v);
          result->grid[node] = PackCmyk(Clamp(v[0], 255), Clamp(v[1], 255), Clamp(v[2], 255), Clamp(v[3], 255));
        }
  return result.release();
}

CmykProfile *CombineIcc(const LinkBuildParams *params) {
  // The conversion needs both ends; with only one path given the result is the correction alone.
  bool pair = TintraPathGiven(params->targetPath) && TintraPathGiven(params->printerPath);
  if (!pair) return Build(params, nullptr);
  IccPair icc;
  if (!OpenPair(params, &icc)) return NULL;
  return Build(params, [&](int *v) { icc.Convert(v); });
}

CmykProfile *Combine(const LinkBuildParams *params) {
  if (lstrcmpiA(TintraPathExtension(params->targetPath), ".icc") == 0) return CombineIcc(params);
  ToneHolder device(jPFToneCreateToneCurve(6));
  if (!device) return NULL;
  if (TintraPathGiven(params->printerPath)) {
    // The device file is read before the target path is looked at, so a bad one ends the build
    // even without a target.
    if (!jPFToneLoadDccCurve(device.get(), params->printerPath)) return NULL;
  } else {
    // Without a device colour file the curves stay the identity, in the
    // 12-bit scale the conversion works in.
    for (int ch = 0; ch < 6; ++ch)
      for (int x = 0; x < TONE_TABLE_ENTRIES; ++x) ToneValues(device.get(), ch)[x] = (int16_t)(16 * x);
  }
  if (!TintraPathGiven(params->targetPath)) return Build(params, nullptr);
  Vallo vallo;
  if (!vallo.Open(params->targetPath)) return NULL;
  return Build(params, [&](int *v) {
    uint8_t rgb[3];
    vallo.ToRgb(v, rgb);
    jPFToneRGBtoCMYK16(device.get(), rgb, v);
    // Rounds from the 12-bit scale back to the 0..255 that Build expects from a conversion.
    for (int ch = 0; ch < 4; ++ch) v[ch] = (v[ch] + 8) / 16;
  });
}

}  // namespace

extern "C" CmykProfile *jPFCmykCombineProfile(const LinkBuildParams *params) {
  if (!params) return NULL;
  return NoThrow<CmykProfile *>(NULL, [&] { return Combine(params); });
}

// Goes straight to the ICC way, whatever extension the target path has.
extern "C" CmykProfile *jPFCmykCombineIccProfile(const LinkBuildParams *params) {
  if (!params) return NULL;
  return NoThrow<CmykProfile *>(NULL, [&] { return CombineIcc(params); });
}
