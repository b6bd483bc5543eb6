// Halftoning benchmark: a full A4 page at 600 dpi (4960 x 7016 pixels of
// four planes) through each method - error diffusion in every output mode,
// every dot screen, fixed binarisation - with every plane row compressed
// into count and byte pairs as the driver sends it. Prints the time, the
// throughput in plane megapixels per second and the compressed bytes.
//
// First, two comparisons with plain loops on the same page, as ratios: the
// error diffusion of the four planes (one bit) against a plain serpentine
// Floyd-Steinberg loop over the same planes, and the driver's whole-row
// run-length path in PackBits form against a plain PackBits loop over the
// same plane rows (the byte-by-byte exports beside them).
//
// The page is made row by row outside the timed part; the timed part is the
// halftoning and compression of each row, with no allocation in it.
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <vector>
#include "bench_clock.h"
#include "halvern.h"
#include "halvern_rle.h"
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
  double s = 0;
  long bytes = 0;
  for (int y = 0; y < kHeight; ++y) {
    MakeRow(b, y);
    const double start = BenchSeconds();
    memset(b.planes.data(), 0, b.planes.size());
    if (!halftone(y)) {
      printf("%-28s failed at row %d\n", name, y);
      return;
    }
    bytes += Compress(b, columns);
    s += BenchSeconds() - start;
    b.previous.swap(b.line);
  }
  const double planePixels = double(kWidth) * kHeight * kPlanes;
  printf("%-28s %8.3f s/page %7.3f s/plane %8.1f Mpx/s %12ld bytes\n", name, s, s / kPlanes,
         planePixels / s / 1e6, bytes);
}

// Floyd-Steinberg (7, 3, 5, 1 over 16) of plane p of a line, serpentine,
// threshold M / 2, one bit per pixel in the driver's layout. cur and next
// are error rows of the plane with one guard position on each side.
void PlainFloydSteinberg(const int16_t *line, int p, int y, int32_t *cur, int32_t *next, uint8_t *out) {
  const int m = 4080, half = m / 2;
  const bool forward = y % 2 == 0;
  const int s = forward ? 1 : -1;
  int32_t carry = 0;
  for (int i = 0; i < kWidth; ++i) {
    const int x = forward ? i : kWidth - 1 - i;
    int32_t t = line[x * kPlanes + p] + cur[x + 1] + carry;
    cur[x + 1] = 0;
    if (t > half) {
      out[(x >> 3) * kPlanes + p] |= uint8_t(0x80 >> (x & 7));
      t -= m;
    }
    carry = (t * 7) >> 4;
    next[x + 1 - s] += (t * 3) >> 4;
    next[x + 1] += (t * 5) >> 4;
    next[x + 1 + s] += t >> 4;
  }
}

// A plain PackBits loop: repeats of 2 to 128, literals of up to 128.
int PlainPackBits(const uint8_t *in, int n, uint8_t *out) {
  int o = 0, i = 0;
  while (i < n) {
    int run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      out[o++] = uint8_t(1 - run);
      out[o++] = in[i];
      i += run;
      continue;
    }
    const int start = i;
    while (i < n && i - start < 128 && !(i + 1 < n && in[i] == in[i + 1])) ++i;
    out[o++] = uint8_t(i - start - 1);
    memcpy(out + o, in + start, size_t(i - start));
    o += i - start;
  }
  return o;
}

void CompareWithPlainLoops(Buffers &b) {
  const int oneBit = (kWidth + 7) / 8;
  ErrDiffHandle *ed = jErrDiffCreate(kWidth, kPlanes, 4080, 0, nullptr, 64, 4199, 0);
  RleHandle *packBits = jRleCompOpen(oneBit * 2 + 32, 1);
  if (!ed || !packBits) return;
  jErrDiffSeedNoise(ed, 1);
  std::vector<int32_t> rows[kPlanes][2];
  for (auto &plane : rows)
    for (auto &row : plane) row.assign(kWidth + 2, 0);
  std::vector<uint8_t> planeRows(size_t(kHeight) * kPlanes * oneBit), packed(oneBit * 2 + 32);
  double diffusion = 0, plain = 0, whole = 0, bytewise = 0, plainPack = 0;
  long long wholeBytes = 0, plainBytes = 0;
  for (int y = 0; y < kHeight; ++y) {
    MakeRow(b, y);
    memset(b.planes.data(), 0, b.planes.size());
    double start = BenchSeconds();
    for (int p = 0; p < kPlanes; ++p) {
      PlainFloydSteinberg(b.line.data(), p, y, rows[p][y % 2].data(), rows[p][1 - y % 2].data(), b.planes.data());
    }
    plain += BenchSeconds() - start;
    memset(b.planes.data(), 0, b.planes.size());
    start = BenchSeconds();
    jErrDiffConvertLine(ed, b.line.data(), nullptr, b.planes.data(), kWidth, nullptr);
    diffusion += BenchSeconds() - start;
    for (int p = 0; p < kPlanes; ++p)
      for (int j = 0; j < oneBit; ++j) planeRows[(size_t(y) * kPlanes + p) * oneBit + j] = b.planes[j * kPlanes + p];
  }
  // Each compression over every plane row of the page; the best of three.
  auto best = [&](auto compress) {
    double fastest = 0;
    for (int round = 0; round < 3; ++round) {
      const double start = BenchSeconds();
      for (int r = 0; r < kHeight * kPlanes; ++r) compress(&planeRows[size_t(r) * oneBit]);
      const double took = BenchSeconds() - start;
      if (round == 0 || took < fastest) fastest = took;
    }
    return fastest;
  };
  whole = best([&](const uint8_t *row) { wholeBytes += RleCompressRow(packBits, row, oneBit, 1); });
  plainPack = best([&](const uint8_t *row) { plainBytes += PlainPackBits(row, oneBit, packed.data()); });
  bytewise = best([&](const uint8_t *row) {
    jRleCompInit(packBits);
    for (int j = 0; j < oneBit; ++j) jRleCompAddByte(packBits, &row[j]);
    jRleCompAddByte(packBits, nullptr);
  });
  wholeBytes /= 3;
  plainBytes /= 3;
  printf("error diffusion, 4 planes     %8.3f s/page\n", diffusion);
  printf("plain Floyd-Steinberg         %8.3f s/page\n", plain);
  printf("  ratio diffusion / plain loop: %.2f\n\n", double(diffusion) / double(plain));
  printf("run-length rows (PackBits)    %8.3f s/page %12lld bytes\n", whole, wholeBytes);
  printf("byte calls (PackBits)         %8.3f s/page\n", bytewise);
  printf("plain PackBits loop           %8.3f s/page %12lld bytes\n", plainPack, plainBytes);
  printf("  ratio rows / plain loop: %.2f, byte calls / plain loop: %.2f\n\n", double(whole) / double(plainPack),
         double(bytewise) / double(plainPack));
  jErrDiffRelease(ed);
  jRleCompClose(packBits);
}

}  // namespace

int main(int argc, char **argv) {
  Buffers b;
  CompareWithPlainLoops(b);
  // "--ratios": the comparisons only.
  if (argc > 1 && strcmp(argv[1], "--ratios") == 0) return 0;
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
