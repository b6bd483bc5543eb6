// Throughput of the EPS saver (pixel bytes written as hex lines) and of the
// loader (rows of a page rendered by the interpreter and handed over band by
// band), timed with the benchmark clock; and what the rows of a page
// read through the loader host cost beside the interpreter's own rendering
// of the same page in the same run: gs alone, its page image written into a
// pipe that a plain reader drains (the interpreter's own work), and gs alone
// writing nothing (its rendering only).
#include "plugin_test_util.h"
#include "pixorb.h"
#include "unixrun.h"
#include "base.h"
#include "bench_clock.h"

#include <stdio.h>

namespace {

// An A4 EPS page of colour bands `band` points high and a line of text;
// its path.
std::string WriteA4Page(const PrivateFolder &folder, const char *name, int band) {
  std::string path = folder.File(name);
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return path;
  fprintf(f,
          "%%!PS-Adobe-3.0 EPSF-3.0\n%%%%BoundingBox: 0 0 595 842\n"
          "0 1 40 { dup 0.025 mul 1 exch sub 0.3 0.6 setrgbcolor %d mul 0 exch 595 %d rectfill } for\n"
          "/Helvetica findfont 48 scalefont setfont 0 setgray 50 400 moveto (Print production) show showpage\n",
          band, band);
  fclose(f);
  return path;
}

void BenchSaver(PluginLib &eps, const PrivateFolder &folder) {
  const int width = 2480, height = 3508;   // A4 at 300 dpi
  std::vector<std::vector<uint8_t>> rows(1, std::vector<uint8_t>((size_t)width * 3));
  for (size_t i = 0; i < rows[0].size(); ++i) rows[0][i] = (uint8_t)(i * 7);
  std::string path = folder.File("bench.eps");
  ImageInstanceHeader *s = eps.svCreateInstance(path.c_str());
  s->width = width, s->height = height, s->xResolution = s->yResolution = 300, s->colorSpace = IMGCS_BGR;
  double start = BenchSeconds();
  eps.svOpenImage(s);
  for (int y = 0; y < height; ++y) eps.svWriteImageBits(s, y, rows[0].data());
  eps.svClose(s);
  double t = BenchSeconds() - start;
  printf("saver: %d x %d BGR in %.3f s, %.1f MB/s of pixels\n", width, height, t, width * 3.0 * height / t / 1e6);
}

void BenchLoader(PluginLib &eps, const PrivateFolder &folder) {
  std::string path = WriteA4Page(folder, "page.eps", 15);
  double start = BenchSeconds();
  // A4 at 300 dpi.
  HREGS store = jRegsOpen(folder.File("options.rgs").c_str());
  jRegsOpenDirectory(store, "\\PIXORB_EPS");
  jRegsSetKey(store, "DPI_X", "300");
  jRegsSetKey(store, "DPI_Y", "300");
  typedef int (*SetupFunc)(ImageInstanceHeader *, void *);
  SetupFunc setup = reinterpret_cast<SetupFunc>(reinterpret_cast<void *>(GetProcAddress(eps.module, "jImgLD_Setup")));
  ImageInstanceHeader *h = eps.ldCreateInstance(path.c_str());
  if (h && (setup(h, store) != 1 || eps.ldOpenImage(h) != 1)) {
    eps.ldClose(h);
    h = NULL;
  }
  jRegsClose(store);
  if (!h) {
    printf("loader: the page could not be opened\n");
    return;
  }
  double opened = BenchSeconds() - start;
  std::vector<uint8_t> band((size_t)h->bytesPerRow * 64);
  int rows = 0;
  for (int y = 0; y < h->height; y += 64) rows += eps.ldReadImageBits(h, y, std::min(h->height, y + 64), band.data());
  double t = BenchSeconds() - start;
  eps.ldClose(h);
  printf("loader: %d x %d at %d dpi, open %.3f s, all %d rows %.3f s, %.1f MB/s of rows after the open\n", h->width,
         h->height, h->xResolution, opened, rows, t, (double)rows * h->bytesPerRow / (t - opened) / 1e6);
}

// An A4 page at 600 dpi (4961 x 7016 RGB rows): the interpreter alone, then
// every row through jPixorb_ReadImage.
void BenchHostRows(const PrivateFolder &folder) {
  std::string path = WriteA4Page(folder, "a4.eps", 20);
  std::string unixPath;
  if (!UnixPathOf(path.c_str(), &unixPath)) return;
  UnixRunOptions options;
  options.folder = folder.Path();
  std::string gs = "gs -dSAFER -dBATCH -dNOPAUSE -dQUIET -dEPSCrop -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -r600 "
                   "-sDEVICE=ppmraw ";
  double start = BenchSeconds();
  int status = UnixRun({"sh", "-c", gs + "-sOutputFile=- " + UnixQuote(unixPath) + " | cat >/dev/null"}, options);
  double gsAlone = BenchSeconds() - start;
  start = BenchSeconds();
  if (status == 0) status = UnixRun({"sh", "-c", gs + "-sOutputFile=/dev/null " + UnixQuote(unixPath)}, options);
  double gsRenderOnly = BenchSeconds() - start;
  if (status != 0) {
    printf("host rows: gs failed (%d)\n", status);
    return;
  }
  HREGS store = jRegsOpen(folder.File("a4.rgs").c_str());
  jRegsOpenDirectory(store, "\\PIXORB_EPS");
  jRegsSetKey(store, "DPI_X", "600");
  jRegsSetKey(store, "DPI_Y", "600");
  jRegsSetKey(store, "COLORMODE", "0");
  start = BenchSeconds();
  PixorbImage *image = jPixorb_CreateInstance(path.c_str());
  bool ok = image && jPixorb_Setup(image, store) && jPixorb_OpenImage(image);
  jRegsClose(store);
  double opened = BenchSeconds() - start;
  int height = ok ? jPixorb_GetImageHeight(image) : 0, rows = 0;
  std::vector<uint8_t> row(ok ? (size_t)jPixorb_GetImageLength(image) : 0);
  for (int y = 0; y < height; ++y) rows += jPixorb_ReadImage(image, y, row.data()) ? 1 : 0;
  double total = BenchSeconds() - start;
  int width = ok ? jPixorb_GetImageWidth(image) : 0;
  if (image) jPixorb_Close(image);
  if (!ok || rows != height) {
    printf("host rows: the page could not be read (%d of %d rows)\n", rows, height);
    return;
  }
  printf("host rows: %d x %d at 600 dpi; gs alone %.3f s (%.3f s writing nothing); open %.3f s, all rows %.3f s "
         "through the host\n",
         width, height, gsAlone, gsRenderOnly, opened, total);
  printf("host rows: the rows cost %.1f %% of the interpreter's own render time (%.3f s beyond it)\n",
         100.0 * (total - gsAlone) / gsAlone, total - gsAlone);
}

}  // namespace

int main() {
  PluginLib eps("Pixorb_Eps.dll");
  PrivateFolder folder;
  if (!eps.module || !folder.Ok()) return 1;
  BenchSaver(eps, folder);
  if (UnixIsWine()) {
    BenchLoader(eps, folder);
    BenchHostRows(folder);
  }
  return 0;
}
