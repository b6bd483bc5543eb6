// Painting benchmark of the small preview: a 1200 x 800 window showing a
// sheet tiled with a 64 x 48 image (about 1,000 tiles, alternately
// mirrored, overlapping by a negative step), painted through WM_PAINT.
// Prints pictures and tiles per second.
#include <stdio.h>
#include "glimpet.h"
#include "bench_clock.h"

namespace {

const int kWidth = 1200, kHeight = 800;

}  // namespace

int main() {
  HWND host = BenchHost(kWidth, kHeight);
  HWND preview = jCreatePreviewWindowEx(0, host, 1, GetModuleHandleA(NULL));
  if (!preview) {
    printf("no preview window\n");
    return 1;
  }
  SetWindowPos(preview, NULL, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
  HDC screen = GetDC(preview);
  HBITMAP image = CreateCompatibleBitmap(screen, 64, 48);
  ReleaseDC(preview, screen);
  jPreviewSetDomain(preview, 0, 0, 1000, 700);
  // Tiles of 32 x 24 units, overlapping by 1 unit: 32 columns, 30 rows.
  BitmapAlign a = {0, 700, 32, 700, 0, 676, -1, -1, -1, 1000, 700, 1};
  if (jPreviewAppendBitmap(preview, image, &a) != 0) {
    printf("placement refused\n");
    return 1;
  }
  DeleteObject(image);
  jPreviewFitScopeToArea(preview, 0, 0, 1000, 700, 10);
  const int kRounds = 50, kTiles = 32 * 30;
  double t0 = BenchSeconds();
  for (int i = 0; i < kRounds; ++i) {
    InvalidateRect(preview, NULL, FALSE);
    UpdateWindow(preview);
  }
  double seconds = BenchSeconds() - t0;
  printf("WM_PAINT, tiled fill of %d tiles   %6d pictures  %8.2f ms each  %10.0f tiles/s\n", kTiles, kRounds,
         seconds * 1000 / kRounds, kRounds * kTiles / seconds);
  DestroyWindow(host);
  return 0;
}
