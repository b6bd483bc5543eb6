// The calibration wizard's program: one instance, the main window over the
// program's own folder, and the message loop (pages get their keyboard
// navigation through the main window's dialog-message handling).
#include <windows.h>
#include <string.h>

#include "brindak_wizard.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  if (FindWindowA(BRINDAK_CLASS, NULL)) return 0;
  char folder[MAX_PATH] = "";
  DWORD length = GetModuleFileNameA(NULL, folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return 0;
  char *last = strrchr(folder, '\\');
  if (last) *last = '\0';
  HWND window = BrindakCreateWindow(instance, folder, true);
  if (!window) return 0;
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    if (IsWindow(window) && IsDialogMessageA(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
