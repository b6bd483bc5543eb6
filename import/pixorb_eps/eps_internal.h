// Pixorb_Eps inside: the options of \PIXORB_EPS, the resolution limits,
// the file utilities and the loader instance with its interpreter worker.
#ifndef EPS_INTERNAL_H
#define EPS_INTERNAL_H

#include "plugin_support.h"
#include "pixorb_eps.h"
#include "unixrun.h"
#include "zentara32.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern PluginModule gEpsPlugin;   // written only at library load and unload

// ---------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------

// The part of the options that the limit dialog edits.
struct EpsLimits {
  float sizeX = 0;          // page size in mm; 0 until measured
  float sizeY = 0;
  int32_t limitPx = 32000;
  int32_t limitPy = 32000;
  int32_t limitPflg = 0;
  int32_t limitFsize = 4000;   // megabytes
  int32_t limitFsflg = 0;
};

struct EpsOptions {
  int32_t dpiX = 72;
  int32_t dpiY = 72;
  int32_t colorSpace = 0;   // 0 RGB, 1 CMYK
  int32_t colorMode = 1;    // 1: the file's own colour space first
  int32_t cieColor = 0;
  int32_t antialias = 1;
  int32_t psToEps = 1;
  char devName[8] = "kbmp";
  char gsVer[10] = "9.06";
  char folderGsdll[260] = "";
  EpsLimits limits;
  int32_t limitFlg = 0;
};

extern const char kEpsSection[];   // "\\PIXORB_EPS"

// Reads the keys present in \PIXORB_EPS of the store. `own` also takes
// GSVER and FOLDER_GSDLL (the plug-in's own file); targetPage, when given,
// receives TARGET_PAGE.
void EpsOptionsFromStore(HREGS store, EpsOptions *options, bool own, int32_t *targetPage);
// Built-in values, then the plug-in's own settings file.
EpsOptions EpsOptionsFromFile();
// Writes every key but FOLDER_GSDLL to the plug-in's own settings file.
bool EpsOptionsToFile(const EpsOptions &options);

// The resolution limits on a copy of the resolution: 1 when they lowered
// it, 0 when not (or when the page has no bounding box), -1 when the page
// size or the resolution leaves nothing to measure (a zero-size box, a
// resolution or a size estimate of 0).
int EpsApplyLimits(const char *path, EpsLimits *limits, int bytesPerPixel, int *xDpi, int *yDpi);

// ---------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------

// Turns the first `n` bytes of a PostScript file into an EPS head in place;
// false when the head does not qualify (then nothing changed).
bool EpsFormatEdit(char *head, size_t n);
// Copies `source` to `target` with its head edited by EpsFormatEdit; false
// when the head does not qualify or a read or write fails (no target left).
bool EpsWriteEditedCopy(const char *source, const char *target, bool *edited);

// ---------------------------------------------------------------------
// Loader instance
// ---------------------------------------------------------------------

enum EpsRequest { kRequestNone = 0, kRequestOpen = 1, kRequestRead = 2, kRequestClose = 3 };
enum EpsWorkerState {
  kWorkerStarting = 0,
  kWorkerGeometry = 1,
  kWorkerBandDone = 2,
  kWorkerNextPage = 3,   // held at the next page's geometry for the next instance
  kWorkerEnded = -1
};

// One run of the interpreter over a document, from the first page asked to
// the end. An instance owns the run while it is open; at its close a run
// still going on is held for the next instance on the same document and
// settings that asks for the page that follows, so a document printed page
// after page is interpreted once.
struct EpsRun {
  std::thread worker;
  std::string library;      // full path of the interpreter library
  std::string source;       // the file rendered: the path or an edited copy
  std::string copy;         // the edited copy, deleted by the worker at its end
  // The private folder of the edited copy: it names this process, so that
  // the copy of a process that was ended from outside is swept later.
  std::unique_ptr<PrivateFolder> copyFolder;
  std::string key;          // document (path, size, time) and settings
  int32_t page = 1;         // the page of the geometry below
  int32_t firstPage = 1;    // the page the run starts at
  int32_t rowBytes = 0, width = 0, height = 0;
  int32_t xDpi = 0, yDpi = 0;
  int32_t bitsPerPixel = 24;
  std::vector<std::string> args;   // the interpreter's arguments
  uint8_t *band = NULL;
  int32_t bandRowBytes = 0;   // stride of the band buffer
  int32_t bandFirst = 0, bandEnd = 0;
  int32_t bandRows = 0;     // rows of the current band delivered
  int32_t nextRow = 0;      // the next row the interpreter hands over
  int32_t request = kRequestNone;
  int32_t workerState = kWorkerStarting;
  int32_t sizeCalls = 0;
  bool skipPage = false;    // the rest of the page is passed over (its instance closed)
  bool interpreterDone = false;
  // The interpreter run under way (its callback record) and the library's
  // stop entry; NULL outside the run or for a library without it.
  GsRasterCallbacks *running = NULL;
  GsRasterizeStopFunc stopRun = NULL;
  HMODULE module = NULL;    // the interpreter library while the worker holds it
  bool forced = false;      // the worker was ended from outside: not joined
  std::mutex lock;
  std::condition_variable changed;
};

struct EpsInstance {
  ImageInstanceHeader head;
  bool saver = false;       // at the same place in the saver's record
  EpsOptions options;
  int32_t targetPage = 1;
  bool open = false;
  EpsRun *run = NULL;       // owned while open
  // The job's cancel poll, asked by the caller's thread while it waits.
  ImgContinueFunc poll = NULL;
  intptr_t pollHandle = 0;
  std::mutex lock;          // guards poll and pollHandle
};

// Interpreter discovery: the full path of the library, and PATH extended by
// its folder; false when none is found.
bool EpsFindInterpreter(EpsOptions *options, std::string *library);

// Body of the worker thread of a run.
void EpsRasterThread(EpsRun *run);

// The stop request: the callbacks answer "stop", the interpreter is ended
// at once, and the call returns when the worker has ended (the thread is
// still to be joined), or, when it has not ended within kEpsStopWait, once
// it has been ended from outside (`forced`; the library freed and the
// edited copy deleted here). `hold` holds the run's lock.
const auto kEpsStopWait = std::chrono::milliseconds(5000);
void EpsStopWorker(EpsRun *run, std::unique_lock<std::mutex> &hold);

#endif  // EPS_INTERNAL_H
