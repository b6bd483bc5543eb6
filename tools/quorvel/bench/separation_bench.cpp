// Separation of a large RGB image (3000 x 2000 pixels at 300 dpi into four
// 1-bit plates of 6000 x 4000 dots at 600 dpi) against a plain reference
// loop that does the least any screening of those pixels must do: one
// nearest source byte and one unrotated threshold a plate pixel, the dots
// packed into a band, no files.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_clock.h"
#include "pixorb.h"
#include "quorvel_internal.h"
#include "screening.h"

namespace {

const int kWidth = 3000, kHeight = 2000, kDpi = 300, kOutDpi = 600;

// A photo-like source: smooth gradients with some texture.
bool MakeSource(const std::string &path, std::vector<uint8_t> *cmyk) {
  // The size, colour space and resolution are set before the image is opened, and a failed open
  // still closes the saver.
  PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
  if (!saver) return false;
  jImgSaver_SetImageWidth(saver, kWidth);
  jImgSaver_SetImageHeight(saver, kHeight);
  jImgSaver_SetColorSpace(saver, IMGCS_RGB);
  jImgSaver_SetResolution(saver, kDpi, kDpi);
  if (!jImgSaver_OpenImage(saver)) {
    jImgSaver_Close(saver);
    return false;
  }
  // Four bytes a pixel, although RGB needs three, because the row is later converted to CMYK in
  // place.
  std::vector<uint8_t> row((size_t)kWidth * 4);
  cmyk->resize((size_t)kWidth * kHeight * 4);
  bool ok = true;
  for (int y = 0; y < kHeight && ok; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      row[x * 3 + 0] = (uint8_t)(x * 255 / kWidth);
      row[x * 3 + 1] = (uint8_t)(y * 255 / kHeight);
      row[x * 3 + 2] = (uint8_t)((x ^ y) & 0xFF);
    }
    // The write must come before the conversion, which overwrites the RGB bytes in the same
    // buffer.
    ok = jImgSaver_WriteImage(saver, y, row.data()) != 0;
    RowToColourSpace(row.data(), kWidth, IMGCS_RGB, IMGCS_CMYK);
    memcpy(cmyk->data() + (size_t)y * kWidth * 4, row.data(), (size_t)kWidth * 4);
  }
  // Close stands first so that it runs even after a failed write.
  return jImgSaver_Close(saver) && ok;
}

// The reference: the same output pixels, the least work a pixel.
double Reference(const std::vector<uint8_t> &cmyk, int wo, int ho, uint64_t *inked) {
  int32_t *cell = ScreenCellCreate(0, SCREEN_CELL_SIZE);
  if (!cell) return 0;
  const int rowBytes = (wo + 7) / 8;
  // Holds 100 lines for each of the four plates and is reused all the way down the image.
  std::vector<uint8_t> band((size_t)rowBytes * 100 * 4);
  std::vector<int> column((size_t)wo);
  // Worked out before the clock starts. The first and last dots map to the first and last source
  // pixels, so dot 5999 reads pixel 2999.
  for (int x = 0; x < wo; ++x) column[(size_t)x] = (int)((double)x / (wo - 1) * (kWidth - 1));
  const double start = BenchSeconds();
  uint64_t count = 0;
  for (int y = 0; y < ho; ++y) {
    const int r = (int)((double)y / (ho - 1) * (kHeight - 1));
    const uint8_t *src = cmyk.data() + (size_t)r * kWidth * 4;
    // The masks repeat the cell every 128 dots in both directions.
    const int32_t *cellRow = cell + (y & 127) * SCREEN_CELL_SIZE;
    for (int p = 0; p < 4; ++p) {
      uint8_t *out = band.data() + ((size_t)p * 100 + y % 100) * rowBytes;
      memset(out, 0, (size_t)rowBytes);
      for (int x = 0; x < wo; ++x) {
        const int v = src[column[(size_t)x] * 4 + p] * 16 * 16;
        // The leftmost dot is the highest bit: x = 10 sets 0x20 in byte 1.
        if (v > cellRow[x & 127]) out[x >> 3] |= (uint8_t)(0x80 >> (x & 7)), ++count;
      }
    }
  }
  const double seconds = BenchSeconds() - start;
  jMemFree(cell);
  *inked = count;
  return seconds;
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string folder = std::string(temp) + "quorvel_bench";
  CreateDirectoryA(folder.c_str(), NULL);
  const std::string source = folder + "\\bench_source.bmp";
  std::vector<uint8_t> cmyk;
  if (!MakeSource(source, &cmyk)) {
    printf("could not write the source image %s\n", source.c_str());
    return 1;
  }
  SeparatorSettings settings;
  char program[MAX_PATH] = "";
  GetModuleFileNameA(NULL, program, sizeof program);
  SeparatorSettingsInit(&settings, program);
  snprintf(settings.separationFolder, sizeof settings.separationFolder, "%s", folder.c_str());
  settings.screening.resolution = kOutDpi;
  settings.screening.lines = 60;
  // Multiplying before dividing keeps the integers exact: 3000 * 600 / 300 = 6000.
  const int wo = kWidth * kOutDpi / kDpi, ho = kHeight * kOutDpi / kDpi;

  // The whole call is timed, whereas Reference leaves its own setup out of its time.
  const double start = BenchSeconds();
  const int ok = SeparatePlates(&settings, source.c_str(), NULL);
  const double separation = BenchSeconds() - start;
  uint64_t inked = 0;
  const double reference = Reference(cmyk, wo, ho, &inked);
  // The files are deleted before the result is checked, so a failed separation is tidied up too.
  // They go before the folder because RemoveDirectoryA removes only an empty one.
  for (int p = 0; p < 4; ++p) DeleteFileA(settings.screening.platePaths[p]);
  DeleteFileA(source.c_str());
  RemoveDirectoryA(folder.c_str());
  // Reference returns 0 when it gets no screen cell, and that value must not reach the divisions
  // below.
  if (!ok || reference <= 0) {
    printf("separation failed\n");
    return 1;
  }
  // Counts the dots of all four plates: 6000 * 4000 * 4 = 96 million.
  const double pixels = (double)wo * ho * 4;
  printf("separation of %dx%d into 4 plates of %dx%d: %.3f s (%.1f Mdots/s)\n", kWidth, kHeight, wo, ho, separation,
         pixels / separation / 1e6);
  printf("plain reference loop (unrotated cell, no files):  %.3f s (%.1f Mdots/s)\n", reference,
         pixels / reference / 1e6);
  // Above 1, the separation took longer than the reference loop.
  printf("ratio separation / reference: %.2f\n", separation / reference);
  return 0;
}
