// Tone-reproduction curves, CIE L*a*b* and XYZ against a white point, and
// the ICC version 2 encodings of both connection spaces:
//
//   Lab 16-bit: L 0..100 -> 0..65280, a and b -128..127 -> (v + 128) x 256
//   XYZ 16-bit: u1Fixed15, X x 32768
//   8-bit forms: the 16-bit value / 256
#include "tintra_internal.h"

#include <math.h>

namespace {

// Converts colour triples in place between XYZ, Lab and their encoded numbers, and looks up an
// 8-bit value in a sampled curve. The XYZ and Lab conversions resolve their white point through
// UsableWhite and run LabF or its inverse LabG on each axis. The encoders clamp to the 16-bit
// range but do not round, and the decoders undo the scaling without clamping. A null triple is
// left alone.
const double kLabEpsilon = 0.008856;
const double kLabKappaSlope = 7.787;
const double kLabOffset = 16.0 / 116.0;

double LabF(double t) { return t > kLabEpsilon ? cbrt(t) : kLabKappaSlope * t + kLabOffset; }
// 0.2069 is about the cube root of kLabEpsilon, so LabG changes branch where LabF does; move one
// limit and the round trip breaks near black.
double LabG(double f) { return f > 0.2069 ? f * f * f : (f - kLabOffset) / kLabKappaSlope; }

bool Is8Bit(int type) { return type == 8 || type == 1; }

double Clamp16(double v) { return v < 0 ? 0 : v > 65535 ? 65535 : v; }

// A white point that is not positive would divide by zero: D50 instead.
void UsableWhite(const double *white, double *w) {
  // One bad component rejects the whole white, so w never mixes caller values with D50.
  bool usable = white && white[0] > 0 && white[1] > 0 && white[2] > 0;
  for (int i = 0; i < 3; ++i) w[i] = usable ? white[i] : kIccD50[i];
}

}  // namespace

extern "C" void jIccTrcColor(const IccCurve *curve, int *value) {
  // An empty curve leaves the value as it is, which makes it the identity.
  if (!curve || !value || curve->count <= 0) return;
  int v = *value < 0 ? 0 : *value > 255 ? 255 : *value;
  int n = curve->count;
  float x = (float)(n - 1) * (float)v / 255.0f;
  int k = (int)x;
  // Reached at v = 255, or at once for a one-entry curve; interpolating here would read past the
  // last entry.
  if (k >= n - 1) {
    *value = curve->entries[n - 1] >> 8;
    return;
  }
  *value = (int)((x - (float)k) * curve->entries[k + 1] + ((float)(k + 1) - x) * curve->entries[k]) / 256;
}

extern "C" void jIccXYZtoLab(double *triple, const double *white) {
  if (!triple) return;
  double w[3];
  UsableWhite(white, w);
  double fx = LabF(triple[0] / w[0]), fy = LabF(triple[1] / w[1]), fz = LabF(triple[2] / w[2]);
  // The white itself has fx = fy = fz = 1, which gives L = 100 and a = b = 0.
  triple[0] = 116.0 * fy - 16.0;
  triple[1] = 500.0 * (fx - fy);
  triple[2] = 200.0 * (fy - fz);
}

extern "C" void jIccLabtoXYZ(double *triple, const double *white) {
  if (!triple) return;
  double w[3];
  UsableWhite(white, w);
  double fy = (triple[0] + 16.0) / 116.0;
  double fx = fy + triple[1] / 500.0;
  double fz = fy - triple[2] / 200.0;
  triple[0] = w[0] * LabG(fx);
  triple[1] = w[1] * LabG(fy);
  triple[2] = w[2] * LabG(fz);
}

extern "C" void jIccLabEncode(double *triple, int type) {
  if (!triple) return;
  // L 50 becomes 32640 and a = 0 becomes 32768; in the 8-bit form these are 127.5 and 128.
  double e[3] = {triple[0] * 65280.0 / 100.0, (triple[1] + 128.0) * 256.0, (triple[2] + 128.0) * 256.0};
  for (int i = 0; i < 3; ++i) triple[i] = Is8Bit(type) ? Clamp16(e[i]) * (1.0 / 256.0) : Clamp16(e[i]);
}

extern "C" void jIccLabDecode(double *triple, int type) {
  if (!triple) return;
  double s = Is8Bit(type) ? 256.0 : 1.0;
  triple[0] = triple[0] * s * 100.0 / 65280.0;
  triple[1] = triple[1] * s / 256.0 - 128.0;
  triple[2] = triple[2] * s / 256.0 - 128.0;
}

extern "C" void jIccXYZEncode(double *triple, int type) {
  if (!triple) return;
  for (int i = 0; i < 3; ++i) {
    double e = Clamp16(triple[i] * 32768.0);
    triple[i] = Is8Bit(type) ? e * (1.0 / 256.0) : e;
  }
}

extern "C" void jIccXYZDecode(double *triple, int type) {
  if (!triple) return;
  double s = Is8Bit(type) ? 256.0 : 1.0;
  for (int i = 0; i < 3; ++i) triple[i] = triple[i] * s / 32768.0;
}
