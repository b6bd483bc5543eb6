// See window_composition.h. The library is loaded by its full path in the
// system folder and released again.
#include "window_composition.h"

#include <windows.h>

extern "C" int WindowsComposited(void) {
  char path[MAX_PATH];
  const char name[] = "\\dwmapi.dll";
  UINT n = GetSystemDirectoryA(path, sizeof path);
  if (n == 0 || n + sizeof name > sizeof path) return 0;
  lstrcatA(path, name);
  HMODULE dwm = LoadLibraryExA(path, NULL, 0);
  if (!dwm) return 0;
  typedef HRESULT(WINAPI * IsCompositionEnabled)(BOOL *);
  IsCompositionEnabled ask = (IsCompositionEnabled)(void *)GetProcAddress(dwm, "DwmIsCompositionEnabled");
  BOOL enabled = FALSE;
  const int composited = ask && SUCCEEDED(ask(&enabled)) && enabled ? 1 : 0;
  FreeLibrary(dwm);
  return composited;
}
