// Print road benchmark: 20 one-page A4 PDFs dropped into the hot folder at
// once (auto-output on, one machine of the built-in laser driver at 600 dpi
// whose port is a file), from the moment the files are in the hot folder to
// the moment the last job reached the printed list. The jobs are rasterised
// at the resolution their RIP quality gives on a 600 dpi machine (the
// import's resolution fit: quality 2 keeps 600 x 600 dpi for an A4 page,
// each step below halves one axis), and the output names it. Without
// arguments the road runs twice: with the environment's default quality
// and with quality 2 (600 x 600 dpi); "--quality N" runs it once with N.
// Prints jobs per minute and where the time went, from the times at which
// the road's own log lines arrived: the import (to the last job imported),
// the rasterisation (start to end lines of each pass) and the sending of
// the pages (colour, screening, compression and spooling in the driver,
// one figure: the driver logs no stage of its own). The reference, run in
// the same process on the same page: the rasteriser's page
// (jRasterizeCreateBitmap for the 600 dpi machine with the RIP settings the
// road's jobs take) plus the page printed through Device and the driver to
// a file, as the driver benchmark prints it, three times before the road
// and three times after (the mean of each part, as the road's figure is a
// mean over its pages); and gs -r600 -sDEVICE=bitcmyk on the same page,
// after each reference page (the median).
// "--copies N" runs it once more at the default quality with five jobs of N
// copies each (REPEAT on the job, set before the queue takes it), against
// gs on a PDF of the same page N times, made once by gs pdfwrite.
#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "app_context.h"
#include "bench_machine.h"
#include "bench_clock.h"
#include "folder_tree.h"
#include "host_window.h"
#include "gs_test_util.h"
#include "job_import.h"
#include "job_list.h"
#include "job_folder.h"
#include "job_queue.h"
#include "output_machines.h"
#include "pdf_page.h"
#include "rasterize.h"
#include "source_loaders.h"

namespace {

const char *const kMachine = kBenchMachine;
const int kPages = 20;
const int kCopyJobs = 5;   // jobs of the --copies run
const int kA4Width = 595, kA4Height = 842;   // points

struct Line {
  double at;
  std::string text;
};

std::mutex gLinesLock;
std::vector<Line> gLines;

int AddLine(void *, const char *text) {
  std::lock_guard<std::mutex> hold(gLinesLock);
  gLines.push_back({BenchSeconds(), text ? text : ""});
  return 1;
}
int NoText(void *, char *buffer) {
  if (buffer) buffer[0] = '\0';
  return 0;
}

// The copies set on every job before the queue's timer tick takes it;
// 1 leaves the jobs as imported.
int32_t gCopies = 1;

void SetCopiesOfReadyJobs(HWND window) {
  AppContext *c = AppContextGet(window);
  if (!c || gCopies <= 1) return;
  EnterCriticalSection(&c->listLock);
  for (ExtElem *e = jChainelGetFirst(c->jobLists[JOB_LIST_READY]); e; e = jExtElemGetNext(e)) {
    JobRecord *job = JobOfElem(e);
    if (job && job->copies != gCopies && JobSetCopies(job, gCopies)) JobSavePrintSettings(job);
  }
  LeaveCriticalSection(&c->listLock);
}

// Printed jobs that did not have the copies asked for.
int JobsWithOtherCopies(AppContext *c) {
  int n = 0;
  EnterCriticalSection(&c->listLock);
  for (ExtElem *e = jChainelGetFirst(c->jobLists[JOB_LIST_FINISH]); e; e = jExtElemGetNext(e)) {
    const JobRecord *job = JobOfElem(e);
    if (job && job->copies != gCopies) ++n;
  }
  LeaveCriticalSection(&c->listLock);
  return n;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (message == WM_TIMER && wParam == TIMER_AUTORUN) SetCopiesOfReadyJobs(window);
  if (JobRoadMessage(window, message, wParam, lParam, &result)) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

bool WriteFile(const std::string &path, const std::string &bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = ::WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, NULL);
  CloseHandle(f);
  return ok && written == bytes.size();
}

// A one-page A4 PDF: four colour bands and a line of text.
std::string A4Pdf(int n) {
  char content[512];
  snprintf(content, sizeof content,
           "1 0 0 rg 0 0 595 210 re f 0 0.6 1 rg 0 210 595 210 re f 0.2 0.8 0.2 rg 0 420 595 210 re f "
           "0.1 0.1 0.1 rg 0 630 595 212 re f BT /F1 36 Tf 1 1 1 rg 72 700 Td (Page %d) Tj ET\n",
           n);
  return OnePagePdf(kA4Width, kA4Height, content, "<< /Font << /F1 5 0 R >> >>",
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
}

// The reference: one page rasterised at 600 dpi with the jobs' RIP
// settings (the loaders' keys and the quality, as the print worker passes
// them), then printed through Device and the driver; the seconds of each
// part.
bool Reference(const std::string &pdf, const std::string &work, MachineEntry entry, const RipParam &settings,
               double *rip, double *print) {
  const std::string kxb = work + "\\reference.kxb";
  const float w = kA4Width * 25.4f / 72, h = kA4Height * 25.4f / 72;
  JobRecord job = {};
  job.rip = settings;
  HREGS store = LoaderParamStoreCreate(&job, NULL);
  if (!store) return false;
  double start = BenchSeconds();
  const int rasterised = jRasterizeCreateBitmap(pdf.c_str(), kxb.c_str(), w, h, 600, 600, settings.quality, store, 0, 0,
                                                1, NULL);
  *rip = BenchSeconds() - start;
  jRegsClose(store);
  if (!rasterised) {
    printf("the reference page could not be rasterised\n");
    return false;
  }
  start = BenchSeconds();
  bool ok = jPdeviceLoadMachine(&entry) == 1 && jPdeviceSetRendColSpaceEx(&entry, RENDCOL_RGB);
  PrintDeviceRecord *d = ok ? jPdeviceOpen(&entry, NULL, "reference") : NULL;
  if (d) {
    // The rasteriser's page is an image of the loader host, drawn as the
    // print worker draws it.
    ok = jGdcDrawImageFileEx(d->drawingContext, kxb.c_str(), NULL, 0, -h, w, 0) != 0;
    DeviceRect page{0, -h, w, 0};
    ok = ok && jPdeviceSetup(d) && jPdeviceStartDoc(d);
    if (ok) {
      ok = jPdeviceStartPage(d, &page) && jPdeviceDrawPage(d, &page);
      jPdeviceEndPage(d, ok ? 0 : 1);
      jPdeviceEndDoc(d);
    }
    jPdeviceClose(d);
  } else {
    ok = false;
  }
  jPdeviceCloseMachine(&entry);
  *print = BenchSeconds() - start;
  DeleteFileA(kxb.c_str());
  return ok;
}

int FinishedJobs(AppContext *c) {
  int n = 0;
  EnterCriticalSection(&c->listLock);
  for (ExtElem *e = jChainelGetFirst(c->jobLists[JOB_LIST_FINISH]); e; e = jExtElemGetNext(e)) ++n;
  LeaveCriticalSection(&c->listLock);
  return n;
}

// Ghostscript on the same page: gs -r600 -sDEVICE=bitcmyk to a file in a
// private folder; seconds, or -1.
double GhostscriptPage(const std::string &pdf) {
  PrivateFolder folder;
  if (!folder.Ok()) return -1;
  const double start = BenchSeconds();
  const int status = RunGs(folder, {"-r600", "-sDEVICE=bitcmyk", "-sOutputFile=page.cmyk"}, pdf);
  const double seconds = BenchSeconds() - start;
  return status == 0 ? seconds : -1;
}

// The page `copies` times in one PDF, written by gs pdfwrite; its path or
// "".
std::string RepeatedPdf(const std::string &pdf, int copies, const std::string &out) {
  PrivateFolder folder;
  std::string unixPdf, unixOut;
  if (!folder.Ok() || !UnixPathOf(pdf.c_str(), &unixPdf) || !UnixPathOf(out.c_str(), &unixOut)) return "";
  std::vector<std::string> switches = {"-sDEVICE=pdfwrite", "-sOutputFile=" + unixOut};
  for (int i = 1; i < copies; ++i) switches.push_back(unixPdf);
  return RunGs(folder, switches, pdf) == 0 ? out : "";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Printed jobs whose RIP settings are not the ones the reference took.
int JobsRippedOtherwise(AppContext *c, const RipParam &settings) {
  int n = 0;
  EnterCriticalSection(&c->listLock);
  for (ExtElem *e = jChainelGetFirst(c->jobLists[JOB_LIST_FINISH]); e; e = jExtElemGetNext(e)) {
    const JobRecord *job = JobOfElem(e);
    if (!job) continue;
    RipParam rip = job->rip;
    rip.csGuess = settings.csGuess;   // the import's alone
    if (memcmp(&rip, &settings, sizeof rip) != 0) ++n;
  }
  LeaveCriticalSection(&c->listLock);
  return n;
}

bool Has(const std::string &line, const char *piece) { return line.find(piece) != std::string::npos; }


// One run of the road with the jobs' RIP quality; false when it could not
// be run to its end.
bool RunRoad(const std::string &work, const std::string &printerFolder, const MachineEntry &entry,
             int32_t quality, int32_t copies = 1) {
  const int jobs = copies > 1 ? kCopyJobs : kPages;
  gCopies = copies;
  const std::string hot = work + "\\hot", drop = work + "\\drop";
  for (const std::string &f : {hot, drop, work + "\\Job", work + "\\Storage"}) {
    RemoveFolderTree(f.c_str());
    CreateDirectoryA(f.c_str(), NULL);
  }
  std::vector<std::string> dropped;
  for (int i = 0; i < jobs; ++i) {
    const std::string name = "page" + std::to_string(i + 1) + ".pdf";
    if (!WriteFile(drop + "\\" + name, A4Pdf(i + 1))) return false;
    dropped.push_back(name);
  }
  {
    std::lock_guard<std::mutex> hold(gLinesLock);
    gLines.clear();
  }

  // The context first: its RIP settings are the ones the jobs take.
  CRITICAL_SECTION logLock;
  InitializeCriticalSection(&logLock);
  AppContext *c = AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (work + "\\Trnw6.exe").c_str());
  if (!c) return false;
  if (quality >= 0) c->env.rip.quality = quality;

  // The RIP settings of an A4 job on the 600 dpi machine, as the import
  // makes them.
  RipParam ripSettings;
  {
    JobRecord job = {};
    job.rip = c->env.rip;
    job.preRip.dpiX = job.preRip.dpiY = 600;
    job.realWidth = kA4Width * 25.4f / 72;
    job.realHeight = kA4Height * 25.4f / 72;
    JobRipResolutionFit(&job);
    ripSettings = job.rip;
  }
  if (copies > 1)
    printf("print road, %d jobs of %d copies at RIP quality %d: the pages are rasterised at %d x %d dpi for the 600 dpi"
           " machine\n",
           jobs, copies, ripSettings.quality, ripSettings.dpiX, ripSettings.dpiY);
  else
    printf("print road at RIP quality %d: the pages are rasterised at %d x %d dpi for the 600 dpi machine\n",
           ripSettings.quality, ripSettings.dpiX, ripSettings.dpiY);
  fflush(stdout);

  // The reference page three times before the road runs and three times
  // after it (the machine's speed drifts over minutes, and a page takes one
  // of two quite different times for minutes at a time): the mean of each
  // part over the six, with their spread.
  const std::string referencePdf = work + "\\reference.pdf";
  std::string gsPdf = referencePdf;
  std::vector<double> rips, prints, gsPages;
  auto references = [&]() {
    for (int i = 0; i < 3; ++i) {
      double rip = 0, print = 0;
      if (!Reference(referencePdf, work, entry, ripSettings, &rip, &print)) return false;
      const double gs = GhostscriptPage(gsPdf);
      if (gs < 0) return false;
      rips.push_back(rip);
      prints.push_back(print);
      gsPages.push_back(gs);
    }
    return true;
  };
  if (copies > 1 && CopyFileA((drop + "\\" + dropped[0]).c_str(), referencePdf.c_str(), FALSE))
    gsPdf = RepeatedPdf(referencePdf, copies, work + "\\repeated.pdf");
  if (gsPdf.empty() || !CopyFileA((drop + "\\" + dropped[0]).c_str(), referencePdf.c_str(), FALSE) || !references()) {
    printf("the reference page could not be printed\n");
    AppContextDestroy(c);
    return false;
  }

  strcpy(c->printerFolder, printerFolder.c_str());
  strcpy(c->env.hotFolder, hot.c_str());
  strcpy(c->env.machine, kMachine);
  strcpy(c->env.loginUser.name, "bench");
  c->env.resolutionX = c->env.resolutionY = 600;
  c->env.autoOutput = 1;
  static int panel;
  c->messageLog = MessageLogCreate((work + "\\message.log").c_str(), &panel, AddLine, NoText, &logLock);
  HWND window = CreateHostWindow("RoadBenchWindow", WS_POPUP, 400, 300, WindowProc);
  AppContextAttach(window, c);
  c->mainWindow = window;
  c->parts.statusBar = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 270, 400, 30, window, NULL, NULL, NULL);
  if (!HotFolderStart(window)) {
    printf("the hot folder could not be watched\n");
    return false;
  }
  SetTimer(window, TIMER_AUTORUN, TIMER_AUTORUN_PERIOD, NULL);

  // Dropped at once: each a rename into the hot folder.
  const double start = BenchSeconds();
  for (const std::string &name : dropped) MoveFileA((drop + "\\" + name).c_str(), (hot + "\\" + name).c_str());
  const double limit = 1800;
  bool done = false;
  while (!done && BenchSeconds() - start < limit) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    done = FinishedJobs(c) >= jobs && !c->runningPrintJob;
    if (!done) MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
  }
  const double total = BenchSeconds() - start;
  KillTimer(window, TIMER_AUTORUN);
  uint32_t id = HotFolderWatchId();
  if (id) ShellNotifySet(window, 0, &id, NULL);
  if (!references()) {
    printf("the reference page could not be printed\n");
    return false;
  }
  auto mean = [](const std::vector<double> &v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / (double)v.size();
  };
  const double refRip = mean(rips), refPrint = mean(prints);

  // Where the time went, from the log lines' arrival (one worker at a
  // time, so the lines of one pass follow each other).
  struct Phases {
    double firstStart = 0, lastImport = 0, rip = 0, open = 0, send = 0, close = 0, gaps = 0;
    int printed = 0, sent = 0;
    std::vector<std::pair<double, double>> passes;   // start and end, from the drop
  } p;
  {
    std::lock_guard<std::mutex> hold(gLinesLock);
    double passStart = 0, ripAt = 0, ripEnd = 0, sendAt = 0, sendEnd = 0, passEnd = 0;
    for (const Line &l : gLines) {
      if (Has(l.text, AppLangConv("画像・図面の取り込みが完了しました"))) p.lastImport = l.at - start;
      if (Has(l.text, AppLangConv("印刷処理を開始します"))) {
        passStart = l.at;
        ripEnd = sendEnd = 0;
        if (p.firstStart == 0) p.firstStart = l.at - start;
        else if (passEnd > 0) p.gaps += l.at - passEnd;
      }
      if (Has(l.text, AppLangConv("ラスタライズ開始"))) ripAt = l.at;
      if (Has(l.text, AppLangConv("ラスタライズ完了")) && ripAt > 0) {
        p.rip += l.at - ripAt;
        ripEnd = l.at;
      }
      if (Has(l.text, AppLangConv("枚目の印刷データを送信開始"))) {
        sendAt = l.at;
        if (sendEnd == 0) p.open += l.at - (ripEnd > 0 ? ripEnd : passStart);
      }
      if (Has(l.text, AppLangConv("枚目の印刷データを送信完了")) && sendAt > 0) {
        p.send += l.at - sendAt;
        ++p.sent;
        sendEnd = l.at;
      }
      if (Has(l.text, AppLangConv("印刷処理が完了しました"))) {
        ++p.printed;
        passEnd = l.at;
        p.passes.push_back({passStart - start, l.at - start});
        if (sendEnd > 0) p.close += l.at - sendEnd;
      }
    }
  }
  if (getenv("ROAD_BENCH_LINES")) {
    std::lock_guard<std::mutex> hold(gLinesLock);
    for (const Line &l : gLines) printf("%8.3f %s\n", l.at - start, l.text.c_str());
  }
  const int printed = p.printed;
  const double other = total - p.firstStart - p.gaps - p.rip - p.open - p.send - p.close;
  auto share = [&](double s) { return 100 * s / total; };
  if (copies > 1)
    printf("print road: %d of %d one-page A4 PDF jobs of %d copies (%d pages sent) rasterised at %d x %d dpi (RIP"
           " quality %d)\n  for a 600 dpi machine, printed in %.2f s: %.2f jobs per minute\n",
           printed, jobs, copies, p.sent, ripSettings.dpiX, ripSettings.dpiY, ripSettings.quality, total,
           printed * 60.0 / total);
  else
    printf("print road: %d of %d A4 PDF pages rasterised at %d x %d dpi (RIP quality %d) for a 600 dpi machine,\n"
           "  printed in %.2f s: %.1f jobs per minute\n",
           printed, kPages, ripSettings.dpiX, ripSettings.dpiY, ripSettings.quality, total, printed * 60.0 / total);
  printf("  import: last job imported %.2f s after the drop; first pass started after %.2f s (%.0f%%)\n",
         p.lastImport, p.firstStart, share(p.firstStart));
  printf("  RIP %.2f s (%.0f%%); machine open and page set-up %.2f s (%.0f%%); pages sent (composition, colour,\n"
         "  screening, compression, spooling) %.2f s (%.0f%%); device close %.2f s (%.0f%%); gaps between passes\n"
         "  (the queue's timer tick, every %d ms) %.2f s (%.0f%%); the rest %.2f s (%.0f%%)\n",
         p.rip, share(p.rip), p.open, share(p.open), p.send, share(p.send), p.close, share(p.close),
         TIMER_AUTORUN_PERIOD, p.gaps, share(p.gaps), other, share(other));

  if (const int other = JobsRippedOtherwise(c, ripSettings))
    printf("  (%d jobs were rasterised with other RIP settings than the reference)\n", other);
  const double perPage = total / (printed ? printed : 1), reference = refRip + refPrint;
  // The passes that started once every job was imported, each with the gap
  // before it: the road without the imports beside it.
  double quietFrom = -1, quietTo = 0;
  int quiet = 0;
  for (const auto &pass : p.passes) {
    if (pass.first < p.lastImport) {
      quietFrom = pass.second;
    } else if (quietFrom >= 0) {
      ++quiet;
      quietTo = pass.second;
    }
  }
  if (copies == 1) {
    printf("  per page %.3f s; reference (rasteriser %.3f s at %d x %d dpi, quality %d + driver page %.3f s) %.3f s;\n"
           "  ratio %.2f\n",
           perPage, refRip, ripSettings.dpiX, ripSettings.dpiY, ripSettings.quality, refPrint, reference,
           perPage / reference);
    if (quiet > 0)
      printf("  after the last import: %d pages, per page %.3f s, ratio %.2f\n", quiet,
             (quietTo - quietFrom) / quiet, (quietTo - quietFrom) / quiet / reference);
  }
  const double gsPage = Median(gsPages);
  if (copies > 1) {
    // A job of N copies: the rasteriser once and the driver's page N times.
    const double referenceJob = refRip + copies * refPrint;
    printf("  per job %.3f s; reference (rasteriser %.3f s + %d x driver page %.3f s) %.3f s; ratio %.2f\n", perPage,
           refRip, copies, refPrint, referenceJob, perPage / referenceJob);
    if (const int otherCopies = JobsWithOtherCopies(c))
      printf("  (%d jobs were printed with other copies than %d)\n", otherCopies, copies);
    printf("  gs -r600 -sDEVICE=bitcmyk on a %d-page PDF of the same page (median of %d, before and after the road)\n"
           "  %.3f s, %.2f jobs per minute; ratio road per job / gs %.2f\n",
           copies, (int)gsPages.size(), gsPage, 60.0 / gsPage, perPage / gsPage);
  } else {
    printf("  gs -r600 -sDEVICE=bitcmyk on the same page (median of %d, before and after the road) %.3f s,\n"
         "  %.1f pages per minute; ratio road per page / gs %.2f\n",
         (int)gsPages.size(), gsPage, 60.0 / gsPage, perPage / gsPage);
  }
  printf("  reference pages (rasteriser + driver page, s):");
  for (size_t i = 0; i < rips.size(); ++i) printf(" %.2f+%.2f", rips[i], prints[i]);
  printf("\n");
  fflush(stdout);
  AppContextDetach(window);
  DestroyWindow(window);
  MessageLog *messages = c->messageLog;
  c->messageLog = NULL;
  AppContextDestroy(c);
  MessageLogFree(messages);
  DeleteCriticalSection(&logLock);
  return done;
}

}  // namespace

int main(int argc, char **argv) {
  // The qualities to run: the default's and 2 (600 x 600 dpi), or the one
  // asked for; -1 is the environment's default. With --copies only the
  // copies' run, at the default quality unless one is asked for.
  std::vector<int32_t> qualities = {-1, 2};
  int32_t copies = 1;
  bool qualityAsked = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--quality") == 0 && i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '2' &&
        !argv[i + 1][1]) {
      qualities = {argv[++i][0] - '0'};
      qualityAsked = true;
    } else if (strcmp(argv[i], "--copies") == 0 && i + 1 < argc && atoi(argv[i + 1]) >= 2 &&
               atoi(argv[i + 1]) <= 99) {
      copies = atoi(argv[++i]);
    } else {
      printf("usage: road_bench [--quality 0|1|2] [--copies 2..99]\n");
      return 2;
    }
  }
  if (copies > 1 && !qualityAsked) qualities = {-1};
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string work = std::string(temp) + "road_bench";
  const std::string printerFolder = work + "\\Printer";
  const std::string port = work + "\\port.prn";
  // A run stopped half-way leaves jobs and files behind: start afresh.
  RemoveFolderTree(work.c_str());
  for (const std::string &f : {work, printerFolder}) CreateDirectoryA(f.c_str(), NULL);
  if (!CopyFileA((ProgramFolder() + "\\HV527KZ.dll").c_str(), (printerFolder + "\\HV527KZ.dll").c_str(), FALSE)) {
    printf("the driver could not be copied\n");
    return 1;
  }
  MachineEntry entry;
  if (!SetUpMachine(printerFolder, port, work, &entry)) {
    printf("the machine could not be set up\n");
    return 1;
  }
  bool ok = true;
  for (int32_t quality : qualities) ok = RunRoad(work, printerFolder, entry, quality, copies) && ok;
  return ok ? 0 : 1;
}
