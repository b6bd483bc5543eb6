// The progress step, the resolution fit and the text copy shared by page
// images and layouts.
#include "rasterize_internal.h"

namespace {
const int64_t kImageLimit = (int64_t)1 << 31;
}

bool RastStep(RastProgress *progress, int percent) {
  if (!progress || !progress->user) return true;
  // The question whether to go on comes first, so a cancelled run gets no further update.
  if (progress->cont && !progress->cont(progress->handle)) return false;
  if (progress->update) progress->update(progress->handle, percent, progress->text);
  return true;
}

// Each round halves one axis. At a tie the axis with the higher starting value goes first: 600 x
// 300 becomes 300 x 300, then 150 x 300, then 150 x 150.
void RastFitResolution(double sizeX, double sizeY, int xDpi, int yDpi, int quality, int *outX, int *outY) {
  int kx = 0, ky = 0;
  int state = 3;   // none yet
  for (;;) {
    int X = kx < 31 ? (int)(xDpi / (double)((int64_t)1 << kx)) : 0;
    int Y = ky < 31 ? (int)(yDpi / (double)((int64_t)1 << ky)) : 0;
    if (X < 1 || Y < 1) break;
    int64_t px = (int64_t)(X * sizeX / 25.4), py = (int64_t)(Y * sizeY / 25.4);
    if (px * py * 4 <= kImageLimit) {
      // Counts the fits down from 2 to 0, so a quality outside 0..2 matches none and ends at 180 x
      // 180.
      state = state == 3 ? 2 : state > 0 ? state - 1 : 0;
      if (quality == state) {
        *outX = X;
        *outY = Y;
        return;
      }
    }
    if (X > Y) {
      ++kx;
    } else if (Y > X) {
      ++ky;
    } else if (yDpi < xDpi) {
      ++kx;
    } else {
      ++ky;
    }
  }
  *outX = 180;
  *outY = 180;
}


