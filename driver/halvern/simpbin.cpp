// Fixed-threshold binarisation. The single-line routine inks every pixel
// above the threshold. The two-line routine (two-bit modes 2 and 3) also
// looks at the pixel to the right and the pixel below, and keeps a flag
// byte per pixel in two rolling work rows:
//
//   bit 1  the pixel lies on the edge of an inked area  -> small dot
//   bit 2  it is next to an edge pixel (mode 3)          -> medium dot
//   none   interior                                      -> full dot
//
// An off pixel flags its inked right and lower neighbours as edges; an
// edge pixel flags its right and lower neighbours (option 2 also the lower
// left and right ones) as next to an edge.
#include "base.h"
#include "halvern_internal.h"

namespace {

void FreeHandle(SimpBinHandle *h) {
  HalvernFree(h->workRows[0]);
  HalvernFree(h->workRows[1]);
  jMemFree(h);
}

bool UsesTwoLines(const SimpBinHandle *h) { return h->mode >= 2 && h->option > 0; }

void SingleLine(SimpBinHandle *h, const int16_t *input, uint8_t *output, int32_t count,
                const int32_t *enables) {
  const int32_t planes = h->planes;
  const uint32_t bits = HalvernModeBits(h->mode);
  for (int32_t x = 0; x < count; ++x)
    for (int32_t p = 0; p < planes; ++p)
      if ((!enables || enables[p]) && input[x * planes + p] > h->threshold)
        HalvernSetDot(output, planes, x, p, bits);
}

void TwoLines(SimpBinHandle *h, const int16_t *input, const int16_t *next, uint8_t *output,
              int32_t count, const int32_t *enables) {
  const int32_t planes = h->planes, width = h->storedWidth - 2;
  const int32_t n = count < width ? count : width;
  const uint32_t line = (uint32_t)h->lineCounter;
  uint8_t *cur = h->workRows[line % 2];
  uint8_t *other = h->workRows[(line + 1) % 2];
  const int16_t threshold = h->threshold;
  for (int32_t x = 0; x < n; ++x) {
    for (int32_t p = 0; p < planes; ++p) {
      if (enables && !enables[p]) continue;
      const int32_t at = x * planes + p;
      const int32_t fi = at + planes;  // flag of x in the work rows
      const uint8_t f = cur[fi];
      // The end of the line is a border, not an edge, as the start is.
      const bool rightOn = x + 1 < n ? input[at + planes] > threshold : true;
      const bool belowOn = next[at] > threshold;
      if (input[at] > threshold) {
        const bool edge = (f & 1) || !rightOn || !belowOn;
        if (h->mode == 3 && edge) {
          cur[fi + planes] |= 2;
          other[fi] |= 2;
          if (h->option == 2) {
            other[fi - planes] |= 2;
            other[fi + planes] |= 2;
          }
        }
        const uint32_t bits = edge ? 0x40 : (h->mode == 2 || (f & 2)) ? 0x80 : 0xC0;
        HalvernSetDot(output, planes, x, p, bits);
      } else {
        if (x + 1 < n && rightOn) cur[fi + planes] |= 1;
        if (belowOn) other[fi] |= 1;
      }
      cur[fi] = 0;
    }
  }
  h->lineCounter = (int32_t)(line + 1);
}

}  // namespace

extern "C" SimpBinHandle *jSimpBinCreate(int32_t width, int32_t planes, int32_t mode, int32_t threshold,
                                         int32_t option) {
  // The threshold is a 15-bit level; a width is needed for the work rows.
  if (width <= 0 || planes <= 0 || mode < 0 || mode > 3 || threshold < 0 || threshold > 0x7FFF)
    return NULL;
  if ((int64_t)width + 2 > INT32_MAX / planes) return NULL;
  SimpBinHandle *h = (SimpBinHandle *)jMemAlloc(sizeof(SimpBinHandle));
  if (!h) return NULL;
  h->storedWidth = width + 2;
  h->planes = planes;
  h->threshold = (int16_t)threshold;
  h->mode = mode;
  h->option = option;
  if (UsesTwoLines(h)) {
    for (uint8_t *&row : h->workRows) row = (uint8_t *)HalvernAlloc((int64_t)h->storedWidth * planes, 1);
    if (!h->workRows[0] || !h->workRows[1]) {
      FreeHandle(h);
      return NULL;
    }
  }
  return h;
}

extern "C" SimpBinHandle *jSimpBinInit(SimpBinHandle *h) {
  if (!h) return NULL;
  h->lineCounter = 0;
  const int32_t entries = h->storedWidth * h->planes;
  for (uint8_t *row : h->workRows)
    if (row)
      for (int32_t i = 0; i < entries; ++i) row[i] = 0;
  return h;
}

extern "C" void jSimpBinRelease(SimpBinHandle *h) {
  if (h) FreeHandle(h);
}

extern "C" int32_t jSimpBinConvertLine(SimpBinHandle *h, const int16_t *input, const int16_t *next,
                                       uint8_t *output, int32_t count, const int32_t *enables) {
  if (!h || !input || !next || !output || count <= 0) return 0;
  if (UsesTwoLines(h))
    TwoLines(h, input, next, output, count, enables);
  else
    SingleLine(h, input, output, count, enables);
  return 1;
}
