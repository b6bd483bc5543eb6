// The envelope shapes' point mapping, shared by the effect and the previews
// of its dialog.
#ifndef LINEOVA_ENVELOPE_INTERNAL_H
#define LINEOVA_ENVELOPE_INTERNAL_H

namespace lineova {

const int kEnvelopeShapes = 32;

// True for the shapes that move y (the sine runs along x).
bool EnvelopeMovesY(int shape);

// Moves the point (X, Y), taken from the box corner, by the shape with
// strength a (a quarter of the rate fraction), in a box of w by h; shapes
// outside 1..32 move nothing. w and h must not be 0 for shapes 1..32.
void EnvelopeMove(int shape, float a, float w, float h, float *X, float *Y);

}  // namespace lineova

#endif
