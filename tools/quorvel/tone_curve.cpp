// Tone curves of the separation: the control points of a tone-curve file
// (tone_curve_file.h) expanded into tables of 256 outputs on the scale
// 0 ... 4080 through the library's tone spline. A channel the file gives
// no curve keeps the identity.
#include <string.h>

#include "quorvel_internal.h"
#include "tone_curve_file.h"

void ToneCurveExpand(ToneTable *tables, const int32_t points[4][256], int maximum) {
  TonePoint list[256];
  for (int c = 0; c < 4; ++c) {
    int n = 0;
    for (int i = 0; i < 256; ++i)
      if (points[c][i] >= 0 || points[c][i] < TONE_FILE_NO_POINT) list[n++] = {i, points[c][i]};
    if (n < 2) continue;  // no curve: the channel keeps what it has
    for (int i = 0; i < 256; ++i) {
      const int v = jPFToneGetSplineTone(list, n, i);
      tables->value[c][i] = (int16_t)(v < 0 ? 0 : v > maximum ? maximum : v);
    }
  }
}

int ToneCurveLoad(ToneTable *tables, const char *path) {
  if (!tables) return 0;
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 256; ++i) tables->value[c][i] = (int16_t)(i * 16);
  ToneCurveFile file;
  if (!path || !*path || !ToneCurveFileRead(path, &file)) return 0;
  int32_t points[4][256];
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i < 256; ++i) points[c][i] = TONE_FILE_NO_POINT;
    if (!file.present[c]) continue;
    for (int k = 0; k < TONE_FILE_POINTS; ++k) points[c][ToneFileInput(k)] = file.value[c][k];
  }
  ToneCurveExpand(tables, points, 4080);
  return 1;
}
