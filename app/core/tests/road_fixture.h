// The print road without the main window: a context on a plain window
// whose procedure hands the road's messages on, a status bar for the
// progress window, a hot folder, and one output machine of the built-in
// laser driver whose port is a file. The message log's panel keeps the
// lines and can run a step when a line arrives (on the logging thread).
#ifndef ROAD_FIXTURE_H
#define ROAD_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "app_context.h"
#include "job_folder.h"
#include "job_import.h"
#include "job_list.h"
#include "job_queue.h"
#include "job_workers.h"
#include "progress.h"
#include "suite_testing.h"

const char *const kMachine = "Morlake Laser V527";

// What the message log's panel received.
struct LogLines {
  std::mutex lock;
  std::vector<std::string> lines;
  std::function<void(const std::string &)> onLine;  // on the logging thread

  static int Add(void *panel, const char *text) {
    LogLines *l = (LogLines *)panel;
    std::function<void(const std::string &)> step;
    {
      std::lock_guard<std::mutex> hold(l->lock);
      l->lines.push_back(text);
      step = l->onLine;
    }
    if (step) step(text);
    return 1;
  }
  static int Text(void *, char *buffer) {
    if (buffer) buffer[0] = '\0';
    return 0;
  }
  bool Has(const std::string &piece) {
    std::lock_guard<std::mutex> hold(lock);
    for (const std::string &line : lines)
      if (line.find(piece) != std::string::npos) return true;
    return false;
  }
  int Count(const std::string &piece) {
    std::lock_guard<std::mutex> hold(lock);
    int n = 0;
    for (const std::string &line : lines) n += line.find(piece) != std::string::npos;
    return n;
  }
};

// The conversion mutex held by another thread, as a worker holds it.
struct MutexHolder {
  HANDLE taken = CreateEventA(NULL, TRUE, FALSE, NULL), release = CreateEventA(NULL, TRUE, FALSE, NULL);
  std::thread thread;
  MutexHolder() {
    thread = std::thread([this] {
      HANDLE m = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, APP_CONVERSION_MUTEX);
      WaitForSingleObject(m, INFINITE);
      SetEvent(taken);
      WaitForSingleObject(release, INFINITE);
      ReleaseMutex(m);
      CloseHandle(m);
    });
    WaitForSingleObject(taken, 60000);
  }
  ~MutexHolder() {
    SetEvent(release);
    thread.join();
    CloseHandle(taken);
    CloseHandle(release);
  }
};

class RoadTest : public ::testing::Test {
 protected:
  // One printer folder for the suite: the driver is loaded once.
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  void SetUp() override;
  void TearDown() override;

  std::string Hot(const std::string &name) const { return hotFolder + "\\" + name; }
  std::string Wait(const std::string &name) const { return hotFolder + "\\WAIT\\" + name; }
  std::vector<JobRecord *> Jobs(int list) const;
  JobRecord *Find(int list, const std::string &source) const;
  // Waits (pumping the window's messages) until ready() holds.
  bool Until(const std::function<bool()> &ready, DWORD ms = 120000) { return WaitFor(ready, ms); }
  bool Idle() const { return !context->runningPrintJob && !context->runningPreRipJob; }
  // A 40 x 20 red and blue PNG made in the test folder, imported as a
  // copy and selected; its job.
  JobRecord *ImportedPng(const std::string &name);
  // The hot-folder notices the window received so far.
  static long Notices();
  // Watches the hot folder and ticks the queue's timer.
  void StartRoad();

  static std::string printerFolder;
  static std::string outputFile;
  static TempDir *suiteDir;

  TempDir dir;
  std::string hotFolder;
  AppContext *context = nullptr;
  HWND window = NULL;
  LogLines log;
  CRITICAL_SECTION logLock;
};


// Source files of the road's tests.
// A PNG of width x height at dpi: its left half one colour, its right half
// another.
bool SavePng(const std::string &path, int width, int height, int dpi, COLORREF left, COLORREF right);
// A one-page PDF of width x height points: its left half one colour, its
// right half another (RGB 0..1 fill operators).
std::string PdfPage(int width, int height, COLORREF left, COLORREF right);

// The printed stream's planes: share of set dots of an ink (0 C, 1 M,
// 2 Y, 3 K) in a rectangle of the page, given as fractions of its width
// and height from the top-left.
struct PrintedPage {
  bool ok = false;
  std::string error;
  int rows = 0, width = 0;
  std::vector<std::vector<std::vector<uint8_t>>> planes;
  double Density(int ink, double x0, double y0, double x1, double y1) const;
};
PrintedPage ReadPrinted(const std::string &stream, int widthDots);

#endif
