// Rasterize benchmark: a drawing context of a few thousand paths and a
// hundred placed images on an A3 page at 600 dpi rendered into bands the
// size the printer driver asks for; a layout of many placed images turned
// into page images; a PostScript page rendered at 600 dpi when the
// PostScript loader and its interpreter are at hand. Prints throughput
// and the peak memory of the process.
#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "device.h"
#include "bench_clock.h"
#include "imbrel.h"
#include "pixorb.h"
#include "rasterize.h"

namespace {

// The process's peak memory so far (the larger of the peak working set and
// the peak committed bytes).
double PeakMegabytes() {
  // The counters cover the process since its start, so each benchmark's figure includes the ones
  // run before it and cannot be lower than theirs.
  PROCESS_MEMORY_COUNTERS counters;
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  static SIZE_T peak = 0;
  SIZE_T now = counters.PeakWorkingSetSize > counters.PeakPagefileUsage ? counters.PeakWorkingSetSize
                                                                        : counters.PeakPagefileUsage;
  if (now > peak) peak = now;
  return peak / 1048576.0;
}

// Writes a w by h RGB test picture whose red and blue depend on seed, so that files made with
// different seeds differ. Rows go out in ascending order, and the first failed write ends the
// loop.
bool SavePng(const char *path, int w, int h, int seed) {
  PixorbSaver *saver = jImgSaver_CreateInstance(path);
  if (!saver) return false;
  jImgSaver_SetImageWidth(saver, w);
  jImgSaver_SetImageHeight(saver, h);
  jImgSaver_SetColorSpace(saver, IMGCS_RGB);
  jImgSaver_SetResolution(saver, 300, 300);
  bool ok = jImgSaver_OpenImage(saver) != 0;
  std::vector<uint8_t> row((size_t)w * 3);
  for (int y = 0; y < h && ok; ++y) {
    for (int x = 0; x < w; ++x) {
      // The cast wraps at 256, which turns the row into a repeating ramp.
      row[3 * x] = (uint8_t)(x + seed);
      row[3 * x + 1] = (uint8_t)(y * 2);
      row[3 * x + 2] = (uint8_t)(seed * 40);
    }
    ok = jImgSaver_WriteImage(saver, y, row.data()) != 0;
  }
  // Close stands on the left of the && so that the saver is released even when a row failed.
  return jImgSaver_Close(saver) && ok;
}

void BenchContext() {
  // Dots per millimetre, about 23.62; the coordinates below are millimetres on a 297 by 420 page.
  const double dots = 600 / 25.4;
  const float pageW = 297, pageH = 420;
  HGDC gdc = jGdcOpen();
  jGdcSetup(gdc, dots, dots);
  // A fixed seed makes runs with the same C library draw the same paths, so their timings can be
  // compared.
  srand(7);
  const int kPaths = 3000;
  for (int i = 0; i < kPaths; ++i) {
    float x = (float)(rand() % 280), y = (float)(rand() % 400);
    float s = 2 + (float)(rand() % 15);
    // Odd paths are filled in RGB and even ones in CMYK, so both kinds of colour are part of the
    // measurement. The multiplication spreads the few bits of rand over all 32, wrapping as
    // unsigned arithmetic may.
    jGdcSetFillColorEx(gdc, i % 2 ? RENDCOL_RGB : RENDCOL_CMYK, (uint32_t)rand() * 2654435761u, 0);
    jGdcSetPenColor(gdc, (uint32_t)rand());
    jGdcSetPenWidth(gdc, 0.3f);
    jGdcBeginPath(gdc, -1);
    jGdcMoveTo(gdc, x, y);
    // With s between 2 and 16 the control points can leave the page, as y - s does for a small y,
    // so clipping is exercised too.
    GdcPoint curve[3] = {{x + s, y + s * 2}, {x + s * 2, y - s}, {x + s * 2, y + s}};
    jGdcBez3To(gdc, curve, 3);
    jGdcLineTo(gdc, x, y + s);
    jGdcClosePath(gdc);
    // Two of three paths use the winding rule with a stroke; every third uses the alternate rule
    // without the stroke flag.
    jGdcEndPath(gdc, i % 3 ? GDC_PATH_WINDING | GDC_PATH_STROKE : GDC_PATH_ALTERNATE);
  }
  const int kImages = 100;
  SavePng("bench_place.png", 600, 400, 1);
  for (int i = 0; i < kImages; ++i) {
    // A grid of 10 by 10 placements of the same file; the last one ends at 286 by 386 and so still
    // lies on the page.
    float x = (float)(i % 10) * 29, y = (float)(i / 10) * 41;
    jGdcDrawImageFileEx(gdc, "bench_place.png", nullptr, x, y, x + 25, y + 17);
  }
  int width = (int)(pageW * dots), height = (int)(pageH * dots);
  // At 7015 pixels across this gives 10000000 / 28060 = 356 rows, so the 9921 rows of the page
  // need 28 bands, the last with 309 rows.
  int bandRows = 10000000 / (width * 4);
  std::vector<GdcPixel> band((size_t)width * bandRows);
  double start = BenchSeconds();
  int bands = 0;
  // Bands run from the top of the page down to 0, with y growing upwards. The last band is clamped
  // at 0, and the one buffer is reused for all of them.
  for (int top = height; top > 0; top -= bandRows, ++bands) {
    int bottom = top - bandRows < 0 ? 0 : top - bandRows;
    jGdcDraw(gdc, band.data(), 0, bottom, width, top, RENDCOL_CMYK);
  }
  double seconds = BenchSeconds() - start;
  printf("context: %d paths + %d placed images, A3 at 600 dpi (%d x %d = %.1f Mpixels), %d bands of %d rows\n",
         kPaths, kImages, width, height, width * (double)height / 1e6, bands, bandRows);
  printf("  %.2f s, %.1f bands/s, %.1f Mpixels/s, peak memory %.0f MB\n", seconds, bands / seconds,
         width * (double)height / 1e6 / seconds, PeakMegabytes());
  jGdcClose(gdc);
  DeleteFileA("bench_place.png");
}

void BenchLayout() {
  CreateDirectoryA("bench_layout", nullptr);
  // 200 placements share 20 files, ten uses each, so the run shows what rendering each source once
  // is worth.
  const int kSources = 20, kPlacements = 200;
  for (int i = 0; i < kSources; ++i) {
    char name[64];
    snprintf(name, sizeof name, "bench_layout\\img%02d.png", i);
    SavePng(name, 1200, 800, i);
  }
  std::string text = "<MULTI_ALIGNMENT>\r\n    PAPER = 0,0,297,420\r\n";
  for (int i = 0; i < kPlacements; ++i) {
    char item[400];
    // Ten columns and twenty rows; the last row starts at 399 and ends at 416, inside the 420 of
    // the paper.
    float x = (float)(i % 10) * 29, y = (float)(i / 10) * 21;
    // Three corners are enough to place an image: left top, right top and left bottom, with y + 17
    // as the upper edge.
    snprintf(item, sizeof item,
             "    <P%d>\r\n        FILE = @img%02d.png\r\n        LTX = %g\r\n        LTY = %g\r\n"
             "        RTX = %g\r\n        RTY = %g\r\n        LBX = %g\r\n        LBY = %g\r\n    </P%d>\r\n",
             i, i % kSources, x, y + 17, x + 25, y + 17, x, y, i);
    text += item;
  }
  text += "</MULTI_ALIGNMENT>\r\n";
  // Binary mode keeps the \r\n pairs already in the text from being expanded again.
  FILE *f = fopen("bench_layout\\layout.maf", "wb");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  double start = BenchSeconds();
  int ok = jRasterizeSimplifyMafElems("bench_layout\\layout.maf", "bench_layout\\new.maf", 297, 420, 600, 600, 2,
                                      nullptr, nullptr);
  double seconds = BenchSeconds() - start;
  // Counts the pixels of the 20 sources, 19.2 million in all, and not those of the page images
  // written.
  double mpixels = kSources * 1200.0 * 800 / 1e6;
  printf("layout: %d placements of %d images (1200 x 800), result %d\n", kPlacements, kSources, ok);
  printf("  %.2f s, %.1f page images/s, %.1f Mpixels/s, peak memory %.0f MB\n", seconds, kSources / seconds,
         mpixels / seconds, PeakMegabytes());
  // RemoveDirectoryA needs an empty folder, so everything in it goes first, including the files
  // the layout call made. The entries . and .. are found too, but DeleteFileA does not delete
  // directories.
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA("bench_layout\\*", &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      DeleteFileA((std::string("bench_layout\\") + found.cFileName).c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  RemoveDirectoryA("bench_layout");
}

void BenchPostScript() {
  // The bounding box of 595 by 842 points is an A4 page, matching the 210 by 297 passed below. The
  // page holds one filled rectangle and 101 thick lines.
  const char *eps =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 595 842\n"
      "1 0 0 setrgbcolor 50 50 495 742 rectfill\n"
      "0 0 1 setrgbcolor 10 setlinewidth 0 1 100 { 5 mul 50 add dup 100 moveto 400 lineto } for stroke\n"
      "showpage\n";
  FILE *f = fopen("bench_page.eps", "wb");
  fputs(eps, f);
  fclose(f);
  HREGS store = jRegsOpen("@bench_rasterize");
  // Cleared before the clock starts, so that settings kept from an earlier run do not affect this
  // one.
  jRegsClear(store);
  double start = BenchSeconds();
  int ok = jRasterizeCreateBitmap("bench_page.eps", "bench_page.kxb", 210, 297, 600, 600, 2, store, 0, 0, 1, nullptr);
  double seconds = BenchSeconds() - start;
  jRegsClose(store);
  if (!ok) {
    printf("PostScript: not rendered (no PostScript loader or interpreter here)\n");
  } else {
    // The call returns only success or failure, so the pixel count is read back from the file it
    // wrote; 0 is printed if that file cannot be opened.
    PixorbImage *image = jPixorb_Open("bench_page.kxb");
    double mpixels = image ? jPixorb_GetImageWidth(image) * (double)jPixorb_GetImageHeight(image) / 1e6 : 0;
    if (image) jPixorb_Close(image);
    printf("PostScript: A4 page at 600 dpi, %.1f Mpixels\n  %.2f s, %.1f Mpixels/s, peak memory %.0f MB\n", mpixels,
           seconds, mpixels / seconds, PeakMegabytes());
  }
  DeleteFileA("bench_page.eps");
  DeleteFileA("bench_page.kxb");
}

}  // namespace

int main() {
  jImbrel_ScanFtype();
  BenchContext();
  BenchLayout();
  BenchPostScript();
  return 0;
}
