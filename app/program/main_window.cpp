// The main window of the print server: its creation (menus, tabs, toolbar,
// the three job list views, status bar, panels, logs, job lists, login),
// its layout and painting, the tabs and the toolbar's notices, the panel
// and list switches and the menus' check marks.
#include <stdio.h>
#include <string.h>

#include "app_helpers.h"
#include "bmp_button.h"
#include "import_template.h"
#include "job_import.h"
#include "job_commands_ui.h"
#include "job_list.h"
#include "job_list_view.h"
#include "job_panel.h"
#include "job_queue.h"
#include "log_panel.h"
#include "main_window_internal.h"
#include "net_link_bar.h"
#include "no_throw.h"
#include "toggle_area.h"
#include "ui_helpers.h"
#include "user_dialogs.h"
#include "varnic.h"
#include "window_layer.h"

namespace {

// Width of the strip beside the job panel and height of the strip above the log panel. The buttons
// drawn in them are 6 wide and 7 high, so they fit.
const int kToggleThickness = 8;
// The right edge of the three tabs: 3 times the tab width of 158 is 474. A change of tab width or
// tab count needs a new value here.
const int kGroupFilterX = 474;
const int kTabWidth = 158, kTabHeight = 35;
const COLORREF kFrameColour = RGB(47, 72, 125);

// The order is that of the 16-pixel images in the MENU_ICON strip: image i becomes the icon of
// command i. The 0 names no command. Reordering one without the other puts icons on the wrong
// items.
const UINT kMenuIconCommands[MENU_ICON_COUNT] = {IDM_PRINT, IDM_DELETE, IDM_IMPORT, IDM_READY,       IDM_FINISH,
                                                 IDM_SETPRINT, IDM_UP, IDM_DOWN,  IDM_TOP,         IDM_BOTTOM,
                                                 0,            IDM_HELP_MANUAL,    IDM_MALIGN};

// Runs parallel to ToolbarButtonTable: CreateToolbar copies label i into entry i, so both must
// keep the same order.
const char *const kToolbarLabels[TOOLBAR_TABLE_COUNT] = {
    "----<区切り>----", "取り込み", "削除",       "印刷",     "プレRIP",  "RIP設定",  "プリント設定", "プリンタ設定",
    "印刷待ちへ",       "印刷済みへ", "ネスティング", "上に移動", "下に移動", "一番上に", "一番下に"};

struct TipText {
  UINT command;
  const char *text;
};
// Searched by command id when a tooltip asks for its text. A command missing here gets no text
// from MainWindowNotify. The strings are converted at that moment, not stored converted.
const TipText kTips[] = {{IDM_SETUP_MCN, "プリンタ設定"}, {IDM_MALIGN, "ネスティング"}, {IDM_PRINT, "印刷"},
                         {IDM_IMPORT, "取込"},            {IDM_READY, "印刷待ちへ"},    {IDM_UP, "上に移動"},
                         {IDM_DOWN, "下に移動"},          {IDM_TOP, "一番上に"},        {IDM_BOTTOM, "一番下に"},
                         {IDM_DELETE, "削除"},            {IDM_SETRIP, "RIP設定"},      {IDM_SETPRINT, "プリント設定"},
                         {IDM_FINISH, "印刷済みへ"},      {IDM_PRERIP, "プレRIP"}};

// The resource name itself goes through AppLangConv, so a language can bring its own picture. The
// caller owns the bitmap; a missing resource gives NULL, which ImageListFrom accepts.
HBITMAP LoadStrip(HINSTANCE instance, const char *name) {
  return (HBITMAP)LoadImageA(instance, AppLangConv(name), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
}

// Cuts a strip into equal images. The number comes from the widths: a strip 474 pixels wide with
// images of 158 makes 3. The list holds its own copy of the pixels, so the strip stays with the
// caller.
HIMAGELIST ImageListFrom(HBITMAP strip, int width, int height, bool masked) {
  if (!strip) return NULL;
  BITMAP info;
  if (!GetObjectA(strip, sizeof info, &info) || width <= 0) return NULL;
  HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24 | (masked ? ILC_MASK : 0), info.bmWidth / width, 1);
  if (!list) return NULL;
  if (masked) {
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, strip);
    // The top left pixel sets the transparent colour for the whole strip.
    COLORREF mask = GetPixel(dc, 0, 0);
    // The strip must leave the device context before it is added, since a bitmap still selected
    // into one cannot be used by the image list.
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_AddMasked(list, strip, mask);
  } else {
    ImageList_Add(list, strip, NULL);
  }
  return list;
}

// The control is created with no size; MainWindowLayout later asks for its ideal size and places
// it.
HWND TabCreate(HWND parent, HREGS design, UINT id, const TCITEMA *items, int count, HBITMAP normal, HBITMAP pushed,
               int width, int height) {
  if (!parent || !items || count <= 0) return NULL;
  HWND tabs = jCreateTabCtrlWindowEx(
      0, WS_CHILD | WS_VISIBLE | TCS_TOOLTIPS | TCS_RAGGEDRIGHT | TCS_FIXEDWIDTH | TCS_FORCELABELLEFT, 0, 0, 0, 0,
      parent, id, (HINSTANCE)GetWindowLongPtrA(parent, GWLP_HINSTANCE), design);
  if (!tabs) return NULL;
  // The wParam tells the two lists apart: 0 for the normal pictures, 1 for the pushed ones.
  SendMessageA(tabs, TCM_SETIMAGELIST, 0, (LPARAM)ImageListFrom(normal, width, height, false));
  SendMessageA(tabs, TCM_SETIMAGELIST, 1, (LPARAM)ImageListFrom(pushed, width, height, false));
  SendMessageA(tabs, TCM_SETITEMSIZE, 0, MAKELPARAM(width, height));
  for (int i = 0; i < count; ++i) SendMessageA(tabs, TCM_INSERTITEMA, i, (LPARAM)&items[i]);
  ShowWindow(tabs, SW_SHOW);
  return tabs;
}

// Builds a toolbar with four image sets. As with the tabs, size and position are left at zero for
// MainWindowLayout.
HWND ToolbarCreate(HWND parent, UINT id, const TBBUTTON *buttons, int count, HBITMAP normal, HBITMAP hot,
                   HBITMAP list1, HBITMAP disabled, int width, int height, bool masked, HREGS design) {
  if (!parent || !buttons || count <= 0) return NULL;
  HWND bar = jCreateToolbarWindowEx(0, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER, 0, 0,
                                    0, 0, parent, id, (HINSTANCE)GetWindowLongPtrA(parent, GWLP_HINSTANCE), design);
  if (!bar) return NULL;
  // Must be sent before buttons are added, because the control learns from it which layout of
  // TBBUTTON it is given.
  SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // With mixed buttons a label is drawn only on buttons marked to show text.
  SendMessageA(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  SendMessageA(bar, TB_SETIMAGELIST, 0, (LPARAM)ImageListFrom(normal, width, height, masked));
  SendMessageA(bar, TB_SETHOTIMAGELIST, 0, (LPARAM)ImageListFrom(hot, width, height, masked));
  SendMessageA(bar, TB_SETIMAGELIST, 1, (LPARAM)ImageListFrom(list1, width, height, masked));
  SendMessageA(bar, TB_SETDISABLEDIMAGELIST, 0, (LPARAM)ImageListFrom(disabled, width, height, masked));
  SendMessageA(bar, TB_ADDBUTTONSA, count, (LPARAM)buttons);
  SendMessageA(bar, TB_AUTOSIZE, 0, 0);
  ShowWindow(bar, SW_SHOW);
  return bar;
}

// The font and the menu are optional: either may be NULL and is then left out. The caller stores
// the handle, and NULL means the bar could not be made.
HWND MakeMenuBar(HWND window, UINT id, AppContext *c, HMENU menu) {
  HWND bar = jCreateMenubar(0x20, window, id, c->instance, c->design);
  if (!bar) return NULL;
  if (c->fontD) SendMessageA(bar, WM_SETFONT, (WPARAM)c->fontD, 0);
  if (menu) SendMessageA(bar, CWM_SETMENU, (WPARAM)menu, 0);
  return bar;
}

// The name is relative to the program folder. Only the presence of an entry is tested, so a folder
// of that name would count as well.
bool ProgramFileExists(const AppContext *c, const char *name) {
  char path[MAX_PATH * 2];
  snprintf(path, sizeof path, "%s\\%s", c->programFolder, name);
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// The auto-output button stands at x 60, or right of its label where the
// label's font is wider.
int AutoOutputButtonLeft(HWND bar, const AppContext *c) {
  const char *label = AppLangConv("自動出力");
  int left = 60;
  HDC dc = GetDC(bar);
  if (!dc) return left;
  // The text must be measured in the font the status bar uses. The previous font is selected back
  // before the device context is released.
  HGDIOBJ old = c->fontD ? SelectObject(dc, c->fontD) : NULL;
  SIZE size = {};
  // Eight pixels are kept between label and button. A label 50 wide would give 58, so the button
  // stays at 60; one 70 wide moves it to 78.
  if (GetTextExtentPoint32A(dc, label, (int)strlen(label), &size) && size.cx + 8 > left) left = size.cx + 8;
  if (old) SelectObject(dc, old);
  ReleaseDC(bar, dc);
  return left;
}

// The link bar is a child of the menu bar, so its position is relative to that and it needs the
// menu bar to exist. If it cannot be made, parts.linkBar is not set and the layout leaves it out.
void CreateLinkBar(AppContext *c, const char *linkFile) {
  HWND bar = NetLinkBarCreate(c->parts.menuBar, linkFile);
  if (!bar) return;
  if (c->fontD) SendMessageA(bar, WM_SETFONT, (WPARAM)c->fontD, 0);
  SendMessageA(bar, WM_NETLINK_SETBKCOLOR, c->linkBarBackground1, c->linkBarBackground2);
  SendMessageA(bar, WM_NETLINK_SETTEXTCOLOR, c->linkBarText, c->linkBarHot);
  SetWindowLongPtrA(bar, GWLP_ID, IDC_LINKBAR);
  ShowWindow(bar, SW_SHOW);
  c->parts.linkBar = bar;
}

void CreateStatusBar(HWND window, AppContext *c) {
  MainWindowState &s = MainState();
  // Its children (the auto-output button, a worker's progress bar) are
  // left out of its painting: the bar paints its parts after its own
  // paint message, which would cover a child painted before.
  HWND bar = jCreateStatusWindowEx(
      0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SBARS_SIZEGRIP | CCS_NODIVIDER | CCS_BOTTOM, window, IDC_STATUSBAR,
      c->instance, c->design);
  c->parts.statusBar = bar;
  if (!bar) return;
  if (c->fontD) SendMessageA(bar, WM_SETFONT, (WPARAM)c->fontD, 0);
  // Right edges of the three parts. The last one lies beyond the whole desktop, so its border is
  // not in view: on a virtual screen 1920 wide it is 2335.
  int edges[3] = {115, 315, GetSystemMetrics(SM_CXVIRTUALSCREEN) + 415};
  SendMessageA(bar, SB_SETPARTS, 3, (LPARAM)edges);
  // The part's index sits in the low bits of wParam and the drawing style is combined with it.
  SendMessageA(bar, SB_SETTEXTA, 0 | SBT_NOBORDERS, (LPARAM)AppLangConv("自動出力"));
  SendMessageA(bar, SB_SETTEXTA, 1 | SBT_NOBORDERS, (LPARAM) "");
  SendMessageA(bar, SB_SETTEXTA, 2 | SBT_NOBORDERS, (LPARAM) "");
  HBITMAP image = c->autoPrintImage[0] ? (HBITMAP)LoadImageA(NULL, c->autoPrintImage, IMAGE_BITMAP, 0, 0,
                                                             LR_LOADFROMFILE | LR_CREATEDIBSECTION)
                                       : NULL;
  if (image) {
    // The picture holds two looks of 44 by 21 pixels side by side, the second starting at x 44.
    // The cut pieces are kept in the window state, and the whole picture is deleted afterwards.
    s.autoOutputImages[0] = BmpButtonCutImage(image, 0, 0, 44, 21);
    s.autoOutputImages[1] = BmpButtonCutImage(image, 44, 0, 44, 21);
    if (s.autoOutputImages[0])
      c->parts.autoOutputButton =
          BmpButtonCreate(bar, IDC_AUTO_OUTPUT, AutoOutputButtonLeft(bar, c), 6, s.autoOutputImages[0],
                          s.autoOutputImages[1], s.autoOutputImages[1], s.autoOutputImages[0], 0x00FFFF, 0);
    DeleteObject(image);
  }
  WindowSubclassSlot(bar, StatusBarSubclassProc, WindowSlot::UserData());
  // The button follows the loaded setting from the start, without a click.
  if (c->env.autoOutput) BmpButtonSetState(c->parts.autoOutputButton, BMPBTN_LATCHED, 1);
  ShowWindow(bar, SW_SHOW);
}

// A panel's toggle area made its bar: the button's hover and pressed looks
// stand one button width (plus one pixel) right of its normal look.
HWND PanelBar(HWND window, int id, UINT command, int kind, int width, int height, const char *openImage,
              const char *closeImage, COLORREF background, int shown) {
  ToggleAreaParam a = {};
  a.buttonWidth = width;
  a.buttonHeight = height;
  // The names cross on purpose: while the panel is closed the area shows the picture for opening
  // it, and the other way round.
  StrCopyN(a.closedImage, sizeof a.closedImage, openImage);
  StrCopyN(a.openImage, sizeof a.openImage, closeImage);
  // The second look starts at x 7 for the job panel (6 + 1) and at x 50 for the log panel, whose
  // strip has no gap.
  const int hot = kind == PANEL_BAR_JOBPANEL ? width + 1 : width;
  // Four looks share two pictures: the first and last use the normal one, the middle two the
  // other.
  const POINT positions[4] = {{0, 0}, {hot, 0}, {hot, 0}, {0, 0}};
  memcpy(a.closedPositions, positions, sizeof positions);
  memcpy(a.openPositions, positions, sizeof positions);
  a.background = background;
  HWND area = ToggleAreaCreate(window, id, command, &a, shown ? 1 : 0);
  if (area) {
    PanelBarInstall(area, kind);
    ShowWindow(area, SW_SHOW);
  }
  return area;
}

// Each panel is created first and shown only if the settings say so, while its toggle area is
// always shown so that a hidden panel can be brought back.
void CreatePanels(HWND window, AppContext *c) {
  MainWindowState &s = MainState();
  JobPanelParam jp = {};
  StrCopyN(jp.titleImage, sizeof jp.titleImage, c->jobPanelTitleImage);
  StrCopyN(jp.buttonImage, sizeof jp.buttonImage, c->jobPanelSetupImage);
  // The panel's button carries the same command id as the menu and toolbar item for printer setup.
  jp.buttonCommand = IDM_SETUP_MCN;
  jp.buttonWidth = 126;
  jp.buttonHeight = 23;
  jp.bodyFont = jp.titleFont = c->fontD;
  jp.background = c->jobPanelBackground;
  jp.panel = c->jobPanelPanel;
  jp.bodyText = c->jobPanelText;
  jp.frame = kFrameColour;
  jp.titleText = c->jobPanelText;
  jp.thumbnail = c->jobPanelPreview;
  // The panel receives a function that finds the selected job, not a job. Other code therefore
  // only invalidates the panel when the selection or a job changes.
  jp.selected = CurrentJobListGetFirstSelected;
  jp.preview = PreviewDialog;
  c->parts.jobPanel = JobPanelCreate(window, IDC_JOBPANEL, &jp);
  if (c->parts.jobPanel && c->env.showJobPanel) ShowWindow(c->parts.jobPanel, SW_SHOW);

  s.jobArea = PanelBar(window, TOGGLEAREA_ID_JOBPANEL, IDM_TOGGLE_JOBPANEL, PANEL_BAR_JOBPANEL, 6, 51,
                       c->jobPanelOpenImage, c->jobPanelCloseImage, c->jobPanelBackground, c->env.showJobPanel);

  LogPanelParam lp = {};
  StrCopyN(lp.titleImage, sizeof lp.titleImage, c->logPanelTitleImage);
  // The log text has its own font and falls back to the common one.
  lp.editFont = c->fontE ? c->fontE : c->fontD;
  lp.titleFont = c->fontD;
  lp.background = c->logPanelBackground;
  lp.titleText = c->jobPanelText;
  lp.frame = kFrameColour;
  c->parts.logPanel = LogPanelCreate(window, IDC_LOGPANEL, &lp);
  if (c->parts.logPanel && c->env.showLogPanel) ShowWindow(c->parts.logPanel, SW_SHOW);

  s.logArea = PanelBar(window, TOGGLEAREA_ID_LOGPANEL, IDM_TOGGLE_LOGPANEL, PANEL_BAR_LOGPANEL, 50, 7,
                       c->logPanelOpenImage, c->logPanelCloseImage, c->logPanelBackground, c->env.showLogPanel);
}

// Must run after CreatePanels, because the message log is opened through the log panel; without
// the panel no message log is opened. It must also come before the first MainLog call in Create.
// The detail log does not depend on the panel.
void OpenLogs(AppContext *c) {
  char folder[MAX_PATH * 2], path[MAX_PATH * 2];
  snprintf(folder, sizeof folder, "%s\\log", c->programFolder);
  jUnivLogGenerateCode(folder, "process", &c->univLog);
  snprintf(path, sizeof path, "%s\\message.log", folder);
  if (c->parts.logPanel) {
    c->messageLog = LogPanelOpenLog(c->parts.logPanel, path, &c->logLock);
    if (c->messageLog) MessageLogLoad(c->messageLog);
  }
}

// The main menu (with the version check), the menu bar, the menu icons,
// the popup menu and the web-link bar.
void CreateMenus(HWND window, AppContext *c, MainWindowState &s) {
  // Main menu and the version check.
  s.mainMenu = LoadMenuA(c->instance, AppLangConv("IDR_MENU"));
  // Applied before the menu bar is given this menu, so the bar starts with the adjusted items.
  MenuIniApply(window, s.mainMenu);
  char menuIni[MAX_PATH * 2];
  snprintf(menuIni, sizeof menuIni, "%s\\ini\\Menu.ini", c->programFolder);
  // The version update stands first in the condition, so it runs even where Menu.ini has removed
  // the reset item. The command is sent at once and can be handled during creation because Create
  // has already attached the context.
  if (EnvSettingsVersionUpdate(&c->env, c->versionText) && !MenuItemIsDeleted(menuIni, "連携のリセット..."))
    SendMessageA(window, WM_COMMAND, IDM_RESET_LINK, 1);

  // Menu bar.
  c->parts.menuBar = MakeMenuBar(window, IDC_MENUBAR, c, s.mainMenu);
  if (c->parts.menuBar) {
    jSetMenuWindow(window, c->parts.menuBar);
    // Both commands start companion programs, so they are disabled where the program file is
    // absent. MainWindowRefreshState makes the same file test before it enables the separation
    // command.
    if (!ProgramFileExists(c, "Aidwell.exe")) CommandStateUpdate(window, IDM_SUPPORT_PAGE, FALSE);
    if (!ProgramFileExists(c, "Quorvel.exe")) CommandStateUpdate(window, IDM_START_SEPARATION, FALSE);
  }

  // Menu icons.
  s.menuIconStrip = LoadStrip(c->instance, "MENU_ICON");
  // Each icon is 16 pixels wide, so icon 3 is cut at x 48.
  if (s.menuIconStrip)
    for (int i = 0; i < MENU_ICON_COUNT; ++i) s.menuIcons[i] = BitmapToIcon(s.menuIconStrip, 16 * i, 0);

  // Popup menu.
  s.popupMenu = LoadMenuA(c->instance, AppLangConv("IDR_MENU_POPUP"));
  if (s.popupMenu) {
    s.popupMenuBar = MakeMenuBar(window, IDC_POPUP_MENUBAR, c, s.popupMenu);
    // This bar is never meant to be seen: it is the owner window when MainWindowPopup tracks the
    // menu.
    if (s.popupMenuBar) SetWindowPos(s.popupMenuBar, NULL, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    MenuIniApply(window, s.popupMenu);
  }
  // The web-link bar, when Net.add exists.
  char path[MAX_PATH * 2];
  snprintf(path, sizeof path, "%s\\%s", c->programFolder, NET_LINK_FILE);
  // The menu bar is tested too, because it becomes the parent of the link bar.
  if (c->parts.menuBar && jFilesTestFile(path)) CreateLinkBar(c, path);
}

// The toolbar's buttons, the list tabs and the toolbar.
void CreateToolbar(HWND window, AppContext *c, MainWindowState &s) {
  // Toolbar buttons.
  for (int i = 0; i < TOOLBAR_TABLE_COUNT; ++i)
    StrCopyN(ToolbarButtonTable[i].label, TOOLBAR_LABEL_SIZE, AppLangConv(kToolbarLabels[i]));
  char path[MAX_PATH * 2];
  snprintf(path, sizeof path, "%s\\ini\\tb_list.rgs", c->programFolder);
  // The user's saved button order is used if it loads and holds at least one button. Otherwise the
  // default order is built, since ToolbarCreate refuses an empty list.
  if (!ToolbarListLoad(path, ToolbarButtonTable, TOOLBAR_TABLE_COUNT, s.buttons, TOOLBAR_CAPACITY, &s.buttonCount) ||
      s.buttonCount <= 0) {
    s.buttonCount = TOOLBAR_DEFAULT_COUNT;
    for (int i = 0; i < TOOLBAR_DEFAULT_COUNT; ++i) s.buttons[i] = ToolbarButtonTable[ToolbarDefaultOrder[i]].button;
  }

  // Tabs.
  s.tabNormal = LoadStrip(c->instance, "TAB_NORMAL");
  s.tabPush = LoadStrip(c->instance, "TAB_PUSH");
  TCITEMA items[JOB_LIST_COUNT] = {};
  // Tabs carry a picture and no text; image i belongs to list i, so tab order and list numbers are
  // the same. The job count is drawn on top in MainWindowNotify.
  for (int i = 0; i < JOB_LIST_COUNT; ++i) {
    items[i].mask = TCIF_IMAGE;
    items[i].iImage = i;
  }
  c->parts.tabs = TabCreate(window, c->design, IDC_LIST_TABS, items, JOB_LIST_COUNT, s.tabNormal, s.tabPush,
                            kTabWidth, kTabHeight);

  // Toolbar.
  s.toolbarStrip = LoadStrip(c->instance, "TOOLBAR");
  s.toolbarHotStrip = LoadStrip(c->instance, "TOOLBAR_DW");
  c->parts.toolbar = MainToolbarCreate(window, c);
}

// The three job list views and the group filter.
void CreateViews(HWND window, AppContext *c) {
  // The three job list views.
  c->currentList = JOB_LIST_READY;
  JobViewHooksInstall(c);
  for (int i = 0; i < JOB_LIST_COUNT; ++i) {
    // Window ids run on from JOBLIST_VIEW_ID_FIRST, so the id minus that base is the list number.
    c->parts.listViews[i] =
        JobListViewCreate(window, JOBLIST_VIEW_ID_FIRST + i, c->instance, i, c->env.showThumbnail,
                          c->env.thumbnailSize, c->env.colourSpaceIcons, c->jobListBackground, c->fontC, NULL);
    if (c->parts.listViews[i]) ShowWindow(c->parts.listViews[i], i == JOB_LIST_READY ? SW_SHOW : SW_HIDE);
    JobListViewSetPreview(c->parts.listViews[i], PreviewDialog);
  }
  PreviewDialogSetMenuCheck(MenuItemIsDeleted);

  // Group filter.
  c->parts.groupFilter = CreateWindowA("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 30, 30,
                                       120, 230, window, (HMENU)(INT_PTR)IDC_GROUP_FILTER, c->instance, NULL);
  if (c->parts.groupFilter) {
    if (c->fontD) SendMessageA(c->parts.groupFilter, WM_SETFONT, (WPARAM)c->fontD, 0);
    ShowWindow(c->parts.groupFilter, SW_HIDE);
  }
}

// The order matters here. The context is attached before anything sends commands to this window,
// the settings are loaded before the parts that read them are built, and the logs are opened
// before the first entry is written.
LRESULT Create(HWND window, AppContext *c) {
  MainWindowState &s = MainState();
  // The state is static and outlives a window, so leftovers of an earlier one are cleared first.
  s = MainWindowState();
  c->mainWindow = window;
  AppContextAttach(window, c);
  AppContextSetupLanguage(c);
  // The defaults must come before the load, or they would overwrite what the settings file
  // supplied.
  EnvSettingsInit(&c->env, c);
  EnvSettingsLoad(c->settingsPath, &c->env);
  SetWindowTextA(window, c->caption);
  if (c->fontD) SendMessageA(window, WM_SETFONT, (WPARAM)c->fontD, 0);

  // Users: the login (or, with no user yet, the registration after the
  // window shows).
  const int login = UserStartupLogin(c, window);
  // A result of -1 from WM_CREATE makes the window's creation fail, so nothing further is built
  // after a refused login.
  if (login == USER_START_REFUSED) return -1;

  // Templates.
  char path[MAX_PATH * 2];
  snprintf(path, sizeof path, "%s\\%s", c->templateFolder, TEMPLATE_TABLE_FILE);
  TemplateListLoad(c->templates, path, c->templateFolder);

  CreateMenus(window, c, s);
  CreateToolbar(window, c, s);
  CreateViews(window, c);

  // Status bar, panels and their toggle areas.
  CreateStatusBar(window, c);
  CreatePanels(window, c);

  // Logs.
  OpenLogs(c);
  MainLog(c, "", AppLangConv("起動しました"));
  // With no user registered yet there is no login to record.
  if (UserTableCount(c->users) > 0) MainLog(c, c->env.loginUser.name, AppLangConv("ログインしました"));

  // Job lists.
  JobListsLoad(window);
  JobListRefreshView(window, -1, 1);
  // Goes through the normal command, so the tab, the enabled commands, the visible view and the
  // focus are all set in the same way as when the user switches lists.
  SendMessageA(window, WM_COMMAND, IDM_LIST_READY, 0);
  if (c->parts.jobPanel) InvalidateRect(c->parts.jobPanel, NULL, TRUE);

  // The hot folder and the job timer, once somebody is logged in.
  if (login == USER_START_LOGGED_IN) MainWindowStartRoad(window);
  return 0;
}

}  // namespace

// One instance for the whole process, constructed on first use. The functions here share it by
// reference, which assumes a single main window.
MainWindowState &MainState() {
  static MainWindowState state;
  return state;
}

// Builds a toolbar from the current button list. It neither stores the handle nor removes an
// earlier bar; both are up to the caller. The two strips serve four image sets: the normal one
// also for disabled buttons, the hot one also for image list 1.
HWND MainToolbarCreate(HWND window, AppContext *c) {
  MainWindowState &s = MainState();
  return ToolbarCreate(window, IDC_TOOLBAR, s.buttons, s.buttonCount, s.toolbarStrip, s.toolbarHotStrip,
                       s.toolbarHotStrip, s.toolbarStrip, TOOLBAR_IMAGE_WIDTH, TOOLBAR_IMAGE_HEIGHT, false, c->design);
}

LRESULT MainWindowCreate(HWND window, AppContext *c) {
  if (!c) return -1;
  // An exception during creation becomes -1, the same result as a missing context, so a half-built
  // window is not kept.
  return NoThrowAt(__func__, (LRESULT)-1, [&] { return Create(window, c); });
}

extern "C" int MainWindowStartRoad(HWND window) {
  AppContext *c = AppContextGet(window);
  if (!c) return 0;
  MainWindowState &s = MainState();
  // A second call reports success without starting the hot folder or the timer again.
  if (s.roadStarted) return 1;
  HotFolderStart(window);
  s.roadStarted = SetTimer(window, TIMER_AUTORUN, TIMER_AUTORUN_PERIOD, NULL) != 0;
  return s.roadStarted ? 1 : 0;
}

extern "C" int MainWindowRoadStarted(HWND window) {
  // Also answers 0 when the window has no context.
  return AppContextGet(window) && MainState().roadStarted ? 1 : 0;
}

// Keeps the main and popup menus in step. The toolbar is not touched; MainWindowRefreshState
// handles its buttons separately.
extern "C" int CommandStateUpdate(HWND window, UINT command, BOOL enable) {
  if (!AppContextGet(window)) return 0;
  MainWindowState &s = MainState();
  MenuItemEnable(s.mainMenu, command, FALSE, enable);
  MenuItemEnable(s.popupMenu, command, FALSE, enable);
  return 1;
}

// Pure arithmetic without any window. In the rectangles it fills, right and bottom hold width and
// height, not coordinates, and Put relies on that. A height of 0 or less means the part is absent
// and takes no room; for the link bar and group filter -1 means absent.
extern "C" int MainLayoutCompute(const MainLayoutInput *in, MainLayout *out) {
  if (!in || !out) return 0;
  *out = MainLayout();
  const int W = in->width, H = in->height;
  const int M = in->menuBar > 0 ? in->menuBar : 0;
  if (M) out->menuBar = {0, 0, W, M};
  if (in->linkBarWidth >= 0) {
    // A width of 0 means the bar is there but gave no width, and 300 is assumed. The height of 0
    // is not used, since the bar keeps its own size.
    const int width = in->linkBarWidth > 0 ? in->linkBarWidth : 300;
    out->linkBar = {W - width, 0, width, 0};
  }
  const int S = in->statusBar > 0 ? in->statusBar : 0;
  if (S) out->statusBar = {0, H - S, W, S};
  const int T = in->tabs > 0 ? in->tabs : 0;
  if (T) out->tabs = {0, M, in->tabsWidth, T};
  // Centred in the tab row: with a menu bar of 24, tabs of 35 and a box of 23, y is 24 + 12 / 2 =
  // 30.
  if (in->groupFilter >= 0) out->groupFilter = {kGroupFilterX, M + (T - in->groupFilter) / 2, 0, in->groupFilter};
  const int B = in->toolbar > 0 ? in->toolbar : 0;
  if (B) out->toolbar = {0, M + T, W, B};
  // The band between the toolbar and the status bar. For a height of 800 with menu 24, tabs 35,
  // toolbar 50 and status bar 22, it starts at 109 and is 669 high.
  const int top = M + T + B, between = H - M - T - B - S;
  const int J = in->jobPanel > 0 ? in->jobPanel : 0;
  if (J) out->jobPanel = {W - J, top, J, between};
  int A = 0;
  if (in->jobArea) {
    // The strip lies directly left of the panel. With the panel hidden J is 0, and the strip moves
    // to the window's right edge, where it can still be clicked.
    out->jobArea = {W - J - kToggleThickness, top, kToggleThickness, between};
    A = kToggleThickness;
  }
  const int L = in->logPanel > 0 ? in->logPanel : 0;
  // The log panel rests on the status bar and ends where the job panel's strip begins; the job
  // panel keeps the full height of the band.
  if (L) out->logPanel = {0, H - S - L, W - J - A, L};
  int G = 0;
  if (in->logArea) {
    out->logArea = {0, H - S - L - kToggleThickness, W - J - A, kToggleThickness};
    G = kToggleThickness;
  }
  // The views get what is left. In a window 1200 wide, a job panel of 250 and its strip leave 942.
  // In the band of 669, a log panel of 120 and its strip leave 541.
  out->views = {0, top, W - J - A, H - M - T - B - S - L - G};
  return 1;
}

namespace {

// IsWindowVisible also looks at the parents, so while the main window itself is hidden each part
// counts as absent.
bool Counts(HWND part) { return part && IsWindowVisible(part); }

// The control fills the rectangle through lParam. One that does not answer leaves it at zero, and
// the layout then treats it as absent.
int IdealHeight(HWND part, int *width = nullptr) {
  RECT r = {};
  SendMessageA(part, CWM_GETIDEALSIZE, 0, (LPARAM)&r);
  if (width) *width = r.right - r.left;
  return r.bottom - r.top;
}

// Takes right and bottom as width and height, the form MainLayoutCompute produces; an ordinary
// RECT would give a wrong size.
void Put(HWND part, const RECT &r, bool keepSize = false) {
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (keepSize ? SWP_NOSIZE : 0);
  SetWindowPos(part, NULL, r.left, r.top, r.right, r.bottom, flags);
}

}  // namespace

// Works in three steps: measure the visible parts, let MainLayoutCompute place them, then move the
// windows. A part that was not measured is not moved.
void MainWindowLayout(HWND window, AppContext *c) {
  MainWindowState &s = MainState();
  RECT client;
  GetClientRect(window, &client);
  MainLayoutInput in = {};
  in.width = client.right;
  in.height = client.bottom;
  // These two start at -1 because 0 would mean present.
  in.linkBarWidth = -1;
  in.groupFilter = -1;
  const MainWindowParts &p = c->parts;
  if (Counts(p.menuBar)) in.menuBar = IdealHeight(p.menuBar);
  if (Counts(p.linkBar)) in.linkBarWidth = (int)SendMessageA(p.linkBar, WM_NETLINK_GETWIDTH, 0, 0);
  if (Counts(p.statusBar)) in.statusBar = IdealHeight(p.statusBar);
  if (Counts(p.tabs)) in.tabs = IdealHeight(p.tabs, &in.tabsWidth);
  RECT filter = {};
  // The group filter is measured even while hidden, so it already stands in the right place when
  // the storage list shows it.
  if (p.groupFilter && GetWindowRect(p.groupFilter, &filter)) in.groupFilter = filter.bottom - filter.top;
  if (Counts(p.toolbar)) in.toolbar = IdealHeight(p.toolbar);
  // The panels' sizes come from the settings, not from the controls.
  if (Counts(p.jobPanel)) in.jobPanel = c->env.jobPanelWidth;
  in.jobArea = Counts(s.jobArea);
  if (Counts(p.logPanel)) in.logPanel = c->env.logPanelHeight;
  in.logArea = Counts(s.logArea);
  MainLayout out;
  MainLayoutCompute(&in, &out);
  if (in.menuBar) Put(p.menuBar, out.menuBar);
  if (in.linkBarWidth >= 0) Put(p.linkBar, out.linkBar, true);  // moved, its size kept
  if (in.statusBar) Put(p.statusBar, out.statusBar);
  if (in.tabs) Put(p.tabs, out.tabs);
  if (in.groupFilter >= 0) Put(p.groupFilter, out.groupFilter, true);
  if (in.toolbar) Put(p.toolbar, out.toolbar);
  if (in.jobPanel) Put(p.jobPanel, out.jobPanel);
  if (in.jobArea) Put(s.jobArea, out.jobArea);
  if (in.logPanel) Put(p.logPanel, out.logPanel);
  if (in.logArea) Put(s.logArea, out.logArea);
  // All three views get the same rectangle, hidden ones too, so switching lists needs no new
  // layout.
  for (HWND view : p.listViews)
    if (view) Put(view, out.views);
  InvalidateRect(window, NULL, TRUE);
  HWND parts[] = {p.menuBar, p.linkBar, p.statusBar, p.tabs, p.toolbar, p.jobPanel, s.jobArea, p.logPanel,
                  s.logArea, p.listViews[0], p.listViews[1], p.listViews[2], p.groupFilter};
  for (HWND part : parts)
    if (Counts(part)) InvalidateRect(part, NULL, TRUE);
}

// Fills the client area below the menu bar and right of the tabs, then writes the output title at
// the top right. Because WM_ERASEBKGND draws nothing, this fill is the window's only background.
void MainWindowPaint(HWND window, AppContext *c) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT r;
  GetClientRect(window, &r);
  if (Counts(c->parts.menuBar)) {
    RECT m;
    GetClientRect(c->parts.menuBar, &m);
    r.top += m.bottom;
  }
  if (Counts(c->parts.tabs)) {
    RECT t;
    GetClientRect(c->parts.tabs, &t);
    r.left += t.right;
  }
  HBRUSH brush = CreateSolidBrush(c->windowBackground);
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
  // The brush must be out of the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(brush);

  RECT client;
  GetClientRect(window, &client);
  // The title belongs to the template in the logged-in user's option. If no template matches or it
  // has no title, the text for the device in the environment settings is shown.
  ImportTemplate *t = TemplateListFind(c->templates, c->env.loginUser.option, NULL);
  char title[256];
  if (!t || !TemplateGetTitle(t, title)) StrCopyN(title, sizeof title, AppLangConv("環境設定の出力機器"));
  // The box is 300 wide and ends 20 pixels from the right edge: in a client area 1000 wide it
  // spans 680 to 980. MainWindowRelayoutCaption invalidates the same box, so both must change
  // together.
  TextDrawWithFont(dc, client.right - 20 - 300, r.top + 10, 300, 20, title, c->fontD ? 0 : 11, 0, c->templateText,
                   600, DT_RIGHT | DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER, c->fontD, NULL);
  EndPaint(window, &ps);
}

LRESULT MainWindowNotify(HWND window, AppContext *c, NMHDR *h) {
  if (!h) return 0;
  // The second test keeps a notification without a sender from matching when the tabs could not be
  // created.
  if (h->hwndFrom == c->parts.tabs && h->hwndFrom) {
    if (h->code == TCN_SELCHANGE) {
      const int tab = (int)SendMessageA(c->parts.tabs, TCM_GETCURSEL, 0, 0);
      const UINT commands[JOB_LIST_COUNT] = {IDM_LIST_READY, IDM_LIST_FINISH, IDM_LIST_STORAGE};
      // Posted so that the tab control finishes its own notification before the lists are
      // switched. MainWindowShowList then sets the tab again, which does not raise this
      // notification a second time.
      if (tab >= 0 && tab < JOB_LIST_COUNT) PostMessageA(window, WM_COMMAND, commands[tab], 0);
      return 0;
    }
    if (h->code == (UINT)NM_CUSTOMDRAW) {
      NMCUSTOMDRAW *cd = (NMCUSTOMDRAW *)h;
      // Custom drawing has to be requested stage by stage: first for the items, then for the
      // moment after each is painted. The count is drawn only then, or the tab's picture would
      // cover it.
      if (cd->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      if (cd->dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYPOSTPAINT;
      if (cd->dwDrawStage != CDDS_ITEMPOSTPAINT) return 0;
      const int tab = (int)cd->dwItemSpec;
      if (tab < 0 || tab >= JOB_LIST_COUNT) return 0;
      // The left edge moves in by this much and the number is centred in the rest. On the first
      // tab, 158 wide, it is centred between 70 and 158.
      const int shift[JOB_LIST_COUNT] = {70, 72, 80};
      char text[16];
      snprintf(text, sizeof text, "%d", c->jobLists[tab] ? jChainelGetNum(c->jobLists[tab]) : 0);
      // The saved state brings back the font, text colour and background mode, which the control
      // goes on using for the next tab.
      const int saved = SaveDC(cd->hdc);
      SetBkMode(cd->hdc, TRANSPARENT);
      SetTextColor(cd->hdc, RGB(240, 240, 240));
      if (c->fontB) SelectObject(cd->hdc, c->fontB);
      RECT r = cd->rc;
      OffsetRect(&r, 0, 5);
      r.left += shift[tab];
      DrawTextA(cd->hdc, text, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      RestoreDC(cd->hdc, saved);
      return 1;
    }
    return 0;
  }
  if (h->code == TTN_GETDISPINFOA) {
    NMTTDISPINFOA *info = (NMTTDISPINFOA *)h;
    for (const TipText &t : kTips)
      if (t.command == (UINT)h->idFrom) {
        // Only the pointer is handed over, so the converted text has to stay valid after this
        // function returns.
        info->lpszText = (char *)AppLangConv(t.text);
        return 0;
      }
  }
  return 0;
}

// Tracks the first submenu, because a loaded menu resource is a bar and its entries hang below it.
// GetCursorPos gives screen coordinates, the form TrackPopupMenu needs.
void MainWindowPopup(HWND window) {
  MainWindowState &s = MainState();
  HMENU sub = s.popupMenu ? GetSubMenu(s.popupMenu, 0) : NULL;
  if (!sub) return;
  POINT at;
  GetCursorPos(&at);
  TrackPopupMenu(sub, TPM_RIGHTBUTTON, at.x, at.y, 0, s.popupMenuBar ? s.popupMenuBar : window, NULL);
}

int MainWindowShowList(HWND window, AppContext *c, int list) {
  // Set first, because the state refresh and the check marks read it.
  c->currentList = list;
  if (c->parts.tabs) SendMessageA(c->parts.tabs, TCM_SETCURSEL, list, 0);
  SendMessageA(window, WM_COMMAND, IDM_REFRESH_STATE, 0);
  for (int i = 0; i < JOB_LIST_COUNT; ++i)
    if (c->parts.listViews[i]) ShowWindow(c->parts.listViews[i], i == list ? SW_SHOW : SW_HIDE);
  if (list == JOB_LIST_STORAGE) {
    // Each time the storage list is shown the groups are filled in afresh and the view's filter is
    // cleared, so an earlier choice does not carry over. The box appears only after both are done.
    if (c->parts.groupFilter) StorageGroupComboFill(window, c->parts.groupFilter, 1);
    JobListViewSetGroupFilter(c->parts.listViews[list], NULL);
    JobListRefreshView(window, list, 0);
    if (c->parts.groupFilter) ShowWindow(c->parts.groupFilter, SW_SHOW);
  } else if (c->parts.groupFilter) {
    ShowWindow(c->parts.groupFilter, SW_HIDE);
  }
  // Redraws the tabs along with the job counts painted on them.
  if (c->parts.tabs) InvalidateRect(c->parts.tabs, NULL, TRUE);
  if (c->parts.listViews[list]) SetFocus(c->parts.listViews[list]);
  if (c->parts.jobPanel) InvalidateRect(c->parts.jobPanel, NULL, FALSE);
  return 1;
}

// Show and hide for both panels; any command that is not one of the two job panel ones acts on the
// log panel. The setting is stored first because the check marks read it.
int MainWindowPanel(HWND window, AppContext *c, UINT command) {
  MainWindowState &s = MainState();
  const bool job = command == IDM_JOBPANEL_SHOW || command == IDM_JOBPANEL_HIDE;
  const int show = command == IDM_JOBPANEL_SHOW || command == IDM_LOGPANEL_SHOW;
  (job ? c->env.showJobPanel : c->env.showLogPanel) = show;
  HWND area = job ? s.jobArea : s.logArea;
  HWND panel = job ? c->parts.jobPanel : c->parts.logPanel;
  if (area) ToggleAreaSetImages(area, show);
  if (panel) ShowWindow(panel, show ? SW_SHOW : SW_HIDE);
  SendMessageA(window, WM_COMMAND, IDM_UPDATE_CHECKS, 0);
  // The zero size does no harm: MainWindowLayout asks for the client area itself. Without this
  // message the views would not take up or give back the panel's room.
  SendMessageA(window, WM_SIZE, 0, 0);
  return 1;
}

// Gives the menu items their icons and uses the check icon as a tick. Both come from the icon
// strip, so without it nothing is done. It runs after the menus are handed to the bars again.
int MainWindowUpdateChecks(HWND window, AppContext *c) {
  MainWindowState &s = MainState();
  (void)window;
  if (!s.menuIconStrip) return 0;
  for (int i = 0; i < MENU_ICON_COUNT; ++i) {
    // The check picture belongs to no single command; it is handed out by the marks below.
    if (i == MENU_ICON_CHECK) continue;
    if (c->parts.menuBar) SendMessageA(c->parts.menuBar, CWM_SETMENUICON, kMenuIconCommands[i], (LPARAM)s.menuIcons[i]);
    if (s.popupMenuBar) SendMessageA(s.popupMenuBar, CWM_SETMENUICON, kMenuIconCommands[i], (LPARAM)s.menuIcons[i]);
  }
  if (c->parts.menuBar) {
    HICON check = s.menuIcons[MENU_ICON_CHECK];
    auto mark = [&](UINT command, bool on) {
      // A NULL icon takes the tick away again, so each mark is sent whether it is on or off.
      SendMessageA(c->parts.menuBar, CWM_SETMENUICON, command, (LPARAM)(on ? check : NULL));
    };
    mark(IDM_TOGGLE_THUMBNAIL, c->env.showThumbnail != 0);
    mark(IDM_TOGGLE_JOBPANEL, c->env.showJobPanel != 0);
    mark(IDM_TOGGLE_LOGPANEL, c->env.showLogPanel != 0);
    mark(IDM_TOGGLE_CLRSP_ICON, c->env.colourSpaceIcons != 0);
    mark(IDM_LIST_READY, c->currentList == JOB_LIST_READY);
    mark(IDM_LIST_FINISH, c->currentList == JOB_LIST_FINISH);
    mark(IDM_LIST_STORAGE, c->currentList == JOB_LIST_STORAGE);
    mark(IDM_TEMPLATE_ENV, strcmp(c->env.loginUser.option, TEMPLATE_ENV_ID) == 0);
    if (c->templateIds)
      for (int k = 0; k < c->templateIds->count; ++k)
        mark(IDM_TEMPLATE_FIRST + k, strcmp(c->templateIds->ids[k], c->env.loginUser.option) == 0);
    SendMessageA(c->parts.menuBar, WM_SIZE, 0, 0);
    ShowWindow(c->parts.menuBar, SW_SHOW);
  }
  return 0;
}

// Redraws only the title box that MainWindowPaint writes. With a client width of 1000 and a menu
// bar of 24 it covers x 680 to 980 and y 34 to 54. Without a menu bar its height counts as 0.
int MainWindowRelayoutCaption(HWND window) {
  AppContext *c = AppContextGet(window);
  RECT client, menu = {};
  GetClientRect(window, &client);
  if (c && c->parts.menuBar) GetClientRect(c->parts.menuBar, &menu);
  RECT box = {client.right - 320, menu.bottom + 10, client.right - 20, menu.bottom + 30};
  InvalidateRect(window, &box, TRUE);
  return 1;
}
