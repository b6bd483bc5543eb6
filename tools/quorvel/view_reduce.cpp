// A tile shown smaller than its pixels. Picking one tile pixel per screen
// pixel makes a screened plate beat against the screen's pixel grid (bars
// across a flat tint); here each screen pixel is the mean of the tile
// pixels it covers (a box filter), so that the view keeps the plates' tone.
#include <string.h>

#include "quorvel_internal.h"

namespace {

// Adds the blue, green and red of pixel x of a tile row to sum.
template <int Depth>
inline void AddPixel(const uint8_t *row, const uint8_t *palette, int x, uint32_t *sum) {
  const uint8_t *bgr;
  if (Depth == 24)
    bgr = row + 3 * x;
  else if (Depth == 8)
    bgr = palette + 4 * row[x];
  else if (Depth == 4)
    bgr = palette + 4 * ((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
  else
    bgr = palette + 4 * ((row[x >> 3] >> (7 - (x & 7))) & 1);
  sum[0] += bgr[0];
  sum[1] += bgr[1];
  sum[2] += bgr[2];
}

// The first source index of destination index i of n over a source of m
// (n <= m): every destination index covers at least one source index.
inline int SpanStart(int i, int n, int m) { return (int)((int64_t)i * m / n); }

// Sums the tile rows y0 .. y1 - 1 into the destination columns.
template <int Depth>
void SumRows(const SeparatorTile &tile, int y0, int y1, int width, uint32_t *sum) {
  const uint8_t *palette = tile.block + 40;   // RGBQUAD entries after the header
  for (int sy = y0; sy < y1; ++sy) {
    const uint8_t *row = tile.rows + (size_t)sy * (size_t)tile.rowBytes;
    int sx = 0;
    for (int x = 0; x < width; ++x) {
      const int x1 = SpanStart(x + 1, width, tile.width);
      for (; sx < x1; ++sx) AddPixel<Depth>(row, palette, sx, sum + 3 * x);
    }
  }
}

}  // namespace

int TileReduce(const SeparatorTile *tile, int depth, int width, int height, std::vector<uint8_t> *out,
               std::vector<uint32_t> *sums) {
  if (!tile || !tile->block || !out || !sums || width < 1 || height < 1 || width > tile->width ||
      height > tile->height)
    return 0;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return 0;
  const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
  out->assign(stride * (size_t)height, 0);
  sums->assign((size_t)width * 3, 0);
  uint32_t *sum = sums->data();
  for (int y = 0; y < height; ++y) {
    const int y0 = SpanStart(y, height, tile->height), y1 = SpanStart(y + 1, height, tile->height);
    memset(sum, 0, sizeof(uint32_t) * 3 * (size_t)width);
    switch (depth) {
      case 24: SumRows<24>(*tile, y0, y1, width, sum); break;
      case 8: SumRows<8>(*tile, y0, y1, width, sum); break;
      case 4: SumRows<4>(*tile, y0, y1, width, sum); break;
      default: SumRows<1>(*tile, y0, y1, width, sum); break;
    }
    uint8_t *dst = out->data() + stride * (size_t)y;
    for (int x = 0; x < width; ++x) {
      const uint32_t count =
          (uint32_t)(y1 - y0) * (uint32_t)(SpanStart(x + 1, width, tile->width) - SpanStart(x, width, tile->width));
      for (int k = 0; k < 3; ++k) dst[3 * x + k] = (uint8_t)((sum[3 * x + k] + count / 2) / count);
    }
  }
  return 1;
}
