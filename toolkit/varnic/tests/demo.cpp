// A skinned frame with its menu bar, toolbar, tabs, status bar and an open
// popup, for looking at the toolkit on a real screen:
// varnic_demo [seconds] [plain] [noshadow] [msgbox].
// "plain" shows the same without a design; "noshadow" leaves the shadow
// out where the screen has no compositor to blend it.
#include <stdlib.h>
#include "sample_frame.h"
#include "window_layer.h"

namespace {

bool gMessageBox = false;

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SampleFrame &g = TheSampleFrame();
  switch (message) {
    case WM_SIZE:
      SampleFrameLayout(window);
      break;
    case WM_TIMER:
      if (wParam == 1) {
        KillTimer(window, 1);
        if (gMessageBox) {
          jSysDialogBeginDesign(window, g.design);
          MessageBoxA(window, "ジョブを削除しますか?", "確認", MB_OKCANCEL | MB_ICONQUESTION);
          jSysDialogEndDesign();
        } else {
          PostMessageA(g.bar, WM_SYSCHAR, 'f', 0);  // opens the File popup
        }
      } else {
        EndMenu();
        if (HWND box = FindWindowA("#32770", NULL)) EndDialog(box, IDCANCEL);
        PostQuitMessage(0);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command, int) {
  if (!command) command = (LPSTR) "";
  int seconds = atoi(command) > 0 ? atoi(command) : 8;
  bool plain = strstr(command, "plain") != NULL;  // the same without a design
  gMessageBox = strstr(command, "msgbox") != NULL;  // a skinned message box instead of the popup
  WindowClassInfo frame;
  frame.name = "VarnicDemo";
  frame.proc = FrameWindowProc;
  frame.style = 0;
  frame.icon = frame.smallIcon = LoadIcon(NULL, IDI_APPLICATION);
  frame.background = (HBRUSH)(COLOR_WINDOW + 1);
  WindowRegisterClass(instance, frame);
  SampleFrame &g = BuildSampleFrame("VarnicDemo", instance, plain, strstr(command, "noshadow") == NULL);
  ShowWindow(g.frame, SW_SHOW);
  UpdateWindow(g.frame);
  SetTimer(g.frame, 1, 1500, NULL);
  SetTimer(g.frame, 2, seconds * 1000, NULL);
  MSG msg;
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  FreeSampleFrame();
  return 0;
}
