// The print road's colour links measured against lcms2, the reference
// colour engine of the benchmark and the tests (never linked into the
// library itself).
//
// A link's outputs (0..4080, 4080 standing for full ink) and lcms2's own
// transform of the same two profiles and intent (floating point, not
// optimised) are both taken back to Lab through the printer profile with
// lcms2 (relative colorimetric); the difference is CIE76 delta E.
#ifndef TINTRA_LCMS_REFERENCE_H
#define TINTRA_LCMS_REFERENCE_H

#include <stdint.h>

#include <lcms2.h>

#include <functional>
#include <vector>

#include "scoped_handle.h"
#include "tintra.h"

// lcms2 handles released with their holder.
using LcmsProfile = ScopedBlock<void, cmsCloseProfile>;
using LcmsTransform = ScopedBlock<void, cmsDeleteTransform>;

struct LinkAccuracy {
  double largest = 0;  // delta E
  double mean = 0;
  int worst[4] = {0, 0, 0, 0};  // input of the largest difference
  int samples = 0;
};

// An RGB link on a 17^3 grid of RGB inputs (levels j x 255 / 16, rounded)
// or a CMYK link on a 9^4 grid (levels i x 255 / 8, rounded). False when
// lcms2 cannot open a profile or make a transform.
bool CompareRgbLink(const LinkProfile *link, const char *source, const char *printer, int intent,
                    LinkAccuracy *accuracy);
bool CompareCmykLink(const LinkProfile *link, const char *source, const char *printer, int intent,
                     LinkAccuracy *accuracy);

// The general form: `candidate` gives C, M, Y, K in percent for 8-bit
// inputs (3 for an RGB source, 4 for a CMYK one).
using CmykCandidate = std::function<void(const int *input, double *cmyk)>;
bool CompareWithLcms(int inputs, const char *source, const char *printer, int intent,
                     const CmykCandidate &candidate, LinkAccuracy *accuracy);

// lcms2's own fast path on the same pixels (4 bytes each, the first three
// or four used) into 16-bit CMYK: pixels per second, best of `rounds`;
// 0 when lcms2 cannot make the transform.
double LcmsPixelRate(const char *source, const char *printer, int intent, int inputs,
                     const std::vector<uint8_t> &pixels, int rounds);

#endif
