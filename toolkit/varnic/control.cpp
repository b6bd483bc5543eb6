// The skeleton every toolkit control shares: one class registration per
// process and a font the control owns.
#include "frame_internal.h"

bool ControlRegisterClass(const char *name, WNDPROC proc, HINSTANCE instance, bool *registered) {
  if (*registered) return true;
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(NULL, IDC_ARROW);
  wc.lpszClassName = name;
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  *registered = true;
  return true;
}

HFONT ControlFont(HFONT *font, const LOGFONTA *face) {
  if (!*font && face) *font = CreateFontIndirectA(face);
  return *font;
}

void ControlSetFont(HFONT *font, HFONT given) {
  if (*font && *font != given) DeleteObject(*font);
  *font = given;
}
