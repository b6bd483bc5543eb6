// Halftoning benchmark: a full A4 page at 600 dpi (4960 x 7016 pixels of
// four planes) through each method - error diffusion in every output mode,
// every dot screen, fixed binarisation - with every plane row compressed
// into count and byte pairs as the driver sends it. Prints the time, the
// throughput in plane megapixels per second and the compressed bytes.
//
// The page is made row by row outside the timed part; the timed part is the
// halftoning and compression of each row, with no allocation in it.
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <vector>
#include "halvern.h"
#include "screening.h"

namespace {

const int kWidth = 4960, kHeight = 7016, kPlanes = 4;

// A page with a bit of everything: a white margin, ramps in both
// directions, a flat mid tone, solid and empty blocks.
int16_t Tone(int x, int y, int p) {
  if (x < 118 || x >= kWidth - 118 || y < 118 || y >= kHeight - 118) return 0;
  if (y < kHeight / 4) {
    switch (p) {
      case 0: return int16_t(x * 4080 / kWidth);
      case 1: return int16_t(4080 - x * 4080 / kWidth);
      case 2: return int16_t(y * 4080 / (kHeight / 4));
      default: return int16_t((x / 300 + y / 300) % 2 ? 4080 : 0);
    }
  }
  if (y < kHeight / 2) return int16_t(p == 3 ? 0 : 1200 + 400 * p);
  const int r = ((x - kWidth / 2) / 8) * ((x - kWidth / 2) / 8) + ((y - kHeight) / 8) * ((y - kHeight) / 8);
  return int16_t((r / 64 + 500 * p) % 4081);
}

double Seconds(LONGLONG ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(ticks) / double(frequency.QuadPart);
}

LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

struct Buffers {
  std::vector<LinePixel> row = std::vector<LinePixel>(kWidth);
  std::vector<int16_t> line = std::vector<int16_t>(kWidth * kPlanes);
  std::vector<int16_t> previous = std::vector<int16_t>(kWidth * kPlanes);
  std::vector<int16_t> next = std::vector<int16_t>(kWidth * kPlanes);
  std::vector<uint8_t> planes = std::vector<uint8_t>(((kWidth + 3) / 4) * kPlanes);
  RleHandle *rle = nullptr;
};

void MakeRow(Buffers &b, int y) {
  for (int x = 0; x < kWidth; ++x) {
    LinePixel &px = b.row[x];
    bool any = false;
    for (int p = 0; p < kPlanes; ++p) {
      const int16_t v = Tone(x, y, p);
      px.value[p] = v;
      b.line[x * kPlanes + p] = v;
      b.next[x * kPlanes + p] = y + 1 < kHeight ? Tone(x, y + 1, p) : 0;
      any = any || v;
    }
    px.kind = 4;
    px.pixelClass = any ? LINE_CLASS_PROCESS : LINE_CLASS_EMPTY;
  }
}

// Compresses the four plane rows of columns byte columns; returns the bytes.
long Compress(Buffers &b, int columns) {
  long total = 0;
  for (int p = 0; p < kPlanes; ++p) {
    jRleCompInit(b.rle);
    for (int j = 0; j < columns; ++j) jRleCompAddByte(b.rle, &b.planes[j * kPlanes + p]);
    jRleCompAddByte(b.rle, nullptr);
    int32_t length = 0;
    jRleCompGetSeq(b.rle, &length);
    total += length;
  }
  return total;
}

template <typename Halftone>
void Run(const char *name, Buffers &b, int columns, Halftone halftone) {
  LONGLONG ticks = 0;
  long bytes = 0;
  for (int y = 0; y < kHeight; ++y) {
    MakeRow(b, y);
    const LONGLONG start = Now();
    memset(b.planes.data(), 0, b.planes.size());
    if (!halftone(y)) {
      printf("%-28s failed at row %d\n", name, y);
      return;
    }
    bytes += Compress(b, columns);
    ticks += Now() - start;
    b.previous.swap(b.line);
  }
  const double s = Seconds(ticks);
  const double planePixels = double(kWidth) * kHeight * kPlanes;
  printf("%-28s %8.3f s/page %7.3f s/plane %8.1f Mpx/s %12ld bytes\n", name, s, s / kPlanes,
         planePixels / s / 1e6, bytes);
}

}  // namespace

int main() {
  Buffers b;
  b.rle = jRleCompOpen(((kWidth + 3) / 4) * 2 + 32, 0);
  if (!b.rle) return 1;
  const int oneBit = (kWidth + 7) / 8, twoBits = (kWidth + 3) / 4;
  printf("A4 at 600 dpi: %d x %d pixels, %d planes; compressed as count and byte pairs\n\n", kWidth,
         kHeight, kPlanes);

  const char *modeNames[5] = {"diffusion, mode 0 (1 bit)", "diffusion, mode 1 (low)", "diffusion, mode 2 (high)",
                              "diffusion, mode 3 (both)", "diffusion, mode 4 (3 levels)"};
  for (int mode = 0; mode <= 4; ++mode) {
    ErrDiffHandle *ed = jErrDiffCreate(kWidth, kPlanes, 4080, mode, nullptr, 64, 4199, 0);
    if (!ed) return 1;
    Run(modeNames[mode], b, mode ? twoBits : oneBit, [&](int) {
      return jErrDiffConvertLine(ed, b.line.data(), nullptr, b.planes.data(), kWidth, nullptr);
    });
    jErrDiffRelease(ed);
  }
  {
    ErrDiffHandle *ed = jErrDiffCreate(kWidth, kPlanes, 4080, 0, nullptr, 64, 4199, 1);
    if (!ed) return 1;
    Run("diffusion, mode 0, edges", b, oneBit, [&](int y) {
      const int16_t *previous = y ? b.previous.data() : b.line.data();
      return jErrDiffConvertLine(ed, b.line.data(), previous, b.planes.data(), kWidth, nullptr);
    });
    jErrDiffRelease(ed);
  }
  {
    // The driver's row: density factors applied, then diffusion.
    ErrDiffHandle *ed = jErrDiffCreate(kWidth, kPlanes, 4080, 0, nullptr, 64, 4199, 0);
    if (!ed) return 1;
    const int32_t all[4] = {1, 1, 1, 1}, density[4] = {100, 100, 100, 100};
    Run("driver row, diffusion", b, oneBit, [&](int) {
      return ScreenRowDiffusion(ed, b.line.data(), density, b.row.data(), kWidth, all, b.planes.data(), 1);
    });
    jErrDiffRelease(ed);
  }

  const float angles[4] = {15, 75, 0, 45};
  const int32_t all[4] = {1, 1, 1, 1}, density[4] = {100, 100, 100, 100};
  for (int shape = 0; shape < DOT_SHAPE_COUNT; ++shape) {
    ScreenPlane planes[4] = {};
    for (int p = 0; p < 4; ++p)
      if (!ScreenPlaneInit(&planes[p], shape, SCREEN_CELL_SIZE, angles[p], 600, 150)) return 1;
    char name[64];
    snprintf(name, sizeof name, "dot screen, %s", DotShapeName(shape));
    Run(name, b, oneBit, [&](int y) {
      return ScreenRowDots(planes, density, b.row.data(), kWidth, y, all, b.planes.data(), 1);
    });
    for (ScreenPlane &plane : planes) ScreenPlaneRelease(&plane);
  }

  SimpBinHandle *single = jSimpBinCreate(kWidth, kPlanes, 0, 2040, 0);
  SimpBinHandle *edges = jSimpBinCreate(kWidth, kPlanes, 3, 2040, 2);
  if (!single || !edges) return 1;
  Run("binarisation, 1 bit", b, oneBit, [&](int) {
    return jSimpBinConvertLine(single, b.line.data(), b.next.data(), b.planes.data(), kWidth, nullptr);
  });
  Run("binarisation, edges (mode 3)", b, twoBits, [&](int) {
    return jSimpBinConvertLine(edges, b.line.data(), b.next.data(), b.planes.data(), kWidth, nullptr);
  });
  jSimpBinRelease(single);
  jSimpBinRelease(edges);
  jRleCompClose(b.rle);
  return 0;
}
