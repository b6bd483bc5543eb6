// Pixorb_Doc: word-processor and spreadsheet documents as images. Creating
// an instance converts the document to a temporary EPS through the outside
// converter Papyrate (with the suite's PostScript queue as the default
// printer meanwhile); everything else is handed to a Pixorb_Eps instance on
// that EPS.
#include "doc_internal.h"
#include "named_mutex.h"

#include <stdio.h>

#include <string>
#include <vector>

PluginModule gDocPlugin;   // written only at library load and unload

namespace {

const PluginTypeDef kTypes[] = {
    {"MS-Wordﾌｧｲﾙ", "(*.doc)", "*.doc"},
    {"MS-Excelﾌｧｲﾙ", "(*.xls)", "*.xls"},
};

const char kPsQueue[] = "Ostrel PS Creator";
const DWORD kConverterMs = 30000;

struct DocInstance {
  ImageInstanceHeader head;
  bool saver = false;
  ImageInstanceHeader *eps = NULL;
  char epsPath[MAX_PATH] = "";
  HMODULE library = NULL;
  ImgCreateInstanceFunc create = NULL;
  ImgSetupFunc setup = NULL;
  ImgOpenImageFunc openImage = NULL;
  ImgCloseFunc close = NULL;
  ImgReadImageBitsFunc read = NULL;
  ImgSetContinueFunc setContinue = NULL;   // NULL for a loader without it
};

DocInstance *Loader(ImageInstanceHeader *head) { return PluginInstanceOf<DocInstance>(head, false); }

template <class F>
bool Resolve(HMODULE module, const char *name, F *slot) {
  *slot = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module, name)));
  return *slot != NULL;
}

bool LoadEpsPlugin(DocInstance *d) {
  char path[MAX_PATH];
  int n = snprintf(path, sizeof(path), "%s\\Pixorb_Eps.dll", gDocPlugin.folder);
  if (n <= 0 || n >= (int)sizeof(path)) return false;
  d->library = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!d->library || !Resolve(d->library, "jImgLD_CreateInstance", &d->create) ||
      !Resolve(d->library, "jImgLD_Setup", &d->setup) || !Resolve(d->library, "jImgLD_OpenImage", &d->openImage) ||
      !Resolve(d->library, "jImgLD_Close", &d->close) || !Resolve(d->library, "jImgLD_ReadImageBits", &d->read)) {
    return false;
  }
  Resolve(d->library, "jImgLD_SetContinue", &d->setContinue);   // optional
  return true;
}

// ---------------------------------------------------------------------
// The default printer, switched to the PostScript queue for a conversion
// ---------------------------------------------------------------------

typedef BOOL(WINAPI *GetDefaultPrinterFunc)(LPSTR, LPDWORD);
typedef BOOL(WINAPI *SetDefaultPrinterFunc)(LPCSTR);

class DefaultPrinterSwitch {
 public:
  DefaultPrinterSwitch() {
    char system[MAX_PATH];
    UINT n = GetSystemDirectoryA(system, sizeof(system));
    if (n == 0 || n >= sizeof(system) - 16) return;
    spooler_ = LoadLibraryA((std::string(system) + "\\winspool.drv").c_str());
    if (!spooler_ || !Resolve(spooler_, "GetDefaultPrinterA", &get_) ||
        !Resolve(spooler_, "SetDefaultPrinterA", &set_)) {
      return;
    }
    DWORD size = 0;
    get_(NULL, &size);
    std::vector<char> name(size + 4, 0);
    DWORD capacity = (DWORD)name.size();
    if (size && get_(name.data(), &capacity) && strcmp(name.data(), kPsQueue) == 0) return;
    if (!set_(kPsQueue)) return;
    previous_.assign(size ? name.data() : "");
    changed_ = true;
    Broadcast();
  }
  ~DefaultPrinterSwitch() {
    if (changed_ && set_(previous_.empty() ? NULL : previous_.c_str())) Broadcast();
    if (spooler_) FreeLibrary(spooler_);
  }
  DefaultPrinterSwitch(const DefaultPrinterSwitch &) = delete;
  DefaultPrinterSwitch &operator=(const DefaultPrinterSwitch &) = delete;

 private:
  static void Broadcast() {
    DWORD_PTR result;
    SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, (LPARAM) "windows", SMTO_NORMAL, 1000, &result);
  }
  HMODULE spooler_ = NULL;
  GetDefaultPrinterFunc get_ = NULL;
  SetDefaultPrinterFunc set_ = NULL;
  std::string previous_;
  bool changed_ = false;
};

// Runs the converter from the plug-in's own folder, by full path, with the
// arguments given; 1 when it ended within limitMs.
int RunConverter(const std::string &arguments, DWORD limitMs) {
  std::string program = std::string(gDocPlugin.folder) + "\\Papyrate.exe";
  std::string commandLine = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL,
                      gDocPlugin.folder, &startup, &process)) {
    return 0;
  }
  CloseHandle(process.hThread);
  bool ended = WaitForSingleObject(process.hProcess, limitMs) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
  }
  CloseHandle(process.hProcess);
  return ended ? 1 : 0;
}

// One conversion at a time, in this and every other process: the default
// printer belongs to the whole account, and two office conversions at once
// outrun the converter's time on a small machine. The converter's time
// counts from its own start, not from the wait for the turn.
const char kConversionMutex[] = "PIXORB_DOC_CONVERSION";
const DWORD kTurnMs = 10 * 60 * 1000;

// The converter's first run on a machine prepares the office program (its
// profile made, its files read from disk), which under load alone can take
// longer than a conversion may. It is done once per process, with the turn
// held, before the first conversion and outside its time.
bool gConverterPrepared = false;   // guarded by the conversion turn
const DWORD kPrepareMs = 180000;

int Convert(const char *document, DocInstance *d) {
  NamedMutexHold turn(kConversionMutex, kTurnMs);
  if (!turn.held()) return 0;
  // Made with the turn held: conversions that start together would
  // otherwise race to make it, and all but one fail.
  std::string folder = std::string(gDocPlugin.folder) + "\\temp";
  DWORD attributes = GetFileAttributesA(folder.c_str());
  if ((attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) &&
      !CreateDirectoryA(folder.c_str(), NULL)) {
    return 0;
  }
  // Named in turn, so two conversions never share a name; a file of that
  // name left from another day is not taken over.
  for (int attempt = 0;; ++attempt) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    int n = snprintf(d->epsPath, sizeof(d->epsPath), "%s\\tmp%02d%02d%02d%03d.eps", folder.c_str(), now.wHour,
                     now.wMinute, now.wSecond, now.wMilliseconds);
    if (n <= 0 || n >= (int)sizeof(d->epsPath)) return 0;
    if (GetFileAttributesA(d->epsPath) == INVALID_FILE_ATTRIBUTES) break;
    if (attempt == 1000) {
      d->epsPath[0] = 0;   // not ours to delete
      return 0;
    }
    Sleep(1);
  }
  if (!gConverterPrepared) {
    gConverterPrepared = true;
    RunConverter("/prepare", kPrepareMs);
  }
  DefaultPrinterSwitch printer;
  return RunConverter("\"" + std::string(document) + "\" \"" + d->epsPath + "\"", kConverterMs);
}

// Every key of the current directory of `from` into the current directory
// of `to`.
void CopyKeys(HREGS from, HREGS to) {
  int count = jRegsEnumKey(from, NULL);
  if (count <= 0) return;
  std::vector<char> slots((size_t)count * REGS_NAME_SLOT, 0);
  count = jRegsEnumKey(from, slots.data());
  char value[REGS_VALUE_BUFFER];
  for (int i = 0; i < count; ++i) {
    const char *name = &slots[(size_t)i * REGS_NAME_SLOT];
    if (jRegsGetKey(from, name, value)) jRegsSetKey(to, name, value);
  }
}

// The options of this plug-in (built-in values when `defaults`, then the
// keys of the store's \PIXORB_DOC) handed to the PostScript loader as its
// \PIXORB_EPS.
int SetupFrom(DocInstance *d, HREGS store, bool defaults) {
  HREGS scratch = jRegsOpen(NULL);
  if (!scratch) return 0;
  int result = 0;
  if (jRegsOpenDirectory(scratch, "\\PIXORB_EPS") && jRegsOpenDirectory(store, "\\PIXORB_DOC")) {
    if (defaults) DocOptionsToStore(scratch, DocOptions());
    CopyKeys(store, scratch);
    result = d->setup(d->eps, scratch);
  }
  jRegsClose(scratch);   // never written back
  return result;
}

}  // namespace

extern "C" {

int jImgLD_EnumFtype(ImgFtypeCallback callback) { return PluginEnumTypes(&gDocPlugin, callback); }

int jImgLD_IsPathAvailable(const char *path) {
  return PluginPathMatches(gDocPlugin.types, gDocPlugin.typeCount, path);
}

ImageInstanceHeader *jImgLD_CreateInstance(const char *path) {
  DocInstance *d = PluginCreate<DocInstance>(gDocPlugin, path, false);
  if (!d) return NULL;
  if (LoadEpsPlugin(d) && Convert(path, d)) d->eps = d->create(d->epsPath);
  if (!d->eps) {
    if (d->library) FreeLibrary(d->library);
    if (d->epsPath[0]) DeleteFileA(d->epsPath);
    PluginDeleteInstance(d);
    return NULL;
  }
  memcpy(&d->head, d->eps, sizeof(d->head));
  HREGS own = jRegsOpen(gDocPlugin.settings);
  if (own) {
    SetupFrom(d, own, true);
    jRegsClose(own);
  }
  return &d->head;
}

int jImgLD_Setup(ImageInstanceHeader *head, void *store) {
  DocInstance *d = Loader(head);
  if (!d || !store) return 0;
  return SetupFrom(d, (HREGS)store, false);
}

int jImgLD_OpenImage(ImageInstanceHeader *head) {
  DocInstance *d = Loader(head);
  if (!d) return 0;
  int result = d->openImage(d->eps);
  memcpy(&d->head, d->eps, sizeof(d->head));
  return result;
}

int jImgLD_SetContinue(ImageInstanceHeader *head, ImgContinueFunc poll, intptr_t handle) {
  DocInstance *d = Loader(head);
  if (!d) return 0;
  return d->setContinue ? d->setContinue(d->eps, poll, handle) : 1;
}

int jImgLD_ReadImageBits(ImageInstanceHeader *head, int first, int end, void *buffer) {
  DocInstance *d = Loader(head);
  return d ? d->read(d->eps, first, end, buffer) : 0;
}

int jImgLD_Close(ImageInstanceHeader *head) {
  DocInstance *d = Loader(head);
  if (!d) return 0;
  int result = d->close(d->eps);
  FreeLibrary(d->library);
  DeleteFileA(d->epsPath);
  PluginDeleteInstance(d);
  return result;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return PluginDllMain(&gDocPlugin, instance, reason, kTypes, 2);
}

}  // extern "C"
