// Window and menu helpers: placement, client size, theme, item state.
#include "ui_helpers.h"

#include "window_layer.h"

// Offers stand-alone C entry points that turn Win32 results into 1 or 0; they share no state and
// need no call order. Centring is handed on to WindowCentre, while the others work directly on the
// handle and turn away a null one.
extern "C" int WindowCenterOnDesktop(HWND window, HWND relativeTo) {
  return WindowCentre(window, relativeTo) ? 1 : 0;
}

extern "C" int WindowRectInParent(HWND window, RECT *rect) {
  if (!window || !rect || !GetWindowRect(window, rect)) return 0;
  HWND parent = GetParent(window);
  // Treats the RECT as two POINTs, so both corners are mapped. With a null parent the result stays
  // in screen coordinates.
  MapWindowPoints(NULL, parent, (POINT *)rect, 2);
  return 1;
}

extern "C" int WindowSetClientSize(HWND window, int width, int height) {
  if (!window) return 0;
  RECT outer, client;
  if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return 0;
  // A client rectangle starts at 0,0, so right is its width. An outer width of 816 with a client
  // of 800 leaves 16 for the frame.
  const int frameX = (outer.right - outer.left) - client.right;
  const int frameY = (outer.bottom - outer.top) - client.bottom;
  return SetWindowPos(window, NULL, 0, 0, width + frameX, height + frameY,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)
             ? 1
             : 0;
}

extern "C" int WindowThemeSet(HWND window) {
  if (!window) return 0;
  typedef HRESULT(WINAPI * SetThemeFunc)(HWND, LPCWSTR, LPCWSTR);
  HMODULE theme = LoadLibraryA("UxTheme.dll");
  // A missing theme library still counts as success.
  if (!theme) return 1;
  auto set = reinterpret_cast<SetThemeFunc>(reinterpret_cast<void *>(GetProcAddress(theme, "SetWindowTheme")));
  if (set) set(window, L"", L"");
  FreeLibrary(theme);
  return 1;
}

extern "C" int MenuItemEnable(HMENU menu, UINT item, BOOL byPosition, BOOL enable) {
  if (!menu) return 0;
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE;
  // Reading the state first keeps its other bits, such as a check mark, on writing back.
  if (!GetMenuItemInfoA(menu, item, byPosition, &info)) return 0;
  if (enable)
    info.fState &= ~(UINT)(MFS_GRAYED | MFS_DISABLED);
  else
    info.fState |= MFS_GRAYED | MFS_DISABLED;
  return SetMenuItemInfoA(menu, item, byPosition, &info) ? 1 : 0;
}
