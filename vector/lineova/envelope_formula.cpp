// The envelope shapes' formulas: one coordinate of a point moved by a sine
// of the other, as 32-bit floats with the sine taken in double.
#include <math.h>

#include "envelope_internal.h"

namespace lineova {

namespace {

// Maps a shape number to a displacement inside a box whose corner is the origin. EnvelopeMovesY
// picks the axis, then EnvelopeMove evaluates a half wave and a full wave along the other axis and
// applies one formula to the point in place. The coordinate fed to the sine is left unchanged.
const double kPi = 3.1415926535;
const double kTwoPi = 6.283185307;

// The sine of one wave step, evaluated in double and used as a float.
float Wave(float v, double period, float size) { return (float)sin((double)v * period / (double)size); }

}  // namespace

bool EnvelopeMovesY(int shape) {
  // Shapes come in blocks of four that alternate between moving y and moving x.
  return (shape >= 1 && shape <= 4) || (shape >= 9 && shape <= 12) || (shape >= 17 && shape <= 20) ||
         (shape >= 25 && shape <= 28);
}

void EnvelopeMove(int shape, float a, float w, float h, float *X, float *Y) {
  if (shape < 1 || shape > kEnvelopeShapes) return;
  const float hw = w * 0.5f, hh = h * 0.5f;
  float &x = *X, &y = *Y;
  if (EnvelopeMovesY(shape)) {
    const float s1 = Wave(x, kPi, w), s2 = Wave(x, kTwoPi, w);
    switch (shape) {
      // With a = 0.1125 and a 200 by 100 box, x = 100 gives s1 = 1 and y grows by 11.25; at x = 0
      // nothing moves.
      case 1: y = y + a * h * s1; break;
      case 2: y = y - a * h * s1; break;
      // Scales about the middle line: in that example y = 0 goes to 11.25 and y = 100 to 88.75.
      case 3: y = hh + (y - hh) * (1 - 2 * a * s1); break;
      case 4: y = hh + (y - hh) * (1 + 2 * a * s1); break;
      case 9: y = y + a * h * s2; break;
      case 10: y = y - a * h * s2; break;
      case 11: y = hh + (y - hh) * (1 - 2 * a * s2); break;
      case 12: y = hh + (y - hh) * (1 + 2 * a * s2); break;
      case 17: y = h + (y - h) * (1 - a * s1); break;
      case 18: y = h + (y - h) * (1 + a * s1); break;
      case 19: y = h + (y - h) * (1 - a * s2); break;
      case 20: y = h + (y - h) * (1 + a * s2); break;
      case 25: y = y * (1 - a * s1); break;
      case 26: y = y * (1 + a * s1); break;
      case 27: y = y * (1 - a * s2); break;
      default: y = y * (1 + a * s2); break;  // 28
    }
    return;
  }
  const float s1 = Wave(y, kPi, h), s2 = Wave(y, kTwoPi, h);
  switch (shape) {
    case 5: x = x + a * w * s1; break;
    case 6: x = x - a * w * s1; break;
    case 7: x = hw + (x - hw) * (1 - 2 * a * s1); break;
    case 8: x = hw + (x - hw) * (1 + 2 * a * s1); break;
    // The full-wave shapes that move x have signs opposite to their y counterparts (9 adds, 13
    // subtracts), while the half-wave ones agree.
    case 13: x = x - a * w * s2; break;
    case 14: x = x + a * w * s2; break;
    case 15: x = hw + (x - hw) * (1 + 2 * a * s2); break;
    case 16: x = hw + (x - hw) * (1 - 2 * a * s2); break;
    case 21: x = x * (1 - a * s1); break;
    case 22: x = x * (1 + a * s1); break;
    case 23: x = x * (1 + a * s2); break;
    case 24: x = x * (1 - a * s2); break;
    case 29: x = w + (x - w) * (1 - a * s1); break;
    case 30: x = w + (x - w) * (1 + a * s1); break;
    case 31: x = w + (x - w) * (1 + a * s2); break;
    default: x = w + (x - w) * (1 - a * s2); break;  // 32
  }
}

}  // namespace lineova
