// The road's test fixture: see road_fixture.h.
#include "road_fixture.h"

#include <string.h>

#include "output_machines.h"

// Prepares one printer folder with a saved output machine for the whole suite, then gives each
// test its own context, window, message log and hot folder around it. Teardown first stops the
// watch and the timer, waits until no print or pre-rip job runs, and only then takes the window,
// context and log apart. The functions after the fixture make two-coloured PNG and PDF sources and
// measure how much of each ink reached the printed stream.
std::string RoadTest::printerFolder;
std::string RoadTest::outputFile;
TempDir *RoadTest::suiteDir = nullptr;

namespace {

// Counts on through all tests of the process and is not reset, so a test compares it with a value
// read earlier.
volatile LONG gNotices = 0;

LRESULT CALLBACK RoadWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Counted before the message is handed on, since JobRoadMessage may handle it and end the
  // procedure.
  if (message == WM_HOTFOLDER_NOTIFY) InterlockedIncrement(&gNotices);
  if (JobRoadMessage(window, message, wParam, lParam, &result)) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

const char *RoadWindowClass() {
  // A window class can be registered only once under its name in a process, while each test makes
  // a new window.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RoadWindowProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "RoadTestWindow";
    RegisterClassA(&wc);
    registered = true;
  }
  return "RoadTestWindow";
}

}  // namespace

void RoadTest::SetUpTestSuite() {
  suiteDir = new TempDir;
  printerFolder = *suiteDir / "Printer";
  outputFile = *suiteDir / "port.prn";
  CreateDirectoryA(printerFolder.c_str(), NULL);
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\HV527KZ.dll").c_str(), (printerFolder + "\\HV527KZ.dll").c_str(), FALSE));
  // The machine: colour through the driver's own link, output to a file;
  // saved, so that every load of the machine finds it so.
  MachineList *list = MachineListLoad(printerFolder.c_str());
  ASSERT_TRUE(list);
  MachineEntry entry;
  ASSERT_EQ(1, MachineListFind(list, kMachine, &entry));
  MachineListFree(list);
  // The driver takes its output mode from the entry when the machine opens.
  entry.outputMode = 1;
  strcpy(entry.outputFile, outputFile.c_str());
  ASSERT_EQ(1, jPdeviceOpenMachine(&entry));
  HREGS store = jRegsOpen((*suiteDir / "machine.rgs").c_str());
  ASSERT_TRUE(store);
  ColourAttributes colour;
  jColAttrInit(&colour);
  strcpy(colour.name, "Plain");
  strcpy(colour.printerProfile, "*");
  ASSERT_EQ(1, jRegsOpenDirectory(store, "\\P\\COLATTR"));
  ASSERT_EQ(1, jColAttrWriteParam(store, &colour, 0, 0, 1));
  // The colour settings were written one level down; the store is moved back to \P before the
  // driver gets it.
  ASSERT_EQ(1, jRegsOpenDirectory(store, "\\P"));
  // EXPECT instead of ASSERT from here on: a failure must not return before the store and the
  // machine are closed.
  EXPECT_EQ(1, jPdeviceNotifyParam(&entry, store, ""));
  jRegsClose(store);
  EXPECT_EQ(1, jPdeviceSaveMachine(&entry));
  jPdeviceCloseMachine(&entry);
}

void RoadTest::TearDownTestSuite() {
  delete suiteDir;
  suiteDir = nullptr;
}

void RoadTest::SetUp() {
  // Must come before MessageLogCreate, which is given the lock's address.
  InitializeCriticalSection(&logLock);
  CreateDirectoryA((dir / "Job").c_str(), NULL);
  CreateDirectoryA((dir / "Storage").c_str(), NULL);
  hotFolder = dir / "hot";
  CreateDirectoryA(hotFolder.c_str(), NULL);
  context = AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (dir / "Trnw6.exe").c_str());
  ASSERT_TRUE(context);
  strcpy(context->printerFolder, printerFolder.c_str());
  strcpy(context->env.hotFolder, hotFolder.c_str());
  strcpy(context->env.machine, kMachine);
  strcpy(context->env.loginUser.name, "operator");
  context->env.resolutionX = context->env.resolutionY = 72;
  context->env.autoOutput = 0;
  context->messageLog =
      MessageLogCreate((dir / "message.log").c_str(), &log, LogLines::Add, LogLines::Text, &logLock);
  window = CreateWindowA(RoadWindowClass(), "", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
  ASSERT_TRUE(window);
  // CreateWindowA already sends messages to the window procedure, so the first ones arrive while
  // no context is attached.
  AppContextAttach(window, context);
  context->mainWindow = window;
  context->parts.statusBar = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 270, 400, 30, window, NULL, NULL, NULL);
  // The port file belongs to the suite; deleting it keeps an earlier test's output from being read
  // as this one's.
  DeleteFileA(outputFile.c_str());
}

void RoadTest::TearDown() {
  // Watch and timer go before the wait, because Until pumps messages and would keep delivering
  // theirs.
  uint32_t id = HotFolderWatchId();
  if (id) ShellNotifySet(window, 0, &id, NULL);
  if (window) KillTimer(window, TIMER_AUTORUN);
  EXPECT_TRUE(Until([&] { return Idle(); }));
  // The road's own account of a failed test.
  if (HasFailure()) {
    std::lock_guard<std::mutex> hold(log.lock);
    for (const std::string &line : log.lines) printf("  log: %s\n", line.c_str());
  }
  if (window) {
    AppContextDetach(window);
    DestroyWindow(window);
  }
  // The log is taken out of the context and freed after it; the lock the log was given goes last.
  MessageLog *messages = context ? context->messageLog : NULL;
  if (context) context->messageLog = NULL;
  AppContextDestroy(context);
  MessageLogFree(messages);
  DeleteCriticalSection(&logLock);
}

// Exchanging 0 for 0 changes nothing and serves as an atomic read.
long RoadTest::Notices() { return InterlockedCompareExchange(&gNotices, 0, 0); }

void RoadTest::StartRoad() {
  // When the start fails, the assertion returns here and no timer is set.
  ASSERT_EQ(1, HotFolderStart(window));
  SetTimer(window, TIMER_AUTORUN, 200, NULL);
}

JobRecord *RoadTest::ImportedPng(const std::string &name) {
  const std::string path = dir / name;
  if (!SavePng(path, 40, 20, 72, RGB(255, 0, 0), RGB(0, 0, 255))) return nullptr;
  JobRecord *job = JobOfElem(JobImportFile(window, path.c_str(), 1));
  if (job) job->selected = 1;
  return job;
}

std::vector<JobRecord *> RoadTest::Jobs(int list) const {
  std::vector<JobRecord *> jobs;
  // The lock covers only the walk. The returned pointers still belong to the list and hold only as
  // long as their jobs do.
  EnterCriticalSection(&context->listLock);
  for (ExtElem *e = jChainelGetFirst(context->jobLists[list]); e; e = jExtElemGetNext(e)) jobs.push_back(JobOfElem(e));
  LeaveCriticalSection(&context->listLock);
  return jobs;
}

JobRecord *RoadTest::Find(int list, const std::string &source) const {
  // The name must match exactly, case included; the first match wins.
  for (JobRecord *job : Jobs(list))
    if (job && source == job->sourceFile) return job;
  return nullptr;
}

#include "pcl_raster.h"
#include "pdf_page.h"
#include "pixorb.h"

bool SavePng(const std::string &path, int width, int height, int dpi, COLORREF left, COLORREF right) {
  PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
  if (!saver) return false;
  jImgSaver_SetImageWidth(saver, width);
  jImgSaver_SetImageHeight(saver, height);
  jImgSaver_SetColorSpace(saver, IMGCS_RGB);
  jImgSaver_SetResolution(saver, dpi, dpi);
  if (!jImgSaver_OpenImage(saver)) return false;
  std::vector<uint8_t> row((size_t)width * 3);
  for (int x = 0; x < width; ++x) {
    // Halving rounds down, so an odd width gives the right side the extra pixel: 5 pixels split
    // into 2 and 3. Every line is the same, so one row buffer serves for all.
    COLORREF c = x < width / 2 ? left : right;
    row[3 * x] = GetRValue(c);
    row[3 * x + 1] = GetGValue(c);
    row[3 * x + 2] = GetBValue(c);
  }
  for (int y = 0; y < height; ++y) jImgSaver_WriteImage(saver, y, row.data());
  return jImgSaver_Close(saver) != 0;
}

std::string PdfPage(int width, int height, COLORREF left, COLORREF right) {
  auto rgb = [](COLORREF c) {
    char s[64];
    snprintf(s, sizeof s, "%.3f %.3f %.3f rg", GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    return std::string(s);
  };
  char content[256];
  // The second rectangle takes what the first leaves: a width of 101 gives 50 and 51. The closing
  // newline matters, as OnePagePdf puts endstream directly after the content.
  snprintf(content, sizeof content, "%s 0 0 %d %d re f %s %d 0 %d %d re f\n", rgb(left).c_str(), width / 2, height,
           rgb(right).c_str(), width / 2, width - width / 2, height);
  return OnePagePdf(width, height, content);
}

PrintedPage ReadPrinted(const std::string &stream, int widthDots) {
  PrintedPage page;
  DecodedRaster raster = DecodeRaster(stream);
  page.ok = raster.ok;
  page.error = raster.error;
  page.planes = raster.rows;
  page.rows = (int)raster.rows.size();
  // The caller gives the width, since a decoded row can hold fewer bytes than the page is wide.
  page.width = widthDots;
  return page;
}

double PrintedPage::Density(int ink, double x0, double y0, double x1, double y1) const {
  // Output planes 1 ... 4 carry K, C, M, Y.
  static const int kPlaneOf[4] = {1, 2, 3, 0};
  long set = 0, all = 0;
  // The ends are exclusive, so rectangles that touch share no dots: 0.25 to 0.5 of 100 rows covers
  // rows 25 to 49.
  const int r0 = (int)(y0 * rows), r1 = (int)(y1 * rows), c0 = (int)(x0 * width), c1 = (int)(x1 * width);
  for (int r = r0; r < r1; ++r) {
    const std::vector<uint8_t> &plane = planes[(size_t)r][(size_t)kPlaneOf[ink]];
    for (int x = c0; x < c1; ++x) {
      const size_t byte = (size_t)x / 8;
      // The leftmost dot is the highest bit: x = 10 tests 0x20 in byte 1. Dots beyond the end of a
      // short row count as unset but stay in the total.
      set += byte < plane.size() && (plane[byte] & (0x80 >> (x % 8)));
      ++all;
    }
  }
  // A rectangle too small to hold a dot gives 0 instead of a division by zero.
  return all ? (double)set / all : 0;
}
