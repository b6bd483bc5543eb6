// The frame of the output-device manager: one window of class
// ZQ_FLEETBOOK20 sized to the install dialog it holds and centred on the
// desktop, dragged by its client area.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

#include "base.h"
#include "command_args.h"
#include "fleetbook_internal.h"
#include "window_layer.h"

namespace {

struct FleetbookApp {
  HINSTANCE instance = NULL;
  HWND window = NULL;
  HWND dialog = NULL;
  HICON icon = NULL;
  FleetbookSelection selection = {};
};

FleetbookApp *gApp = NULL;  // the run's record; the user-interface thread only

// Sizes the frame so that its client area holds the whole dialog, adding two dialog-frame widths
// and, for the height, a small caption. With a frame metric of 3, a 400-pixel dialog gives width
// 406 and, on a desktop 1920 wide, x = (1920 - 406) / 2 = 757.
void FitToDialog(HWND window, HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  const int width = client.right + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  const int height = client.bottom + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYSMCAPTION);
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  MoveWindow(window, (desktop.right - width) / 2, (desktop.bottom - height) / 2, width, height, TRUE);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      gApp->window = window;
      // WM_CREATE arrives inside CreateWindowA, so WinMain must have filled gApp and its selection
      // before it makes the window.
      gApp->dialog = InstallDialogCreate(gApp->instance, window, &gApp->selection);
      if (!gApp->dialog) {
        // Posted, so the frame is first created normally and then closed by the message loop;
        // returning 0 lets the creation go on.
        PostMessageA(window, WM_COMMAND, FLEETBOOK_CMD_CLOSE, 0);
        return 0;
      }
      FitToDialog(window, gApp->dialog);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == FLEETBOOK_CMD_CLOSE) DestroyWindow(window);
      if (LOWORD(wParam) == FLEETBOOK_CMD_MINIMISE) ShowWindow(window, SW_MINIMIZE);
      return 0;
    case WM_LBUTTONDOWN:
      // Claims the click hit the caption, which makes the default procedure start its window-move
      // loop.
      SendMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  gApp = new (std::nothrow) FleetbookApp;
  if (!gApp) {
    MessageBoxA(NULL, "Application Initialization Failed", FLEETBOOK_TITLE, MB_OK | MB_ICONERROR);
    return 0;
  }
  gApp->instance = instance;
  // A frame of this class already open means another run is active; this one ends without a
  // message.
  if (FindWindowA(FLEETBOOK_CLASS, NULL)) {
    delete gApp;
    return 0;
  }
  char program[MAX_PATH] = "";
  GetModuleFileNameA(NULL, program, sizeof program);
  char *slash = strrchr(program, '\\');
  if (slash) *slash = '\0';
  std::vector<std::string> args = SplitCommandLine(GetCommandLineA());
  // Drops the program's own name, because the parser expects the triple count in args[0].
  if (!args.empty()) args.erase(args.begin());
  FleetbookSelectionInit(&gApp->selection, program, FleetbookParseArguments(args));

  // The list-view class must be registered before the dialog that holds such a control is created.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  gApp->icon = (HICON)LoadImageA(instance, "IDI_APP", IMAGE_ICON, 16, 16, 0);
  WindowClassInfo wc;
  wc.name = FLEETBOOK_CLASS;
  wc.proc = FrameProc;
  wc.style = 0;
  wc.icon = gApp->icon;
  wc.background = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  int result = 0;
  if (WindowRegisterClass(instance, wc)) {
    HWND window = CreateWindowA(FLEETBOOK_CLASS, FLEETBOOK_TITLE,
                                WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, CW_USEDEFAULT,
                                CW_USEDEFAULT, 400, 300, NULL, NULL, instance, NULL);
    if (window) {
      ShowWindow(window, show);
      MSG msg;
      // The test for > 0 ends the loop on WM_QUIT (0) and also on an error (-1).
      while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        // gApp->dialog keeps its handle after the dialog has gone, hence the IsWindow test. A
        // message IsDialogMessageA handled is already processed and must not be dispatched again.
        if (gApp->dialog && IsWindow(gApp->dialog) && IsDialogMessageA(gApp->dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      result = (int)msg.wParam;
    }
  }
  if (gApp->icon) DestroyIcon(gApp->icon);
  delete gApp;
  gApp = NULL;
  jMemCheck();
  return result;
}
