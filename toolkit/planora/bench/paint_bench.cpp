// Painting benchmark of the layout preview: a 1200 x 800 picture with
// rulers, 40 guides, 20 frames and 200 placed bitmaps (four of them
// repeated in rows), drawn with jPreviewDrawBuffer and through WM_PAINT.
// Prints pictures per second.
#include <stdio.h>
#include "planora.h"
#include "dib_section.h"
#include "bench_clock.h"

namespace {

const int kWidth = 1200, kHeight = 800;

// Returns NULL if the bitmap cannot be created; the loop condition then keeps bits from being
// touched. The unsigned product wraps, and its odd factor gives every pixel a different value.
HBITMAP Image(int w, int h) {
  uint32_t *bits = NULL;
  HBITMAP b = CreateDib32(NULL, w, h, &bits);
  for (int i = 0; b && i < w * h; ++i) bits[i] = (uint32_t)(i * 2654435761u);
  return b;
}

// Both count and seconds are divisors and must not be zero. 50 pictures in 0.25 s print as 5.00 ms
// each and 200.0 pictures/s.
void Report(const char *what, int count, double seconds) {
  printf("%-34s %6d pictures  %8.2f ms each  %8.1f pictures/s\n", what, count, seconds * 1000 / count,
         count / seconds);
}

}  // namespace

int main() {
  HWND host = BenchHost(kWidth, kHeight);
  HWND preview = jCreatePreviewWindowEx(0, WS_VISIBLE, host, 1, GetModuleHandleA(NULL));
  if (!preview) {
    printf("no preview window\n");
    return 1;
  }
  SetWindowPos(preview, NULL, 0, 0, kWidth, kHeight, SWP_NOZORDER);
  jPreviewSetDomain(preview, 0, 0, 1000, 700);
  HBITMAP image = Image(256, 192);
  for (int i = 0; i < 200; ++i) {
    float x = (float)(i % 20) * 50, y = (float)(i / 20) * 70;
    // A grid of 20 columns by 10 rows fills the 1000 x 700 sheet; the last image starts at (950,
    // 630). Indices 0, 50, 100 and 150 get 12 copies.
    BitmapAlign a = {x, y + 60, x + 45, y + 60, x, y, i % 50 == 0 ? 12 : 1, 2, 2, 500, 0};
    jPreviewAppendBitmap(preview, image, &a);
  }
  DeleteObject(image);
  for (int i = 0; i < 20; ++i) {
    jPreviewAppendXGuide(preview, i * 50.0f);
    jPreviewAppendYGuide(preview, i * 35.0f);
    jPreviewAppendFrame(preview, i * 45.0f, i * 30.0f, i * 45.0f + 120, i * 30.0f + 80, 1);
  }
  jPreviewSetBitmapSelectFlag(preview, 7, 2);
  jPreviewFitScopeToArea(preview, 0, 0, 1000, 700, 10);

  HDC screen = GetDC(preview);
  HDC memory = CreateCompatibleDC(screen);
  // Made from the screen context because a new memory context holds a monochrome bitmap, and a
  // bitmap compatible with that would be monochrome too.
  HBITMAP target = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ old = SelectObject(memory, target);
  const int kRounds = 50;
  double t0 = BenchSeconds();
  for (int i = 0; i < kRounds; ++i) jPreviewDrawBuffer(preview, memory);
  Report("jPreviewDrawBuffer, 200 bitmaps", kRounds, BenchSeconds() - t0);
  t0 = BenchSeconds();
  for (int i = 0; i < kRounds; ++i) {
    // UpdateWindow sends WM_PAINT directly, without a message loop, but only if something is
    // invalid; without this call the round would paint nothing.
    InvalidateRect(preview, NULL, FALSE);
    UpdateWindow(preview);
  }
  Report("WM_PAINT, 200 bitmaps", kRounds, BenchSeconds() - t0);
  // Guides and frames remain, so comparing the last run with the first shows what the bitmaps
  // cost.
  jPreviewClearBitmap(preview);
  t0 = BenchSeconds();
  for (int i = 0; i < kRounds; ++i) jPreviewDrawBuffer(preview, memory);
  Report("jPreviewDrawBuffer, no bitmaps", kRounds, BenchSeconds() - t0);
  // A bitmap cannot be deleted while selected into a context, so the old one goes back first.
  SelectObject(memory, old);
  DeleteObject(target);
  DeleteDC(memory);
  ReleaseDC(preview, screen);
  DestroyWindow(host);
  return 0;
}
