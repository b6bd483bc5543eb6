// Throughput of the whole print pipeline: an A4 page at 600 dpi (4960 x
// 7015 dots) drawn on a print device and printed through Device, the
// plug-in and SPOOL to a file, as flat colour and as a placed photograph,
// error-diffused and dot-screened. Then the share of each stage of the
// band loop, timed alone on the same page: rendering the bands, colour of
// the rows, screening, compression and spooling.
//
// First, two figures of a job's set-up and of a whole document page:
//   - the machine lookup (a count and a fill call, as a job makes them) in
//     a folder of ten driver plug-ins beside other DLLs;
//   - a two-photograph colour PDF page (made here with gs from PostScript)
//     printed through Device, the plug-in and SPOOL to a file, the PDF drawn
//     through the loader host, as a multiple of gs -r600 -sDEVICE=bitcmyk on
//     the same page.
// "--job" stops after these two. "--document [rounds]" prints only a 4-page
// PDF through Device, every page drawn with its page number, against gs on
// the same PDF, interleaved round by round; "--lookup" only the machine
// lookup; "--diffusion [rounds]" only the error-diffusion pages (flat
// colour and placed photograph), each round the default threads and then
// one thread, with the medians. Pages are printed with the band loop's
// helper threads and with every step on the printing thread
// (HV527KZ_BAND_THREADS=1), the better of two each.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hv527kz_internal.h"
#include "bench_clock.h"
#include "pixorb.h"
#include "unixrun.h"

namespace {

const float kWidthMm = 210, kHeightMm = 297;

std::string Folder() {
  char path[MAX_PATH];
  GetModuleFileNameA(NULL, path, sizeof path);
  std::string s = path;
  return s.substr(0, s.find_last_of('\\'));
}

// A photograph-like RGB image: smooth gradients with texture.
bool WritePhoto(const std::string &path, int w, int h) {
  PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
  if (!saver) return false;
  jImgSaver_SetImageWidth(saver, w);
  jImgSaver_SetImageHeight(saver, h);
  jImgSaver_SetColorSpace(saver, IMGCS_RGB);
  jImgSaver_SetResolution(saver, 150, 150);
  if (!jImgSaver_OpenImage(saver)) return false;
  std::vector<uint8_t> row((size_t)w * 3);
  uint32_t seed = 7;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      int n = (int)(seed >> 28) - 8;
      double u = (double)x / w, v = (double)y / h;
      row[(size_t)x * 3] = (uint8_t)(127 + 120 * sin(6 * u + 2 * v) + n);
      row[(size_t)x * 3 + 1] = (uint8_t)(127 + 120 * cos(4 * v - 3 * u) + n);
      row[(size_t)x * 3 + 2] = (uint8_t)(127 + 120 * sin(5 * (u + v)) + n);
    }
    jImgSaver_WriteImage(saver, y, row.data());
  }
  return jImgSaver_Close(saver) != 0;
}

void DrawFlat(HGDC gdc) {
  const uint32_t colours[4] = {0x0000FF, 0x808080, 0xC84000, 0x30A0F0};
  for (int i = 0; i < 4; ++i) {
    jGdcSetFillColorEx(gdc, RENDCOL_RGB, colours[i], 0);
    float y0 = kHeightMm * i / 4, y1 = kHeightMm * (i + 1) / 4;
    jGdcBeginPath(gdc, 5);
    jGdcMoveTo(gdc, 0, y0);
    jGdcLineTo(gdc, kWidthMm, y0);
    jGdcLineTo(gdc, kWidthMm, y1);
    jGdcLineTo(gdc, 0, y1);
    jGdcClosePath(gdc);
    jGdcEndPath(gdc, GDC_PATH_WINDING);
  }
}

bool Configure(MachineEntry *entry, const char *type) {
  HREGS store = jRegsOpen("print_bench.rgs");
  if (!store) return false;
  jRegsOpenDirectory(store, "\\P");
  for (const char *key : {"SCREENING_C_TYPE", "SCREENING_M_TYPE", "SCREENING_Y_TYPE", "SCREENING_K_TYPE"})
    jRegsSetKey(store, key, type);
  jRegsOpenDirectory(store, "\\P\\COLATTR");
  ColourAttributes colour;
  jColAttrInit(&colour);
  strcpy(colour.name, "Plain");
  strcpy(colour.printerProfile, "*");
  jColAttrWriteParam(store, &colour, 0, 0, 1);
  jRegsOpenDirectory(store, "\\P");
  bool ok = jPdeviceNotifyParam(entry, store, "") == 1;
  jRegsClose(store);
  DeleteFileA("print_bench.rgs");
  return ok;
}

// One page through Device, from opening the print device; seconds, or -1.
// threads: HV527KZ_BAND_THREADS for the page (1: every step on the printing
// thread, as before the band loop had helper threads), 0 the default.
double PrintPage(MachineEntry *entry, const std::string &photo, int threads = 0) {
  char count[16];
  snprintf(count, sizeof count, "%d", threads);
  SetEnvironmentVariableA("HV527KZ_BAND_THREADS", threads > 0 ? count : NULL);
  double start = BenchSeconds();
  PrintDeviceRecord *d = jPdeviceOpen(entry, NULL, "bench");
  if (!d) return -1;
  if (photo.empty())
    DrawFlat(d->drawingContext);
  else
    jGdcDrawImageFileEx(d->drawingContext, photo.c_str(), NULL, 0, 0, kWidthMm, kHeightMm);
  DeviceRect rect = {0, 0, kWidthMm, kHeightMm};
  bool ok = jPdeviceSetup(d) && jPdeviceStartDoc(d) && jPdeviceStartPage(d, &rect);
  ok = ok && jPdeviceDrawPage(d, &rect);
  jPdeviceEndPage(d, ok ? 0 : 1);
  jPdeviceEndDoc(d);
  double seconds = BenchSeconds() - start;
  jPdeviceClose(d);
  SetEnvironmentVariableA("HV527KZ_BAND_THREADS", NULL);
  return ok ? seconds : -1;
}

// The better of rounds pages, seconds (-1 when one failed).
double BestPage(MachineEntry *entry, const std::string &photo, int threads, int rounds) {
  double best = -1;
  for (int round = 0; round < rounds; ++round) {
    const double took = PrintPage(entry, photo, threads);
    if (took < 0) return -1;
    best = best < 0 || took < best ? took : best;
  }
  return best;
}

// The stages of the band loop timed one by one on the compiled-in code.
void Stages(const std::string &photo, int32_t screenType, const char *output) {
  DriverContext *c = (DriverContext *)jMemAlloc(sizeof(DriverContext));
  if (!c) return;
  memset(c, 0, sizeof *c);
  c->dpiX = c->dpiY = 600;
  c->copies = 1;
  c->rendColSpace = RENDCOL_RGB;
  c->removalTolerance = 1.0f;
  c->inkLimit8 = (157 * 255 + 50) / 100;
  const char *slots[4] = {"C", "M", "Y", "K/W"};
  const int32_t shapes[4] = {4, 4, 0, 1};
  const float angles[4] = {-15, 15, 45, -45};
  for (int i = 0; i < 4; ++i) {
    strcpy(c->inkSlot[i], slots[i]);
    c->screeningType[i] = screenType;
    c->corrMultiplicate[i] = 100;
    ScreenPlaneInit(&c->screens[i], shapes[i], SCREEN_CELL_SIZE, angles[i], 600, 80.0f);
  }
  StreamPlaneOrder(c);
  jColAttrInit(&c->colour);
  strcpy(c->colour.printerProfile, "*");
  PrintCmsSetupEx(c, &c->colour);
  const int32_t w = (int32_t)(kWidthMm * 600 / 25.4), h = (int32_t)(kHeightMm * 600 / 25.4);
  const int32_t bytes = (w + 7) / 8 * 4;
  const int32_t bandRows = (int32_t)(10000000u / ((uint32_t)w * 4u));
  HGDC gdc = jGdcOpen();
  jGdcSetup(gdc, 600 / 25.4, 600 / 25.4);
  if (photo.empty())
    DrawFlat(gdc);
  else
    jGdcDrawImageFileEx(gdc, photo.c_str(), NULL, 0, 0, kWidthMm, kHeightMm);
  std::vector<GdcPixel> band((size_t)bandRows * w);
  std::vector<LinePixel> line((size_t)w);
  std::vector<int16_t> diffusionLine((size_t)w * 4);
  std::vector<uint8_t> planes((size_t)bytes);
  ErrDiffHandle *diffusion = jErrDiffCreate(w, 4, 4080, 0, NULL, 64, 4199, 0);
  SplOpenRecord record = {};
  strcpy(record.name, "bench");
  strcpy(record.outfile, output);
  record.flag = 1;
  c->spool = jSplOpen(&record);
  c->spoolAlive = 1;
  StreamBuffersCreate(c, w);
  StreamWriteHeader(c);

  double render = 0, colour = 0, screen = 0, stream = 0;
  int32_t enables[4] = {1, 1, 1, 1};
  for (int32_t top = h; top > 0; top -= bandRows) {
    int32_t n = top < bandRows ? top : bandRows;
    double t0 = BenchSeconds();
    jGdcDraw(gdc, band.data(), 0, top - n, w, top, RENDCOL_RGB);
    double t1 = BenchSeconds();
    render += t1 - t0;
    for (int32_t r = 0; r < n; ++r) {
      double a = BenchSeconds();
      ColourConvertRow(c, band.data() + (size_t)r * w, w, line.data());
      ColourRemoval(c, line.data(), w);
      ColourSpotTransfer(c, line.data(), w);
      double b = BenchSeconds();
      if (screenType == 0)
        ScreenRowDiffusion(diffusion, diffusionLine.data(), c->corrMultiplicate, line.data(), w, enables,
                           planes.data(), 1);
      else
        ScreenRowDots(c->screens, c->corrMultiplicate, line.data(), w, h - top + r, enables, planes.data(), 1);
      double d = BenchSeconds();
      StreamWriteRow(c, planes.data(), w);
      double e = BenchSeconds();
      colour += b - a, screen += d - b, stream += e - d;
    }
  }
  StreamWriteTrailer(c);
  jSplEnd(c->spool);
  jSplClose(c->spool);
  double total = render + colour + screen + stream;
  printf("  stages: render %.2f s (%.0f%%), colour %.2f s (%.0f%%), %s %.2f s (%.0f%%), compress+spool %.2f s (%.0f%%)\n",
         render, 100 * render / total, colour, 100 * colour / total, screenType ? "dot screen" : "error diffusion",
         screen, 100 * screen / total, stream, 100 * stream / total);
  jErrDiffRelease(diffusion);
  StreamBuffersFree(c);
  for (ScreenPlane &s : c->screens) ScreenPlaneRelease(&s);
  jColAttrReleaseLink(c->rgbLink);
  jColAttrReleaseLink(c->cmykLink);
  jGdcClose(gdc);
  jMemFree(c);
  DeleteFileA(output);
}

// The machine lookup of a job (a count call and a fill call) in a folder
// of ten copies of the plug-in beside the program folder's other DLLs.
void MachineLookup(const std::string &programFolder) {
  PrivateFolder folder;
  if (!folder.Ok()) return;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((programFolder + "\\*.dll").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (lstrcmpiA(data.cFileName, "HV527KZ.dll") != 0)
        CopyFileA((programFolder + "\\" + data.cFileName).c_str(), folder.File(data.cFileName).c_str(), FALSE);
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  for (int i = 0; i < 10; ++i) {
    char name[32];
    snprintf(name, sizeof name, "HV527K%d.dll", i);
    CopyFileA((programFolder + "\\HV527KZ.dll").c_str(), folder.File(name).c_str(), FALSE);
  }
  const std::string path = folder.Path();
  std::vector<MachineEntry> entries;
  auto lookup = [&]() {
    int32_t n = jPdeviceGetDirMachine(path.c_str(), NULL);
    entries.resize((size_t)(n > 0 ? n : 0));
    return n > 0 ? jPdeviceGetDirMachine(path.c_str(), entries.data()) : n;
  };
  double start = BenchSeconds();
  const int32_t machines = lookup();
  const double first = BenchSeconds() - start;
  const int rounds = 20;
  start = BenchSeconds();
  for (int i = 0; i < rounds; ++i) lookup();
  const double each = (BenchSeconds() - start) / rounds;
  printf("machine lookup, 10 plug-ins (%d machines) among the program's DLLs: first %.1f ms, then %.2f ms per job\n",
         machines, first * 1000, each * 1000);
}

// A two-photograph colour page as PostScript: two RGB images of smooth
// colour with texture, placed on an A4 page with a caption.
bool WritePagePostScript(const std::string &path) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  fprintf(f, "%%!PS-Adobe-3.0\n%%%%BoundingBox: 0 0 595 842\n<< /PageSize [595 842] >> setpagedevice\n");
  const struct {
    int w, h;
    double x, y, sx, sy;
    int phase;
  } photos[2] = {{480, 360, 40, 440, 515, 386, 0}, {360, 480, 120, 40, 300, 385, 1}};
  uint32_t seed = 11;
  for (const auto &p : photos) {
    fprintf(f, "gsave %g %g translate %g %g scale\n", p.x, p.y, p.sx, p.sy);
    fprintf(f, "/DeviceRGB setcolorspace\n<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8\n", p.w, p.h);
    fprintf(f, "/Decode [0 1 0 1 0 1] /ImageMatrix [%d 0 0 -%d 0 %d] /DataSource currentfile /ASCIIHexDecode filter >>\nimage\n",
            p.w, p.h, p.h);
    for (int y = 0; y < p.h; ++y) {
      for (int x = 0; x < p.w; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int n = (int)(seed >> 28) - 8;
        const double u = (double)x / p.w, v = (double)y / p.h;
        const int r = (int)(127 + 110 * sin(5 * u + 3 * v + p.phase)) + n;
        const int g = (int)(127 + 110 * cos(4 * v - 2 * u + p.phase)) + n;
        const int b = (int)(127 + 110 * sin(6 * (u * v) + 1.5 * p.phase)) + n;
        fprintf(f, "%02X%02X%02X", r & 255, g & 255, b & 255);
      }
      fputc('\n', f);
    }
    fprintf(f, ">\ngrestore\n");
  }
  fprintf(f, "/Helvetica findfont 14 scalefont setfont 0.1 0.2 0.5 setrgbcolor 40 20 moveto (Two photographs) show\n");
  fprintf(f, "showpage\n");
  return fclose(f) == 0;
}

// gs with the suite's rules: safe mode and a private temporary folder.
int RunGhostscript(const PrivateFolder &folder, std::vector<std::string> args) {
  std::string unixFolder;
  if (!UnixPathOf(folder.Path().c_str(), &unixFolder)) return -1;
  UnixRunOptions options;
  options.folder = folder.Path();
  options.env.push_back("TMPDIR=" + unixFolder);
  options.timeLimitSeconds = 300;
  args.insert(args.begin(), {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q"});
  return UnixRun(args, options);
}

void ComparePdfWithGhostscript(MachineEntry *entry) {
  PrivateFolder folder;
  if (!folder.Ok() || !WritePagePostScript(folder.File("page.ps")) ||
      RunGhostscript(folder, {"-sDEVICE=pdfwrite", "-o", "page.pdf", "page.ps"}) != 0) {
    printf("cannot make the PDF page with gs\n");
    return;
  }
  double gs = 0;
  for (int round = 0; round < 2; ++round) {
    const double start = BenchSeconds();
    if (RunGhostscript(folder, {"-r600", "-sDEVICE=bitcmyk", "-o", "page.cmyk", "page.pdf"}) != 0) {
      printf("gs -sDEVICE=bitcmyk failed\n");
      return;
    }
    const double took = BenchSeconds() - start;
    gs = round == 0 || took < gs ? took : gs;
  }
  DeleteFileA(folder.File("page.cmyk").c_str());
  if (!Configure(entry, "0")) return;
  const double road = BestPage(entry, folder.File("page.pdf"), 0, 2);
  const double single = BestPage(entry, folder.File("page.pdf"), 1, 2);
  if (road < 0 || single < 0) {
    printf("the PDF page did not print\n");
    return;
  }
  printf("two-photograph PDF page, A4 600 dpi: gs -sDEVICE=bitcmyk %.2f s; Device, HV527KZ, SPOOL to a file %.2f s"
         " (one thread %.2f s)\n",
         gs, road, single);
  printf("  ratio print road / gs bitcmyk: %.2f (one thread %.2f); one thread / helper threads: %.2f\n", road / gs,
         single / gs, single / road);
  Stages(folder.File("page.pdf"), 0, folder.File("stages.prn").c_str());
}

// Four different A4 pages as PostScript: coloured shapes, a 170 x 120 mm
// photograph-like RGB image and a line of text on each.
bool WriteDocumentPostScript(const std::string &path, int pages) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  fprintf(f, "%%!PS-Adobe-3.0\n%%%%Pages: %d\n<< /PageSize [595 842] >> setpagedevice\n", pages);
  const int w = 400, h = 282;
  uint32_t seed = 5;
  for (int page = 0; page < pages; ++page) {
    fprintf(f, "%%%%Page: %d %d\n", page + 1, page + 1);
    fprintf(f, "%g %g %g setrgbcolor 30 620 250 180 rectfill\n", 0.2 * page, 0.5, 1 - 0.2 * page);
    fprintf(f, "%g 0.3 0.2 setrgbcolor newpath 430 700 %d 0 360 arc fill\n", 0.25 * (page + 1), 60 + 10 * page);
    fprintf(f, "gsave 57 200 translate 482 340 scale\n/DeviceRGB setcolorspace\n");
    fprintf(f, "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n", w, h);
    fprintf(f, "/ImageMatrix [%d 0 0 -%d 0 %d] /DataSource currentfile /ASCIIHexDecode filter >>\nimage\n", w, h, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int n = (int)(seed >> 28) - 8;
        const double u = (double)x / w, v = (double)y / h;
        const int r = (int)(127 + 110 * sin(5 * u + 3 * v + page)) + n;
        const int g = (int)(127 + 110 * cos(4 * v - 2 * u + page)) + n;
        const int b = (int)(127 + 110 * sin(6 * (u * v) + 1.5 * page)) + n;
        fprintf(f, "%02X%02X%02X", r & 255, g & 255, b & 255);
      }
      fputc('\n', f);
    }
    fprintf(f, ">\ngrestore\n/Helvetica findfont 18 scalefont setfont 0 0 0 setrgbcolor 60 120 moveto (Page %d of %d) show\n",
            page + 1, pages);
    fprintf(f, "showpage\n");
  }
  return fclose(f) == 0;
}

// A document printed by a client of Device: every page of the PDF drawn
// with its page number at 600 dpi through the loader host; seconds, or -1.
double PrintDocument(MachineEntry *entry, const std::string &pdf, int pages) {
  HREGS store = jRegsOpen(NULL);
  if (!store || !jRegsOpenDirectory(store, "\\PIXORB_EPS")) return -1;
  jRegsSetKey(store, "DPI_X", "600");
  jRegsSetKey(store, "DPI_Y", "600");
  const double start = BenchSeconds();
  PrintDeviceRecord *d = jPdeviceOpen(entry, NULL, "bench");
  bool ok = d && jPdeviceSetup(d) && jPdeviceStartDoc(d);
  for (int page = 1; ok && page <= pages; ++page) {
    char number[16];
    snprintf(number, sizeof number, "%d", page);
    jRegsOpenDirectory(store, "\\PIXORB_EPS");
    jRegsSetKey(store, "TARGET_PAGE", number);
    jRegsOpenDirectory(store, "\\");
    DeviceRect rect = {0, 0, kWidthMm, kHeightMm};
    jGdcClear(d->drawingContext);
    ok = jGdcDrawImageFileEx(d->drawingContext, pdf.c_str(), store, 0, 0, kWidthMm, kHeightMm) &&
         jPdeviceStartPage(d, &rect) && jPdeviceDrawPage(d, &rect);
    jPdeviceEndPage(d, ok ? 0 : 1);
  }
  if (d) jPdeviceEndDoc(d);
  const double seconds = BenchSeconds() - start;
  if (d) jPdeviceClose(d);
  jRegsClose(store);
  return ok ? seconds : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The 4-page document through Device, the plug-in and SPOOL against gs
// -r600 -sDEVICE=bitcmyk on the same PDF, interleaved, three rounds.
void CompareDocumentWithGhostscript(MachineEntry *entry, int rounds) {
  const int kPagesInDocument = 4;
  PrivateFolder folder;
  if (!folder.Ok() || !WriteDocumentPostScript(folder.File("doc.ps"), kPagesInDocument) ||
      RunGhostscript(folder, {"-sDEVICE=pdfwrite", "-o", "doc.pdf", "doc.ps"}) != 0) {
    printf("cannot make the document with gs\n");
    return;
  }
  if (!Configure(entry, "0")) return;
  std::vector<double> gsTimes, suiteTimes, ratios;
  for (int round = 0; round < rounds; ++round) {
    double start = BenchSeconds();
    if (RunGhostscript(folder, {"-r600", "-sDEVICE=bitcmyk", "-o", "doc-%d.cmyk", "doc.pdf"}) != 0) {
      printf("gs -sDEVICE=bitcmyk failed\n");
      return;
    }
    const double gs = BenchSeconds() - start;
    for (int page = 1; page <= kPagesInDocument; ++page)
      DeleteFileA(folder.File(("doc-" + std::to_string(page) + ".cmyk").c_str()).c_str());
    const double suite = PrintDocument(entry, folder.File("doc.pdf"), kPagesInDocument);
    if (suite < 0) {
      printf("the document did not print\n");
      return;
    }
    printf("  round %d: gs %.2f s, Device %.2f s, ratio %.2f\n", round + 1, gs, suite, suite / gs);
    gsTimes.push_back(gs);
    suiteTimes.push_back(suite);
    ratios.push_back(suite / gs);
  }
  printf("4-page A4 PDF at 600 dpi, each page drawn with its page number: gs -sDEVICE=bitcmyk %.2f s, "
         "Device, HV527KZ, SPOOL to a file %.2f s (medians); ratio Device / gs (median of %d rounds): %.2f\n",
         Median(gsTimes), Median(suiteTimes), rounds, Median(ratios));
}

}  // namespace

int main(int argc, char **argv) {
  std::string folder = Folder(), output = folder + "\\print_bench.prn", photo = folder + "\\print_bench_photo.png";
  if (!WritePhoto(photo, 1240, 1754)) {
    printf("cannot write the photograph\n");
    return 1;
  }
  int32_t n = jPdeviceGetDirMachine(folder.c_str(), NULL);
  std::vector<MachineEntry> models((size_t)(n > 0 ? n : 0));
  if (n <= 0 || jPdeviceGetDirMachine(folder.c_str(), models.data()) < 1) {
    printf("no HV527KZ machine in %s\n", folder.c_str());
    return 1;
  }
  MachineEntry entry = models[0];
  strcpy(entry.machineName, "Bench");
  entry.outputMode = 1;
  strcpy(entry.outputFile, output.c_str());
  if (!jPdeviceOpenMachine(&entry)) return 1;
  if (argc > 1 && strcmp(argv[1], "--document") == 0) {
    CompareDocumentWithGhostscript(&entry, argc > 2 ? atoi(argv[2]) : 3);
    jPdeviceCloseMachine(&entry);
    DeleteFileA(output.c_str());
    DeleteFileA(photo.c_str());
    return 0;
  }
  if (argc > 1 && strcmp(argv[1], "--diffusion") == 0) {
    const int rounds = std::max(1, argc > 2 ? atoi(argv[2]) : 5);
    if (!Configure(&entry, "0")) return 1;
    for (int content = 0; content < 2; ++content) {
      const std::string &image = content ? photo : std::string();
      std::vector<double> threaded, single;
      for (int round = 0; round < rounds; ++round) {
        threaded.push_back(PrintPage(&entry, image, 0));
        single.push_back(PrintPage(&entry, image, 1));
      }
      std::sort(threaded.begin(), threaded.end());
      std::sort(single.begin(), single.end());
      const double t = threaded[threaded.size() / 2], s = single[single.size() / 2];
      printf("A4 600 dpi, %s, error diffusion, median of %d: %.3f s per page; one thread %.3f s (ratio %.2f)\n",
             content ? "placed photograph" : "flat colour", rounds, t, s, s / t);
    }
    jPdeviceCloseMachine(&entry);
    DeleteFileA(output.c_str());
    DeleteFileA(photo.c_str());
    return 0;
  }
  MachineLookup(folder);
  if (argc > 1 && strcmp(argv[1], "--lookup") == 0) {
    jPdeviceCloseMachine(&entry);
    DeleteFileA(photo.c_str());
    return 0;
  }
  ComparePdfWithGhostscript(&entry);
  if (argc > 1 && strcmp(argv[1], "--job") == 0) {
    jPdeviceCloseMachine(&entry);
    DeleteFileA(output.c_str());
    DeleteFileA(photo.c_str());
    return 0;
  }
  for (const char *type : {"0", "1"}) {
    if (!Configure(&entry, type)) return 1;
    for (int content = 0; content < 2; ++content) {
      const std::string &image = content ? photo : std::string();
      double seconds = BestPage(&entry, image, 0, 2), single = BestPage(&entry, image, 1, 2);
      printf("A4 600 dpi, %s, %s: %.2f s per page, %.1f Mdots/s; one thread %.2f s (ratio %.2f)\n",
             content ? "placed photograph" : "flat colour", *type == '0' ? "error diffusion" : "dot screen", seconds,
             4960.0 * 7015 / seconds / 1e6, single, single / seconds);
      Stages(image, *type - '0', output.c_str());
    }
  }
  jPdeviceCloseMachine(&entry);
  DeleteFileA(output.c_str());
  DeleteFileA(photo.c_str());
  return 0;
}
