// Throughput of the toolkit's per-pixel work: the shadow's alpha picture
// and the tiled background. Prints megapixels per second.
#include <windows.h>
#include <stdio.h>
#include <vector>
#include "varnic_internal.h"

namespace {

double Seconds(LARGE_INTEGER start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return (double)(now.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
}

}  // namespace

int main() {
  const int width = 1936, height = 1096, rounds = 50;
  std::vector<uint32_t> pixels((size_t)width * height);
  const int radii[4] = {12, 12, 12, 12};
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < rounds; ++i)
    ShadowPixels(pixels.data(), width, height, 1.0f, 8, radii, RGB(0, 0, 0));
  double seconds = Seconds(start);
  printf("shadow pixels: %d x %d, %d rounds: %.1f Mpixel/s\n", width, height, rounds,
         (double)width * height * rounds / seconds / 1e6);

  // Tiling a 4 x 24 image across a 1920 x 24 bar.
  HDC screen = GetDC(NULL);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, 1920, 24);
  HBITMAP tile = CreateCompatibleBitmap(screen, 4, 24);
  SelectObject(memory, target);
  DesignBackground background = {RGB(238, 238, 238), {tile, 4, 24}, 3, 0, 1};
  RECT client = {0, 0, 1920, 24};
  const int paints = 200;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < paints; ++i) PaintBackground(memory, &client, &background, NULL, true);
  seconds = Seconds(start);
  printf("tiled background: 1920 x 24, %d paints: %.1f Mpixel/s\n", paints,
         1920.0 * 24 * paints / seconds / 1e6);
  DeleteDC(memory);
  DeleteObject(target);
  DeleteObject(tile);
  ReleaseDC(NULL, screen);
  return 0;
}
