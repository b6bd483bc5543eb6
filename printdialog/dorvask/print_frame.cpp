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
#include "dialog_base.h"
#include "window_layer.h"

#include <commctrl.h>
#include <string.h>

#include <initializer_list>

PrintDialogState *gDialog = NULL;
HMODULE gModule = NULL;

namespace {

LangTable *gLang = NULL;          // NULL for Japanese
DialogPlace gLastPlace;           // where the last dialog of this run closed
const char kStateProp[] = "_OSTREL_DORVASK_PROP_";
const char kMessageCaption[] = "Print";

// Pages by index: template name and handlers.
struct PageKind {
  const char *templateName;
  const PageHandlers *handlers;
};
const PageKind kPages[] = {
    {"IDDC_PRINT_MCN", &kOutputPage},         {"IDDC_PRINT_SIMPLE", &kSinglePage},
    {"IDDC_PRINT_TILE", &kPaginationPage},    {"IDDC_PRINT_DIV", &kPartitionPage},
    {"IDDC_PRINT_PRN", &kOptionPage},
};
const int kPageCount = (int)(sizeof kPages / sizeof kPages[0]);

// A page: a child dialog of the frame that takes its commands only while
// it is the dialog's page of its index (not during its own creation).
class PrintPage : public DialogBase {
 public:
  PrintPage() : DialogBase(nullptr, IDCANCEL, kDialogAsTemplate) {}
  HWND Create(HWND frame, int index, PrintDialogState *state) {
    index_ = index;
    state_ = state;
    return CreateModeless(gModule, PrintText(kPages[index].templateName), frame);
  }

 protected:
  BOOL OnInit(HWND page) override {
    if (gDialog) Handlers().init(page, state_);
    return FALSE;
  }
  void OnOk(HWND page) override { OnCommandParam(page, IDOK, BN_CLICKED, 0); }
  void OnCancel(HWND page) override { OnCommandParam(page, IDCANCEL, BN_CLICKED, 0); }
  bool OnCommandParam(HWND page, WORD id, WORD code, LPARAM lParam) override {
    return Current(page) && Handlers().command(page, id, code, lParam);
  }
  bool OnMessage(HWND page, UINT message, WPARAM, LPARAM lParam, INT_PTR *) override {
    if (message != WM_VSCROLL || !Handlers().spin || !lParam || !Current(page)) return false;
    Handlers().spin(page, (HWND)lParam);
    return true;
  }

 private:
  const PageHandlers &Handlers() const { return *kPages[index_].handlers; }
  bool Current(HWND page) const { return gDialog && gDialog->pages[index_] == page; }
  int index_ = 0;
  PrintDialogState *state_ = nullptr;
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

// The OK rule up to the end of the dialog: the focus to OK, one machine
// check and, when it passes, every page's values handed in. False when
// the check failed: the operator was told and nothing was handed in.
bool HandIn(PrintDialogState *state) {
  SetFocus(GetDlgItem(state->dialog, IDOK));
  if (!MachineReady(state)) {
    MessageBoxA(state->dialog, PrintText("仮想デバイス、出力ポートの設定が行われていません。"), kMessageCaption,
                MB_OK | MB_ICONERROR);
    return false;
  }
  for (HWND page : state->pages)
    if (page) SendMessageA(page, WM_COMMAND, PAGE_HAND_IN, 0);
  if (state->args->layout->TYPE == LAYOUT_PARTITION && state->preview) PreviewPartsFromFrames(state);
  return true;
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

bool SetUp(HWND dialog, PrintDialogArgs *args, PrintPage *pages) {
  PrintDialogState *state = (PrintDialogState *)jMemAlloc(sizeof(PrintDialogState));
  if (!state) return false;
  state->dialog = dialog;
  state->args = args;
  state->margin = 10;
  WindowStateSet(dialog, WindowSlot::Property(kStateProp), state);
  gDialog = state;
  const int tools[] = {IDC_PD_FIT_PAGE, IDC_PD_FIT_WIDTH, IDC_PD_ZOOM_IN, IDC_PD_ZOOM_OUT, IDC_PD_TOP, IDC_PD_BOTTOM};
  for (int i = 0; i < 6; ++i) ShowStripImage(dialog, tools[i], &state->toolImages[i], IDB_PD_TOOLS, i, 16);
  state->tabs = GetDlgItem(dialog, IDC_PD_TABS);
  PrintTabsBuild(state);
  for (int i = 0; i < kPageCount; ++i) state->pages[i] = pages[i].Create(dialog, i, state);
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

void TearDown(HWND dialog) {
  PrintDialogState *state = WindowState<PrintDialogState>(dialog, kStateProp);
  RECT r;
  if (GetWindowRect(dialog, &r)) {
    gLastPlace.at = {r.left, r.top};
    gLastPlace.known = true;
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
  WindowStateTake(dialog, WindowSlot::Property(kStateProp));
  if (gDialog == state) gDialog = NULL;
  jMemFree(state);
}

// The frame's commands; false for a command it does not know.
bool Command(PrintDialogState *state, int id, LPARAM lParam) {
  PrintDialogArgs *args = state->args;
  switch (id) {
    case CMD_PREVIEW_BUILD: PreviewBuild(args, state, -1); return true;
    case CMD_PREVIEW_ROTATE_ON: PreviewBuild(args, state, 1); return true;
    case CMD_PREVIEW_ROTATE_OFF: PreviewBuild(args, state, 0); return true;
    case CMD_PARTS_TO_PREVIEW: PreviewPartsToFrames(state); return true;
    case CMD_PARTS_FROM_PREVIEW: PreviewPartsFromFrames(state); return true;
    case CMD_FIT_SHEET_TO_IMAGE: PreviewFitSheet(args, state, 2); return true;
    case CMD_CENTRE_IMAGE: PreviewFitSheet(args, state, 0); return true;
    case CMD_FIT_IMAGE_TO_SHEET: PreviewFitSheet(args, state, 1); return true;
    case CMD_PARTITION_COUNTS: SendPartitionCounts(state, (int)lParam); return true;
    case CMD_IGNORED: return true;
  }
  return false;
}

void ShowSelectedTab(PrintDialogState *state) {
  int selected = TabCtrl_GetCurSel(state->tabs);
  TCITEMA item = {};
  item.mask = TCIF_PARAM;
  if (selected >= 0 && SendMessageA(state->tabs, TCM_GETITEMA, selected, (LPARAM)&item)) {
    state->currentPage = (int)item.lParam;
    PrintPagesShow(state);
  }
}

// The modal frame: its pages, the commands of the pages and the preview,
// the tabs, the preview's size and scroll bars.
class PrintFrame : public DialogBase {
 public:
  explicit PrintFrame(PrintDialogArgs *args) : DialogBase(&gLastPlace, 0, kDialogAsTemplate), args_(args) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    if (!SetUp(dialog, args_, pages_)) {
      DestroyWindow(dialog);
      return FALSE;
    }
    if (!gLastPlace.known) CentreOnDesktop(dialog);
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    PrintDialogState *state = State(dialog);
    if (state && HandIn(state)) Close(dialog, 1);
  }
  void OnCancel(HWND dialog) override {
    if (State(dialog)) Close(dialog, 0);
  }
  bool OnCommandParam(HWND dialog, WORD id, WORD step, LPARAM lParam) override {
    PrintDialogState *state = State(dialog);
    if (!state) return true;
    if (id == IDOK) OnOk(dialog);
    else if (id == IDCANCEL) OnCancel(dialog);
    else if (!Command(state, id, lParam)) {
      // The navigation buttons send their own ids; keys, wheel and scroll
      // bars carry a step in the high word.
      if (lParam && (HWND)lParam == GetDlgItem(dialog, id)) step = 0;
      PreviewNavigate(state, id, step);
    }
    return true;
  }
  bool OnNotify(HWND dialog, const NMHDR *head) override {
    PrintDialogState *state = State(dialog);
    if (state && head && head->idFrom == IDC_PD_TABS && head->code == TCN_SELCHANGE) ShowSelectedTab(state);
    return false;
  }
  bool OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) override {
    PrintDialogState *state = State(dialog);
    switch (message) {
      case WM_SIZE:
        if (state) SizePreview(state);
        return false;
      case WM_HSCROLL:
      case WM_VSCROLL:
        if (state && lParam) PreviewScrollBar(state, (HWND)lParam, LOWORD(wParam), HIWORD(wParam));
        return true;
      case WM_DESTROY:
        TearDown(dialog);
        return false;
    }
    return false;
  }

 private:
  static PrintDialogState *State(HWND dialog) { return WindowState<PrintDialogState>(dialog, kStateProp); }
  PrintDialogArgs *args_;
  PrintPage pages_[kPageCount];
};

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
  PrintFrame frame(&args);
  INT_PTR result = frame.RunModal(gModule, PrintText("IDD_PRINT_BASE"), parent);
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
