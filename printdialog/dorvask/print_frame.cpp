// The print dialog's frame: jDorvask, the modal frame with its tab control,
// five pages and the preview, the commands the pages send it, the OK rule
// and the library's language table.
//
// The dialog edits copies of the caller's layout and machine and gives them
// back only when it ends with OK; a layout holding values beyond the ranges
// the pages enforce (a hand-edited settings file) is shown limited, with a
// note, and nothing of it reaches the caller unless OK is pressed.
#include "print_dialog_internal.h"
#include "print_dialog_rc.h"
#include "glimpet.h"
#include "lang_module.h"
#include "text_field.h"

#include <commctrl.h>
#include <string.h>

#include <initializer_list>

PrintDialogState *gDialog = NULL;
HMODULE gModule = NULL;

namespace {

LangTable *gLang = NULL;          // NULL for Japanese
POINT gLastPosition;              // where the last dialog of this run closed
bool gHasLastPosition = false;
const char kStateProp[] = "_OSTREL_DORVASK_PROP_";
const char kMessageCaption[] = "Print";

// Pages by index: template name and procedure.
struct PageKind {
  const char *templateName;
  DLGPROC proc;
};
const PageKind kPages[] = {
    {"IDDC_PRINT_MCN", OutputPageProc},   {"IDDC_PRINT_SIMPLE", SinglePageProc},
    {"IDDC_PRINT_TILE", PaginationPageProc}, {"IDDC_PRINT_DIV", PartitionPageProc},
    {"IDDC_PRINT_PRN", OptionPageProc},
};

void PlacePages(PrintDialogState *state) {
  if (!state->tabs) return;
  RECT r;
  GetWindowRect(state->tabs, &r);
  MapWindowPoints(NULL, state->dialog, (POINT *)&r, 2);
  TabCtrl_AdjustRect(state->tabs, FALSE, &r);
  for (HWND page : state->pages)
    if (page)
      SetWindowPos(page, state->tabs, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOREDRAW | SWP_NOACTIVATE);
}

void SendPartitionCounts(PrintDialogState *state, int recount) {
  PrintLayoutParam *layout = state->args->layout;
  if (recount == 1 && state->preview) layout->SELNUM = PreviewSelectedCount(state);
  PartitionCountsShow(0);
}

// The machine check of OK: a machine that names neither a virtual device
// nor a port cannot print.
bool MachineReady(PrintDialogState *state) {
  char device[MAX_PATH], port[MAX_PATH];
  return MachineHasPort(state->args->current, device, port);
}

void OnOk(PrintDialogState *state) {
  SetFocus(GetDlgItem(state->dialog, IDOK));
  if (!MachineReady(state)) {
    MessageBoxA(state->dialog, PrintText("仮想デバイス、出力ポートの設定が行われていません。"), kMessageCaption,
                MB_OK | MB_ICONERROR);
    return;
  }
  for (HWND page : state->pages)
    if (page) SendMessageA(page, WM_COMMAND, PAGE_HAND_IN, 0);
  if (state->args->layout->TYPE == LAYOUT_PARTITION && state->preview) PreviewPartsFromFrames(state);
  EndDialog(state->dialog, 1);
}

void SizePreview(PrintDialogState *state) {
  HWND place = GetDlgItem(state->dialog, IDC_PD_PREVIEW_PLACE);
  if (!state->preview || !place) return;
  RECT r;
  GetWindowRect(place, &r);
  MapWindowPoints(NULL, state->dialog, (POINT *)&r, 2);
  SetWindowPos(state->preview, NULL, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  jPreviewFitScopeToArea(state->preview, state->domain[0], state->domain[1], state->domain[2], state->domain[3],
                         state->margin);
  FramePostCommand(CMD_PREVIEW_REPAINT);
}

void CentreOnDesktop(HWND dialog);

bool OnInit(HWND dialog, PrintDialogArgs *args) {
  PrintDialogState *state = (PrintDialogState *)jMemAlloc(sizeof(PrintDialogState));
  if (!state) return false;
  state->dialog = dialog;
  state->args = args;
  state->margin = 10;
  SetPropA(dialog, kStateProp, state);
  gDialog = state;
  const int tools[] = {IDC_PD_FIT_PAGE, IDC_PD_FIT_WIDTH, IDC_PD_ZOOM_IN, IDC_PD_ZOOM_OUT, IDC_PD_TOP, IDC_PD_BOTTOM};
  for (int i = 0; i < 6; ++i) ShowStripImage(dialog, tools[i], &state->toolImages[i], IDB_PD_TOOLS, i, 16);
  state->tabs = GetDlgItem(dialog, IDC_PD_TABS);
  PrintTabsBuild(state);
  for (int i = 0; i < (int)(sizeof kPages / sizeof kPages[0]); ++i) {
    HWND page = CreateDialogParamA(gModule, PrintText(kPages[i].templateName), dialog, kPages[i].proc, (LPARAM)state);
    state->pages[i] = page;
  }
  PlacePages(state);
  state->currentPage = PAGE_OUTPUT;
  PrintPagesShow(state);
  state->preview = PreviewSetup(dialog);
  FrameCommand(CMD_PREVIEW_BUILD);
  PreviewPartsToFrames(state);
  FrameCommand(CMD_PREVIEW_REPAINT);
  FrameCommand(CMD_PARTITION_COUNTS, 1);
  HWND place = GetDlgItem(dialog, IDC_PD_PREVIEW_PLACE);
  if (place) ShowWindow(place, SW_HIDE);
  if (state->preview) ShowWindow(state->preview, SW_SHOW);
  SendMessageA(dialog, WM_SIZE, 0, 0);
  SinglePageSizesShow();
  HWND note = GetDlgItem(dialog, IDC_PD_RANGE_NOTE);
  if (note) {
    SetWindowTextA(note, PrintText("範囲外の値を範囲内に直して表示しています。"));
    ShowWindow(note, args->clamped ? SW_SHOW : SW_HIDE);
  }
  if (gHasLastPosition)
    SetWindowPos(dialog, NULL, gLastPosition.x, gLastPosition.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void CentreOnDesktop(HWND dialog) {
  RECT r, desk;
  GetWindowRect(dialog, &r);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &desk, 0);
  int x = desk.left + ((desk.right - desk.left) - (r.right - r.left)) / 2;
  int y = desk.top + ((desk.bottom - desk.top) - (r.bottom - r.top)) / 2;
  SetWindowPos(dialog, NULL, x < desk.left ? desk.left : x, y < desk.top ? desk.top : y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OnDestroy(HWND dialog) {
  PrintDialogState *state = (PrintDialogState *)GetPropA(dialog, kStateProp);
  RECT r;
  if (GetWindowRect(dialog, &r)) {
    gLastPosition.x = r.left;
    gLastPosition.y = r.top;
    gHasLastPosition = true;
  }
  if (!state) return;
  for (HICON *set : {state->typeImages, state->labelImages}) {
    for (int i = 0; i < 4; ++i)
      if (set[i]) DestroyIcon(set[i]);
  }
  for (HICON icon : state->toolImages)
    if (icon) DestroyIcon(icon);
  for (HICON icon : state->buttonImages)
    if (icon) DestroyIcon(icon);
  PreviewRelease(state);
  for (HWND &page : state->pages) {
    if (page) DestroyWindow(page);
    page = NULL;
  }
  RemovePropA(dialog, kStateProp);
  if (gDialog == state) gDialog = NULL;
  jMemFree(state);
}

void OnCommand(PrintDialogState *state, WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  int step = HIWORD(wParam);
  PrintDialogArgs *args = state->args;
  switch (id) {
    case IDOK: OnOk(state); return;
    case IDCANCEL: EndDialog(state->dialog, 0); return;
    case CMD_PREVIEW_BUILD: PreviewBuild(args, state, -1); return;
    case CMD_PREVIEW_ROTATE_ON: PreviewBuild(args, state, 1); return;
    case CMD_PREVIEW_ROTATE_OFF: PreviewBuild(args, state, 0); return;
    case CMD_PARTS_TO_PREVIEW: PreviewPartsToFrames(state); return;
    case CMD_PARTS_FROM_PREVIEW: PreviewPartsFromFrames(state); return;
    case CMD_FIT_SHEET_TO_IMAGE: PreviewFitSheet(args, state, 2); return;
    case CMD_CENTRE_IMAGE: PreviewFitSheet(args, state, 0); return;
    case CMD_FIT_IMAGE_TO_SHEET: PreviewFitSheet(args, state, 1); return;
    case CMD_PARTITION_COUNTS: SendPartitionCounts(state, (int)lParam); return;
    case CMD_IGNORED: return;
    default: break;
  }
  // The navigation buttons send their own ids; keys, wheel and scroll bars
  // carry a step in the high word.
  if (lParam && (HWND)lParam == GetDlgItem(state->dialog, id)) step = 0;
  PreviewNavigate(state, id, step);
}

INT_PTR CALLBACK FrameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PrintDialogState *state = (PrintDialogState *)GetPropA(dialog, kStateProp);
  switch (message) {
    case WM_INITDIALOG:
      if (!OnInit(dialog, (PrintDialogArgs *)lParam)) {
        DestroyWindow(dialog);
        return FALSE;
      }
      if (!gHasLastPosition) CentreOnDesktop(dialog);
      return TRUE;
    case WM_COMMAND:
      if (state) OnCommand(state, wParam, lParam);
      return TRUE;
    case WM_NOTIFY: {
      NMHDR *head = (NMHDR *)lParam;
      if (state && head && head->idFrom == IDC_PD_TABS && head->code == TCN_SELCHANGE) {
        int selected = TabCtrl_GetCurSel(state->tabs);
        TCITEMA item = {};
        item.mask = TCIF_PARAM;
        if (selected >= 0 && SendMessageA(state->tabs, TCM_GETITEMA, selected, (LPARAM)&item)) {
          state->currentPage = (int)item.lParam;
          PrintPagesShow(state);
        }
      }
      return FALSE;
    }
    case WM_SIZE:
      if (state) SizePreview(state);
      return FALSE;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (state && lParam) PreviewScrollBar(state, (HWND)lParam, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      OnDestroy(dialog);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

const char *PrintText(const char *japanese) {
  if (!gLang) return japanese;
  const char *text = jRegsLangConv(gLang, japanese);
  return text ? text : japanese;
}

void PrintTabsBuild(PrintDialogState *state) {
  if (!state || !state->tabs) return;
  TabCtrl_DeleteAllItems(state->tabs);
  int second = PAGE_SINGLE;
  const char *secondText = "シングル設定";
  if (state->args->layout->TYPE == LAYOUT_PAGINATION) {
    second = PAGE_PAGINATION;
    secondText = "面付け設定";
  } else if (state->args->layout->TYPE == LAYOUT_PARTITION) {
    second = PAGE_PARTITION;
    secondText = "分割設定";
  }
  const struct {
    const char *text;
    int page;
  } tabs[] = {{"出力設定", PAGE_OUTPUT}, {secondText, second}, {"オプション", PAGE_OPTION}};
  int selected = 0;
  for (int i = 0; i < 3; ++i) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = (char *)PrintText(tabs[i].text);
    item.lParam = tabs[i].page;
    SendMessageA(state->tabs, TCM_INSERTITEMA, i, (LPARAM)&item);
    if (tabs[i].page == state->currentPage) selected = i;
  }
  TabCtrl_SetCurSel(state->tabs, selected);
}

void PrintPagesShow(PrintDialogState *state) {
  if (!state) return;
  for (int i = 0; i < PAGE_SLOTS; ++i) {
    HWND page = state->pages[i];
    if (!page) continue;
    SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(page, i == state->currentPage ? SW_SHOW : SW_HIDE);
  }
}

void MachinePortShow(PrintDialogState *state) {
  if (!state) return;
  char device[MAX_PATH] = "", port[MAX_PATH] = "";
  if (!jPdeviceGetPort(state->args->current, device, port)) device[0] = port[0] = '\0';
  HWND page = state->pages[PAGE_OUTPUT];
  if (!page) return;
  SetDlgItemTextA(page, IDC_MCN_DEVICE, device);
  SetDlgItemTextA(page, IDC_MCN_PORT, port);
}

LRESULT FrameCommand(int id, LPARAM value) {
  if (!gDialog) return 0;
  return SendMessageA(gDialog->dialog, WM_COMMAND, (WPARAM)id, value);
}

void FramePostCommand(int id, int step) {
  if (gDialog) PostMessageA(gDialog->dialog, WM_COMMAND, MAKEWPARAM(id, step), 0);
}

extern "C" int jDorvask(HWND parent, const char *thumbnail, int mode, int machineCount, const MachineEntry *machines,
                        MachineEntry *current, PrintLayoutParam *layout) {
  if (!machines || !layout || !current) return 0;
  if (gDialog) return 0;  // one print dialog at a time
  PrintDialogArgs args = {};
  args.parent = parent;
  if (thumbnail) CopyTextField(args.thumbnail, sizeof args.thumbnail, thumbnail);
  args.mode = mode;
  args.machineCount = machineCount > 0 ? machineCount : 0;
  args.machines = machines;
  MachineEntry machine = *current;
  args.current = &machine;
  PrintLayoutParam *copy = (PrintLayoutParam *)jMemAlloc(sizeof(PrintLayoutParam));
  if (!copy) return 0;
  memcpy(copy, layout, sizeof *copy);
  args.layout = copy;
  args.clamped = LayoutClampToRanges(copy);

  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  INT_PTR result = DialogBoxParamA(gModule, PrintText("IDD_PRINT_BASE"), parent, FrameProc, (LPARAM)&args);
  // Only OK gives the copies back; a dialog that could not be created
  // (result 0 or -1) confirms nothing.
  if (result == 1) {
    memcpy(layout, copy, sizeof *copy);
    *current = machine;
  }
  jMemFree(copy);
  return result == 1 ? 1 : 0;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gModule = instance;
    DisableThreadLibraryCalls(instance);
    gLang = LangLoadModuleTable(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    if (gLang) jRegsLangRelease(gLang);
    gLang = NULL;
  }
  return TRUE;
}
