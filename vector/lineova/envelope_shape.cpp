// Envelope shapes: arches, waves, pinches, bulges and tapers that move the
// y or the x coordinate of every point of a path by a sine of the other
// coordinate, inside a box. The path is flattened into short straight
// pieces, each point is moved, and curves are fitted back.
#include <math.h>

#include "envelope_internal.h"
#include "lineova_internal.h"
#include "weld_api.h"


using namespace lineova;

static_assert(sizeof(ShapeEffectParams) == 24, "six 32-bit words");

extern "C" int jVectransShapeEffect(const ShapeEffectParams *params, VectPath *path) {
  if (!params || !Usable(path)) return 0;
  const int shape = params->shape;
  const float w = params->x1 - params->x0, h = params->y1 - params->y0;
  // The waves divide by the box's width and height: a flat box is refused.
  const bool moves = shape >= 1 && shape <= kEnvelopeShapes;
  if (moves && (!(w != 0) || !(h != 0))) return 0;
  return NoThrow(0, [&]() -> int {
    if (jVectBezToSvt(path, VECT_SVT_LINES | VECT_SVT_CURVES) != 1) return 0;
    const float a = ((float)params->rate / 100.0f) * 0.25f;
    for (int i = 0; i < path->count; ++i) {
      int mode;
      float x, y;
      jVectGetPoint(path, i, &mode, &x, &y);
      float X = x - params->x0, Y = y - params->y0;
      EnvelopeMove(shape, a, w, h, &X, &Y);
      jVectSetPoint(path, i, mode, params->x0 + X, params->y0 + Y);
    }
    jVectSvtToBez(path);
    jVectGetLine(path);
    jVectSetAttri(path);
    return 1;
  });
}
