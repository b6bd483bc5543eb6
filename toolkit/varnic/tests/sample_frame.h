// The toolkit's sample window: a skinned frame in the sample design with
// its menu bar (a checked item in the File popup), toolbar, tabs and status
// bar. Shared by the demo and the screen tests.
#ifndef VARNIC_SAMPLE_FRAME_H
#define VARNIC_SAMPLE_FRAME_H

#include <windows.h>
#include <commctrl.h>
#include <string.h>
#include <string>
#include "varnic.h"

// Builds one window with its four bars and keeps the handles in a single static object, which the
// window procedure reaches through SampleFrameLayout. BuildSampleFrame fills that object step by
// step, so a WM_SIZE during the build can find handles still NULL; the layout skips those, and a
// last WM_SIZE places everything. FreeSampleFrame must run before another frame is built, because
// a second build would overwrite the handles.
struct SampleFrame {
  HWND frame = NULL, bar = NULL, toolbar = NULL, tabs = NULL, status = NULL;
  HMENU menu = NULL;
  HREGS design = NULL;
};

inline SampleFrame &TheSampleFrame() {
  static SampleFrame sample;
  return sample;
}

// Lays the bars out over the frame's client area.
inline void SampleFrameLayout(HWND window) {
  SampleFrame &g = TheSampleFrame();
  // WM_SIZE can arrive before g.frame and g.bar are set; there is nothing to lay out then.
  if (!g.bar || window != g.frame) return;
  RECT ideal = {0, 0, 0, 0}, client;
  SendMessageA(g.bar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
  GetClientRect(window, &client);
  MoveWindow(g.bar, 0, 0, client.right, ideal.bottom, TRUE);
  // y is the top of the next bar. With a menu bar 20 high and a toolbar 28 high, the tabs start at
  // 48; without a toolbar they would start at 20.
  int y = ideal.bottom;
  if (g.toolbar) {
    SendMessageA(g.toolbar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
    MoveWindow(g.toolbar, 0, y, client.right, ideal.bottom, TRUE);
    y += ideal.bottom;
  }
  if (g.tabs) {
    SendMessageA(g.tabs, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
    MoveWindow(g.tabs, 0, y, client.right, ideal.bottom, TRUE);
  }
  if (g.status) {
    SendMessageA(g.status, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
    MoveWindow(g.status, 0, client.bottom - ideal.bottom, client.right, ideal.bottom, TRUE);
    // The status bar hangs from the bottom edge, independent of y. In a client area 550 wide the
    // first part ends at 275 and -1 runs the second to the right end.
    int edges[] = {client.right / 2, -1};
    SendMessageA(g.status, SB_SETPARTS, 2, (LPARAM)edges);
  }
}

// The popups belong to the returned menu and go with it in DestroyMenu, so the caller keeps only
// this one handle. Command 102, the checked item, sits at position 1 of the first popup.
inline HMENU SampleMenu() {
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
  CheckMenuItem(file, 102, MF_BYCOMMAND | MF_CHECKED);
  return menu;
}

// The sample design of the program folder (a scratch copy), with the
// shadow or without.
inline HREGS SampleDesign(bool shadow) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(NULL, path, sizeof path);
  if (char *slash = strrchr(path, '\\')) *slash = '\0';
  std::string folder = std::string(path) + "\\varnic_design";
  HREGS file = jRegsOpen((folder + "\\Design.rgs").c_str());
  HREGS design = jRegsOpen("@vsample_scratch");
  // The scratch store is found by name, so it is emptied first: keys from an earlier use must not
  // remain beside the copied ones.
  jRegsClear(design);
  jRegsCopyRegs(design, file);
  jRegsClose(file);
  if (!shadow) {
    // This has to follow the copy, which would otherwise bring back the file's own shadow length.
    jRegsOpenDirectory(design, "\\WINDOW_DESIGN\\BACKGROUND");
    jRegsSetKey(design, "SH_LENGTH", "0");
  }
  for (const char *kind : {"\\WINDOW_DESIGN", "\\MENUBAR_DESIGN", "\\TABCTRL_DESIGN",
                           "\\STATUS_DESIGN", "\\TOOLBAR_DESIGN"}) {
    jRegsOpenDirectory(design, kind);
    // Each section gets the full folder path, so its image references do not depend on the current
    // directory.
    jRegsSetKey(design, "REF_DIR", folder.c_str());
  }
  // The handle remembers its current directory; callers get it back at the root, not in the last
  // section visited.
  jRegsOpenDirectory(design, "\\");
  return design;
}

// Builds the sample frame of class className (whose procedure calls
// SampleFrameLayout on WM_SIZE), hidden; plain leaves the design out.
inline SampleFrame &BuildSampleFrame(const char *className, HINSTANCE instance, bool plain, bool shadow) {
  SampleFrame &g = TheSampleFrame();
  g.design = SampleDesign(shadow);
  // The design is opened and stored even for a plain frame, so FreeSampleFrame has the same work
  // in both cases.
  HREGS look = plain ? NULL : g.design;
  g.frame = jCreateWindowEx(0, className, "Varnic サンプル", WS_OVERLAPPEDWINDOW, 60, 60, 560, 360,
                            NULL, NULL, instance, NULL, look);
  g.bar = jCreateMenubar(0, g.frame, 1, instance, look);
  jSetMenuWindow(g.frame, g.bar);
  g.menu = SampleMenu();
  SendMessageA(g.bar, CWM_SETMENU, (WPARAM)g.menu, 0);
  g.toolbar = jCreateToolbarWindowEx(0, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE, 0, 0, 0,
                                    0, g.frame, 2, instance, look);
  SendMessageA(g.toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageA(g.toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 22));
  // The string list ends with an empty string: the written \0 ends the third text and the
  // literal's own terminator closes the list.
  SendMessageA(g.toolbar, TB_ADDSTRINGA, 0, (LPARAM) "開く\0保存\0印刷\0");
  TBBUTTON buttons[4] = {};
  const BYTE styles[4] = {BTNS_BUTTON, BTNS_BUTTON, BTNS_SEP, BTNS_DROPDOWN};
  for (int i = 0; i < 4; ++i) {
    buttons[i].iBitmap = -1;
    buttons[i].idCommand = 101 + i;
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = styles[i];
    // Buttons 0 and 1 take strings 0 and 1. The separator and the drop-down button both get index
    // 2, the third string.
    buttons[i].iString = i < 2 ? i : 2;
  }
  SendMessageA(g.toolbar, TB_ADDBUTTONSA, 4, (LPARAM)buttons);
  g.tabs = jCreateTabCtrlWindowEx(0, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, g.frame, 3, instance, look);
  const char *tabs[] = {"受付", "処理中", "完了"};
  for (int i = 0; i < 3; ++i) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = (LPSTR)tabs[i];
    SendMessageA(g.tabs, TCM_INSERTITEMA, i, (LPARAM)&item);
  }
  SendMessageA(g.tabs, TCM_SETCURSEL, 0, 0);
  g.status =
      jCreateStatusWindowEx(0, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, g.frame, 4, instance, look);
  SendMessageA(g.status, SB_SETTEXTA, 0, (LPARAM) "準備完了");
  SendMessageA(g.status, SB_SETTEXTA, 1, (LPARAM) "3 件のジョブ");
  RECT client, ideal = {0, 0, 0, 0};
  GetClientRect(g.frame, &client);
  SendMessageA(g.bar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
  SetWindowPos(g.bar, NULL, 0, 0, client.right, ideal.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
  // The frame is not resized once all the bars exist, so the layout is started by hand.
  SendMessageA(g.frame, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  return g;
}

inline void FreeSampleFrame() {
  SampleFrame &g = TheSampleFrame();
  // The window goes first and takes its child bars along, so none of them is left using the menu
  // or the design when those are released.
  if (g.frame) DestroyWindow(g.frame);
  if (g.menu) DestroyMenu(g.menu);
  if (g.design) jRegsClose(g.design);
  g = SampleFrame();
}

#endif
