// Load and unload routine of Base: the module folder, the cross-process
// lock "MUTEX_REGISTRY" (created unowned, kept until unload), the OEM texts
// of Base.oem, Base's own language table and the event log store.
#include "regs_internal.h"
#include "lang_module.h"

HINSTANCE gBaseInstance = NULL;
char gBaseFolder[MAX_PATH] = "";
HANDLE gRegistryMutex = NULL;
LangTable *gBaseLangTable = NULL;

namespace {

const int kOemSlots = 10;
const int kOemSlotSize = 64;
char gOemTexts[kOemSlots][kOemSlotSize];  // written at load only

// Lines of Base.oem into the ten slots: CR, LF and NUL end a line, empty
// lines are skipped, and a line longer than 63 characters is cut without
// splitting a double-byte character.
void OemTextLoad(const char *path) {
  memset(gOemTexts, 0, sizeof gOemTexts);
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  static char data[1 << 16];  // the load routine runs once, under the loader lock
  DWORD size = 0;
  if (!ReadFile(file, data, sizeof data, &size, NULL)) size = 0;
  CloseHandle(file);
  int slot = 0;
  for (DWORD i = 0; i < size && slot < kOemSlots;) {
    DWORD start = i;
    while (i < size && data[i] != '\r' && data[i] != '\n' && data[i] != 0) ++i;
    if (i > start) CopyTextPart(gOemTexts[slot++], kOemSlotSize, data + start, i - start);
    ++i;
  }
}

void Attach(HINSTANCE instance) {
  gBaseInstance = instance;
  char path[MAX_PATH] = "";
  DWORD n = GetModuleFileNameA(instance, path, sizeof path);
  if (n == 0 || n >= sizeof path) path[0] = '\0';
  jFilesSplitPath(path, gBaseFolder, NULL);
  gRegistryMutex = CreateMutexA(NULL, FALSE, REGISTRY_MUTEX_NAME);
  // Base.oem: the module's own name with ".oem" in place of its extension.
  char oem[MAX_PATH];
  CopyTextField(oem, sizeof oem, path);
  char *dot = strrchr(oem, '.');
  char *slash = strrchr(oem, '\\');
  if (dot && (!slash || dot > slash)) *dot = '\0';
  if (strlen(oem) + 4 < sizeof oem) strcat(oem, ".oem");
  OemTextLoad(oem);
  gBaseLangTable = LangLoadModuleTable(instance);
  UnivLogInit();
  EventLogOpen();
  MemResetCounters();
}

void Detach() {
  if (gRegistryMutex) CloseHandle(gRegistryMutex);
  gRegistryMutex = NULL;
  EventLogClose();
  jRegsLangRelease(gBaseLangTable);
  gBaseLangTable = NULL;
  UnivLogShutdown();
  RegsReleaseKeptBlocks();
}

}  // namespace

extern "C" const char *jOemText(int line) {
  if (line < 0 || line >= kOemSlots) return NULL;
  return gOemTexts[line];
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Attach(instance);
  if (reason == DLL_PROCESS_DETACH) Detach();
  return TRUE;
}
