// The wizard's main window: it owns the state, the pictures and the title
// font, creates the five pages (modeless child dialogs) and moves between
// them on the commands the pages post. The page painting (sidebar picture,
// bottom band, separating lines) is shared by every page.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "brindak_rc.h"
#include "brindak_wizard.h"
#include "window_layer.h"

namespace {

// Templates and makers are matched by position, and the same index serves state->pages,
// state->pageObjects and state->current. A new or moved page must change both tables alike, and
// PaintPage counts on the chart page being number 1.
const char *const kPageTemplates[BRINDAK_PAGES] = {"CALIB_STEP1", "CALIB_STEP2", "CALIB_STEP3", "CALIB_STEP4",
                                                   "CALIB_STEP5"};
WizardPage *(*const kPageMakers[BRINDAK_PAGES])() = {NewMachinePage, NewChartPage, NewMeasurePage, NewCurvePage,
                                                    NewApplyPage};
// The main window and every page keep the same state pointer under this one property, so
// WizardState works on either kind of window.
const WindowSlot kStateSlot = WindowSlot::Property(BRINDAK_PROP);
const COLORREF kLineColour = 0x7F7F7F;

HBITMAP LoadPicture(const CalibWizardState *state, const char *name, int *width, int *height) {
  char path[MAX_PATH];
  WizardPath(state, "img", name, path);
  // Zero sizes with LR_LOADFROMFILE load the picture at its own size. If the file can't be loaded,
  // the result is NULL and width and height keep what the caller put there. The bitmap belongs to
  // the caller.
  HBITMAP bitmap = (HBITMAP)LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  BITMAP info = {};
  if (bitmap && GetObjectA(bitmap, sizeof info, &info)) {
    *width = info.bmWidth;
    *height = info.bmHeight;
  }
  return bitmap;
}

// The order matters: destroying a page still sends messages to its WizardPage object, which uses
// the state, so windows go first and objects after them. The font and pictures follow once no page
// can use them. Callers empty the main window's slot beforehand.
void FreeState(CalibWizardState *state) {
  for (HWND &page : state->pages) {
    if (page && IsWindow(page)) DestroyWindow(page);
    page = NULL;
  }
  WizardDropCurves(state);
  for (WizardPage *&object : state->pageObjects) {
    delete object;
    object = NULL;
  }
  if (state->sidebarBitmap) DeleteObject(state->sidebarBitmap);
  if (state->chartBitmap) DeleteObject(state->chartBitmap);
  if (state->titleFont) DeleteObject(state->titleFont);
  delete state;
}

void ShowCurrentPage(CalibWizardState *state) {
  // The other pages are hidden before the current one appears, so two are never visible together.
  // Showing a hidden page also sends the WM_SHOWWINDOW on which ApplyPage refreshes its summary.
  for (int i = 0; i < BRINDAK_PAGES; ++i)
    if (i != state->current) ShowWindow(state->pages[i], SW_HIDE);
  HWND page = state->pages[state->current];
  ShowWindow(page, SW_SHOW);
  SetFocus(page);
}

bool CreatePages(HWND window, CalibWizardState *state) {
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE);
  for (int i = 0; i < BRINDAK_PAGES; ++i) {
    // The object is stored before anything can fail, so that FreeState finds and deletes it. On a
    // failure the pages made so far are left for OnCreate to clean up.
    state->pageObjects[i] = kPageMakers[i]();
    if (!state->pageObjects[i]) return false;
    // A page may refuse itself while it starts (no calibratable machine).
    HWND page = state->pageObjects[i]->Create(instance, kPageTemplates[i], window, state);
    if (!page) return false;
    state->pages[i] = page;
  }
  return true;
}

void FitToFirstPage(HWND window, CalibWizardState *state) {
  RECT client;
  GetClientRect(state->pages[0], &client);
  RECT frame = client;
  // The client rectangle starts at 0,0 and grows outwards, so its left and top become negative and
  // the size must be taken as a difference. With a border of 8 and a caption of 23, a 400 x 300
  // page gives -8,-31 to 408,308, a window of 416 x 339.
  AdjustWindowRectEx(&frame, (DWORD)GetWindowLongPtrA(window, GWL_STYLE), FALSE,
                     (DWORD)GetWindowLongPtrA(window, GWL_EXSTYLE));
  SetWindowPos(window, NULL, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT OnCreate(CalibWizardState *state, HWND window, WPARAM, LPARAM) {
  state->main = window;
  int w = 0, h = 0;
  // Pictures and font are loaded before the pages, because OnInit hands the font to each heading
  // while the page is being created.
  state->sidebarBitmap = LoadPicture(state, "sidebar.bmp", &w, &h);
  // Without a picture the sidebar is empty, and the bottom band then starts at the left edge.
  SetRect(&state->sidebar, 0, 0, state->sidebarBitmap ? w : 0, state->sidebarBitmap ? h : 0);
  state->chartBitmap = LoadPicture(state, "colorchart.bmp", &state->chartWidth, &state->chartHeight);
  state->titleFont = CreateFontA(12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS UI Gothic");
  if (!CreatePages(window, state)) {
    // Returning -1 makes Windows destroy the window, and WM_DESTROY still reaches MainProc. With
    // the slot emptied first, it finds no state there and can't free it a second time.
    WindowStateTake(window, kStateSlot);
    FreeState(state);
    return -1;
  }
  FitToFirstPage(window, state);
  ShowCurrentPage(state);
  return 0;
}

// The page commands; -1 for any other command (left to the default).
LRESULT PageCommand(CalibWizardState *state, HWND window, int id) {
  switch (id) {
    case IDC_CALIB_NEXT:
      // The index stays within 0 and BRINDAK_PAGES - 1. "Next" on the last page or "Back" on the
      // first merely shows the same page again.
      if (state->current < BRINDAK_PAGES - 1) ++state->current;
      break;
    case IDC_CALIB_BACK:
      if (state->current > 0) --state->current;
      break;
    case IDM_CALIB_SHOW: break;
    case IDC_CALIB_ABORT:
      if (WizardMessage(window,
                        "キャリブレーションを中止して終了します。\n設定中の情報は全て破棄されますが、よろしいですか？",
                        "キャリブレーションの中止", MB_ICONWARNING | MB_YESNO) == IDYES)
        DestroyWindow(window);
      // DestroyWindow has freed the state by now, so this path must return without reaching
      // ShowCurrentPage below.
      return 0;
    // No question here: ApplyPage has already asked, before the command was posted.
    case IDC_CALIB_FINISH: DestroyWindow(window); return 0;
    default: return -1;
  }
  ShowCurrentPage(state);
  return 0;
}

LRESULT OnDestroy(CalibWizardState *state, HWND window, WPARAM, LPARAM) {
  // Read before FreeState deletes the state. Only a caller that wants its message loop ended with
  // the window sets the flag.
  const bool quit = state->quitOnDestroy;
  WindowStateTake(window, kStateSlot);
  FreeState(state);
  if (quit) PostQuitMessage(0);
  return 0;
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    CalibWizardState *state = (CalibWizardState *)((CREATESTRUCTA *)lParam)->lpCreateParams;
    // Messages that arrive before WM_CREATE find no state and get the default handling.
    WindowStateSet(window, kStateSlot, state);
    return OnCreate(state, window, wParam, lParam);
  }
  CalibWizardState *state = WindowState<CalibWizardState>(window, kStateSlot);
  if (state && message == WM_COMMAND) {
    const LRESULT done = PageCommand(state, window, LOWORD(wParam));
    // After a 0 the state may already be gone, so it must not be used again; -1 leads on to the
    // default procedure.
    if (done == 0) return 0;
  }
  if (message == WM_DESTROY) return state ? OnDestroy(state, window, wParam, lParam) : 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

void PaintPage(HWND page, CalibWizardState *state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(page, &ps);
  RECT client;
  GetClientRect(page, &client);
  if (state->sidebarBitmap) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, state->sidebarBitmap);
    BitBlt(dc, 0, 0, state->sidebar.right, state->sidebar.bottom, memory, 0, 0, SRCCOPY);
    // The old bitmap is put back before the memory DC is deleted, since a bitmap can be selected
    // into only one DC at a time and is needed again at the next paint.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  // The band begins beside the sidebar: with a client height of 300 and a band height of 55 it
  // covers rows 245 to 299.
  RECT band = {state->sidebar.right, client.bottom - state->bandHeight, client.right, client.bottom};
  HBRUSH brush = CreateSolidBrush(state->bandColour);
  FillRect(dc, &band, brush);
  DeleteObject(brush);
  jLine(dc, state->sidebar.right, 0, state->sidebar.right, client.bottom, kLineColour, 0);
  jLine(dc, band.left, band.top, band.right, band.top, kLineColour, 0);
  // The chart page shows the chart's preview at its placeholder.
  HWND preview = state->chartBitmap && page == state->pages[1] ? GetDlgItem(page, IDC_CALIB_PREVIEW) : NULL;
  if (preview) {
    RECT at;
    GetWindowRect(preview, &at);
    // The two corners are converted together from screen to page coordinates, the ones BitBlt
    // draws in.
    MapWindowPoints(NULL, page, (POINT *)&at, 2);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, state->chartBitmap);
    BitBlt(dc, at.left, at.top, state->chartWidth, state->chartHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    // The frame lies one pixel outside the picture. At left 20 and 100 wide, the picture fills
    // columns 20 to 119, and the vertical lines stand at 19 and 120.
    const int right = at.left + state->chartWidth, bottom = at.top + state->chartHeight;
    jLine(dc, at.left - 1, at.top - 1, right, at.top - 1, kLineColour, 0);
    jLine(dc, right, at.top - 1, right, bottom, kLineColour, 0);
    jLine(dc, right, bottom, at.left - 1, bottom, kLineColour, 0);
    jLine(dc, at.left - 1, bottom, at.left - 1, at.top - 1, kLineColour, 0);
  }
  EndPaint(page, &ps);
}

}  // namespace

CalibWizardState *WizardState(HWND window) { return WindowState<CalibWizardState>(window, kStateSlot); }

int WizardMessage(HWND owner, const char *text, const char *caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}

HWND WizardPage::Create(HINSTANCE instance, const char *templateName, HWND main, CalibWizardState *state) {
  // Set before the window is created, because OnInit runs during that creation and already needs
  // it.
  state_ = state;
  HWND page = CreateModeless(instance, templateName, main);
  // A page that closed itself in OnInit may leave a handle to a window that no longer exists,
  // hence the IsWindow test.
  return page && IsWindow(page) ? page : NULL;
}

BOOL WizardPage::OnInit(HWND page) {
  // The state is attached before Start, so that code running there can already find it through the
  // page window.
  WindowStateSet(page, kStateSlot, state_);
  if (state_->titleFont) SendDlgItemMessageA(page, IDC_CALIB_HEADING, WM_SETFONT, (WPARAM)state_->titleFont, 0);
  if (!Start(page)) Close(page, 0);
  return TRUE;
}

bool WizardPage::OnCommand(HWND page, WORD id, WORD code) {
  // The page gets the first say and can hold back even a navigation button by returning true, as
  // MeasurePage does for "Next".
  if (Before(page, id, code)) return true;
  if (code == BN_CLICKED &&
      (id == IDC_CALIB_NEXT || id == IDC_CALIB_BACK || id == IDC_CALIB_ABORT || id == IDC_CALIB_FINISH)) {
    // Posted, not sent: the button's click is finished before the main window hides or destroys
    // the page it sits on.
    PostMessageA(state_->main, WM_COMMAND, id, 0);
    return true;
  }
  return Command(page, id, code);
}

bool WizardPage::OnMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *answer) {
  if (message == WM_PAINT) {
    BeforePaint(page);
    PaintPage(page, state_);
    return true;
  }
  // WM_NCDESTROY is the last message a window gets, so the state stays reachable through the page
  // during WM_DESTROY.
  if (message == WM_NCDESTROY) WindowStateTake(page, kStateSlot);
  return Message(page, message, wParam, lParam, answer);
}

HWND BrindakCreateWindow(HINSTANCE instance, const char *programFolder, bool quitOnDestroy) {
  if (!programFolder) return NULL;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_USEREX_CLASSES | ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  WindowClassInfo wc;
  wc.name = BRINDAK_CLASS;
  wc.proc = MainProc;
  wc.style = 0;
  wc.icon = LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
  if (!WindowRegisterClass(instance, wc)) return NULL;
  CalibWizardState *state = new (std::nothrow) CalibWizardState();
  if (!state) return NULL;
  snprintf(state->programFolder, sizeof state->programFolder, "%s", programFolder);
  state->bandHeight = 55;
  // A COLORREF holds blue in its highest colour byte, so this is red 224, green 217, blue 204.
  state->bandColour = 0xCCD9E0;
  // A starting value only: WizardSelectMachine replaces it when the machine's calibration data
  // names a positive channel count.
  state->channelCount = 8;
  state->expectedSets = CHART_SET_COUNT;
  state->densityLimit = 70;
  state->quitOnDestroy = quitOnDestroy;
  // The state is freed by the window, also when its creation fails.
  return CreateWindowExA(WS_EX_OVERLAPPEDWINDOW, BRINDAK_CLASS, "プリンタキャリブレーション",
                         WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, NULL, NULL, instance, state);
}
