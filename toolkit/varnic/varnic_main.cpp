// Load and unload routine of Varnic: the module instance, the common
// controls and the language table of the frames' system-menu texts.
#include "frame_internal.h"
#include "lang_module.h"

HINSTANCE gVarnicInstance = NULL;
static LangTable *gVarnicLang = NULL;  // written at load and unload only

const char *VarnicText(const char *japanese) {
  return gVarnicLang ? jRegsLangConv(gVarnicLang, japanese) : japanese;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gVarnicInstance = instance;
    InitCommonControls();
    gVarnicLang = LangLoadModuleTable(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    jRegsLangRelease(gVarnicLang);
    gVarnicLang = NULL;
  }
  return TRUE;
}
