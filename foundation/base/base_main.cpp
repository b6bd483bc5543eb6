// Load and unload routine of Base: the module folder, the cross-process
// lock "MUTEX_REGISTRY" (created unowned, kept until unload).
#include "regs_internal.h"

HINSTANCE gBaseInstance = NULL;
char gBaseFolder[MAX_PATH] = "";
HANDLE gRegistryMutex = NULL;

namespace {

void FindModuleFolder(HINSTANCE instance) {
  char path[MAX_PATH] = "";
  DWORD n = GetModuleFileNameA(instance, path, sizeof path);
  if (n == 0 || n >= sizeof path) path[0] = '\0';
  jFilesSplitPath(path, gBaseFolder, NULL);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      gBaseInstance = instance;
      FindModuleFolder(instance);
      gRegistryMutex = CreateMutexA(NULL, FALSE, REGISTRY_MUTEX_NAME);
      MemResetCounters();
      break;
    case DLL_PROCESS_DETACH:
      if (gRegistryMutex) CloseHandle(gRegistryMutex);
      gRegistryMutex = NULL;
      break;
    default:
      break;
  }
  return TRUE;
}
