// Error-diffusion screening of one row of the driver's page: the row's tones
// after their density factors go, four planes per pixel, to the page's
// diffusion handle. Kept apart from the dot screens so that programs using
// only the screens do not link the diffusion.
#include "screening_internal.h"

extern "C" void ScreenDiffusionTones(const int32_t density[4], const LinePixel *row, int32_t count,
                                     const int32_t enables[4], int16_t *line) {
  if (!density || !row || !enables || !line) return;
  const bool plain = enables[0] && enables[1] && enables[2] && enables[3] && density[0] == 100 &&
                     density[1] == 100 && density[2] == 100 && density[3] == 100;
  for (int32_t x = 0; x < count; ++x) {
    const LinePixel &pixel = row[x];
    int16_t *tones = line + x * 4;
    if (plain) {
      // Density 100 leaves the tone as it is: only the clamp to 0 ... 4080.
      const bool empty = pixel.pixelClass == LINE_CLASS_EMPTY;
      for (int32_t p = 0; p < 4; ++p) {
        const int32_t v = pixel.value[p];
        tones[p] = (int16_t)(empty || v < 0 ? 0 : v > 4080 ? 4080 : v);
      }
      continue;
    }
    for (int32_t p = 0; p < 4; ++p)
      if (enables[p])
        tones[p] = pixel.pixelClass == LINE_CLASS_EMPTY ? 0 : (int16_t)ScreenTone(pixel, p, density[p]);
  }
}

extern "C" int32_t ScreenRowDiffusedTones(ErrDiffHandle *diffusion, const int16_t *line, int32_t count,
                                          const int32_t enables[4], uint8_t *planeRow, int32_t clearRow) {
  if (!diffusion || !line || !enables || !planeRow) return 0;
  if (!AnyPlaneEnabled(enables)) return 1;
  if (count <= 0) return 0;
  if (clearRow) ClearPlanes(planeRow, count, enables);
  return jErrDiffConvertLine(diffusion, line, NULL, planeRow, count, enables);
}

extern "C" int32_t ScreenRowDiffusion(ErrDiffHandle *diffusion, int16_t *line, const int32_t density[4],
                                      const LinePixel *row, int32_t count, const int32_t enables[4],
                                      uint8_t *planeRow, int32_t clearRow) {
  if (!diffusion || !line || !density || !row || !enables || !planeRow) return 0;
  if (!AnyPlaneEnabled(enables)) return 1;
  if (count <= 0) return 0;
  ScreenDiffusionTones(density, row, count, enables, line);
  return ScreenRowDiffusedTones(diffusion, line, count, enables, planeRow, clearRow);
}
