// The PostScript and PDF loader: each open instance runs the interpreter
// library on a worker thread of its own. The interpreter renders the page
// once from the top; the worker waits in the row callback until the caller
// asks for a band, copies the band's rows into the caller's buffer and
// wakes the caller when the band is complete.
//
//   caller                          worker (inside gsapi_rasterize)
//   open:  request = open     -->   size(): geometry, state 1
//   read:  band, request read -->   row(): copy rows first..end-1,
//          wait for state 2   <--          state 2 at the band's last row
//   close: request = close    -->   callbacks answer 1 (stop); the
//          stop the interpreter         interpreter ends at once and
//          join the worker              returns, library freed
//
// While the caller waits for the page or a band it asks the job's cancel
// poll, when it has one; a cancel is a stop request.
#include "eps_internal.h"

#include <stdio.h>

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

int OnSize(void *user, int width, int height, int bytesPerRow, int xDpi, int yDpi, int bitsPerPixel) {
  EpsInstance *e = static_cast<EpsInstance *>(user);
  std::unique_lock<std::mutex> hold(e->lock);
  // One page only.
  if (++e->sizeCalls > 1) return 1;
  e->changed.wait(hold, [e] { return e->request == kRequestOpen || e->request == kRequestClose; });
  if (e->request == kRequestClose) return 1;
  size_t packed = PackedRowBytes(width, bitsPerPixel);
  if (height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32) || packed == 0 || bytesPerRow < (int)packed) {
    return 1;
  }
  e->width = width;
  e->height = height;
  e->rowBytes = bytesPerRow;
  e->xDpi = xDpi;
  e->yDpi = yDpi;
  e->bitsPerPixel = bitsPerPixel;
  e->workerState = kWorkerGeometry;
  // Rows are rendered while the caller waits for them.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  e->changed.notify_all();
  return 0;
}

int OnRow(void *user, int row, const unsigned char *bytes) {
  EpsInstance *e = static_cast<EpsInstance *>(user);
  std::unique_lock<std::mutex> hold(e->lock);
  e->changed.wait(hold, [e] {
    return e->request == kRequestClose || (e->request == kRequestRead && e->workerState == kWorkerGeometry);
  });
  if (e->request == kRequestClose) return 1;
  e->nextRow = row + 1;
  if (row >= e->bandFirst && row < e->bandEnd && bytes) {
    memcpy(e->band + (size_t)(row - e->bandFirst) * (size_t)e->head.bytesPerRow, bytes, (size_t)e->rowBytes);
    ++e->bandRows;
  }
  if (row >= e->bandEnd - 1) {
    e->workerState = kWorkerBandDone;
    e->changed.notify_all();
  }
  return 0;
}

// The interpreter has finished: a read still waiting gets what was
// delivered. The worker does not stay parked here until close.
int OnEnd(void *user) {
  EpsInstance *e = static_cast<EpsInstance *>(user);
  std::lock_guard<std::mutex> hold(e->lock);
  e->interpreterDone = true;
  e->changed.notify_all();
  return 0;
}

std::vector<std::string> InterpreterArguments(const EpsInstance &e) {
  const EpsOptions &o = e.options;
  std::string name = e.library.substr(FolderOf(e.library).size() + (e.library.empty() ? 0 : 1));
  std::vector<std::string> args = {name, "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dQUIET", "-dEPSCrop"};
  if (o.antialias == 1) {
    args.push_back("-dTextAlphaBits=4");
    args.push_back("-dGraphicsAlphaBits=4");
  }
  if (o.cieColor == 1) args.push_back("-dUseCIEColor");
  char text[96];
  int page = std::max(1, (int)e.targetPage);
  snprintf(text, sizeof(text), "-dFirstPage=%d -dLastPage=%d", page, page);
  args.push_back(text);
  snprintf(text, sizeof(text), "-r%dx%d", (int)e.xDpi, (int)e.yDpi);
  args.push_back(text);
  std::string device = strlen(o.devName) < 4 ? "kbmp" : o.devName;
  args.push_back("-sDEVICE=" + device + (e.bitsPerPixel == 32 ? "cmyk" : "rgb"));
  args.push_back(std::string("-sOutputDir=") + gEpsPlugin.folder);
  args.push_back(e.source);
  return args;
}

// Waits on the caller's thread until `done` holds, asking the job's cancel
// poll (when there is one) between waits; a cancel stops the worker and
// answers false. `hold` holds the instance's lock.
template <class Done>
bool WaitUnlessCancelled(EpsInstance *e, std::unique_lock<std::mutex> &hold, Done done) {
  const auto kPollEvery = std::chrono::milliseconds(100);
  while (!e->changed.wait_for(hold, kPollEvery, done)) {
    if (!e->poll) continue;
    ImgContinueFunc poll = e->poll;
    intptr_t pollHandle = e->pollHandle;
    hold.unlock();
    bool cancelled = poll(pollHandle) == 0;
    hold.lock();
    if (cancelled) {
      EpsStopWorker(e, hold);
      return false;
    }
  }
  return true;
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

void EpsRasterThread(EpsInstance *e) {
  HMODULE module = e->library.empty() ? NULL
                                      : LoadLibraryExA(e->library.c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  GsRasterizeFunc rasterize =
      module ? reinterpret_cast<GsRasterizeFunc>(reinterpret_cast<void *>(GetProcAddress(module, "gsapi_rasterize")))
             : NULL;
  if (rasterize) {
    std::vector<std::string> args = InterpreterArguments(*e);
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(&arg[0]);
    GsRasterCallbacks callbacks = {e, OnSize, OnRow, OnEnd};
    bool stopped;
    {
      std::lock_guard<std::mutex> hold(e->lock);
      stopped = e->request == kRequestClose;
      e->running = &callbacks;
      e->stopRun = reinterpret_cast<GsRasterizeStopFunc>(
          reinterpret_cast<void *>(GetProcAddress(module, "gsapi_rasterize_stop")));
    }
    if (!stopped) rasterize((int)argv.size(), argv.data(), &callbacks);
    std::lock_guard<std::mutex> hold(e->lock);
    e->running = NULL;
    e->stopRun = NULL;
  }
  if (module) FreeLibrary(module);
  std::lock_guard<std::mutex> hold(e->lock);
  e->workerState = kWorkerEnded;
  e->changed.notify_all();
}

void EpsStopWorker(EpsInstance *e, std::unique_lock<std::mutex> &hold) {
  e->request = kRequestClose;
  e->changed.notify_all();
  if (!e->worker.joinable()) return;
  // The stop is repeated until the worker has ended: a run that starts
  // just after a stop is stopped by the next one.
  while (e->workerState != kWorkerEnded) {
    if (e->running && e->stopRun) e->stopRun(e->running);
    e->changed.wait_for(hold, std::chrono::milliseconds(100), [e] { return e->workerState == kWorkerEnded; });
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
  if (!e || e->open || e->worker.joinable()) return 0;
  return NoThrow(0, [&] {
    EpsFindInterpreter(&e->options, &e->library);
    int xDpi = e->options.dpiX, yDpi = e->options.dpiY;
    int colour = e->options.colorMode == 1 ? jEps_GetEpsColorSpace(head->path) : -1;
    if (colour < 0) colour = e->options.colorSpace;
    e->bitsPerPixel = colour == 1 ? 32 : 24;
    e->source = head->path;
    if (e->options.psToEps == 1) {
      // The customer's file stays untouched: the interpreter reads an
      // edited copy in the temporary folder.
      char folder[MAX_PATH], copy[MAX_PATH];
      DWORD n = GetTempPathA(sizeof(folder), folder);
      if (n && n < sizeof(folder) && GetTempFileNameA(folder, "eps", 0, copy)) {
        bool edited = false;
        if (EpsWriteEditedCopy(head->path, copy, &edited) && edited) {
          e->source = e->copy = copy;
        } else {
          DeleteFileA(copy);
        }
      }
    }
    if (e->options.limitFlg == 1 &&
        EpsApplyLimits(head->path, &e->options.limits, e->bitsPerPixel == 32 ? 4 : 3, &xDpi, &yDpi) < 0) {
      return 0;
    }
    if (xDpi <= 0 || yDpi <= 0) return 0;
    e->xDpi = xDpi;
    e->yDpi = yDpi;
    std::unique_lock<std::mutex> hold(e->lock);
    e->request = kRequestOpen;
    e->worker = std::thread(EpsRasterThread, e);
    if (!WaitUnlessCancelled(e, hold, [e] { return e->workerState != kWorkerStarting; })) return 0;
    if (e->workerState == kWorkerEnded) return 0;
    head->bytesPerRow = e->rowBytes;
    head->width = e->width;
    head->height = e->height;
    head->xResolution = e->xDpi;
    head->yResolution = e->yDpi;
    head->colorSpace = e->bitsPerPixel == 32 ? IMGCS_CMYK : strcmp(e->options.devName, "ktif") == 0 ? IMGCS_RGB
                                                                                                     : IMGCS_BGR;
    e->open = true;
    return 1;
  });
}

int jImgLD_ReadImageBits(ImageInstanceHeader *head, int first, int end, void *buffer) {
  EpsInstance *e = Loader(head);
  if (!e || !e->open || !buffer || first < 0 || end <= first || end > head->height) return 0;
  std::unique_lock<std::mutex> hold(e->lock);
  // Rows the interpreter has passed cannot come back, and an interpreter
  // that has ended delivers nothing more.
  if (first < e->nextRow || e->interpreterDone || e->workerState == kWorkerEnded) return 0;
  e->band = (uint8_t *)buffer;
  e->bandFirst = first;
  e->bandEnd = end;
  e->bandRows = 0;
  e->workerState = kWorkerGeometry;
  e->request = kRequestRead;
  e->changed.notify_all();
  if (!WaitUnlessCancelled(e, hold, [e] {
        return e->workerState == kWorkerBandDone || e->workerState == kWorkerEnded || e->interpreterDone;
      })) {
    e->band = NULL;
    return 0;
  }
  int rows = e->workerState == kWorkerBandDone ? end - first : e->bandRows;
  e->band = NULL;
  e->request = kRequestNone;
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
  {
    std::unique_lock<std::mutex> hold(e->lock);
    EpsStopWorker(e, hold);
  }
  // The worker has freed the library itself before it ended.
  if (e->worker.joinable()) e->worker.join();
  if (!e->copy.empty()) DeleteFileA(e->copy.c_str());
  PluginDeleteInstance(e);
  return 1;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return PluginDllMain(&gEpsPlugin, instance, reason, kTypes, 3);
}

}  // extern "C"
