// The nesting editor's main window: start-up with the single-instance
// rule, creation of the frame's children and of the document for the
// command line (an image list or a layout), the layout of the children, the
// view commands, keys and tooltips, closing and destruction.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "plasket_internal.h"
#include "window_layer.h"
#include "plasket_rc.h"
#include "text_field.h"

// Builds the editor's frame and runs it from start-up to exit. PlasketRun creates the window and
// pumps its messages; WM_CREATE makes the document, attaches it to the window as a property and
// then makes the children, and later handlers fetch it again with Doc. OnSize places the children
// and keeps the document's zoom in step with the canvas. Commands are offered to the view handler
// first and then to the document handler. The window handles in gPlasket are NULL before creation
// and again after OnDestroy, so code that can run at those times has to test them.
PlasketState gPlasket;

namespace {

// While these two are NULL, the real message box and file chooser are used; a function set here
// takes over all calls that go through PlasketMessage and PlasketChooseFile.
PlasketMessageBoxFunc gMessageBox = NULL;  // window thread only
PlasketFileChooser gFileChooser = NULL;
// Slots are not cleared when a dialog closes. Registering reuses a slot whose window is gone, and
// dispatching skips it.
HWND gModeless[32];

// In percent and in rising order, which the step up or down by one index relies on.
const float kZoomSteps[14] = {3.13f, 4.17f, 6.25f, 8.33f, 12.5f, 16.67f, 25, 33.33f, 50, 66.7f, 100, 150, 200, 300};

NestDocument *Doc(HWND window) { return WindowState<NestDocument>(window, APP_PROP); }

// The second font is tried only when creation itself fails. A face that is not installed does not
// count as failure, since Windows then picks a substitute.
HFONT MakeFont() {
  HFONT f = CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 6, 0, "メイリオ");
  if (!f) f = CreateFontA(11, 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 6, 0, "MS UI Gothic");
  return f;
}

void ModelRect(const NestEnv &e, float x0, float y0, float x1, float y1, float *model) {
  (void)e;
  LayoutRectToModel(x0, y0, x1, y1, model);
}

// Gives a new canvas the same settings that SyncCanvas sends later, so a setting added to one
// belongs in the other too. The repeat count is not among them.
void CanvasSetupFromEnv(HWND canvas, const NestEnv &e) {
  float m[4];
  ModelRect(e, e.paperX0, e.paperY0, e.paperX1, e.paperY1, m);
  jPreviewSetDomain(canvas, m[0], m[1], m[2], m[3]);
  ModelRect(e, e.paperX0 + e.marginLeft, e.paperY0 + e.marginTop, e.paperX1 - e.marginRight,
            e.paperY1 - e.marginBottom, m);
  CanvasWorkAreaSet(canvas, m[0], m[1], m[2], m[3]);
  CanvasOutsideFlagSet(canvas, e.overPaper);
  CanvasIntervalsSet(canvas, e.intervalVertical, e.intervalHorizontal);
  CanvasGuidesSet(canvas, e.guideView, e.guideSnap, e.guideColour);
}

void MissingFilesShow(HWND owner, char *slots) {
  MainBracket bracket(owner);
  CheckListDialog(owner, slots);
}

int DetailDialogHook(HWND owner, ParamPanelState *state) { return DetailEditDialog(owner, state); }

// The command line's argument: an image list or a layout.
void OpenArgument(HWND window, NestDocument *doc) {
  // Runs inside WM_CREATE, when the menu, panel and canvas have been made but the status bar, the
  // toolbar and the undo ring have not. What it calls must cope with those being NULL.
  NestJobList *list = doc->jobs;
  if (GetFileAttributesA(gPlasket.argPath) == INVALID_FILE_ATTRIBUTES) {
    MainBracket bracket(window);
    PlasketMessage(window, "画像データの読み込みに失敗しました。", "読み込みエラー", MB_ICONERROR);
    return;
  }
  // The extension is looked for anywhere in the path, in all small or all capital letters. A
  // layout returns early, so its file is kept, unlike the image list below.
  if (strstr(gPlasket.argPath, ".maf") || strstr(gPlasket.argPath, ".MAF")) {
    OpenLayoutIntoDocument(window, doc, gPlasket.argPath);
    JobRowListFill(gPlasket.panel);
    return;
  }
  list->count = 0;
  int n = ImageListImport(list, gPlasket.argPath, window);
  // A failed import gives a result below zero or zero, and both leave an empty list.
  list->count = n > 0 ? n : 0;
  RebuildRowsAndBitmaps(window, list);
  {
    MainBracket bracket(window);
    if (NestAutoLayout(gPlasket.panel)) {
      // The flag is cleared before the message, because ApplyPanel would otherwise push an undo
      // step for the automatic layout. The index 0 sent along has no effect here, as rows and jobs
      // are equal in number after the rebuild.
      PanelUndoFlagSet(0);
      SendMessageA(window, NWM_APPLY_PANEL, 0, 0);
    }
  }
  // Called without a list just to learn the number of entries, which sizes the buffer. One slot
  // more than that is reserved, and all of them start zero-filled.
  int entries = ImageListImport(NULL, gPlasket.argPath, NULL);
  std::string slots((size_t)(entries + 1) * MAX_PATH, '\0');
  if (MissingImageList(&slots[0], entries + 1, gPlasket.argPath) > 0) MissingFilesShow(window, &slots[0]);
  // The image list is used up by the import. It must stay until here because the count and the
  // search for missing images read it again.
  DeleteFileA(gPlasket.argPath);
  JobRowListFill(gPlasket.panel);
}

void ToolbarMake(HWND window, NestDocument *doc) {
  const int kCommands[14] = {IDM_NEST_OPEN,      IDM_NEST_SAVE_AS, IDM_NEST_SEND,   0, IDM_NEST_IMPORT,
                             IDM_NEST_DUPLICATE, IDM_NEST_DELETE,  0,               IDM_NEST_UNDO,
                             IDM_NEST_REDO,      0,                IDM_NEST_ZOOM_IN, IDM_NEST_ZOOM_OUT,
                             IDM_NEST_FIT_ALL};
  TBBUTTON buttons[14];
  memset(buttons, 0, sizeof buttons);
  // Counts the real buttons, not the separators, so the images follow each other without gaps:
  // SEND has image 2, the separator has none and IMPORT has image 3.
  int image = 0;
  for (int i = 0; i < 14; ++i) {
    TBBUTTON &b = buttons[i];
    if (!kCommands[i]) {
      b.fsStyle = TBSTYLE_SEP;
      continue;
    }
    b.iBitmap = image++;
    b.idCommand = kCommands[i];
    b.fsState = TBSTATE_ENABLED;
    // Open and Save As are hidden when the program was started with a path, so startedWithArgument
    // has to be settled before the toolbar is made.
    if (gPlasket.startedWithArgument && i < 2) b.fsState |= TBSTATE_HIDDEN;
    b.fsStyle = TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE;
    b.iString = -1;
  }
  gPlasket.toolbar = NestToolbarCreate(window, gPlasket.instance, buttons, 14, doc->design);
  if (gPlasket.toolbar) ShowWindow(gPlasket.toolbar, SW_SHOW);
}

void MenubarMake(HWND window, NestDocument *doc) {
  // The menu is loaded but not yet handed to the menu bar. OnCreate does that after MafMenuApply
  // has adapted it to the way the program was started.
  gPlasket.menu = LoadMenuA(gPlasket.instance, MAKEINTRESOURCEA(IDR_MENU));
  gPlasket.menubar = jCreateMenubar(WS_EX_TRANSPARENT, window, 101, gPlasket.instance, doc->design);
  if (gPlasket.menubar) {
    SendMessageA(gPlasket.menubar, WM_SETFONT, (WPARAM)gPlasket.fonts[1], 0);
    jSetMenuWindow(window, gPlasket.menubar);
  }
  gPlasket.iconStrip = (HBITMAP)LoadImageA(gPlasket.instance, MAKEINTRESOURCEA(IDB_MENU_ICON), IMAGE_BITMAP, 0, 0, 0);
  if (gPlasket.iconStrip)
    MenuIconsApply(window, gPlasket.menubar, gPlasket.iconStrip, doc->env.guideView, doc->env.guideSnap);
  if (gPlasket.menubar) {
    SendMessageA(gPlasket.menubar, WM_SIZE, 0, 0);
    ShowWindow(gPlasket.menubar, SW_SHOW);
    UpdateWindow(gPlasket.menubar);
  }
}

void PanelMake(HWND window, NestDocument *doc) {
  const NestEnv &e = doc->env;
  gPlasket.panel = PanelCreate(gPlasket.instance, window, doc->design);
  if (!gPlasket.panel) return;
  ShowWindow(gPlasket.panel, SW_SHOW);
  PanelPaperSet(gPlasket.panel, e.paperX0, e.paperY0, e.paperX1, e.paperY1);
  PanelLayoutSet(gPlasket.panel, e.marginTop, e.marginBottom, e.marginLeft, e.marginRight, e.intervalVertical,
                 e.intervalHorizontal, e.overPaper, e.guideSnap);
  // Without this the message loop would not pass the panel's keyboard messages to IsDialogMessage,
  // and Tab and the other dialog keys would not work there.
  ModelessDialogRegister(gPlasket.panel);
}

void CanvasMake(HWND window, NestDocument *doc) {
  gPlasket.canvas =
      CanvasCreate(0, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, window, 102, gPlasket.instance, doc->design);
  if (!gPlasket.canvas) return;
  ShowWindow(gPlasket.canvas, SW_SHOW);
  jPreviewSetDomainColor(gPlasket.canvas, 0x969696, 0xFFFFFF, 0x999999, 2);
  // The paper and margins are set right after creation, so the canvas has a valid domain before
  // OpenArgument adds bitmaps.
  CanvasSetupFromEnv(gPlasket.canvas, doc->env);
  jPreviewSetRulerFlag(gPlasket.canvas, 1);
  jPreviewSetRulerDepth(gPlasket.canvas, 18);
  jPreviewSetRulerStyle(gPlasket.canvas, 8);
  jPreviewSetRulerColor(gPlasket.canvas, 0x222222, 0xDDDDDD, 0xDDDDDD);
  jPreviewSetRulerLabel(gPlasket.canvas, 12, 4);
}

// The order matters throughout: the document is attached before the children are made, the
// argument is opened once panel and canvas exist, and the undo ring comes after that.
LRESULT OnCreate(HWND window) {
  NestDocument *doc = NestDocumentCreate();
  if (!doc) return -1;  // nothing to edit: the window is not made and the program ends
  NestDocumentReset(doc);
  // Stored here because jCreateWindowEx has not returned yet, while helpers such as
  // PlasketZoomText already find the document through this handle.
  gPlasket.main = window;
  char path[MAX_PATH + 32];
  NestSettingsPath(path, sizeof path);
  NestEnvLoad(&doc->env, path);
  snprintf(path, sizeof path, "%s\\ZURezodod.rgs", gPlasket.folder);
  // The document owns this design store. The children are created with it, so it stays open until
  // OnDestroy has removed the canvas and the panel.
  doc->design = NestDesignStoreOpen(path);
  WindowStateSet(window, WindowSlot::Property(APP_PROP), doc);

  // One font each for the window, the menu bar and the status bar, in that order.
  for (HFONT &f : gPlasket.fonts) f = MakeFont();
  SendMessageA(window, WM_SETFONT, (WPARAM)gPlasket.fonts[0], 0);

  PanelSetDialogs(RegisterPaperDialog, DetailDialogHook, PanelReplaceDialog);
  CanvasSetCopyCountDialog(CopyCountDialog);
  NestSetMissingFilesDialog(MissingFilesShow);

  MenubarMake(window, doc);
  PanelMake(window, doc);
  CanvasMake(window, doc);

  gPlasket.startedWithArgument = false;
  // Index -1 asks for the number of arguments, index 0 for the first one.
  if (CommandLineArgOf(gPlasket.commandLine.c_str(), -1, NULL) >= 1) {
    CommandLineArgOf(gPlasket.commandLine.c_str(), 0, gPlasket.argPath);
    gPlasket.startedWithArgument = true;
    OpenArgument(window, doc);
  }

  MafMenuApply(gPlasket.menu, window, gPlasket.startedWithArgument);
  if (gPlasket.menubar) SendMessageA(gPlasket.menubar, CWM_SETMENU, (WPARAM)gPlasket.menu, 0);

  gPlasket.status = jCreateStatusWindowEx(0, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_NODIVIDER | CCS_BOTTOM, window,
                                          103, gPlasket.instance, doc->design);
  if (gPlasket.status) {
    SendMessageA(gPlasket.status, WM_SETFONT, (WPARAM)gPlasket.fonts[2], 0);
    ShowWindow(gPlasket.status, SW_SHOW);
  }
  ToolbarMake(window, doc);

  // Made after the argument is opened, so the state that undo can return to is the loaded list and
  // not an empty one. If the ring cannot be made, the window still opens, and PlasketPushed does
  // nothing.
  NestUndoRing *ring = NestUndoCreate();
  if (!ring) return 0;
  NestUndoReset(ring, doc->jobs);
  WindowStateSet(window, WindowSlot::Property(BACKUP_PROP), ring);
  // Makes the next layout of the visible canvas fit the whole paper once. Layouts run by
  // OpenArgument may already have cleared the flag.
  gPlasket.fitOnResize = true;
  SendAppRegistryPrune();
  EditCommandsEnable(gPlasket.menu, 0, gPlasket.toolbar);
  MenuItemEnable(IDM_NEST_SAVE, gPlasket.menu, 0);
  // With no ring given, both undo and redo are disabled, which is right while there is just the
  // first state.
  PlasketUndoState(NULL, false);
  MenuIconsApply(window, gPlasket.menubar, gPlasket.iconStrip, doc->env.guideView, doc->env.guideSnap);
  return 0;
}

// The rectangle starts at zero, so a control that does not answer gets height 0.
int IdealHeight(HWND control) {
  RECT r = {0, 0, 0, 0};
  SendMessageA(control, CWM_GETIDEALSIZE, 0, (LPARAM)&r);
  return r.bottom - r.top;
}

// Bars are placed first, since the canvas and panel share what is left. With a client height of
// 900, menu 25, toolbar 40 and status 22, they start at 25 + 40 + 5 = 70 and are 808 high, ending
// at 878 where the status bar begins.
void OnSize(HWND window) {
  NestDocument *doc = Doc(window);
  RECT c;
  GetClientRect(window, &c);
  int menuHeight = 0, statusHeight = 0, toolbarHeight = 0;
  RECT r;
  // IsWindowVisible is also false while the main window is hidden. Nothing is placed until it is
  // shown, and fitOnResize waits for that moment.
  if (gPlasket.menubar && IsWindowVisible(gPlasket.menubar)) {
    MoveWindow(gPlasket.menubar, 0, 0, c.right - c.left, IdealHeight(gPlasket.menubar), FALSE);
    InvalidateRect(gPlasket.menubar, NULL, FALSE);
    // The height is read back after the move because a control may settle on another height than
    // the one asked for.
    GetWindowRect(gPlasket.menubar, &r);
    menuHeight = r.bottom - r.top;
  }
  if (gPlasket.status && IsWindowVisible(gPlasket.status)) {
    PlasketStatusTexts();
    // Clears the zoom text for the time being; PlasketZoomText writes it again below once the
    // canvas has its new scale.
    SendMessageA(gPlasket.status, SB_SETTEXTA, 3 | SBT_NOBORDERS, (LPARAM)"");
    int h = IdealHeight(gPlasket.status);
    MoveWindow(gPlasket.status, 0, c.bottom - h, c.right - c.left, h, FALSE);
    InvalidateRect(gPlasket.status, NULL, FALSE);
    GetWindowRect(gPlasket.status, &r);
    statusHeight = r.bottom - r.top;
  }
  if (gPlasket.toolbar && IsWindowVisible(gPlasket.toolbar)) {
    MoveWindow(gPlasket.toolbar, 0, menuHeight, c.right - c.left, IdealHeight(gPlasket.toolbar), FALSE);
    InvalidateRect(gPlasket.toolbar, NULL, FALSE);
    GetWindowRect(gPlasket.toolbar, &r);
    toolbarHeight = r.bottom - r.top;
  }
  int top = menuHeight + toolbarHeight + 5;
  int height = (c.bottom - c.top) - menuHeight - toolbarHeight - statusHeight - 5;
  // The panel keeps 375 pixels at the right edge and the canvas gets the width less 380, which
  // leaves a gap of 5. In a client area 1000 wide the canvas covers 0 to 620 and the panel 625 to
  // 1000.
  if (gPlasket.panel && IsWindowVisible(gPlasket.panel)) MoveWindow(gPlasket.panel, c.right - 375, top, 375, height, TRUE);
  if (gPlasket.canvas && IsWindowVisible(gPlasket.canvas) && doc) {
    MoveWindow(gPlasket.canvas, c.left, top, (c.right - c.left) - 380, height, TRUE);
    RECT now;
    GetClientRect(gPlasket.canvas, &now);
    if (!gPlasket.fitOnResize) {
      float sx = 0, sy = 0;
      jPreviewGetStartPoint(gPlasket.canvas, &sx, &sy);
      float scale = CANVAS_SCALE_K * doc->zoomY;
      if (scale > 0) {
        // The start point is the lower edge of the view, so it moves down by the added height to
        // keep the upper edge still. At scale 2, growing from 400 to 500 pixels lowers it by 50
        // units, and the top stays at the old start plus 200.
        float ny = sy - ((now.bottom - now.top) - (gPlasket.lastCanvas.bottom - gPlasket.lastCanvas.top)) / scale;
        jPreviewSetScope(gPlasket.canvas, sx, ny, CANVAS_SCALE_K * doc->zoomX, scale);
      }
    } else {
      float m[4];
      LayoutRectToModel(doc->env.paperX0, doc->env.paperY0, doc->env.paperX1, doc->env.paperY1, m);
      jPreviewFitScopeToArea(gPlasket.canvas, m[0], m[1], m[2], m[3], 10);
      float zx = 0, zy = 0;
      // The fit chooses the scale, so the document takes its zoom from the canvas afterwards.
      if (jPreviewGetScope(gPlasket.canvas, &zx, &zy)) doc->zoomX = zx / CANVAS_SCALE_K, doc->zoomY = zy / CANVAS_SCALE_K;
    }
    // The fit happens once; later size changes keep the user's view. The size stored next is what
    // the following resize is measured against.
    gPlasket.fitOnResize = false;
    gPlasket.lastCanvas = now;
    PlasketZoomText();
    SendMessageA(gPlasket.canvas, WM_SIZE, 0, 0);
    InvalidateRect(gPlasket.canvas, NULL, FALSE);
  }
  InvalidateRect(window, NULL, FALSE);
}

// Keys become WM_COMMAND messages, so they take the same path as the menu and toolbar. Delete
// works without Ctrl, the others need it.
LRESULT OnKey(HWND window, WPARAM key) {
  bool ctrl = KeyIsDown(VK_CONTROL);
  UINT command = 0;
  if (key == VK_DELETE) command = IDM_NEST_DELETE;
  else if (ctrl && key == 'D') command = IDM_NEST_DUPLICATE;
  else if (ctrl && (key == '0' || key == VK_NUMPAD0)) command = IDM_NEST_ACTUAL_SIZE;
  else if (ctrl && (key == '1' || key == VK_NUMPAD1)) command = IDM_NEST_FIT_ALL;
  else if (ctrl && (key == '2' || key == VK_NUMPAD2)) command = IDM_NEST_FIT_WIDTH;
  else if (ctrl && key == 'Z') command = IDM_NEST_UNDO;
  else if (ctrl && key == 'Y') command = IDM_NEST_REDO;
  else if (ctrl && (key == VK_ADD || key == 0xBB)) command = IDM_NEST_ZOOM_IN;
  else if (ctrl && (key == VK_SUBTRACT || key == 0xBD)) command = IDM_NEST_ZOOM_OUT;
  if (command) SendMessageA(window, WM_COMMAND, command, 0);
  return 0;
}

// The texts are literals, so the pointer handed to the tooltip stays valid after the notification.
// NULL leaves the notification unchanged.
const char *Tooltip(UINT id) {
  switch (id) {
    case IDM_NEST_OPEN: return "ファイルを開く";
    case IDM_NEST_SAVE_AS: return "名前を付けて保存";
    case IDM_NEST_SEND: return "アプリケーションに送信";
    case IDM_NEST_IMPORT: return "取り込み";
    case IDM_NEST_DUPLICATE: return "複製";
    case IDM_NEST_DELETE: return "ジョブ削除";
    case IDM_NEST_UNDO: return "元に戻す";
    case IDM_NEST_REDO: return "やり直す";
    case IDM_NEST_ZOOM_IN: return "拡大";
    case IDM_NEST_ZOOM_OUT: return "縮小";
    case IDM_NEST_FIT_ALL: return "全体表示";
  }
  return NULL;
}

// WM_DESTROY comes while the children still exist. The canvas and panel are destroyed by hand
// first, because they were created with the design store that is closed right after them.
void OnDestroy(HWND window) {
  NestDocument *doc = Doc(window);
  char path[MAX_PATH + 32];
  NestSettingsPath(path, sizeof path);
  // The settings are saved before anything is freed, as they live in the document.
  if (doc) NestEnvSave(&doc->env, path);
  // Taking the ring also removes it from the window, so later lookups no longer find it.
  NestUndoRing *ring = (NestUndoRing *)WindowStateTake(window, WindowSlot::Property(BACKUP_PROP));
  if (ring) NestUndoFree(ring);
  SendAppRegistryPrune();
  if (gPlasket.canvas) CanvasDestroy(gPlasket.canvas);
  if (gPlasket.panel) DestroyWindow(gPlasket.panel);
  if (doc) {
    if (doc->design) jRegsClose(doc->design);
    doc->design = NULL;
    NestDocumentFree(doc);
  }
  if (gPlasket.iconStrip) DeleteObject(gPlasket.iconStrip);
  for (HFONT &f : gPlasket.fonts)
    if (f) DeleteObject(f), f = NULL;
  if (gPlasket.menu && !IsMenu(gPlasket.menu)) gPlasket.menu = NULL;
  WindowStateTake(window, WindowSlot::Property(APP_PROP));
  gPlasket.main = gPlasket.menubar = gPlasket.toolbar = gPlasket.status = gPlasket.panel = gPlasket.canvas = NULL;
  gPlasket.iconStrip = NULL;
  for (HWND &m : gModeless) m = NULL;
  // Ends the loop in PlasketRun through WM_QUIT.
  PostQuitMessage(0);
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_SIZE: OnSize(window); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT c;
      GetClientRect(window, &c);
      // Shows in the gaps that OnSize leaves between the children, since WS_CLIPCHILDREN keeps
      // this fill off the children themselves.
      SolidRectFill(dc, 0, 0, c.right, c.bottom, 0x876C00, PATCOPY);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      MINMAXINFO *info = (MINMAXINFO *)lParam;
      // The smallest width has to stay well above the 380 pixels that OnSize takes from the canvas
      // for the panel and the gap.
      info->ptMinTrackSize.x = 750;
      info->ptMinTrackSize.y = 730;
      return 0;
    }
    case WM_KEYDOWN: return OnKey(window, wParam);
    case WM_NOTIFY: {
      NMHDR *h = (NMHDR *)lParam;
      if (h && h->code == TTN_GETDISPINFOA) {
        NMTTDISPINFOA *info = (NMTTDISPINFOA *)lParam;
        const char *text = Tooltip((UINT)h->idFrom);
        if (text) {
          info->lpszText = (LPSTR)text;
          info->hinst = gPlasket.instance;
        }
      }
      return 0;
    }
    case WM_COMMAND: {
      UINT command = LOWORD(wParam);
      if (command == IDM_NEST_EXIT) {
        // Sent as WM_CLOSE so that leaving by the menu asks the same question as the close button.
        SendMessageA(window, WM_CLOSE, 0, 0);
        return 1;
      }
      LRESULT view = PlasketViewCommand(window, command);
      // A negative result means that it is not a view command, and the document handler gets its
      // turn. Zero ends the matter even if there was no canvas to act on.
      if (view >= 0) return 0;
      bool handled = false;
      LRESULT r = PlasketDocumentCommand(window, command, &handled);
      return handled ? r : 0;
    }
    case NWM_SYNC_PANEL:
    case NWM_APPLY_PANEL:
    case NWM_SYNC_CANVAS:
    case NWM_CANVAS_CHANGED:
    case NWM_SELECTION_CHANGED:
      return PlasketSyncMessage(window, message, lParam);
    case WM_CLOSE: {
      if (!Doc(window)) return 0;
      int answer;
      {
        // The inner block closes the bracket before DestroyWindow, because OnDestroy closes the
        // design store that the bracket was opened with.
        MainBracket bracket(window);
        answer = PlasketMessage(window, "アプリケーションを終了しますか？", "終了確認", MB_YESNO | MB_ICONQUESTION);
      }
      if (answer == IDYES) DestroyWindow(window);
      return 0;
    }
    case WM_DESTROY: OnDestroy(window); return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// ---------------------------------------------------------------------

MainBracket::MainBracket(HWND owner) {
  // Without an owner, a document or a design store the bracket stays closed, and the dialog simply
  // appears without the design. The destructor ends only what was really begun, so the two calls
  // stay paired.
  NestDocument *doc = owner ? Doc(owner) : NULL;
  if (doc && doc->design) open = jSysDialogBeginDesign(owner, doc->design) == 1;
}

MainBracket::~MainBracket() {
  if (open) jSysDialogEndDesign();
}

// Opens no bracket itself; callers put a MainBracket around the call.
int PlasketMessage(HWND owner, const char *text, const char *caption, UINT flags) {
  if (gMessageBox) return gMessageBox(owner, text, caption, flags);
  return MessageBoxA(owner, text, caption, flags);
}

int PlasketChooseFile(HWND owner, char *path, const char *filter) {
  if (gFileChooser) return gFileChooser(owner, path, filter);
  char pattern[256];
  // The chooser gets a local copy of the filter instead of the caller's constant text. Results of
  // zero or less are reported as 0, meaning no file.
  CopyTextField(pattern, sizeof pattern, filter);
  return jFilesOpen(owner, 0, path, pattern) > 0 ? 1 : 0;
}

extern "C" void PlasketSetMessageBox(PlasketMessageBoxFunc function) { gMessageBox = function; }
extern "C" void PlasketSetFileChooser(PlasketFileChooser function) { gFileChooser = function; }

// Returns 0 for a NULL dialog or when all 32 slots hold living windows; the dialog's keys are then
// not handled by the message loop.
extern "C" int ModelessDialogRegister(HWND dialog) {
  if (!dialog) return 0;
  for (HWND &slot : gModeless)
    if (!slot || !IsWindow(slot)) {
      slot = dialog;
      return 1;
    }
  return 0;
}

// A result of 1 means the message has been dealt with, and the caller must neither translate nor
// dispatch it again.
extern "C" int ModelessDialogDispatch(MSG *message) {
  if (!message) return 0;
  for (HWND slot : gModeless)
    if (slot && IsWindow(slot) && IsDialogMessageA(slot, message)) return 1;
  return 0;
}

extern "C" NestDocument *PlasketDocument(HWND main) { return main ? Doc(main) : NULL; }
extern "C" NestUndoRing *PlasketUndoRing(HWND main) { return WindowState<NestUndoRing>(main, BACKUP_PROP); }

// The structure is filled in even when the result is 0; its window handles are then NULL.
extern "C" int PlasketWindowsGet(PlasketWindows *w) {
  if (!w) return 0;
  w->main = gPlasket.main;
  w->menubar = gPlasket.menubar;
  w->toolbar = gPlasket.toolbar;
  w->status = gPlasket.status;
  w->panel = gPlasket.panel;
  w->canvas = gPlasket.canvas;
  w->menu = gPlasket.menu;
  return gPlasket.main ? 1 : 0;
}

void PlasketZoomText(void) {
  NestDocument *doc = gPlasket.main ? Doc(gPlasket.main) : NULL;
  if (!doc || !gPlasket.status) return;
  char text[32];
  // The fraction is cut off, not rounded: the step 66.7 reads as 66 %.
  snprintf(text, sizeof text, "%d %%", (int)(doc->zoomX * 100));
  SendMessageA(gPlasket.status, SB_SETTEXTA, 3 | SBT_NOBORDERS, (LPARAM)text);
}

// Width of a status text in the status bar's font, with room for the
// part's padding and edge.
static int StatusTextWidth(HWND status, const char *text) {
  HDC dc = GetDC(status);
  if (!dc) return 0;
  HFONT font = (HFONT)SendMessageA(status, WM_GETFONT, 0, 0);
  // A status bar that reports no font of its own is measured with the one OnCreate gave it.
  if (!font) font = gPlasket.fonts[2];
  HGDIOBJ old = font ? SelectObject(dc, font) : NULL;
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, text, (int)strlen(text), &size);
  // The old font goes back before the device context is released, so the status bar's font is not
  // left selected in it.
  if (old) SelectObject(dc, old);
  ReleaseDC(status, dc);
  return size.cx + 12;
}

// Called by OnSize, so each WM_SIZE sent to the main window also renews these texts.
void PlasketStatusTexts(void) {
  NestDocument *doc = gPlasket.main ? Doc(gPlasket.main) : NULL;
  if (!doc || !gPlasket.status) return;
  char count[64], paper[96], box[160];
  snprintf(count, sizeof count, "登録ジョブ数：%d 個", (int)doc->jobs->count);
  snprintf(paper, sizeof paper, "用紙サイズ：%.2f x %.2f", doc->env.paperX1, doc->env.paperY1);
  float area[4] = {0, 0, 0, 0};
  bool any = false;
  for (int i = 0; i < doc->jobs->count; ++i) {
    const NestJob &j = doc->jobs->items[i];
    if (!j.selected) continue;
    // The first selected job starts the area at one of its own corners. Starting from the zeros
    // would pull the origin into the area.
    if (!any) area[0] = area[2] = j.corners[0], area[1] = area[3] = j.corners[1], any = true;
    for (int k = 0; k < 4; ++k) jMinMaxJudge(area, j.corners[2 * k], j.corners[2 * k + 1]);
  }
  if (any)
    snprintf(box, sizeof box, "作業原点 x:%.2f, y:%.2f  作業領域 W:%.2f, H:%.2f", area[0], area[1], area[2] - area[0],
             area[3] - area[1]);
  else
    box[0] = 0;
  // Parts end at 150, 350 and 100 pixels before the right edge; the job
  // count and the paper size get more room when their text needs it.
  RECT c = {0, 0, 0, 0};
  GetClientRect(gPlasket.main, &c);
  int first = StatusTextWidth(gPlasket.status, count), second = StatusTextWidth(gPlasket.status, paper);
  // With texts 120 and 230 wide and a right edge of 900, the parts end at 150, 380 and 800, and -1
  // lets the last one run to the edge. At a right edge of 400 the third end would be 300, so it is
  // raised to 380 to keep the ends in order.
  int parts[4] = {c.left + (first > 150 ? first : 150), 0, c.right - 100, -1};
  parts[1] = parts[0] + (second > 200 ? second : 200);
  if (parts[2] < parts[1]) parts[2] = parts[1];
  int now[4] = {0, 0, 0, 0};
  // The parts are set only when they differ from the present ones, which spares the status bar a
  // reset on each call.
  if (SendMessageA(gPlasket.status, SB_GETPARTS, 4, (LPARAM)now) != 4 || memcmp(now, parts, sizeof parts)) {
    // New parts lose the borderless style of the zoom part: its text is given again.
    char zoom[64] = "";
    // SB_GETTEXT takes no buffer size, so the length is asked for first. It must be below 64 to
    // leave room for the closing zero; otherwise the text stays empty.
    if (LOWORD(SendMessageA(gPlasket.status, SB_GETTEXTLENGTHA, 3, 0)) < sizeof zoom)
      SendMessageA(gPlasket.status, SB_GETTEXTA, 3, (LPARAM)zoom);
    SendMessageA(gPlasket.status, SB_SETPARTS, 4, (LPARAM)parts);
    SendMessageA(gPlasket.status, SB_SETTEXTA, 3 | SBT_NOBORDERS, (LPARAM)zoom);
  }
  SendMessageA(gPlasket.status, SB_SETTEXTA, 0, (LPARAM)count);
  SendMessageA(gPlasket.status, SB_SETTEXTA, 1, (LPARAM)paper);
  SendMessageA(gPlasket.status, SB_SETTEXTA, 2, (LPARAM)box);
  InvalidateRect(gPlasket.status, NULL, FALSE);
}

// After an undo, redo is offered whenever the ring holds something, and undo while current is
// above 0. Otherwise undo is offered when the ring holds something, and redo while a later state
// exists: count 3 and current 1 allow both, current 2 allows undo alone.
void PlasketUndoState(const NestUndoRing *ring, bool afterUndo) {
  int undo = 0, redo = 0;
  if (ring) {
    if (afterUndo)
      undo = ring->current > 0, redo = ring->count >= 1;
    else
      undo = ring->count >= 1, redo = ring->current < ring->count - 1;
  }
  if (MenuItemEnable(IDM_NEST_UNDO, gPlasket.menu, undo) && gPlasket.toolbar)
    SendMessageA(gPlasket.toolbar, TB_ENABLEBUTTON, IDM_NEST_UNDO, MAKELPARAM(undo, 0));
  if (MenuItemEnable(IDM_NEST_REDO, gPlasket.menu, redo) && gPlasket.toolbar)
    SendMessageA(gPlasket.toolbar, TB_ENABLEBUTTON, IDM_NEST_REDO, MAKELPARAM(redo, 0));
}

void PlasketPushed(NestDocument *doc) {
  NestUndoRing *ring = WindowState<NestUndoRing>(gPlasket.main, BACKUP_PROP);
  // During start-up there is no ring yet, so changes made by OpenArgument leave no undo step.
  if (!ring || !doc) return;
  NestUndoPush(doc->jobs, ring);
  if (MenuItemEnable(IDM_NEST_UNDO, gPlasket.menu, 1) && gPlasket.toolbar)
    SendMessageA(gPlasket.toolbar, TB_ENABLEBUTTON, IDM_NEST_UNDO, MAKELPARAM(1, 0));
  // The pushed state is the newest one, so there is nothing to redo.
  if (MenuItemEnable(IDM_NEST_REDO, gPlasket.menu, 0) && gPlasket.toolbar)
    SendMessageA(gPlasket.toolbar, TB_ENABLEBUTTON, IDM_NEST_REDO, MAKELPARAM(0, 0));
}

// View commands: -1 for any other command.
LRESULT PlasketViewCommand(HWND window, UINT command) {
  if (command != IDM_NEST_ACTUAL_SIZE && command != IDM_NEST_FIT_ALL && command != IDM_NEST_FIT_WIDTH &&
      command != IDM_NEST_ZOOM_IN && command != IDM_NEST_ZOOM_OUT)
    return -1;
  NestDocument *doc = Doc(window);
  HWND canvas = gPlasket.canvas;
  if (!doc || !canvas) return 0;
  const float K = CANVAS_SCALE_K;
  float sx = 0, sy = 0;
  jPreviewGetStartPoint(canvas, &sx, &sy);
  RECT scope = {0, 0, 0, 0};
  jPreviewGetScopingRect(canvas, &scope);
  float W = (float)(scope.right - scope.left), H = (float)(scope.bottom - scope.top);
  // Remembers the point in the middle of the view before the scale changes. A view 600 pixels wide
  // from x 0 at scale 2 has its middle at 150; at scale 4 centreAt puts the start at 150 - 75 =
  // 75, and the middle stays.
  float cx = sx + W / (doc->zoomX * K) * 0.5f, cy = sy + H / (doc->zoomY * K) * 0.5f;
  auto centreAt = [&](float zoom) {
    doc->zoomX = doc->zoomY = zoom;
    jPreviewSetScope(canvas, cx - W / (K * zoom) * 0.5f, cy - H / (K * zoom) * 0.5f, K * zoom, K * zoom);
  };
  auto takeScale = [&] {
    float zx = 0, zy = 0;
    if (jPreviewGetScope(canvas, &zx, &zy)) doc->zoomX = zx / K, doc->zoomY = zy / K;
  };
  const NestEnv &e = doc->env;
  // A view chosen by the user must not be replaced by the one-time fit at the next resize.
  gPlasket.fitOnResize = false;
  switch (command) {
    case IDM_NEST_ACTUAL_SIZE:
      // -1 says that the zoom is on none of the fixed steps, so the next zoom command searches
      // from the actual value.
      gPlasket.zoomStep = -1;
      centreAt(1);
      break;
    case IDM_NEST_FIT_ALL: {
      // Starts with the paper and grows by the corners of each job, so jobs lying outside the
      // paper come into view too.
      float box[4] = {e.paperX0, e.paperY0, e.paperX1, e.paperY1};
      for (int i = 0; i < doc->jobs->count; ++i)
        for (int k = 0; k < 4; ++k) jMinMaxJudge(box, doc->jobs->items[i].corners[2 * k], doc->jobs->items[i].corners[2 * k + 1]);
      float m[4];
      LayoutRectToModel(box[0], box[1], box[2], box[3], m);
      jPreviewFitScopeToArea(canvas, m[0], m[1], m[2], m[3], 10);
      takeScale();
      gPlasket.zoomStep = -1;
      break;
    }
    case IDM_NEST_FIT_WIDTH: {
      RECT c;
      float bottom = -0.01f;
      // The rectangle gets the proportions of the drawing area, so that the width decides the
      // scale: an area of 800 x 600 and paper 1000 wide give a height of 750 from the top edge
      // down. The thin strip set above serves when no usable size is known.
      if (GetClientRect(canvas, &c) && c.right - CANVAS_RULER_ROOM > 0)
        bottom = -((float)(c.bottom - CANVAS_RULER_ROOM) / (float)(c.right - CANVAS_RULER_ROOM)) * (e.paperX1 - e.paperX0);
      jPreviewFitScopeToArea(canvas, e.paperX0, bottom, e.paperX1, 0, 10);
      takeScale();
      gPlasket.zoomStep = -1;
      break;
    }
    case IDM_NEST_ZOOM_IN:
    case IDM_NEST_ZOOM_OUT: {
      bool in = command == IDM_NEST_ZOOM_IN;
      int step = gPlasket.zoomStep;
      if (step < 0) {
        float now = doc->zoomX * 100;
        float best = 0;
        for (int i = 0; i < 14; ++i) {
          bool beyond = in ? kZoomSteps[i] > now : kZoomSteps[i] < now;
          // Picks the nearest step strictly beyond the present zoom: from 40 %, zooming in gives
          // 50 and zooming out gives 33.33. At 300 % or more nothing lies beyond for zooming in,
          // step stays -1 and the view is unchanged.
          if (beyond && (step < 0 || fabsf(kZoomSteps[i] - now) < best)) step = i, best = fabsf(kZoomSteps[i] - now);
        }
      } else if (in ? step < 13 : step > 0) {
        // Reached only while a neighbour exists, so the index stays within 0 to 13.
        step += in ? 1 : -1;
      }
      if (step >= 0) {
        gPlasket.zoomStep = step;
        centreAt(kZoomSteps[step] / 100);
      }
      break;
    }
  }
  PlasketZoomText();
  SendMessageA(canvas, WM_SIZE, 0, 0);
  if (gPlasket.status) InvalidateRect(gPlasket.status, NULL, FALSE);
  InvalidateRect(canvas, NULL, FALSE);
  return 0;
}

extern "C" HWND PlasketCreate(HINSTANCE instance, const char *line) {
  gPlasket.instance = instance;
  // Instance, command line and folder must be stored before the window is created, because
  // OnCreate runs inside that call and reads them.
  gPlasket.commandLine = line ? line : GetCommandLineA();
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  NestProgramFolder(gPlasket.folder, sizeof gPlasket.folder);
  WindowClassInfo info;
  info.name = PLASKET_CLASS;
  info.proc = MainProc;
  info.style = 0;
  info.background = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  info.icon = (HICON)LoadImageA(instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 32, 32, 0);
  info.smallIcon = (HICON)LoadImageA(instance, MAKEINTRESOURCEA(IDI_SMALL), IMAGE_ICON, 16, 16, 0);
  if (!WindowRegisterClass(instance, info)) return NULL;
  char path[MAX_PATH + 32];
  snprintf(path, sizeof path, "%s\\ZURezodod.rgs", gPlasket.folder);
  // A store of its own for making the frame, since the document's store is opened later, in
  // WM_CREATE. It is closed as soon as the call returns, whether or not there is a window.
  DesignStore design = NestDesignStoreOpen(path);
  HWND window = jCreateWindowEx(0, PLASKET_CLASS, "ネスティング", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                CW_USEDEFAULT, 870, 700, NULL, NULL, instance, NULL, design);
  if (design) jRegsClose(design);
  // Also the way out when OnCreate returned -1 for lack of a document.
  if (!window) return NULL;
  UpdateWindow(window);
  ShowWindow(window, SW_SHOW);
  NestWindowCenter(window);
  return window;
}

extern "C" int PlasketRun(HINSTANCE instance, const char *line) {
  // A second start ends here while an editor window exists. Its argument is not passed on to the
  // running editor.
  if (FindWindowA(PLASKET_CLASS, NULL)) return 0;
  if (!PlasketCreate(instance, line)) return 0;
  MSG msg;
  BOOL got;
  while ((got = GetMessageA(&msg, NULL, 0, 0)) != 0) {
    // GetMessage returns -1 on an error. As that is not 0, the loop would go on with an unfilled
    // message without this test.
    if (got == -1) break;
    // Dialogs get the message first, so that keys typed in the panel are used there and not
    // dispatched a second time.
    if (ModelessDialogDispatch(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return (int)msg.wParam;
}
