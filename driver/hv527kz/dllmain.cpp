// Process attach and detach of the plug-in: module start and end.
#include "hv527kz_internal.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    return ModuleStart(instance) ? TRUE : FALSE;
  }
  if (reason == DLL_PROCESS_DETACH && !reserved) ModuleEnd();
  return TRUE;
}
