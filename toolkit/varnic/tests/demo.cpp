// A skinned frame with its menu bar, toolbar, tabs, status bar and an open
// popup, for looking at the toolkit on a real screen:
// varnic_demo [seconds] [plain] [noshadow] [msgbox].
// "plain" shows the same without a design; "noshadow" leaves the shadow
// out where the screen has no compositor to blend it.
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <commctrl.h>
#include "varnic.h"

namespace {

HWND gBar = NULL;
HWND gToolbar = NULL;
HWND gTabs = NULL;
HWND gStatus = NULL;
HREGS gDesign = NULL;
bool gMessageBox = false;

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (gBar) {
        RECT ideal = {0, 0, 0, 0}, client;
        SendMessageA(gBar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
        GetClientRect(window, &client);
        MoveWindow(gBar, 0, 0, client.right, ideal.bottom, TRUE);
        int y = ideal.bottom;
        if (gToolbar) {
          SendMessageA(gToolbar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
          MoveWindow(gToolbar, 0, y, client.right, ideal.bottom, TRUE);
          y += ideal.bottom;
        }
        if (gTabs) {
          SendMessageA(gTabs, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
          MoveWindow(gTabs, 0, y, client.right, ideal.bottom, TRUE);
        }
        if (gStatus) {
          SendMessageA(gStatus, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
          MoveWindow(gStatus, 0, client.bottom - ideal.bottom, client.right, ideal.bottom, TRUE);
          int edges[] = {client.right / 2, -1};
          SendMessageA(gStatus, SB_SETPARTS, 2, (LPARAM)edges);
        }
      }
      break;
    case WM_TIMER:
      if (wParam == 1) {
        KillTimer(window, 1);
        if (gMessageBox) {
          jSysDialogBeginDesign(window, gDesign);
          MessageBoxA(window, "ジョブを削除しますか?", "確認", MB_OKCANCEL | MB_ICONQUESTION);
          jSysDialogEndDesign();
        } else {
          PostMessageA(gBar, WM_SYSCHAR, 'f', 0);  // opens the File popup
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

HMENU BuildMenu() {
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "開く(&O)...\tCtrl+O");
  AppendMenuA(file, MF_STRING, 102, "上書き保存(&S)\tCtrl+S");
  AppendMenuA(file, MF_SEPARATOR, 0, NULL);
  AppendMenuA(file, MF_STRING | MF_GRAYED, 103, "印刷(&P)...\tCtrl+P");
  AppendMenuA(file, MF_STRING, 104, "終了(&X)");
  HMENU edit = CreatePopupMenu();
  AppendMenuA(edit, MF_STRING, 201, "元に戻す(&U)\tCtrl+Z");
  HMENU menu = CreateMenu();
  AppendMenuA(menu, MF_POPUP, (UINT_PTR)file, "ファイル(&F)");
  AppendMenuA(menu, MF_POPUP, (UINT_PTR)edit, "編集(&E)");
  AppendMenuA(menu, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "表示(&V)");
  AppendMenuA(menu, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "ヘルプ(&H)");
  return menu;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command, int) {
  if (!command) command = (LPSTR) "";
  int seconds = atoi(command) > 0 ? atoi(command) : 8;
  bool plain = strstr(command, "plain") != NULL;  // the same without a design
  gMessageBox = strstr(command, "msgbox") != NULL;  // a skinned message box instead of the popup
  char path[MAX_PATH] = "";
  GetModuleFileNameA(NULL, path, sizeof path);
  *strrchr(path, '\\') = '\0';
  std::string folder = std::string(path) + "\\varnic_design";
  HREGS file = jRegsOpen((folder + "\\Design.rgs").c_str());
  HREGS design = jRegsOpen("@vdemo_scratch");
  jRegsClear(design);
  jRegsCopyRegs(design, file);
  jRegsClose(file);
  if (strstr(command, "noshadow")) {
    jRegsOpenDirectory(design, "\\WINDOW_DESIGN\\BACKGROUND");
    jRegsSetKey(design, "SH_LENGTH", "0");
  }
  for (const char *kind : {"\\WINDOW_DESIGN", "\\MENUBAR_DESIGN", "\\TABCTRL_DESIGN",
                           "\\STATUS_DESIGN", "\\TOOLBAR_DESIGN"}) {
    jRegsOpenDirectory(design, kind);
    jRegsSetKey(design, "REF_DIR", folder.c_str());
  }

  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FrameWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(NULL, IDC_ARROW);
  wc.hIcon = wc.hIconSm = LoadIcon(NULL, IDI_APPLICATION);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = "VarnicDemo";
  RegisterClassExA(&wc);
  gDesign = design;
  HWND frame = jCreateWindowEx(0, "VarnicDemo", "Varnic サンプル", WS_OVERLAPPEDWINDOW, 60, 60, 560,
                               360, NULL, NULL, instance, NULL, plain ? NULL : design);
  gBar = jCreateMenubar(0, frame, 1, instance, plain ? NULL : design);
  jSetMenuWindow(frame, gBar);
  HMENU menu = BuildMenu();
  SendMessageA(gBar, CWM_SETMENU, (WPARAM)menu, 0);
  HREGS look = plain ? NULL : design;
  gToolbar = jCreateToolbarWindowEx(0, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE, 0, 0, 0,
                                    0, frame, 2, instance, look);
  SendMessageA(gToolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageA(gToolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 22));
  SendMessageA(gToolbar, TB_ADDSTRINGA, 0, (LPARAM) "開く\0保存\0印刷\0");
  TBBUTTON buttons[4] = {};
  const BYTE styles[4] = {BTNS_BUTTON, BTNS_BUTTON, BTNS_SEP, BTNS_DROPDOWN};
  for (int i = 0; i < 4; ++i) {
    buttons[i].iBitmap = -1;
    buttons[i].idCommand = 101 + i;
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = styles[i];
    buttons[i].iString = i < 2 ? i : 2;
  }
  SendMessageA(gToolbar, TB_ADDBUTTONSA, 4, (LPARAM)buttons);
  gTabs = jCreateTabCtrlWindowEx(0, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, 3, instance, look);
  const char *tabs[] = {"受付", "処理中", "完了"};
  for (int i = 0; i < 3; ++i) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = (LPSTR)tabs[i];
    SendMessageA(gTabs, TCM_INSERTITEMA, i, (LPARAM)&item);
  }
  SendMessageA(gTabs, TCM_SETCURSEL, 0, 0);
  gStatus =
      jCreateStatusWindowEx(0, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, frame, 4, instance, look);
  SendMessageA(gStatus, SB_SETTEXTA, 0, (LPARAM) "準備完了");
  SendMessageA(gStatus, SB_SETTEXTA, 1, (LPARAM) "3 件のジョブ");
  RECT client, ideal = {0, 0, 0, 0};
  GetClientRect(frame, &client);
  SendMessageA(gBar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
  SetWindowPos(gBar, NULL, 0, 0, client.right, ideal.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
  SendMessageA(frame, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  SetTimer(frame, 1, 1500, NULL);
  SetTimer(frame, 2, seconds * 1000, NULL);
  MSG msg;
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  DestroyWindow(frame);
  DestroyMenu(menu);
  jRegsClose(design);
  return 0;
}
