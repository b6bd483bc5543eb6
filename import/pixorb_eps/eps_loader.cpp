// The PostScript and PDF loader: each open instance has a run of the
// interpreter library on a worker thread of its own. The interpreter renders
// the pages from the one asked to the end; the worker waits in the row
// callback until the caller asks for a band, copies the band's rows into the
// caller's buffer and wakes the caller when the band is complete.
//
//   caller                          worker (inside gsapi_rasterize)
//   open:  request = open     -->   size(): geometry, state 1
//   read:  band, request read -->   row(): copy rows first..end-1,
//          wait for state 2   <--          state 2 at the band's last row
//   close: run still going    -->   rest of the page passed over; at the
//          held for the next           next page's size() it waits for an
//          page of the document        instance to take it (open), or
//                                      answers 1 (stop) after a while
//   close: otherwise          -->   callbacks answer 1 (stop); the
//          stop the interpreter         interpreter ends at once and
//          join the worker              returns, library freed
//
// A document printed page after page (page n, then n + 1, same file, same
// settings) is so interpreted once rather than once a page, and never by two
// interpreters at once. A held run is taken only by an instance on the same
// file (path, size and time of last write unchanged) with the same
// interpreter arguments; at most two are held in a process, the oldest
// stopped first, and each is stopped after a few seconds without taker.
//
// While the caller waits for the page or a band it asks the job's cancel
// poll, when it has one; a cancel is a stop request.
#include "eps_internal.h"

#include <pthread.h>
#include <stdio.h>

#include <memory>
#include <vector>

PluginModule gEpsPlugin;

namespace {

const PluginTypeDef kTypes[] = {
    {"PostScriptﾌｧｲﾙ", "(*.eps, *.ps)", "*.eps;*.ps"},
    {"PDFﾌｧｲﾙ", "(*.pdf)", "*.pdf"},
    {"AIｲﾗｽﾄﾚｰﾀ", "(*.ai)", "*.ai"},
};

EpsInstance *Loader(ImageInstanceHeader *head) { return PluginInstanceOf<EpsInstance>(head, false); }

bool FileExists(const std::string &path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder part of a path (no trailing backslash), walking double-byte aware.
std::string FolderOf(const std::string &path) {
  size_t cut = std::string::npos;
  for (const char *p = path.c_str(); *p; p = CharNextA(p)) {
    if (*p == '\\' || *p == '/') cut = (size_t)(p - path.c_str());
  }
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// GS_DLL of an installed Ghostscript of the given version.
bool RegistryGsFolder(const char *version, std::string *folder) {
  std::string keyName = std::string("SOFTWARE\\GPL Ghostscript\\") + version;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char value[MAX_PATH];
  DWORD size = sizeof(value) - 1, type = 0;
  bool ok = RegQueryValueExA(key, "GS_DLL", NULL, &type, (BYTE *)value, &size) == ERROR_SUCCESS && type == REG_SZ;
  RegCloseKey(key);
  if (!ok) return false;
  value[size] = 0;
  *folder = FolderOf(value);
  return !folder->empty();
}

// ---------------------------------------------------------------------
// Callbacks of the interpreter (worker thread)
// ---------------------------------------------------------------------

// How long a run waits at its next page for an instance to take it.
const auto kHeldFor = std::chrono::seconds(5);

bool StartsWith(const std::string &text, const char *prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }

int OnSize(void *user, int width, int height, int bytesPerRow, int xDpi, int yDpi, int bitsPerPixel) {
  EpsRun *r = static_cast<EpsRun *>(user);
  std::unique_lock<std::mutex> hold(r->lock);
  const bool first = ++r->sizeCalls == 1;
  if (first) {
    r->changed.wait(hold, [r] { return r->request == kRequestOpen || r->request == kRequestClose; });
  }
  if (r->request == kRequestClose) return 1;
  size_t packed = PackedRowBytes(width, bitsPerPixel);
  if (height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32) || packed == 0 || bytesPerRow < (int)packed) return 1;
  r->page = r->firstPage + r->sizeCalls - 1;
  r->width = width;
  r->height = height;
  r->rowBytes = bytesPerRow;
  r->xDpi = xDpi;
  r->yDpi = yDpi;
  r->bitsPerPixel = bitsPerPixel;
  r->nextRow = 0;
  r->skipPage = false;
  if (!first) {
    // The next page, for the next instance on the document.
    r->workerState = kWorkerNextPage;
    r->changed.notify_all();
    bool taken = r->changed.wait_for(hold, kHeldFor, [r] {
      return r->request == kRequestOpen || r->request == kRequestClose;
    });
    if (!taken || r->request == kRequestClose) {
      r->request = kRequestClose;
      return 1;
    }
  }
  r->workerState = kWorkerGeometry;
  // Rows are rendered while the caller waits for them.
  if (first) SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  r->changed.notify_all();
  return 0;
}

int OnRow(void *user, int row, const unsigned char *bytes) {
  EpsRun *r = static_cast<EpsRun *>(user);
  std::unique_lock<std::mutex> hold(r->lock);
  r->changed.wait(hold, [r] {
    return r->request == kRequestClose || r->skipPage ||
           (r->request == kRequestRead && r->workerState == kWorkerGeometry);
  });
  if (r->request == kRequestClose) return 1;
  r->nextRow = row + 1;
  if (r->skipPage) return 0;
  if (row >= r->bandFirst && row < r->bandEnd && bytes) {
    memcpy(r->band + (size_t)(row - r->bandFirst) * (size_t)r->bandRowBytes, bytes, (size_t)r->rowBytes);
    ++r->bandRows;
  }
  if (row >= r->bandEnd - 1) {
    r->workerState = kWorkerBandDone;
    r->changed.notify_all();
  }
  return 0;
}

// The interpreter has finished: a read still waiting gets what was
// delivered. The worker does not stay parked here until close.
int OnEnd(void *user) {
  EpsRun *r = static_cast<EpsRun *>(user);
  std::lock_guard<std::mutex> hold(r->lock);
  r->interpreterDone = true;
  r->changed.notify_all();
  return 0;
}

// From the run's first page to the end of the document; the file last.
std::vector<std::string> InterpreterArguments(const EpsRun &r, const EpsOptions &o, const std::string &source) {
  std::string name = r.library.substr(FolderOf(r.library).size() + (r.library.empty() ? 0 : 1));
  std::vector<std::string> args = {name, "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dQUIET", "-dEPSCrop"};
  if (o.antialias == 1) {
    args.push_back("-dTextAlphaBits=4");
    args.push_back("-dGraphicsAlphaBits=4");
  }
  if (o.cieColor == 1) args.push_back("-dUseCIEColor");
  char text[96];
  snprintf(text, sizeof(text), "-dFirstPage=%d", (int)r.firstPage);
  args.push_back(text);
  snprintf(text, sizeof(text), "-r%dx%d", (int)r.xDpi, (int)r.yDpi);
  args.push_back(text);
  std::string device = strlen(o.devName) < 4 ? "kbmp" : o.devName;
  args.push_back("-sDEVICE=" + device + (r.bitsPerPixel == 32 ? "cmyk" : "rgb"));
  args.push_back(std::string("-sOutputDir=") + gEpsPlugin.folder);
  args.push_back(source);
  return args;
}

// The document (its path, size and time of last write) and every argument
// but the first page and the file; empty when the file cannot be read.
std::string DocumentKey(const char *path, const std::vector<std::string> &args) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return std::string();
  char stamp[96];
  snprintf(stamp, sizeof(stamp), "%lu:%lu:%lu:%lu", (unsigned long)data.nFileSizeHigh,
           (unsigned long)data.nFileSizeLow, (unsigned long)data.ftLastWriteTime.dwHighDateTime,
           (unsigned long)data.ftLastWriteTime.dwLowDateTime);
  std::string key = std::string(path) + '\n' + stamp;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (!StartsWith(args[i], "-dFirstPage=")) key += '\n' + args[i];
  }
  return key;
}

// Waits on the caller's thread until `done` holds, asking the job's cancel
// poll (when there is one) between waits; a cancel stops the worker and
// answers false. `hold` holds the run's lock.
template <class Done>
bool WaitUnlessCancelled(EpsInstance *e, EpsRun *r, std::unique_lock<std::mutex> &hold, Done done) {
  const auto kPollEvery = std::chrono::milliseconds(100);
  while (!r->changed.wait_for(hold, kPollEvery, done)) {
    ImgContinueFunc poll;
    intptr_t pollHandle;
    {
      std::lock_guard<std::mutex> instance(e->lock);
      poll = e->poll;
      pollHandle = e->pollHandle;
    }
    if (!poll) continue;
    hold.unlock();
    bool cancelled = poll(pollHandle) == 0;
    hold.lock();
    if (cancelled) {
      EpsStopWorker(r, hold);
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------
// Runs held between the pages of a document
// ---------------------------------------------------------------------

const size_t kMaxHeld = 2;
std::mutex gHeldLock;
// Never destroyed: a held run's worker may outlive the module's static
// objects at process end.
std::vector<EpsRun *> *const gHeld = new std::vector<EpsRun *>;   // guarded by gHeldLock

// Stops the run, joins its worker and frees it.
void EndRun(EpsRun *r) {
  {
    std::unique_lock<std::mutex> hold(r->lock);
    EpsStopWorker(r, hold);
  }
  if (r->worker.joinable()) {
    if (r->forced)
      r->worker.detach();
    else
      r->worker.join();
  }
  delete r;
}

// Moves the held runs that have ended, or that match `drop`, to `ended`.
// gHeldLock is held.
template <class Drop>
void SweepHeld(std::vector<EpsRun *> *ended, Drop drop) {
  for (size_t i = 0; i < gHeld->size();) {
    EpsRun *r = (*gHeld)[i];
    bool gone;
    {
      std::lock_guard<std::mutex> hold(r->lock);
      gone = r->workerState == kWorkerEnded || r->request == kRequestClose || r->interpreterDone || drop(r);
    }
    if (gone) {
      ended->push_back(r);
      gHeld->erase(gHeld->begin() + (ptrdiff_t)i);
    } else {
      ++i;
    }
  }
}

void HoldRun(EpsRun *run) {
  // A held run's worker runs this module's code after its instance has
  // gone: the module stays loaded until the process ends.
  static const bool pinned = [] {
    HMODULE self = NULL;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCSTR>(&HoldRun), &self) != 0;
  }();
  if (!pinned) {
    EndRun(run);
    return;
  }
  std::vector<EpsRun *> ended;
  {
    std::lock_guard<std::mutex> hold(gHeldLock);
    SweepHeld(&ended, [](EpsRun *) { return false; });
    while (gHeld->size() >= kMaxHeld) {
      ended.push_back(gHeld->front());
      gHeld->erase(gHeld->begin());
    }
    gHeld->push_back(run);
  }
  for (EpsRun *r : ended) EndRun(r);
}

// The process ends with runs still held: their workers are gone without
// deleting their edited copies, so they go here. The lock may have been
// held by a thread the end has stopped; the copies then stay.
void DropHeldCopies() {
  if (!gHeldLock.try_lock()) return;
  for (EpsRun *r : *gHeld) {
    if (!r->copy.empty()) DeleteFileA(r->copy.c_str());
    r->copyFolder.reset();
  }
  gHeldLock.unlock();
}

// The held run that goes on with `page` of the document, taken (its request
// is open); NULL when none. Runs of the same document that cannot serve the
// page are stopped: the document is read elsewhere now.
EpsRun *TakeHeldRun(const std::string &key, int32_t page) {
  EpsRun *taken = NULL;
  std::vector<EpsRun *> ended;
  {
    std::lock_guard<std::mutex> hold(gHeldLock);
    SweepHeld(&ended, [&](EpsRun *r) {
      if (r->key != key) return false;
      bool fits = !taken && (r->workerState == kWorkerNextPage ? r->page == page : r->page + 1 == page);
      if (!fits) return true;
      taken = r;
      r->request = kRequestOpen;
      r->changed.notify_all();
      return false;
    });
    if (taken) gHeld->erase(std::find(gHeld->begin(), gHeld->end(), taken));
  }
  for (EpsRun *r : ended) EndRun(r);
  return taken;
}

}  // namespace

// ---------------------------------------------------------------------
// Interpreter discovery and the worker
// ---------------------------------------------------------------------

bool EpsFindInterpreter(EpsOptions *options, std::string *library) {
  library->clear();
  if (!options->folderGsdll[0]) {
    snprintf(options->folderGsdll, sizeof(options->folderGsdll), "%s\\Zentara\\bin", gEpsPlugin.folder);
  }
  std::string folder = options->folderGsdll;
  std::string name;
  if (FileExists(folder + "\\Zentara32.dll")) {
    name = "Zentara32.dll";
  } else if (FileExists(folder + "\\gsdll32.dll")) {
    name = "gsdll32.dll";
  } else if (RegistryGsFolder(options->gsVer, &folder)) {
    name = "gsdll32.dll";
  } else {
    return false;
  }
  // The library's own dependencies are found through PATH; the library
  // itself is loaded by its full path. PATH belongs to the whole process:
  // opens on other threads extend it at the same time.
  std::string entry = folder + ";" + FolderOf(folder) + "\\lib";
  static std::mutex pathLock;
  std::lock_guard<std::mutex> hold(pathLock);
  std::string path;
  for (DWORD size = GetEnvironmentVariableA("PATH", NULL, 0); size > 0;) {
    path.assign(size, '\0');
    DWORD n = GetEnvironmentVariableA("PATH", &path[0], size);
    if (n < size) {
      path.resize(n);
      break;
    }
    size = n;   // grown meanwhile (outside this plug-in)
    path.clear();
  }
  if (path.find(entry) == std::string::npos) SetEnvironmentVariableA("PATH", (path + ";" + entry).c_str());
  *library = folder + "\\" + name;
  return true;
}

void EpsRasterThread(EpsRun *r) {
  HMODULE module = r->library.empty() ? NULL
                                      : LoadLibraryExA(r->library.c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  GsRasterizeFunc rasterize =
      module ? reinterpret_cast<GsRasterizeFunc>(reinterpret_cast<void *>(GetProcAddress(module, "gsapi_rasterize")))
             : NULL;
  if (rasterize) {
    std::vector<std::string> args = r->args;
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(&arg[0]);
    GsRasterCallbacks callbacks = {r, OnSize, OnRow, OnEnd};
    bool stopped;
    {
      std::lock_guard<std::mutex> hold(r->lock);
      stopped = r->request == kRequestClose;
      r->module = module;
      r->running = &callbacks;
      r->stopRun = reinterpret_cast<GsRasterizeStopFunc>(
          reinterpret_cast<void *>(GetProcAddress(module, "gsapi_rasterize_stop")));
    }
    if (!stopped) rasterize((int)argv.size(), argv.data(), &callbacks);
    std::lock_guard<std::mutex> hold(r->lock);
    r->running = NULL;
    r->stopRun = NULL;
  }
  {
    std::lock_guard<std::mutex> hold(r->lock);
    r->module = NULL;
  }
  if (module) FreeLibrary(module);
  // The interpreter has ended: the edited copy is read no more.
  if (!r->copy.empty()) DeleteFileA(r->copy.c_str());
  std::lock_guard<std::mutex> hold(r->lock);
  r->workerState = kWorkerEnded;
  r->changed.notify_all();
}

void EpsStopWorker(EpsRun *r, std::unique_lock<std::mutex> &hold) {
  r->request = kRequestClose;
  r->changed.notify_all();
  if (!r->worker.joinable()) return;
  // The stop is repeated until the worker has ended: a run that starts
  // just after a stop is stopped by the next one.
  const auto deadline = std::chrono::steady_clock::now() + kEpsStopWait;
  while (r->workerState != kWorkerEnded) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // An interpreter that ignores the stop, or cannot be stopped: its
      // thread is ended, and what the worker would have done at its end is
      // done here. The lock is held, so the worker is not inside it.
      HANDLE thread = (HANDLE)pthread_gethandle(r->worker.native_handle());
      if (thread && TerminateThread(thread, 1)) {
        WaitForSingleObject(thread, 1000);
        r->forced = true;
        r->running = NULL;
        r->stopRun = NULL;
        if (r->module) FreeLibrary(r->module);
        r->module = NULL;
        if (!r->copy.empty()) DeleteFileA(r->copy.c_str());
        r->workerState = kWorkerEnded;
        r->changed.notify_all();
        return;
      }
    }
    if (r->running && r->stopRun) r->stopRun(r->running);
    r->changed.wait_for(hold, std::chrono::milliseconds(100), [r] { return r->workerState == kWorkerEnded; });
  }
}

// ---------------------------------------------------------------------
// Exports
// ---------------------------------------------------------------------

extern "C" {

int jImgLD_EnumFtype(ImgFtypeCallback callback) { return PluginEnumTypes(&gEpsPlugin, callback); }

int jImgLD_IsPathAvailable(const char *path) {
  return PluginPathMatches(gEpsPlugin.types, gEpsPlugin.typeCount, path);
}

ImageInstanceHeader *jImgLD_CreateInstance(const char *path) {
  EpsInstance *e = PluginCreate<EpsInstance>(gEpsPlugin, path, false);
  if (!e) return NULL;
  // A half-made instance is not handed out.
  if (!NoThrow(false, [&] {
        e->options = EpsOptionsFromFile();
        return true;
      })) {
    PluginDeleteInstance(e);
    return NULL;
  }
  e->targetPage = 1;
  return &e->head;
}

int jImgLD_Setup(ImageInstanceHeader *head, void *store) {
  EpsInstance *e = Loader(head);
  if (!e || !store) return 0;
  EpsOptionsFromStore((HREGS)store, &e->options, false, &e->targetPage);
  return 1;
}

int jImgLD_OpenImage(ImageInstanceHeader *head) {
  EpsInstance *e = Loader(head);
  if (!e || e->open || e->run) return 0;
  return NoThrow(0, [&] {
    std::unique_ptr<EpsRun> run(new EpsRun);
    EpsFindInterpreter(&e->options, &run->library);
    int xDpi = e->options.dpiX, yDpi = e->options.dpiY;
    int colour = e->options.colorMode == 1 ? jEps_GetEpsColorSpace(head->path) : -1;
    if (colour < 0) colour = e->options.colorSpace;
    run->bitsPerPixel = colour == 1 ? 32 : 24;
    if (e->options.limitFlg == 1 &&
        EpsApplyLimits(head->path, &e->options.limits, run->bitsPerPixel == 32 ? 4 : 3, &xDpi, &yDpi) < 0) {
      return 0;
    }
    if (xDpi <= 0 || yDpi <= 0) return 0;
    const int32_t page = std::max(1, (int)e->targetPage);
    run->xDpi = xDpi;
    run->yDpi = yDpi;
    run->firstPage = page;
    run->source = head->path;
    run->args = InterpreterArguments(*run, e->options, run->source);
    run->key = DocumentKey(head->path, run->args);
    EpsRun *held = run->key.empty() ? NULL : TakeHeldRun(run->key, page);
    if (held) {
      run.reset(held);
    } else if (e->options.psToEps == 1) {
      // The customer's file stays untouched: the interpreter reads an
      // edited copy in a private temporary folder.
      std::unique_ptr<PrivateFolder> folder(new PrivateFolder);
      if (folder->Ok()) {
        const std::string copy = folder->File("eps.tmp");
        bool edited = false;
        if (EpsWriteEditedCopy(head->path, copy.c_str(), &edited) && edited) {
          run->source = run->copy = copy;
          run->args.back() = copy;
          run->copyFolder = std::move(folder);
        }
      }
    }
    EpsRun *r = run.get();
    bool ready;
    {
      std::unique_lock<std::mutex> hold(r->lock);
      if (!held) {
        r->request = kRequestOpen;
        r->worker = std::thread(EpsRasterThread, r);
      }
      ready = WaitUnlessCancelled(e, r, hold, [r, page] {
                return r->workerState == kWorkerEnded || r->interpreterDone ||
                       (r->page == page && r->workerState == kWorkerGeometry);
              }) &&
              r->workerState == kWorkerGeometry && !r->interpreterDone;
    }
    if (!ready) {
      EndRun(run.release());
      return 0;
    }
    head->bytesPerRow = r->rowBytes;
    head->width = r->width;
    head->height = r->height;
    head->xResolution = r->xDpi;
    head->yResolution = r->yDpi;
    head->colorSpace = r->bitsPerPixel == 32 ? IMGCS_CMYK : strcmp(e->options.devName, "ktif") == 0 ? IMGCS_RGB
                                                                                                     : IMGCS_BGR;
    e->run = run.release();
    e->open = true;
    return 1;
  });
}

int jImgLD_ReadImageBits(ImageInstanceHeader *head, int first, int end, void *buffer) {
  EpsInstance *e = Loader(head);
  if (!e || !e->open || !e->run || !buffer || first < 0 || end <= first || end > head->height) return 0;
  EpsRun *r = e->run;
  std::unique_lock<std::mutex> hold(r->lock);
  // Rows the interpreter has passed cannot come back, and an interpreter
  // that has ended or gone on to the next page delivers nothing more.
  if (first < r->nextRow || r->interpreterDone || r->workerState == kWorkerEnded ||
      r->workerState == kWorkerNextPage) {
    return 0;
  }
  r->band = (uint8_t *)buffer;
  r->bandRowBytes = head->bytesPerRow;
  r->bandFirst = first;
  r->bandEnd = end;
  r->bandRows = 0;
  r->workerState = kWorkerGeometry;
  r->request = kRequestRead;
  r->changed.notify_all();
  if (!WaitUnlessCancelled(e, r, hold, [r] {
        return r->workerState == kWorkerBandDone || r->workerState == kWorkerEnded ||
               r->workerState == kWorkerNextPage || r->interpreterDone;
      })) {
    r->band = NULL;
    return 0;
  }
  int rows = r->workerState == kWorkerBandDone ? end - first : r->bandRows;
  r->band = NULL;
  r->request = kRequestNone;
  return rows;
}

int jImgLD_SetContinue(ImageInstanceHeader *head, ImgContinueFunc poll, intptr_t handle) {
  EpsInstance *e = Loader(head);
  if (!e) return 0;
  std::lock_guard<std::mutex> hold(e->lock);
  e->poll = poll;
  e->pollHandle = handle;
  return 1;
}

int jImgLD_Close(ImageInstanceHeader *head) {
  EpsInstance *e = Loader(head);
  if (!e) return 0;
  EpsRun *r = e->run;
  e->run = NULL;
  if (r) {
    bool keep;
    {
      std::lock_guard<std::mutex> hold(r->lock);
      keep = !r->key.empty() && r->worker.joinable() && r->workerState != kWorkerEnded &&
             r->request != kRequestClose && !r->interpreterDone;
      if (keep) {
        // The rest of this page is passed over; the next page waits for
        // the next instance on the document.
        r->skipPage = r->workerState != kWorkerNextPage;
        r->request = kRequestNone;
        r->band = NULL;
        r->changed.notify_all();
      }
    }
    // The worker has freed the library itself before it ended.
    if (keep)
      HoldRun(r);
    else
      EndRun(r);
  }
  PluginDeleteInstance(e);
  return 1;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved) DropHeldCopies();
  return PluginDllMain(&gEpsPlugin, instance, reason, kTypes, 3);
}

}  // extern "C"
