// The image-extension host: the registry of file types in Imbx\Ftypes.rgs,
// the scan that fills it, the plug-in lookup for a path and the size and
// thumbnail requests.
//
// Plug-ins are loaded by their full path (their own folder searched for
// their dependencies), never by changing the process's current folder, and
// one lock serialises the scan's registry handle and every lookup.
#include "text_field.h"
#include "imbrel_internal.h"

#include <stdio.h>

#include "pixorb.h"
#include "plugin_support.h"

namespace {

// Keeps a register of plug-in file types on disk and answers requests by reading it afresh, so no
// list of types is cached in memory. A scan loads the libraries of the plug-in folder one by one
// and lets them report their types through a callback, which writes them into the open store.
// Later requests read the store back under the lock, match the path against the records and load
// the matching library for the length of one call. DllMain must have set up the lock and the
// folder name before any of this runs.
const char kFtypesDirectory[] = "\\IMBX\\FTYPES";
const int kMaxPlugins = 100;

HMODULE gModule = nullptr;
// Written once in DllMain and only read afterwards, which is why it is read without the lock.
char gPluginFolder[MAX_PATH] = "";
CRITICAL_SECTION gLock;                 // guards gRegistry and the lookups
HREGS gRegistry = nullptr;              // the store being written by a scan

void RegistryPath(char *path) { snprintf(path, MAX_PATH, "%s\\Ftypes.rgs", gPluginFolder); }


// Records one file type in the registry being written.
int FtypeScanCallback(const FileTypeRecord *record) {
  if (!record || !gRegistry) return 0;
  char name[sizeof record->NAME + 1];
  CopyTextField(name, sizeof record->NAME, record->NAME);
  if (!IsPlainFileName(name)) return 0;
  char directory[sizeof kFtypesDirectory + sizeof name + 1];
  snprintf(directory, sizeof directory, "%s\\%s", kFtypesDirectory, name);
  if (!jRegsOpenDirectory(gRegistry, directory)) return 0;
  char field[MAX_PATH];
  CopyTextField(field, sizeof record->DLL, record->DLL);
  jRegsSetKey(gRegistry, "DLL", field);
  jRegsSetKey(gRegistry, "NAME", name);
  CopyTextField(field, sizeof record->EXT, record->EXT);
  jRegsSetKey(gRegistry, "EXT", field);
  CopyTextField(field, sizeof record->FILTER, record->FILTER);
  jRegsSetKey(gRegistry, "FILTER", field);
  return 1;
}

// A DLL value: "@name" lies in the plug-in folder.
bool ResolveDll(const char *value, char *path) {
  if (value[0] != '@') {
    CopyTextField(path, MAX_PATH, value);
    return true;
  }
  if (!IsPlainFileName(value + 1)) return false;
  return snprintf(path, MAX_PATH, "%s\\%s", gPluginFolder, value + 1) < MAX_PATH;
}

}  // namespace

// A thread that already holds a critical section can enter it again, so ImbrelLoadPlugin may be
// called with an ImbrelLock held.
ImbrelLock::ImbrelLock() { EnterCriticalSection(&gLock); }
ImbrelLock::~ImbrelLock() { LeaveCriticalSection(&gLock); }

const char *ImbrelPluginFolder() { return gPluginFolder; }

// Takes no lock itself; the callers here hold ImbrelLock around it. An unopenable store gives an
// empty list.
std::vector<FileTypeRecord> ImbrelReadTypes() {
  std::vector<FileTypeRecord> types;
  char path[MAX_PATH];
  RegistryPath(path);
  HREGS store = jRegsOpen(path);
  if (!store) return types;
  if (jRegsOpenDirectory(store, kFtypesDirectory)) {
    char name[REGS_NAME_SLOT + 1];
    for (int i = 0; jRegsGetDirectoryNameByIndex(store, name, i); ++i) {
      char child[sizeof kFtypesDirectory + sizeof name + 1];
      snprintf(child, sizeof child, "%s\\%s", kFtypesDirectory, name);
      if (!jRegsOpenDirectory(store, child)) continue;
      FileTypeRecord record;
      // Keys that are absent leave their fields as empty strings. A record whose DLL is missing or
      // refused is still listed, and ImbrelLoadPlugin passes over it.
      memset(&record, 0, sizeof record);
      char value[REGS_VALUE_BUFFER];
      if (jRegsGetKey(store, "DLL", value)) {
        char full[MAX_PATH];
        if (ResolveDll(value, full)) CopyTextField(record.DLL, sizeof record.DLL, full);
      }
      if (jRegsGetKey(store, "NAME", value)) CopyTextField(record.NAME, sizeof record.NAME, value);
      if (jRegsGetKey(store, "EXT", value)) CopyTextField(record.EXT, sizeof record.EXT, value);
      if (jRegsGetKey(store, "FILTER", value)) CopyTextField(record.FILTER, sizeof record.FILTER, value);
      types.push_back(record);
      // Opening the child moved the store's current directory, and the next lookup by index has to
      // count in the parent again.
      jRegsOpenDirectory(store, kFtypesDirectory);
    }
  }
  jRegsClose(store);
  return types;
}

ScopedModule ImbrelLoadPlugin(const char *path) {
  ScopedModule module;
  const char *dot = strrchr(path, '.');
  if (!dot || strlen(dot) <= 1) return module;
  ImbrelLock lock;
  std::vector<FileTypeRecord> types = ImbrelReadTypes();
  for (const FileTypeRecord &type : types) {
    if (!PluginPathMatches(&type, 1, path) || !type.DLL[0]) continue;
    HMODULE next = LoadLibraryExA(type.DLL, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Each later match replaces and frees the one before, while a library that fails to load
    // leaves the earlier match in place.
    if (next) module.reset(next);
  }
  return module;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gModule = instance;
    // Comes before the steps that can fail, because a refused LoadLibrary is followed by a detach
    // call, which deletes the section.
    InitializeCriticalSection(&gLock);
    char self[MAX_PATH], folder[MAX_PATH];
    DWORD n = GetModuleFileNameA(instance, self, sizeof self);
    // A result equal to the buffer size means the path was cut short.
    if (n == 0 || n >= sizeof self) return FALSE;
    jFilesSplitPath(self, folder, nullptr);
    if (snprintf(gPluginFolder, sizeof gPluginFolder, "%s\\Imbx", folder) >= (int)sizeof gPluginFolder) return FALSE;
  } else if (reason == DLL_PROCESS_DETACH) {
    DeleteCriticalSection(&gLock);
  }
  return TRUE;
}

// Existing entries are not cleared first, so types registered earlier stay. The result tells
// whether the store was flushed, not whether any plug-in was found.
extern "C" int jImbrel_ScanFtype(void) {
  return NoThrow(0, [] {
    ImbrelLock lock;
    char path[MAX_PATH];
    RegistryPath(path);
    HREGS store = jRegsOpen(path);
    if (!store) return 0;
    // One buffer serves both ways: the first slot carries the search pattern in, and the file
    // paths come back in slots MAX_PATH bytes apart.
    std::vector<char> slots((size_t)kMaxPlugins * MAX_PATH);
    snprintf(slots.data(), MAX_PATH, "%s\\*.dll", gPluginFolder);
    int count = jFilesGetFileList(slots.data(), kMaxPlugins);
    gRegistry = store;
    for (int i = 0; i < count; ++i) {
      // The library is freed at the end of each pass, so the callback must have stored everything
      // by then.
      ScopedModule module(LoadLibraryExA(slots.data() + (size_t)i * MAX_PATH, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
      if (!module) continue;
      auto enumerate = (ImbxEnumFtypeFunc)(void *)GetProcAddress(module.get(), "jImbx_EnumFtype");
      if (enumerate) enumerate(FtypeScanCallback);
    }
    gRegistry = nullptr;
    int written = jRegsFlush(store);
    jRegsClose(store);
    return written ? 1 : 0;
  });
}

// With null records it only counts, so a caller asks for the count first and then passes an array
// of at least that many records.
extern "C" int jImbrel_GetFtype(FileTypeRecord *records) {
  return NoThrow(0, [&] {
    std::vector<FileTypeRecord> types;
    {
      ImbrelLock lock;
      types = ImbrelReadTypes();
    }
    if (records && !types.empty()) memcpy(records, types.data(), types.size() * sizeof(FileTypeRecord));
    return (int)types.size();
  });
}

// Judged from the register alone without loading anything, so 1 does not promise that the library
// can be loaded.
extern "C" int jImbrel_IsPathAvailable(const char *path) {
  if (!path) return 0;
  return NoThrow(0, [&] {
    std::vector<FileTypeRecord> types;
    {
      ImbrelLock lock;
      types = ImbrelReadTypes();
    }
    return PluginPathMatches(types.data(), (int)types.size(), path) ? 1 : 0;
  });
}

extern "C" int jImbrel_GetImgSize(const char *path, float *rect) {
  if (!path || !rect) return 0;
  return NoThrow(0, [&] {
    {
      ScopedModule module = ImbrelLoadPlugin(path);
      auto size = module ? (ImbxGetImgSizeFunc)(void *)GetProcAddress(module.get(), "jImbx_GetImgSize") : nullptr;
      int answer = size ? size(path, rect) : 0;
      if (answer) return answer;
    }
    if (jPixorb_IsPathAvailable(path) != 1) return 0;
    PixorbImage *image = jPixorb_CreateInstance(path);
    if (!image) return 0;
    int opened = jPixorb_OpenImage(image);
    if (opened) {
      int w = jPixorb_GetImageWidth(image), h = jPixorb_GetImageHeight(image);
      int dpi = jPixorb_GetXResolution(image);
      // The higher of the two resolutions serves both axes, so the rectangle keeps the pixel
      // proportions: 1000 x 500 pixels at 100 x 200 dpi give 127 x 63.5 mm. Without a usable
      // resolution 180 is taken.
      if (jPixorb_GetYResolution(image) > dpi) dpi = jPixorb_GetYResolution(image);
      if (dpi <= 0) dpi = 180;
      if (w > 0 && h > 0) {
        rect[0] = 0;
        rect[1] = 0;
        rect[2] = (float)(w * 25.4 / dpi);
        rect[3] = (float)(h * 25.4 / dpi);
      }
    }
    jPixorb_Close(image);
    return opened ? 1 : 0;
  });
}

// There is no fallback to the loader host here. The plug-in's own result is handed back unchanged
// and may be a number other than 1.
extern "C" int jImbrel_GetEmbeddedThumb(const char *path, void *pixels, int32_t *width, int32_t *height) {
  if (!path) return 0;
  return NoThrow(0, [&] {
    ScopedModule module = ImbrelLoadPlugin(path);
    if (!module) return 0;
    auto thumb = (ImbxGetEmbeddedThumbFunc)(void *)GetProcAddress(module.get(), "jImbx_GetEmbeddedThumb");
    return thumb ? thumb(path, pixels, width, height) : 0;
  });
}
