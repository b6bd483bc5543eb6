// Load and unload routine of Tintra: the module handle and folder, the
// profile folder of Tintra.ini, the language table and the cross-process
// file lock "_TINTRA_MUTEX" (created unowned, kept until unload); the
// percent and byte conversions.
#include "tintra_internal.h"

HINSTANCE gTintraInstance = NULL;
char gTintraFolder[MAX_PATH] = "";
char gTintraProfileFolder[MAX_PATH] = "";
LangTable *gTintraLangTable = NULL;

namespace {

HANDLE gTintraMutex = NULL;  // written at load and unload only

void Attach(HINSTANCE instance) {
  gTintraInstance = instance;
  char path[MAX_PATH] = "";
  DWORD n = GetModuleFileNameA(instance, path, sizeof path);
  if (n == 0 || n >= sizeof path) path[0] = '\0';
  jFilesSplitPath(path, gTintraFolder, NULL);
  TintraReadProfileFolder(gTintraFolder, gTintraProfileFolder);
  gTintraLangTable = TintraLoadLangTable(instance, jOemText(1));
  gTintraMutex = CreateMutexA(NULL, FALSE, TINTRA_MUTEX_NAME);
}

// An unload by FreeLibrary also drops the process-wide links; at process
// exit the memory goes with the process.
void Detach(bool processExit) {
  if (!processExit) jColorEndProfile();
  if (gTintraMutex) CloseHandle(gTintraMutex);
  gTintraMutex = NULL;
  jRegsLangRelease(gTintraLangTable);
  gTintraLangTable = NULL;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) Attach(instance);
  if (reason == DLL_PROCESS_DETACH) Detach(reserved != NULL);
  return TRUE;
}

extern "C" int Value255to100(int value) {
  if (value < 0) value = 0;
  if (value > 255) value = 255;
  int percent = (int)(value * 100 / 255.0 + 0.5);
  return percent > 100 ? 100 : percent;
}

extern "C" int Value100to255(int percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  int value = (int)(percent * 255 / 100.0 + 0.5);
  return value > 255 ? 255 : value;
}
