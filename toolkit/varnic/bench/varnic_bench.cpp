// Throughput of the toolkit's per-pixel work: the shadow's alpha picture
// and the tiled background. Prints megapixels per second.
#include <windows.h>
#include <stdio.h>
#include "bench_clock.h"
#include <vector>
#include "varnic_internal.h"

// Times two painting jobs over fixed round counts and divides the pixels covered by the elapsed
// seconds. The shadow is computed into one memory buffer that each round overwrites, while the
// tiled bar is painted through GDI into a memory bitmap, so neither result is shown.
int main() {
  const int width = 1936, height = 1096, rounds = 50;
  std::vector<uint32_t> pixels((size_t)width * height);
  const int radii[4] = {12, 12, 12, 12};
  double start = BenchSeconds();
  for (int i = 0; i < rounds; ++i)
    ShadowPixels(pixels.data(), width, height, 1.0f, 8, radii, RGB(0, 0, 0));
  double seconds = BenchSeconds() - start;
  printf("shadow pixels: %d x %d, %d rounds: %.1f Mpixel/s\n", width, height, rounds,
         (double)width * height * rounds / seconds / 1e6);

  // Tiling a 4 x 24 image across a 1920 x 24 bar.
  HDC screen = GetDC(NULL);
  HDC memory = CreateCompatibleDC(screen);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that would be monochrome too.
  HBITMAP target = CreateCompatibleBitmap(screen, 1920, 24);
  HBITMAP tile = CreateCompatibleBitmap(screen, 4, 24);
  SelectObject(memory, target);
  DesignBackground background = {RGB(238, 238, 238), {tile, 4, 24}, 3, 0, 1};
  RECT client = {0, 0, 1920, 24};
  const int paints = 200;
  start = BenchSeconds();
  for (int i = 0; i < paints; ++i) PaintBackground(memory, &client, &background, NULL, true);
  seconds = BenchSeconds() - start;
  printf("tiled background: 1920 x 24, %d paints: %.1f Mpixel/s\n", paints,
         1920.0 * 24 * paints / seconds / 1e6);
  // The DC goes first because target is still selected into it.
  DeleteDC(memory);
  DeleteObject(target);
  DeleteObject(tile);
  ReleaseDC(NULL, screen);
  return 0;
}
