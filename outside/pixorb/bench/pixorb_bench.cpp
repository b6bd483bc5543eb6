// Page images through the loader host: writes and reads a large .kxb, BMP
// and PNG (5,000 x 7,000 pixels unless given as arguments) and prints the
// throughput in megapixels per second.
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "pixorb.h"
#include "bench_clock.h"

namespace {

struct Format {
  const char *name;
  const char *file;
  int colorSpace;
  // Sizes the row handed to the saver, so it has to agree with colorSpace: 3 for BGR and RGB, 4
  // for CMYK.
  int bytesPerPixel;
};

bool Write(const Format &f, int width, int height, double *seconds) {
  std::vector<uint8_t> row((size_t)width * f.bytesPerPixel);
  // The pattern is filled in before the clock starts and is not part of the timing.
  for (size_t i = 0; i < row.size(); ++i) row[i] = (uint8_t)(i * 7);
  double start = BenchSeconds();
  PixorbSaver *saver = jImgSaver_CreateInstance(f.file);
  if (!saver) return false;
  // The chain stops at the first failing call, and size, colour space and resolution are set
  // before the image is opened.
  bool ok = jImgSaver_SetImageWidth(saver, width) && jImgSaver_SetImageHeight(saver, height) &&
            jImgSaver_SetColorSpace(saver, f.colorSpace) && jImgSaver_SetResolution(saver, 720, 720) &&
            jImgSaver_OpenImage(saver);
  for (int r = 0; ok && r < height; ++r) {
    // Flips bits in one byte per row. The buffer is reused, so earlier changes stay in the
    // following rows.
    row[(size_t)r % row.size()] ^= 0x5a;   // rows differ a little, as on a page
    ok = jImgSaver_WriteImage(saver, r, row.data()) != 0;
  }
  // Close stands first so that it runs even after a failed write; its time and its result both
  // count.
  ok = jImgSaver_Close(saver) && ok;
  *seconds = BenchSeconds() - start;
  return ok;
}

bool Read(const Format &f, double *seconds, uint32_t *sum) {
  double start = BenchSeconds();
  PixorbImage *image = jPixorb_Open(f.file);
  if (!image) return false;
  int height = jPixorb_GetImageHeight(image);
  // The row length comes from the opened image, not from the Format record.
  std::vector<uint8_t> row((size_t)jPixorb_GetImageLength(image));
  bool ok = true;
  for (int r = 0; ok && r < height; ++r) {
    ok = jPixorb_ReadImage(image, r, row.data()) != NULL;
    *sum += row[(size_t)r % row.size()];
  }
  jPixorb_Close(image);
  *seconds = BenchSeconds() - start;
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  int width = argc > 1 ? atoi(argv[1]) : 5000;
  int height = argc > 2 ? atoi(argv[2]) : 7000;
  // atoi gives 0 for text that is not a number, so that ends here as well.
  if (width <= 0 || height <= 0) {
    fprintf(stderr, "usage: pixorb_bench [width height]\n");
    return 2;
  }
  const Format formats[] = {
      {".kxb BGR 24-bit", "pixorb_bench.kxb", IMGCS_BGR, 3},
      {".kxb CMYK 32-bit", "pixorb_bench_cmyk.kxb", IMGCS_CMYK, 4},
      {"BMP BGR 24-bit", "pixorb_bench.bmp", IMGCS_BGR, 3},
      {"PNG RGB 24-bit", "pixorb_bench.png", IMGCS_RGB, 3},
  };
  // The cast makes the product a double, so large sizes do not overflow int. The default is 35.0
  // megapixels; written in half a second, that prints 70.0.
  double megapixels = (double)width * height / 1e6;
  printf("%d x %d pixels (%.1f megapixels)\n", width, height, megapixels);
  printf("%-18s %12s %12s\n", "format", "write MP/s", "read MP/s");
  uint32_t sum = 0;
  int status = 0;
  for (const Format &f : formats) {
    double written = 0, read = 0;
    // A failed write skips the read, and a failed format does not stop the others but makes the
    // exit status 1.
    if (!Write(f, width, height, &written) || !Read(f, &read, &sum)) {
      printf("%-18s failed\n", f.name);
      status = 1;
    } else {
      printf("%-18s %12.1f %12.1f\n", f.name, megapixels / written, megapixels / read);
    }
    DeleteFileA(f.file);
  }
  // Sums one byte of each row read, over all formats, so the data read has an effect on the
  // output.
  printf("(check %u)\n", (unsigned)sum);
  return status;
}
