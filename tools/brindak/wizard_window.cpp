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

namespace {

const char *const kPageTemplates[BRINDAK_PAGES] = {"CALIB_STEP1", "CALIB_STEP2", "CALIB_STEP3", "CALIB_STEP4",
                                                   "CALIB_STEP5"};
const DLGPROC kPageProcs[BRINDAK_PAGES] = {MachinePageProc, ChartPageProc, MeasurePageProc, CurvePageProc,
                                           ApplyPageProc};
const COLORREF kLineColour = 0x7F7F7F;

HBITMAP LoadPicture(const CalibWizardState *state, const char *name, int *width, int *height) {
  char path[MAX_PATH];
  WizardPath(state, "img", name, path);
  HBITMAP bitmap = (HBITMAP)LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  BITMAP info = {};
  if (bitmap && GetObjectA(bitmap, sizeof info, &info)) {
    *width = info.bmWidth;
    *height = info.bmHeight;
  }
  return bitmap;
}

void FreeState(CalibWizardState *state) {
  for (HWND &page : state->pages) {
    if (page && IsWindow(page)) DestroyWindow(page);
    page = NULL;
  }
  WizardDropCurves(state);
  if (state->sidebarBitmap) DeleteObject(state->sidebarBitmap);
  if (state->chartBitmap) DeleteObject(state->chartBitmap);
  if (state->titleFont) DeleteObject(state->titleFont);
  delete state;
}

void ShowCurrentPage(CalibWizardState *state) {
  for (int i = 0; i < BRINDAK_PAGES; ++i)
    if (i != state->current) ShowWindow(state->pages[i], SW_HIDE);
  HWND page = state->pages[state->current];
  ShowWindow(page, SW_SHOW);
  SetFocus(page);
}

bool CreatePages(HWND window, CalibWizardState *state) {
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE);
  for (int i = 0; i < BRINDAK_PAGES; ++i) {
    HWND page = CreateDialogParamA(instance, kPageTemplates[i], window, kPageProcs[i], (LPARAM)state);
    // A page may refuse itself while it starts (no calibratable machine).
    if (!page || !IsWindow(page)) return false;
    state->pages[i] = page;
  }
  return true;
}

void FitToFirstPage(HWND window, CalibWizardState *state) {
  RECT client;
  GetClientRect(state->pages[0], &client);
  RECT frame = client;
  AdjustWindowRectEx(&frame, (DWORD)GetWindowLongPtrA(window, GWL_STYLE), FALSE,
                     (DWORD)GetWindowLongPtrA(window, GWL_EXSTYLE));
  SetWindowPos(window, NULL, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CalibWizardState *state = (CalibWizardState *)GetPropA(window, BRINDAK_PROP);
  switch (message) {
    case WM_CREATE: {
      state = (CalibWizardState *)((CREATESTRUCTA *)lParam)->lpCreateParams;
      state->main = window;
      SetPropA(window, BRINDAK_PROP, state);
      int w = 0, h = 0;
      state->sidebarBitmap = LoadPicture(state, "sidebar.bmp", &w, &h);
      SetRect(&state->sidebar, 0, 0, state->sidebarBitmap ? w : 0, state->sidebarBitmap ? h : 0);
      state->chartBitmap = LoadPicture(state, "colorchart.bmp", &state->chartWidth, &state->chartHeight);
      state->titleFont = CreateFontA(12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS UI Gothic");
      if (!CreatePages(window, state)) {
        RemovePropA(window, BRINDAK_PROP);
        FreeState(state);
        return -1;
      }
      FitToFirstPage(window, state);
      ShowCurrentPage(state);
      return 0;
    }
    case WM_COMMAND:
      if (!state) break;
      switch (LOWORD(wParam)) {
        case IDC_CALIB_NEXT:
          if (state->current < BRINDAK_PAGES - 1) ++state->current;
          ShowCurrentPage(state);
          return 0;
        case IDC_CALIB_BACK:
          if (state->current > 0) --state->current;
          ShowCurrentPage(state);
          return 0;
        case IDM_CALIB_SHOW:
          ShowCurrentPage(state);
          return 0;
        case IDC_CALIB_ABORT:
          if (WizardMessage(window,
                            "キャリブレーションを中止して終了します。\n設定中の情報は全て破棄されますが、よろしいですか？",
                            "キャリブレーションの中止", MB_ICONWARNING | MB_YESNO) == IDYES)
            DestroyWindow(window);
          return 0;
        case IDC_CALIB_FINISH:
          DestroyWindow(window);
          return 0;
      }
      break;
    case WM_DESTROY:
      if (state) {
        const bool quit = state->quitOnDestroy;
        RemovePropA(window, BRINDAK_PROP);
        FreeState(state);
        if (quit) PostQuitMessage(0);
      }
      return 0;
  }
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
    SelectObject(memory, old);
    DeleteDC(memory);
  }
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
    MapWindowPoints(NULL, page, (POINT *)&at, 2);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, state->chartBitmap);
    BitBlt(dc, at.left, at.top, state->chartWidth, state->chartHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    const int right = at.left + state->chartWidth, bottom = at.top + state->chartHeight;
    jLine(dc, at.left - 1, at.top - 1, right, at.top - 1, kLineColour, 0);
    jLine(dc, right, at.top - 1, right, bottom, kLineColour, 0);
    jLine(dc, right, bottom, at.left - 1, bottom, kLineColour, 0);
    jLine(dc, at.left - 1, bottom, at.left - 1, at.top - 1, kLineColour, 0);
  }
  EndPaint(page, &ps);
}

}  // namespace

CalibWizardState *WizardState(HWND window) { return (CalibWizardState *)GetPropA(window, BRINDAK_PROP); }

int WizardMessage(HWND owner, const char *text, const char *caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}

bool PageCommonMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *result) {
  CalibWizardState *state = WizardState(page);
  *result = 0;
  switch (message) {
    case WM_INITDIALOG:
      state = (CalibWizardState *)lParam;
      SetPropA(page, BRINDAK_PROP, state);
      if (state->titleFont) SendDlgItemMessageA(page, IDC_CALIB_HEADING, WM_SETFONT, (WPARAM)state->titleFont, 0);
      *result = TRUE;
      return false;  // the page goes on with its own start
    case WM_PAINT:
      if (!state) return false;
      PaintPage(page, state);
      *result = TRUE;
      return true;
    case WM_COMMAND:
      if (!state || HIWORD(wParam) != BN_CLICKED) return false;
      switch (LOWORD(wParam)) {
        case IDC_CALIB_NEXT:
        case IDC_CALIB_BACK:
        case IDC_CALIB_ABORT:
        case IDC_CALIB_FINISH:
          PostMessageA(state->main, WM_COMMAND, LOWORD(wParam), 0);
          *result = TRUE;
          return true;
      }
      return false;
    case WM_NCDESTROY:
      RemovePropA(page, BRINDAK_PROP);
      return false;
  }
  (void)lParam;
  return false;
}

HWND BrindakCreateWindow(HINSTANCE instance, const char *programFolder, bool quitOnDestroy) {
  if (!programFolder) return NULL;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_USEREX_CLASSES | ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MainProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
  wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
  wc.lpszClassName = BRINDAK_CLASS;
  WNDCLASSEXA existing;
  if (!GetClassInfoExA(instance, BRINDAK_CLASS, &existing) && !RegisterClassExA(&wc)) return NULL;
  CalibWizardState *state = new (std::nothrow) CalibWizardState();
  if (!state) return NULL;
  snprintf(state->programFolder, sizeof state->programFolder, "%s", programFolder);
  state->bandHeight = 55;
  state->bandColour = 0xCCD9E0;
  state->channelCount = 8;
  state->expectedSets = CHART_SET_COUNT;
  state->densityLimit = 70;
  state->quitOnDestroy = quitOnDestroy;
  // The state is freed by the window, also when its creation fails.
  return CreateWindowExA(WS_EX_OVERLAPPEDWINDOW, BRINDAK_CLASS, "プリンタキャリブレーション",
                         WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, NULL, NULL, instance, state);
}
