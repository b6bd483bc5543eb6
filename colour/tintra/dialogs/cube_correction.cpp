// The colour correction of a profile's grid nodes around a picked colour:
// every node whose place in the hue space lies in the selected region
// takes a share of the difference between the desired and the current
// output, falling from all of it at the markers to none at the region's
// border.
#include "profile_cube_internal.h"

#include <math.h>

#include <algorithm>
#include <climits>

namespace {

const int kPoints = CMYKPROFILE_GRID_POINTS;
inline int GridLevel(int v) { return 8 * v - v / 32; }

// The hue position inside the rectangle's span, also in the part of a
// span that reaches past an edge of the field; false when outside.
bool InHueSpan(int hue, const RECT &rect, int width, int *placed) {
  for (int shift : {0, width, -width})
    if (hue + shift >= rect.left && hue + shift <= rect.right) {
      *placed = hue + shift;
      return true;
    }
  return false;
}

}  // namespace

int CorrectRegion(CmykProfile *profile, const CubeRegion &r, const int *current, const int *desired) {
  int diff[4];
  for (int ch = 0; ch < 4; ++ch) diff[ch] = desired[ch] - current[ch];
  int kFirst = 0, kLast = 0;
  if (r.hasBlackRange) {
    int bw = std::max(r.blackWidth, 1);
    int kmin = r.blackLeft * 255 / bw, kmax = std::min(r.blackRight * 255 / bw, 255);
    kFirst = std::max((kmin + 7) / 8, 0);
    kLast = kmax >= 255 ? kPoints - 1 : std::min(kmax / 8, kPoints - 1);
  }
  // Distances from the markers and the region's bounds along them.
  const int blackPlace = r.pickedK * r.blackWidth / 255;
  const int dK = blackPlace - r.blackMarker;
  const int bK = r.hasBlackRange ? (dK >= 0 ? r.blackRight : r.blackLeft) - r.blackMarker : 0;
  int hue = INT_MIN / 2, saturation = INT_MIN / 2;  // carried over from the node before
  int changed = 0;
  for (int k = kFirst; k <= kLast; ++k)
    for (int y = 0; y < kPoints; ++y)
      for (int m = 0; m < kPoints; ++m)
        for (int c = 0; c < kPoints; ++c) {
          HuePlace place = PlaceOfColour(GridLevel(c), GridLevel(m), GridLevel(y), r.field, r.lightHeight);
          if (place.hasSaturation) saturation = place.saturation;
          if (place.hasHue) hue = place.hue;
          int placedHue;
          if (!InHueSpan(hue, r.rect, r.field.w, &placedHue)) continue;
          if (saturation < r.rect.top || saturation > r.rect.bottom) continue;
          if (place.lightness < r.lightTop || place.lightness > r.lightBottom) continue;
          int dL = place.lightness - r.lightMarker;
          int bL = (dL >= 0 ? r.lightBottom : r.lightTop) - r.lightMarker;
          int dx = placedHue - r.marker.x, dy = saturation - r.marker.y;
          int bx = r.rect.right - r.marker.x, by = r.rect.bottom - r.marker.y;
          bool vertical = (int64_t)abs(dy) * abs(bx) >= (int64_t)abs(by) * abs(dx);
          double field = vertical ? dy : dx, bound = vertical ? by : bx;
          int d = (int)sqrt((double)dL * dL + (double)dK * dK + field * field);
          int radius = (int)sqrt((double)bL * bL + (double)bK * bK + bound * bound);
          if (radius <= 0) continue;
          uint32_t &node = profile->grid[((size_t)(c * kPoints + m) * kPoints + y) * kPoints + k];
          int32_t v[4];
          for (int ch = 0; ch < 4; ++ch) {
            v[ch] = PackedChannel(node, ch) + diff[ch] - diff[ch] * d / radius;
            v[ch] = v[ch] < 0 ? 0 : v[ch] > 255 ? 255 : v[ch];
          }
          node = jCMYKcorrect(&v[0], &v[1], &v[2], &v[3]);
          ++changed;
        }
  return changed;
}
