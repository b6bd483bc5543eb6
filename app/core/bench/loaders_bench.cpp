// Source loaders benchmark: the thumbnail of a large image (6000 x 4000;
// RGB and CMYK saved as BMP, RGB as PNG, through the loader host) sampled
// into at most 1000 x 1000 pixels by ImageRenderBitmap, against the plain
// loop that reads every row of the same image through the loader host. A
// ratio of 1 means the thumbnail costs what reading the image once costs.
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "bench_clock.h"
#include "pixorb.h"
#include "source_loaders.h"

namespace {

bool SaveImage(const char *path, int width, int height, int space) {
  PixorbSaver *saver = jImgSaver_CreateInstance(path);
  if (!saver) return false;
  jImgSaver_SetImageWidth(saver, width);
  jImgSaver_SetImageHeight(saver, height);
  jImgSaver_SetColorSpace(saver, space);
  jImgSaver_SetResolution(saver, 300, 300);
  bool ok = jImgSaver_OpenImage(saver) != 0;
  int bytes = space == IMGCS_CMYK ? 4 : 3;
  std::vector<uint8_t> row((size_t)width * bytes);
  for (int y = 0; y < height && ok; ++y) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = (uint8_t)(i * 7 + y * 3);
    ok = jImgSaver_WriteImage(saver, y, row.data()) != 0;
  }
  return jImgSaver_Close(saver) && ok;
}

// Every row read once: the reference.
double ReadWhole(const char *path) {
  double start = BenchSeconds();
  PixorbImage *image = jPixorb_Open(path);
  if (!image) return -1;
  std::vector<uint8_t> row((size_t)jPixorb_GetImageWidth(image) * 4);
  unsigned sum = 0;
  for (int y = 0, h = jPixorb_GetImageHeight(image); y < h; ++y) {
    if (!jPixorb_ReadImage(image, y, row.data())) return -1;
    sum += row[(size_t)y % row.size()];
  }
  jPixorb_Close(image);
  volatile unsigned keep = sum;
  (void)keep;
  return BenchSeconds() - start;
}

double Thumbnail(const char *path, HDC dc, int *width, int *height) {
  double start = BenchSeconds();
  HBITMAP bitmap = ImageRenderBitmap(NULL, NULL, dc, path, 1000, 1000);
  double seconds = BenchSeconds() - start;
  if (!bitmap) return -1;
  BITMAP bm;
  GetObjectA(bitmap, sizeof bm, &bm);
  *width = bm.bmWidth;
  *height = bm.bmHeight;
  DeleteObject(bitmap);
  return seconds;
}

}  // namespace

int main() {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  const int kWidth = 6000, kHeight = 4000, kRuns = 3;
  HDC screen = GetDC(NULL);
  HDC dc = CreateCompatibleDC(screen);
  int result = 0;
  struct Kind {
    const char *name;
    int space;
    const char *extension;
  } kinds[] = {{"RGB BMP", IMGCS_RGB, ".bmp"}, {"CMYK BMP", IMGCS_CMYK, ".bmp"}, {"RGB PNG", IMGCS_RGB, ".png"}};
  for (const Kind &k : kinds) {
    std::string path = std::string(folder) + "loaders_bench_" + std::to_string(k.space) + k.extension;
    if (!SaveImage(path.c_str(), kWidth, kHeight, k.space)) {
      printf("%s: the image could not be saved\n", k.name);
      result = 1;
      continue;
    }
    double reference = 1e30, measured = 1e30;
    int w = 0, h = 0;
    for (int run = 0; run < kRuns; ++run) {
      double r = ReadWhole(path.c_str()), m = Thumbnail(path.c_str(), dc, &w, &h);
      if (r < 0 || m < 0) {
        result = 1;
        break;
      }
      if (r < reference) reference = r;
      if (m < measured) measured = m;
    }
    DeleteFileA(path.c_str());
    if (result) {
      printf("%s: the image could not be read\n", k.name);
      continue;
    }
    printf("%s %d x %d -> thumbnail %d x %d: %.3f s, every row read: %.3f s, ratio %.2f\n", k.name, kWidth, kHeight,
           w, h, measured, reference, measured / reference);
  }
  DeleteDC(dc);
  ReleaseDC(NULL, screen);
  return result;
}
