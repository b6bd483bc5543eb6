// White toner: with the toner set CMY+W the fourth plane carries white,
// printed under the image. Each pixel gets a mask byte and a white level:
//
//   mask bit  0x80  spot or direct colour (with 0x40)
//             0x40  drawn pixel
//             0x20  monotone grey printed as white
//             0x10  white extracted
//             0x01  working mark of the extraction and the offset
//
// A pixel gets white (level x 16 on K/W) when its mask has 0x80, 0x20 or
// 0x10. The extraction range decides which pixels get 0x10; the offset
// grows or shrinks the extracted white by a distance.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "hv527kz_internal.h"

namespace {

const uint8_t kSpot = 0x80, kDrawn = 0x40, kMonoWhite = 0x20, kExtracted = 0x10, kMark = 0x01;
const uint8_t kGetsWhite = kSpot | kMonoWhite | kExtracted;

}  // namespace

void WhiteCoverageLimit(const DriverContext *c, LinePixel *p) {
  if (p->kind == 0 || p->pixelClass == 0 || p->value[3] <= 0) return;
  int32_t target = ((c->whiteCoverage * 255 + 50) / 100) * 16;
  int32_t sum = p->value[0] + p->value[1] + p->value[2] + p->value[3];
  if (sum > target) p->value[3] = (int16_t)std::max(0, p->value[3] - (sum - target));
}

void WhiteMarkRow(LinePixel *row, int32_t count, const uint8_t *mask, const uint8_t *level) {
  for (int32_t x = 0; x < count; ++x)
    if (mask[x] & kGetsWhite) {
      row[x].value[3] = (int16_t)(level[x] * 16);
      row[x].kind = 4;
      row[x].pixelClass = LINE_CLASS_PROCESS;
    }
}

void WhiteRow(const DriverContext *c, LinePixel *row, int32_t count, uint8_t *mask, uint8_t *level) {
  for (int32_t x = 0; x < count; ++x) {
    LinePixel &p = row[x];
    mask[x] = 0;
    level[x] = 0;
    if (p.pixelClass == LINE_CLASS_SPOT) {
      ColourSpotTransfer(c, &p, 1);
      mask[x] = kSpot | kDrawn;
      level[x] = (uint8_t)std::min(255, std::max(0, p.value[3] / 16));
      continue;
    }
    if (p.kind != 0 && p.pixelClass != 0 && (c->whiteSampling == 2 || p.kind != 1))
      mask[x] = c->monotone == 1 && c->monotoneInk == 3 ? kMonoWhite : kDrawn;
    if (!(mask[x] & kMonoWhite)) p.value[3] = 4080;
    if (c->whiteSampling < 3) WhiteCoverageLimit(c, &p);
    level[x] = (uint8_t)std::min(255, std::max(0, p.value[3] / 16));
    p.value[3] = 0;
    ColourSpotTransfer(c, &p, 1);
  }
  if (c->rowMode) {
    WhiteExtract(NULL, c, mask, count, 1);
    WhiteMarkRow(row, count, mask, level);
  }
}

// The fill of range 1 marks every pixel that the undrawn pixels touching
// the border do not reach (4-connected): drawn pixels and the regions they
// enclose. A breadth-first flood from the border gives that set.
int32_t WhiteExtract(const PrintJob *job, const DriverContext *c, uint8_t *mask, int32_t width, int32_t rows) {
  if (c->whiteSampling >= 3 || width < 1 || rows < 1) return 0;
  size_t total = (size_t)width * rows;
  // With two rows or columns or fewer every undrawn pixel lies on the
  // border, so the fill marks the drawn pixels only.
  if (c->whiteSampling != 1 || rows <= 2 || width <= 2) {
    for (size_t i = 0; i < total; ++i)
      if (mask[i] & kDrawn) mask[i] |= kExtracted;
    return 1;
  }
  std::vector<int64_t> queue;
  int32_t candidates = 0;
  for (size_t i = 0; i < total; ++i) candidates += !(mask[i] & kDrawn);
  auto reach = [&](int32_t x, int32_t y) {
    size_t i = (size_t)y * width + x;
    if (mask[i] & (kDrawn | kMark)) return;
    mask[i] |= kMark;
    queue.push_back((int64_t)i);
  };
  for (int32_t x = 0; x < width; ++x) reach(x, 0), reach(x, rows - 1);
  for (int32_t y = 0; y < rows; ++y) reach(0, y), reach(width - 1, y);
  int32_t result = 1;
  for (size_t head = 0; head < queue.size(); ++head) {
    if ((head + 1) % (1u << 20) == 0) {
      result = JobProgressPoll(job, c);
      if (result == 0) {
        for (size_t i = 0; i < total; ++i) mask[i] &= (uint8_t)~kMark;
        return 0;
      }
      JobProgressRows(job, c, "白色抽出中  [ %d %% - %d/%d ]", candidates - (int32_t)head, candidates);
    }
    int32_t x = (int32_t)(queue[head] % width), y = (int32_t)(queue[head] / width);
    if (x > 0) reach(x - 1, y);
    if (x + 1 < width) reach(x + 1, y);
    if (y > 0) reach(x, y - 1);
    if (y + 1 < rows) reach(x, y + 1);
  }
  for (size_t i = 0; i < total; ++i) {
    if (!(mask[i] & kMark)) mask[i] |= kExtracted;
    mask[i] &= (uint8_t)~kMark;
  }
  return result;
}

int32_t WhiteOffset(const PrintJob *job, const DriverContext *c, uint8_t *mask, int32_t width, int32_t rows) {
  int32_t r = (int32_t)(c->whiteOffsetValue * (float)c->dpiX / 25.4f);
  if (r == 0) return 1;
  bool grow = r > 0;
  r = r < 0 ? -r : r;
  // Half-widths of the disc's rows: dx^2 + dy^2 <= r^2.
  std::vector<int32_t> half((size_t)r * 2 + 1);
  for (int32_t dy = -r; dy <= r; ++dy) {
    int32_t hw = 0;
    while ((hw + 1) * (hw + 1) + dy * dy <= r * r) ++hw;
    half[(size_t)(dy + r)] = hw;
  }
  auto on = [&](int32_t x, int32_t y) { return (mask[(size_t)y * width + x] & kExtracted) != 0; };
  int32_t poll = 1;
  for (int32_t y = 0; y < rows && poll == 1; ++y) {
    if (y % 50 == 0) {
      poll = JobProgressPoll(job, c);
      if (poll != 1) break;
      JobProgressRows(job, c, "オフセット処理中  [ %d %% - %d/%d ]", y, rows);
    }
    for (int32_t x = 0; x < width; ++x) {
      bool self = on(x, y);
      if (self != grow) continue;
      bool edge = false;
      for (int32_t ny = std::max(0, y - 1); ny <= std::min(rows - 1, y + 1) && !edge; ++ny)
        for (int32_t nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1) && !edge; ++nx)
          edge = on(nx, ny) != self;
      if (!edge) continue;
      for (int32_t dy = -r; dy <= r; ++dy) {
        int32_t yy = y + dy;
        if (yy < 0 || yy >= rows) continue;
        int32_t hw = half[(size_t)(dy + r)];
        uint8_t *m = mask + (size_t)yy * width;
        for (int32_t xx = std::max(0, x - hw); xx <= std::min(width - 1, x + hw); ++xx) m[xx] |= kMark;
      }
    }
  }
  size_t total = (size_t)width * rows;
  for (size_t i = 0; i < total; ++i) {
    if (poll != 0 && (mask[i] & kMark)) {
      if (grow)
        mask[i] |= kExtracted;
      else
        mask[i] &= (uint8_t)~kExtracted;
    }
    mask[i] &= (uint8_t)~kMark;
  }
  return 1;
}
