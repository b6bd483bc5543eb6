// Dot shapes and their threshold cells. A shape is a spot function over the
// cell: the lower a position's spot value, the earlier it inks as the tone
// grows. The cell's thresholds are the ranks of the spot values (equal
// values in row-major order) spread evenly over 0 ... SCREEN_LEVEL_MAX.
//
// Euclidean and Elliptical 1 measure from the cell centre while a position
// is nearer the centre than a corner, and from the nearest corner beyond,
// so that dots grow round, meet as a chequerboard and close as round holes.
#include <math.h>
#include <algorithm>
#include "base.h"
#include "screening.h"

namespace {

const char *const kShapeNames[DOT_SHAPE_COUNT] = {
    "Euclidean", "Round", "Elliptical 1", "Elliptical 2", "Line", "Line 90", "Square 1", "Square 2",
};

double SpotValue(int32_t shape, int32_t i, int32_t j, int32_t n) {
  const double c = (n - 1) / 2.0;
  const double dx = j - c, dy = i - c;
  switch (shape) {
    case DOT_EUCLIDEAN:
    case DOT_ELLIPTICAL_1: {
      const double ex = j > c ? j - (n - 1.0) : j;
      const double ey = i > c ? i - (n - 1.0) : i;
      const bool elliptical = shape == DOT_ELLIPTICAL_1;
      const double kx = elliptical ? 4.0 : 1.0;
      if (fabs(dx) + fabs(dy) < fabs(ex) + fabs(ey)) return sqrt(kx * dx * dx + dy * dy);
      return (elliptical ? 2.0 * n : n) - sqrt(kx * ex * ex + ey * ey);
    }
    case DOT_ROUND:
      return sqrt(dx * dx + dy * dy);
    case DOT_ELLIPTICAL_2:
      return sqrt(4.0 * dx * dx + dy * dy);
    case DOT_LINE:
      return fabs(dx);
    case DOT_LINE_90:
      return fabs(dy);
    case DOT_SQUARE_1:
      return fabs(dy) + fabs(dx);
    default:  // DOT_SQUARE_2
      return std::max(fabs(dy), fabs(dx));
  }
}

// Turns the order held in order[] (order[r] = position of rank r) into
// ranks in place (order[position] = ~rank), following each cycle of the
// permutation once.
void InvertInPlace(int32_t *order, int32_t count) {
  for (int32_t start = 0; start < count; ++start) {
    if (order[start] < 0) continue;
    int32_t rank = start, position = order[start];
    for (;;) {
      const int32_t next = order[position];
      order[position] = ~rank;
      if (position == start) break;
      rank = position;
      position = next;
    }
  }
}

}  // namespace

extern "C" const char *DotShapeName(int32_t shape) {
  return shape >= 0 && shape < DOT_SHAPE_COUNT ? kShapeNames[shape] : NULL;
}

extern "C" int32_t *ScreenCellCreate(int32_t shape, int32_t n) {
  // 2 n^2 int32 must fit the allocator's size and the ranks an int32.
  if (shape < 0 || shape >= DOT_SHAPE_COUNT || n < 1 || n > 16383) return NULL;
  const int32_t count = n * n;
  int32_t *block = (int32_t *)jMemAlloc((DWORD)count * 2 * sizeof(int32_t));
  if (!block) return NULL;
  int32_t *threshold = block, *spot = block + count;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) spot[i * n + j] = (int32_t)(SpotValue(shape, i, j, n) * 65536.0);

  // Sorting the positions themselves, by value and then by position, ranks
  // equal values in cell order without any memory beyond the block.
  for (int32_t k = 0; k < count; ++k) threshold[k] = k;
  std::sort(threshold, threshold + count, [spot](int32_t a, int32_t b) {
    return spot[a] != spot[b] ? spot[a] < spot[b] : a < b;
  });
  InvertInPlace(threshold, count);
  // A one-position cell has the single threshold 0.
  const double span = count > 1 ? count - 1.0 : 1.0;
  for (int32_t k = 0; k < count; ++k)
    threshold[k] = (int32_t)((double)~threshold[k] * SCREEN_LEVEL_MAX / span);
  return block;
}
