// The entry of the separation tool: one instance, the language table of
// the user's language, the main window and its message loop.
#include <windows.h>
#include <string.h>

#include "lang_module.h"
#include "quorvel_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  if (FindWindowA(QUORVEL_CLASS, NULL)) return 0;
  const char *language = jOemText(1);
  if (language && *language && lstrcmpiA(language, "japanese") != 0)
    gQuorvelLang = LangLoadModuleTableFor(instance, language, "TEXT_ENGLISH");
  char argument[2048] = "";
  if (ToolArgument(0, argument, sizeof argument) < 0) argument[0] = '\0';
  HWND window = QuorvelWindowCreate(instance, argument, true);
  int result = 0;
  if (window) {
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    result = (int)msg.wParam;
  }
  jRegsLangRelease(gQuorvelLang);
  gQuorvelLang = NULL;
  return result;
}
