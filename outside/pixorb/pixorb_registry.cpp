// Finding the loader plug-ins: every Pixorb_*.dll in the host's own folder
// is loaded by full path once per process, asked for its file types and
// kept until the process ends.
#include "pixorb_internal.h"
#include "no_throw.h"
#include "scoped_handle.h"
#include "text_field.h"

#include <algorithm>
#include <mutex>

namespace {

// The enumeration callback has no context argument, so this pointer tells CollectType which list
// to fill.
std::vector<FileTypeRecord> *gCollect;   // set only under gRegistryOnce
std::once_flag gRegistryOnce;
std::vector<PluginEntry> *gPlugins;      // written once, then only read
FileTypeRecord gTiffType;

int CollectType(const FileTypeRecord *record) {
  if (record && gCollect) gCollect->push_back(*record);
  return 1;
}

// A missing export leaves the slot NULL, which CanRead and CanWrite test for the required
// functions and callers test for the optional ones.
template <class F>
void Resolve(HMODULE module, const char *name, F *slot) {
  *slot = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

// Looks up the module by the address of this function, which gives the binary holding this code
// even when another executable loaded it. On failure the result and *hostPath stay empty.
std::string HostFolder(std::string *hostPath) {
  HMODULE self = NULL;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&HostFolder), &self);
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(self, path, sizeof(path));
  if (n == 0 || n >= sizeof(path)) return std::string();
  *hostPath = path;
  size_t cut = 0;
  // CharNextA steps over double-byte characters, whose second byte can equal a backslash. For
  // "C:\app\host.dll" cut ends at 6, giving "C:\app" without a trailing separator.
  for (const char *p = path; *p; p = CharNextA(p)) {
    if (*p == '\\' || *p == '/') cut = (size_t)(p - path);
  }
  return std::string(path, cut);
}

void LoadPlugin(const std::string &path, std::vector<PluginEntry> *plugins) {
  // With a full path, this flag makes Windows look for the plug-in's own dependencies in the
  // plug-in's folder instead of the host program's.
  ScopedModule library(LoadLibraryExA(path.c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH));
  HMODULE module = library.get();
  if (!module) return;
  ImgEnumFtypeFunc enumTypes = NULL;
  Resolve(module, "jImgLD_EnumFtype", &enumTypes);
  // The file-type export is required even of a plug-in that only writes; without it no entry is
  // made.
  if (!enumTypes) return;
  PluginEntry entry;
  entry.module = module;
  entry.path = path;
  gCollect = &entry.types;
  enumTypes(CollectType);
  gCollect = NULL;
  Resolve(module, "jImgLD_IsPathAvailable", &entry.ldIsPathAvailable);
  Resolve(module, "jImgLD_CreateInstance", &entry.ldCreateInstance);
  Resolve(module, "jImgLD_Setup", &entry.ldSetup);
  Resolve(module, "jImgLD_SetupDlg", &entry.ldSetupDlg);
  Resolve(module, "jImgLD_OpenImage", &entry.ldOpenImage);
  Resolve(module, "jImgLD_ReadImageBits", &entry.ldReadImageBits);
  Resolve(module, "jImgLD_Close", &entry.ldClose);
  Resolve(module, "jImgLD_SetContinue", &entry.ldSetContinue);
  Resolve(module, "jImgSV_IsPathAvailable", &entry.svIsPathAvailable);
  Resolve(module, "jImgSV_CreateInstance", &entry.svCreateInstance);
  Resolve(module, "jImgSV_OpenImage", &entry.svOpenImage);
  Resolve(module, "jImgSV_WriteImageBits", &entry.svWriteImageBits);
  Resolve(module, "jImgSV_Close", &entry.svClose);
  // The entry is stored before the library is released from its scoped owner, so an exception here
  // doesn't leave a module that nobody owns.
  plugins->push_back(std::move(entry));
  // Kept until the process ends.
  library.release();
}

void LoadRegistry() {
  // Static, because gPlugins and the references handed out point to it long after this function
  // returns.
  static std::vector<PluginEntry> plugins;
  std::string hostPath;
  std::string folder = HostFolder(&hostPath);
  FileTypeRecord &tiff = gTiffType;
  memset(&tiff, 0, sizeof(tiff));
  // A path too long for the field leaves DLL empty, as the record was zeroed above.
  if (hostPath.size() < sizeof(tiff.DLL)) memcpy(tiff.DLL, hostPath.c_str(), hostPath.size() + 1);
  CopyTextField(tiff.NAME, sizeof(tiff.NAME), "TIFFﾌｧｲﾙ");
  CopyTextField(tiff.EXT, sizeof(tiff.EXT), "(*.tif, *.tiff)");
  CopyTextField(tiff.FILTER, sizeof(tiff.FILTER), "*.tif;*.tiff");
  if (!folder.empty()) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    ScopedFind search(FindFirstFileA((folder + "\\Pixorb_*.dll").c_str(), &found));
    if (search) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
      } while (FindNextFileA(search.get(), &found));
    }
    // The search returns names in file-system order. Sorting fixes the order in which plug-ins are
    // asked, and the first that accepts a path is preferred.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
      std::string path = folder + "\\" + name;
      if (path.size() < MAX_PATH) LoadPlugin(path, &plugins);
    }
  }
  gPlugins = &plugins;
}

}  // namespace

const std::vector<PluginEntry> &PixorbPlugins() {
  // Threads arriving during the first load wait here until it is complete; afterwards the list is
  // read without a lock.
  std::call_once(gRegistryOnce, LoadRegistry);
  return *gPlugins;
}

const FileTypeRecord &PixorbTiffType() {
  // Called for its side effect: gTiffType is filled by the same one-time load.
  PixorbPlugins();
  return gTiffType;
}

bool PixorbIsTiffPath(const char *path) { return PluginPathMatches(&PixorbTiffType(), 1, path) != 0; }

// A caller can pass NULL first to learn how many records to allocate. Two readers with 3 and 1
// types give 5, with TIFF last at index 4.
extern "C" int jPixorb_GetFtype(FileTypeRecord *records) {
  return NoThrow(0, [&] {
    int count = 0;
    for (const PluginEntry &plugin : PixorbPlugins()) {
      if (!plugin.CanRead()) continue;
      for (const FileTypeRecord &type : plugin.types) {
        if (records) records[count] = type;
        ++count;
      }
    }
    if (records) records[count] = PixorbTiffType();
    return count + 1;
  });
}

extern "C" int jPixorb_IsPathAvailable(const char *path) {
  if (!path) return 0;
  return NoThrow(0, [&] {
    // Plug-ins are asked before the built-in TIFF check, the same order in which
    // jPixorb_CreateInstance picks a reader.
    for (const PluginEntry &plugin : PixorbPlugins()) {
      if (plugin.CanRead() && plugin.ldIsPathAvailable(path)) return 1;
    }
    return PixorbIsTiffPath(path) ? 1 : 0;
  });
}
