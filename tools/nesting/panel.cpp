// The parameter panel: a modeless dialog holding the job table, the paper
// presets and the layout figures, its list of jobs (front-most first), its
// commands and its report of every change to the main window.
#include "nest_panel.h"
#include "nest_ui_internal.h"

#include <commctrl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dialog_template.h"
#include "dialog_base.h"
#include "window_layer.h"

#include <new>
#include "text_field.h"

namespace {

// Module state of the editor's one panel (window thread only).
struct PanelModule {
  // Set by PanelCreate and kept for later panels; the brackets around message boxes and dialogs
  // use it.
  DesignStore design = NULL;
  // Raised by Report for the length of one message, so the main window can ask whether the change
  // belongs in undo.
  int undoFlag = 0;
  // The three dialogs are supplied from outside through PanelSetDialogs; while one is null, its
  // command does nothing.
  PanelPaperDialog registerPaper = nullptr;
  PanelStateDialog detail = nullptr;
  PanelStateDialog replace = nullptr;
} gPanel;

const UINT kSelectionUpdate = WM_APP + 61;  // after the list has taken a key
const char kUserSize[] = "ユーザー定義サイズ";
const int kHiddenMarginButton = 1038, kHiddenExportButton = 1039;

// Null until InitDialog has attached the state and again once ReleaseState has taken it, so
// callers test the result.
ParamPanelState *StateOf(HWND panel) { return WindowState<ParamPanelState>(panel, PARAM_PROP); }

// The flag is valid only while the message is being handled. It has to be SendMessage: a posted
// message would arrive after the flag was lowered again.
void Report(HWND panel, LPARAM row, int record) {
  PanelUndoFlagSet(record);
  SendMessageA(GetParent(panel), NWM_APPLY_PANEL, 0, row);
  PanelUndoFlagSet(0);
}

// The field shows two decimals while the state may hold more; a number read back from the field is
// the rounded one.
void ShowNumber(HWND panel, int id, float value) {
  char text[64];
  snprintf(text, sizeof text, "%.2f", value);
  SetDlgItemTextA(panel, id, text);
}

// A field's number: trimmed, 0 when it holds none, at least `minimum`.
float ReadNumber(HWND panel, int id, float minimum) {
  char text[1024] = "";
  GetDlgItemTextA(panel, id, text, sizeof text);
  TextTrim(text);
  float v = (float)atof(text);
  // A "nan" would pass the comparison, since comparing it is false either way, so isfinite catches
  // it. With a minimum of 0, "-5" becomes 0.
  if (!isfinite(v) || v < minimum) v = minimum;
  return v;
}

int SelectedRows(const ParamPanelState *s) {
  int n = 0;
  for (int i = 0; i < s->rows->count; ++i) n += s->rows->rows[i].selected ? 1 : 0;
  return n;
}

// Deleting and detail editing work on any number of rows. Duplicating takes one source, so its
// button and count need exactly one selected row.
void EnableButtons(HWND panel, const ParamPanelState *s) {
  int n = SelectedRows(s);
  EnableWindow(GetDlgItem(panel, IDC_PANEL_DELETE), n >= 1);
  EnableWindow(GetDlgItem(panel, IDC_PANEL_DETAIL), n >= 1);
  for (int id : {IDC_PANEL_DUPLICATE, IDC_PANEL_COPY_COUNT, IDC_PANEL_COPY_SPIN})
    EnableWindow(GetDlgItem(panel, id), n == 1);
}

// The size of a preset is not typed in the panel, so the size fields open only for the
// user-defined entry. Delete and edit need a real preset.
void EnablePresetControls(HWND panel, bool preset) {
  EnableWindow(GetDlgItem(panel, IDC_PANEL_PAPER_WIDTH), !preset);
  EnableWindow(GetDlgItem(panel, IDC_PANEL_PAPER_HEIGHT), !preset);
  EnableWindow(GetDlgItem(panel, IDC_PANEL_PRESET_DELETE), preset);
  EnableWindow(GetDlgItem(panel, IDC_PANEL_PRESET_EDIT), preset);
}

// The sheet is a copy: a change made to it reaches the state only when written back, as
// LeaveMargin does. The initialiser relies on the field order of NestSheet.
NestSheet SheetOf(const ParamPanelState *s) {
  NestSheet sheet = {s->paperX0, s->paperY0, s->paperX1, s->paperY1, s->marginTop, s->marginBottom,
                     s->marginLeft, s->marginRight, s->intervalVertical, s->intervalHorizontal};
  return sheet;
}

// ---------------------------------------------------------------------
// The dialog template

DialogTemplate BuildTemplate() {
  // Child and control style let the panel sit inside its parent. Positions are in dialog units and
  // scale with the font.
  DialogTemplate t("", 200, 288, WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_3DLOOK);
  t.Item(IDC_PANEL_LIST, WC_LISTVIEWA, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 5, 5, 190, 108, "");
  t.Item(IDC_PANEL_FRONT, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 5, 117, 22, 14, "最前");
  t.Item(IDC_PANEL_FORWARD, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 29, 117, 22, 14, "前");
  t.Item(IDC_PANEL_BACKWARD, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 53, 117, 22, 14, "後");
  t.Item(IDC_PANEL_BACK, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 77, 117, 22, 14, "最後");
  t.Item(IDC_PANEL_DUPLICATE, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 105, 117, 40, 14, "複製");
  t.Item(IDC_PANEL_COPY_COUNT, DIALOG_EDIT, ES_NUMBER | WS_BORDER | WS_TABSTOP, 148, 117, 30, 14, "1");
  // UDS_AUTOBUDDY pairs the arrows with the control created just before them, so this item must
  // stay directly after the copy count.
  t.Item(IDC_PANEL_COPY_SPIN, UPDOWN_CLASSA, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 178,
         117, 10, 14, "");
  t.Item(IDC_PANEL_DETAIL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 5, 134, 60, 14, "詳細編集");
  t.Item(IDC_PANEL_DELETE, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 70, 134, 60, 14, "ジョブ削除");
  // Labels share the id 0xFFFF because no code addresses them.
  t.Item(0xFFFF, DIALOG_STATIC, SS_LEFT, 5, 154, 60, 10, "用紙サイズ");
  // The height of 120 includes the dropped-down list, not just the closed box.
  t.Item(IDC_PANEL_PRESET, DIALOG_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 5, 165, 120, 120, "");
  t.Item(IDC_PANEL_PRESET_ADD, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 130, 164, 20, 14, "+");
  t.Item(IDC_PANEL_PRESET_DELETE, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 152, 164, 20, 14, "−");
  t.Item(IDC_PANEL_PRESET_EDIT, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 174, 164, 20, 14, ">>");
  t.Item(IDC_PANEL_PAPER_WIDTH, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 5, 183, 45, 14, "");
  t.Item(0xFFFF, DIALOG_STATIC, SS_CENTER, 50, 185, 10, 10, "x");
  t.Item(IDC_PANEL_PAPER_HEIGHT, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 183, 45, 14, "");
  t.Item(0xFFFF, DIALOG_STATIC, SS_LEFT, 108, 185, 14, 10, "mm");
  t.Item(IDC_PANEL_PAPER_APPLY, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 140, 183, 54, 14, "用紙変更");
  t.Item(0xFFFF, DIALOG_STATIC, SS_LEFT, 5, 205, 40, 10, "間隔 縦");
  t.Item(IDC_PANEL_INTERVAL_V, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 45, 203, 45, 14, "");
  t.Item(0xFFFF, DIALOG_STATIC, SS_LEFT, 100, 205, 20, 10, "横");
  t.Item(IDC_PANEL_INTERVAL_H, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 120, 203, 45, 14, "");
  t.Item(0xFFFF, DIALOG_STATIC, SS_LEFT, 5, 223, 40, 10, "余白 上");
  t.Item(IDC_PANEL_MARGIN_TOP, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 45, 221, 45, 14, "");
  t.Item(0xFFFF, DIALOG_STATIC, SS_LEFT, 100, 223, 20, 10, "下");
  t.Item(IDC_PANEL_MARGIN_BOTTOM, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 120, 221, 45, 14, "");
  t.Item(0xFFFF, DIALOG_STATIC, SS_LEFT, 5, 241, 40, 10, "左");
  t.Item(IDC_PANEL_MARGIN_LEFT, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 45, 239, 45, 14, "");
  t.Item(0xFFFF, DIALOG_STATIC, SS_LEFT, 100, 241, 20, 10, "右");
  t.Item(IDC_PANEL_MARGIN_RIGHT, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 120, 239, 45, 14, "");
  t.Item(IDC_PANEL_OUTSIDE, DIALOG_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 256, 190, 12,
         "用紙枠外へのジョブレイアウト");
  // Kept hidden, without a function.
  t.Item(kHiddenMarginButton, DIALOG_BUTTON, BS_PUSHBUTTON, 170, 221, 26, 14, "余白変更");
  t.Item(kHiddenExportButton, DIALOG_BUTTON, BS_PUSHBUTTON, 135, 134, 60, 14, "ファイル書き出し");
  // It occupies the same rectangle as the outside check box, so InitDialog hides it. It still
  // mirrors snapFlag.
  t.Item(IDC_PANEL_SNAP, DIALOG_BUTTON, BS_AUTOCHECKBOX, 5, 256, 190, 12, "ガイドラインにスナップ");
  t.Item(IDC_PANEL_AUTOLAYOUT, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 5, 270, 190, 15, "自動レイアウト");
  return t;
}

// ---------------------------------------------------------------------
// Panel start

void FillCombo(HWND panel, const ParamPanelState *s) {
  HWND combo = GetDlgItem(panel, IDC_PANEL_PRESET);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  // The user-defined size is always item 0, so preset i sits at item i + 1. The other functions
  // here rely on this offset and on the box not being sorted.
  SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)kUserSize);
  for (int i = 0; i < s->presets->count; ++i) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)s->presets->items[i].name);
  int item = s->selectedPreset + 1;
  // A selected preset of -1 gives item 0, and so does a number beyond the list; preset 2 gives
  // item 3.
  if (item < 0 || item > s->presets->count) item = 0;
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)item, 0);
}

// The state is complete before it is attached, and the controls are filled after that, because
// PanelFieldsShow finds the state through the window.
void InitDialog(HWND panel) {
  ParamPanelState *s = PanelStateCreate();
  if (!s) return;
  PanelStateDefaults(s);
  char path[MAX_PATH + 16];
  NestSettingsPath(path, sizeof path);
  // The presets are loaded after the defaults, which empty the list and set its capacity.
  PaperPresetLoad(s->presets, &s->selectedPreset, path);
  // A stored number outside the loaded list falls back to the user-defined size.
  if (s->selectedPreset < -1 || s->selectedPreset >= s->presets->count) s->selectedPreset = -1;
  if (!WindowStateSet(panel, WindowSlot::Property(PARAM_PROP), s)) {
    // Until it is attached the state belongs to this function. Without a state the panel's
    // commands do nothing.
    PanelStateFree(s);
    return;
  }
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(panel, GWLP_HINSTANCE);
  const struct {
    int id;
    const char *icon;
  } icons[] = {{IDC_PANEL_FRONT, "IDI_BTN_TOP"},
               {IDC_PANEL_FORWARD, "IDI_BTN_UP"},
               {IDC_PANEL_BACKWARD, "IDI_BTN_DOWN"},
               {IDC_PANEL_BACK, "IDI_BTN_BOTTOM"}};
  for (const auto &i : icons) {
    // LR_SHARED leaves the icon to the system, so it must not be destroyed here.
    HICON icon = (HICON)LoadImageA(instance, i.icon, IMAGE_ICON, 16, 16, LR_SHARED);
    if (!icon) continue;  // the text stands in
    HWND button = GetDlgItem(panel, i.id);
    // The button shows the image in place of its text only with BS_ICON, so the style is set just
    // for icons that loaded.
    SetWindowLongPtrA(button, GWL_STYLE, GetWindowLongPtrA(button, GWL_STYLE) | BS_ICON);
    SendMessageA(button, BM_SETIMAGE, IMAGE_ICON, (LPARAM)icon);
  }
  HWND list = GetDlgItem(panel, IDC_PANEL_LIST);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 150;
  column.pszText = (LPSTR) "ジョブ名";
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, (LPARAM)&column);
  column.cx = 120;
  column.pszText = (LPSTR) "サイズ(mm)";
  SendMessageA(list, LVM_INSERTCOLUMNA, 1, (LPARAM)&column);
  FillCombo(panel, s);
  // The range 1 to 10 is the same as the clamp in CopyCountGet; change the two together.
  SendDlgItemMessageA(panel, IDC_PANEL_COPY_SPIN, UDM_SETRANGE32, 1, 10);
  SendDlgItemMessageA(panel, IDC_PANEL_COPY_SPIN, UDM_SETPOS32, 0, s->copyCount);
  SendDlgItemMessageA(panel, IDC_PANEL_COPY_COUNT, EM_LIMITTEXT, 4, 0);
  SetDlgItemInt(panel, IDC_PANEL_COPY_COUNT, (UINT)s->copyCount, FALSE);
  PanelFieldsShow(panel);
  for (int id : {kHiddenMarginButton, kHiddenExportButton, IDC_PANEL_SNAP}) ShowWindow(GetDlgItem(panel, id), SW_HIDE);
  // The table starts empty, so nothing can be selected yet; EnableButtons takes over once there
  // are rows.
  for (int id : {IDC_PANEL_DUPLICATE, IDC_PANEL_COPY_COUNT, IDC_PANEL_COPY_SPIN, IDC_PANEL_DELETE, IDC_PANEL_DETAIL})
    EnableWindow(GetDlgItem(panel, id), FALSE);
  EnablePresetControls(panel, s->selectedPreset >= 0);
}

// ---------------------------------------------------------------------
// List selection and its menu

void SelectionFromList(HWND panel, ParamPanelState *s) {
  HWND list = GetDlgItem(panel, IDC_PANEL_LIST);
  int n = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  // Both counts bound the loop, since the list may not have been refilled after the table changed.
  for (int k = 0; k < n && k < s->rows->count; ++k) {
    // The list runs from front to back while z order counts from the back. Of five rows, item 0 is
    // z order 4 and item 4 is z order 0.
    int row = RowTableByZOrder(s->rows, s->rows->count - 1 - k);
    s->rows->rows[row].selected =
        (SendMessageA(list, LVM_GETITEMSTATE, (WPARAM)k, LVIS_SELECTED) & LVIS_SELECTED) ? 1 : 0;
  }
  EnableButtons(panel, s);
  Report(panel, 0, 0);
}

void ContextMenu(HWND panel, ParamPanelState *s) {
  int n = SelectedRows(s);
  if (n < 1) return;
  int first = -1;
  for (int i = 0; i < s->rows->count && first < 0; ++i)
    if (s->rows->rows[i].selected) first = i;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  // Duplicating is offered for a single row only, and replacing for a single row whose file was
  // not found.
  if (n == 1) AppendMenuA(menu, MF_STRING, IDC_PANEL_DUPLICATE, "複製");
  AppendMenuA(menu, MF_STRING, IDC_PANEL_DELETE, "ジョブ削除");
  if (n == 1 && s->rows->rows[first].found == 0) AppendMenuA(menu, MF_STRING, IDC_PANEL_REPLACE, "置き換え");
  // RestackMenuShow also destroys the menu, so there is nothing to release afterwards.
  RestackMenuShow(menu, panel, IDC_PANEL_FORWARD, IDC_PANEL_BACKWARD, IDC_PANEL_FRONT, IDC_PANEL_BACK);
}

LRESULT Notify(HWND panel, ParamPanelState *s, NMHDR *h) {
  if (h->idFrom != IDC_PANEL_LIST) return 0;
  switch (h->code) {
    case NM_CLICK:
    case NM_RCLICK:
    case NM_DBLCLK:
      // The table takes over the selection first, so that the menu and the double click act on the
      // rows the user sees selected.
      SelectionFromList(panel, s);
      if (h->code == NM_RCLICK) ContextMenu(panel, s);
      // The command is posted so that its dialog opens after the list has finished with the click.
      // Replace itself ignores a row whose file exists.
      if (h->code == NM_DBLCLK && SelectedRows(s) == 1) PostMessageA(panel, WM_COMMAND, IDC_PANEL_REPLACE, 0);
      return 0;
    // The notification comes before the list acts on the key, so nothing is done directly.
    // Commands are posted, and for the arrow keys the selection is read later through
    // kSelectionUpdate.
    case LVN_KEYDOWN: {
      WORD key = ((NMLVKEYDOWN *)h)->wVKey;
      bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
      if (ctrl && (key == 'D' || key == 100))
        PostMessageA(panel, WM_COMMAND, IDC_PANEL_DUPLICATE, 0);
      else if (key == VK_DELETE)
        PostMessageA(panel, WM_COMMAND, IDC_PANEL_DELETE, 0);
      else if (key == VK_UP || key == VK_DOWN)
        PostMessageA(panel, kSelectionUpdate, 0, 0);
      return 0;
    }
    case NM_CUSTOMDRAW: {
      NMLVCUSTOMDRAW *cd = (NMLVCUSTOMDRAW *)h;
      // Custom drawing goes down in stages: the list is asked for each item, then for each column,
      // and only the column stage sets colours.
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
      if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        int k = (int)cd->nmcd.dwItemSpec;
        bool missing = false;
        if (k >= 0 && k < s->rows->count) missing = s->rows->rows[RowTableByZOrder(s->rows, s->rows->count - 1 - k)].found == 0;
        // The name of a job whose file is missing is red. Black is set explicitly for the other
        // cells, because a colour would otherwise carry over from the column before.
        cd->clrText = missing && cd->iSubItem == 0 ? RGB(255, 0, 0) : RGB(0, 0, 0);
        cd->clrTextBk = RGB(255, 255, 255);
        return CDRF_NEWFONT;
      }
      return CDRF_DODEFAULT;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------
// Commands

void LeaveMargin(HWND panel, ParamPanelState *s, int id) {
  float v = ReadNumber(panel, id, 0);
  ShowNumber(panel, id, v);
  NestSheet sheet = SheetOf(s);
  // The order must match the ids, which have to be consecutive as top, bottom, left, right: the
  // left id minus the top id gives 2, and m[2] is marginLeft.
  float *m[] = {&sheet.marginTop, &sheet.marginBottom, &sheet.marginLeft, &sheet.marginRight};
  int which = id - IDC_PANEL_MARGIN_TOP;
  *m[which] = v;
  if (SheetMarginFit(&sheet, which)) ShowNumber(panel, id, *m[which]);
  s->marginTop = sheet.marginTop;
  s->marginBottom = sheet.marginBottom;
  s->marginLeft = sheet.marginLeft;
  s->marginRight = sheet.marginRight;
  Report(panel, 0, 0);
}

void DeletePreset(HWND panel, ParamPanelState *s) {
  HWND combo = GetDlgItem(panel, IDC_PANEL_PRESET);
  int item = (int)SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // Item 0 is the user-defined size and cannot be deleted; no selection is -1 and ends here too.
  if (item < 1 || item > s->presets->count) return;
  {
    // The inner block ends the bracket right after the answer, also when the function returns from
    // inside it.
    DesignBracket bracket(panel, gPanel.design);
    if (MessageBoxA(panel, "選択中の用紙サイズを削除します。\nよろしいですか？", "削除確認",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
  }
  SendMessageA(combo, CB_DELETESTRING, (WPARAM)item, 0);
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  // The selected preset keeps its number until the paper is applied again.
  PaperPresetDelete(s->presets, item - 1);
  // The box now stands on the user-defined size, so the size fields open and delete and edit
  // close.
  EnablePresetControls(panel, false);
}

// Serves both adding and editing. Editing needs a preset chosen in the box, adding needs room in
// the list.
void RegisterPreset(HWND panel, ParamPanelState *s, bool edit) {
  HWND combo = GetDlgItem(panel, IDC_PANEL_PRESET);
  int item = (int)SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (!gPanel.registerPaper || (edit && (item < 1 || item > s->presets->count))) return;
  if (!edit && s->presets->count >= NEST_PRESET_CAPACITY) return;
  PaperPreset p = {};
  if (edit) CopyTextField(p.name, sizeof p.name, s->presets->items[item - 1].name);
  // The dialog starts from the sizes in the fields, at least 0.01 so that no paper has zero width
  // or height.
  p.width = ReadNumber(panel, IDC_PANEL_PAPER_WIDTH, 0.01f);
  p.height = ReadNumber(panel, IDC_PANEL_PAPER_HEIGHT, 0.01f);
  int ok;
  {
    DesignBracket bracket(panel, gPanel.design);
    ok = gPanel.registerPaper(panel, &p);
  }
  // The dialog works on the copy p, so any result but 1 leaves the list as it was.
  if (ok != 1) return;
  if (edit) {
    PaperPreset &target = s->presets->items[item - 1];
    CopyTextField(target.name, sizeof target.name, p.name);
    target.width = p.width;
    target.height = p.height;
  } else {
    if (!PaperPresetAppend(s->presets, &p)) return;
    // The append has already raised the count, which makes it the new item's number: with three
    // presets before, the fourth is item 4, after the user-defined entry.
    int at = s->presets->count;
    SendMessageA(combo, CB_INSERTSTRING, (WPARAM)at, (LPARAM)p.name);
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)at, 0);
    EnablePresetControls(panel, true);
  }
  ShowNumber(panel, IDC_PANEL_PAPER_WIDTH, p.width);
  ShowNumber(panel, IDC_PANEL_PAPER_HEIGHT, p.height);
}

// Choosing only fills the fields. The paper in the state changes when the apply command reads
// them.
void PresetChosen(HWND panel, ParamPanelState *s) {
  int item = (int)SendDlgItemMessageA(panel, IDC_PANEL_PRESET, CB_GETCURSEL, 0, 0);
  bool preset = item >= 1 && item <= s->presets->count;
  EnablePresetControls(panel, preset);
  if (preset) {
    ShowNumber(panel, IDC_PANEL_PAPER_WIDTH, s->presets->items[item - 1].width);
    ShowNumber(panel, IDC_PANEL_PAPER_HEIGHT, s->presets->items[item - 1].height);
  } else {
    // The user-defined entry shows the paper now in use, taken from the state.
    ShowNumber(panel, IDC_PANEL_PAPER_WIDTH, s->paperX1 - s->paperX0);
    ShowNumber(panel, IDC_PANEL_PAPER_HEIGHT, s->paperY1 - s->paperY0);
  }
}

void DeleteRows(HWND panel, ParamPanelState *s) {
  if (SelectedRows(s) == 0) return;
  {
    DesignBracket bracket(panel, gPanel.design);
    if (MessageBoxA(panel, "選択中のジョブを削除しますか？", "削除確認", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  // Going from the end keeps the remaining row numbers valid. With rows 1 and 3 selected, 3 is
  // reported first and then 1; the other way round, row 3 would have moved to 2.
  for (int i = s->rows->count - 1; i >= 0; --i) {
    if (!s->rows->rows[i].selected) continue;
    RowTableDelete(s->rows, i);
    // Each row is its own message and undo step, sent when the table has already lost it.
    Report(panel, i, 1);
  }
  // The list is filled once at the end, not for each row.
  JobRowListFill(panel);
}

void DuplicateRow(HWND panel, ParamPanelState *s) {
  int source = -1;
  for (int i = 0; i < s->rows->count && source < 0; ++i)
    if (s->rows->rows[i].selected) source = i;
  if (source < 0) return;
  int copies = CopyCountGet(panel);
  NestSheet sheet = SheetOf(s);
  int made = 0;
  // One row at a time, so that each copy is reported on its own.
  JobRowTable work = *s->rows;
  // The copies are made in a separate table; how many were added is read from its count, so none
  // added means no report.
  RowTableDuplicate(&work, source, copies, &sheet);
  for (int k = s->rows->count; k < work.count; ++k) {
    s->rows->rows[k] = work.rows[k];
    // The count rises with each copy before its report, so the main window sees exactly one new
    // row at a time.
    s->rows->count = k + 1;
    ++made;
    // The message carries the source row, which keeps its number because copies go to the end.
    // Only the last one records undo: three copies send 0, 0, 1.
    Report(panel, source, k == work.count - 1 ? 1 : 0);
  }
  (void)made;
  JobRowListFill(panel);
}

// The summary of the selected rows is the dialog's starting point, and the dialog edits it in the
// state. It reaches the rows only on a result of 1.
void DetailEdit(HWND panel, ParamPanelState *s) {
  if (!RowTableSelectionSummary(s->rows, &s->detail) || !gPanel.detail) return;
  int ok;
  {
    DesignBracket bracket(panel, gPanel.design);
    ok = gPanel.detail(panel, s);
  }
  if (ok != 1) return;
  RowTableDetailApply(s->rows, &s->detail);
  JobRowListFill(panel);
  Report(panel, 0, 1);
  // The offsets belong to this one edit and are cleared so that they do not linger in the state.
  s->detail.moveX = s->detail.moveY = 0;
}

// Acts on the first selected row whose file was not found, even if more rows are selected.
void Replace(HWND panel, ParamPanelState *s) {
  int row = -1;
  for (int i = 0; i < s->rows->count && row < 0; ++i)
    if (s->rows->rows[i].selected && s->rows->rows[i].found == 0) row = i;
  if (row < 0 || !gPanel.replace) return;
  NestJobRow &r = s->rows->rows[row];
  // The dialog starts with the present name and path and leaves its choice in the same state
  // fields.
  CopyTextField(s->replaceName, sizeof s->replaceName, r.name);
  CopyTextField(s->replacePath, sizeof s->replacePath, r.path);
  s->replaceAll = 0;
  int ok;
  {
    DesignBracket bracket(panel, gPanel.design);
    ok = gPanel.replace(panel, s);
  }
  if (ok != 1) return;
  char old[MAX_PATH];
  // The old path is saved because applying overwrites it, and the search for equal rows still
  // needs it.
  memcpy(old, r.path, sizeof old);
  char name[MAX_PATH] = "";
  char folder[MAX_PATH];
  jFilesSplitPath(s->replacePath, folder, name);
  // The chosen file is looked up again, so a path that does not exist leaves the row marked as
  // missing.
  int found = GetFileAttributesA(s->replacePath) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
  auto apply = [&](NestJobRow &target) {
    CopyTextField(target.path, sizeof target.path, s->replacePath);
    CopyTextField(target.name, sizeof target.name, name);
    target.found = found;
  };
  // All rows with exactly the same old path follow, selected or not. The comparison minds upper
  // and lower case.
  if (s->replaceAll)
    for (int i = 0; i < s->rows->count; ++i)
      if (i != row && strcmp(s->rows->rows[i].path, old) == 0) apply(s->rows->rows[i]);
  apply(r);
  // One report is sent, with the row that was edited, however many rows were changed.
  Report(panel, row, 1);
  JobRowListFill(panel);
}

void Command(HWND panel, ParamPanelState *s, int id, int code) {
  switch (id) {
    case IDC_PANEL_AUTOLAYOUT:
      // The layout changes the rows themselves; only on success is the selection cleared, the list
      // refilled and one undo step recorded.
      if (NestAutoLayout(panel)) {
        for (int i = 0; i < s->rows->count; ++i) s->rows->rows[i].selected = 0;
        JobRowListFill(panel);
        Report(panel, 0, 1);
      }
      return;
    case IDC_PANEL_MARGIN_TOP:
    case IDC_PANEL_MARGIN_BOTTOM:
    case IDC_PANEL_MARGIN_LEFT:
    case IDC_PANEL_MARGIN_RIGHT:
      // The number is taken when the focus leaves the field, so half-typed values do not reach the
      // layout.
      if (code == EN_KILLFOCUS) LeaveMargin(panel, s, id);
      return;
    case IDC_PANEL_INTERVAL_H:
    case IDC_PANEL_INTERVAL_V:
      if (code != EN_KILLFOCUS) return;
      (id == IDC_PANEL_INTERVAL_H ? s->intervalHorizontal : s->intervalVertical) = ReadNumber(panel, id, 0);
      ShowNumber(panel, id, id == IDC_PANEL_INTERVAL_H ? s->intervalHorizontal : s->intervalVertical);
      Report(panel, 0, 0);
      return;
    case IDC_PANEL_OUTSIDE:
      s->outsideFlag = IsDlgButtonChecked(panel, IDC_PANEL_OUTSIDE) == BST_CHECKED ? 1 : 0;
      Report(panel, 0, 0);
      return;
    case IDC_PANEL_PAPER_WIDTH:
    case IDC_PANEL_PAPER_HEIGHT:
      // The size is only tidied here; it takes effect through the apply button.
      if (code == EN_KILLFOCUS) ShowNumber(panel, id, ReadNumber(panel, id, 0.01f));
      return;
    case IDC_PANEL_PAPER_APPLY:
      // The box's item is one higher than the preset number. No selection is -1, which would give
      // -2 and is raised to -1 below.
      s->selectedPreset = (int32_t)SendDlgItemMessageA(panel, IDC_PANEL_PRESET, CB_GETCURSEL, 0, 0) - 1;
      if (s->selectedPreset < -1) s->selectedPreset = -1;
      s->paperX1 = ReadNumber(panel, IDC_PANEL_PAPER_WIDTH, 0.01f);
      s->paperY1 = ReadNumber(panel, IDC_PANEL_PAPER_HEIGHT, 0.01f);
      Report(panel, 0, 0);
      return;
    case IDC_PANEL_COPY_COUNT:
      if (code != EN_KILLFOCUS) return;
      s->copyCount = CopyCountGet(panel);
      Report(panel, 0, 0);
      return;
    case IDC_PANEL_PRESET:
      if (code == CBN_SELCHANGE) PresetChosen(panel, s);
      return;
    case IDC_PANEL_PRESET_ADD: RegisterPreset(panel, s, false); return;
    case IDC_PANEL_PRESET_DELETE: DeletePreset(panel, s); return;
    case IDC_PANEL_PRESET_EDIT: RegisterPreset(panel, s, true); return;
    case IDC_PANEL_DELETE: DeleteRows(panel, s); return;
    case IDC_PANEL_DUPLICATE: DuplicateRow(panel, s); return;
    case IDC_PANEL_DETAIL: DetailEdit(panel, s); return;
    case IDC_PANEL_REPLACE: Replace(panel, s); return;
    // The numbers 0 to 3 stand for forward, backward, front and back and go on unchanged to
    // RowTableZOrderMove. The context menu sends the same ids.
    case IDC_PANEL_FORWARD: ZOrderMoveSelected(panel, 0); return;
    case IDC_PANEL_BACKWARD: ZOrderMoveSelected(panel, 1); return;
    case IDC_PANEL_FRONT: ZOrderMoveSelected(panel, 2); return;
    case IDC_PANEL_BACK: ZOrderMoveSelected(panel, 3); return;
    default: return;
  }
}

// The panel: a modeless child dialog, its object freed with the window.
// OK and Cancel (Enter and Esc) are commands like the others.
class PanelDialog : public DialogBase {
 public:
  PanelDialog() : DialogBase(nullptr, IDCANCEL, kDialogAsTemplate) {}

 protected:
  BOOL OnInit(HWND panel) override {
    InitDialog(panel);
    return TRUE;
  }
  // Command has no case for OK or Cancel, so Enter and Esc end up doing nothing and leave the
  // panel open.
  void OnOk(HWND panel) override { OnCommand(panel, IDOK, BN_CLICKED); }
  void OnCancel(HWND panel) override { OnCommand(panel, IDCANCEL, BN_CLICKED); }
  bool OnCommand(HWND panel, WORD id, WORD code) override {
    ParamPanelState *s = StateOf(panel);
    // Controls send notifications while the dialog is still being built, before there is a state;
    // those are dropped.
    if (s) Command(panel, s, id, code);
    return true;
  }
  bool OnNotify(HWND panel, const NMHDR *head) override {
    ParamPanelState *s = StateOf(panel);
    // A dialog procedure's return value only says whether the message was handled, so the list's
    // answer, such as the drawing stages, has to be set as the dialog result.
    if (s) SetDialogResult(panel, Notify(panel, s, (NMHDR *)head));
    return true;
  }
  bool OnMessage(HWND panel, UINT message, WPARAM, LPARAM, INT_PTR *) override;
  // The object comes from new in PanelCreate and nobody else keeps it, so it must not be used
  // after this.
  void OnFinal() override { delete this; }
};

void ReleaseState(HWND panel) {
  ParamPanelState *s = (ParamPanelState *)WindowStateGet(panel, WindowSlot::Property(PARAM_PROP));
  if (!s) return;
  // The recorded button windows are destroyed while the state is still attached; IsWindow skips
  // those already gone.
  for (PanelButtonRecord &b : s->buttons)
    if (b.window && IsWindow(b.window)) DestroyWindow(b.window);
  // The state is detached before it is freed, so that StateOf gives null to anything still
  // arriving.
  WindowStateTake(panel, WindowSlot::Property(PARAM_PROP));
  PanelStateFree(s);
}

bool PanelDialog::OnMessage(HWND panel, UINT message, WPARAM, LPARAM, INT_PTR *) {
  switch (message) {
    case WM_CLOSE: DestroyWindow(panel); return true;
    case WM_DESTROY: ReleaseState(panel); return true;
    // The main window asks for a refill this way. Filling sends no report back, so the two cannot
    // call each other in circles.
    case NWM_SYNC_PANEL: JobRowListFill(panel); return true;
  }
  ParamPanelState *s = StateOf(panel);
  if (message == kSelectionUpdate && s) SelectionFromList(panel, s);
  return false;
}

}  // namespace

// ---------------------------------------------------------------------
// Exports

void PanelSetDialogs(PanelPaperDialog registerPaper, PanelStateDialog detail, PanelStateDialog replace) {
  gPanel.registerPaper = registerPaper;
  gPanel.detail = detail;
  gPanel.replace = replace;
}

HWND PanelCreate(HINSTANCE instance, HWND parent, DesignStore design) {
  // The list and the arrows are common controls; their classes must be registered before the
  // dialog is created from the template.
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  // A null design keeps the one given to an earlier panel.
  if (design) gPanel.design = design;
  DialogTemplate t = BuildTemplate();
  PanelDialog *panel = new (std::nothrow) PanelDialog;
  if (!panel) return NULL;
  HWND window = panel->CreateModeless(instance, parent, t);
  // Without a window the object is still owned here; with one, OnFinal deletes it.
  if (!window) delete panel;
  return window;
}

// Gives either all three blocks or NULL. PanelStateDefaults has to follow before the tables are
// used.
ParamPanelState *PanelStateCreate(void) {
  ParamPanelState *s = (ParamPanelState *)jMemAlloc(sizeof(ParamPanelState));
  if (!s) return NULL;
  s->rows = (JobRowTable *)jMemAlloc(sizeof(JobRowTable));
  s->presets = (PaperPresetList *)jMemAlloc(sizeof(PaperPresetList));
  if (!s->rows || !s->presets) {
    if (s->rows) jMemFree(s->rows);
    if (s->presets) jMemFree(s->presets);
    jMemFree(s);
    return NULL;
  }
  return s;
}

// Empties both tables, so anything loaded earlier is lost. The paper becomes A4 upright, 210 by
// 297 mm, with no margins or intervals.
void PanelStateDefaults(ParamPanelState *s) {
  if (!s || !s->rows || !s->presets) return;
  RowTableInit(s->rows);
  memset(s->presets, 0, sizeof *s->presets);
  s->presets->capacity = NEST_PRESET_CAPACITY;
  s->copyCount = 1;
  s->selectedPreset = -1;
  s->paperX0 = s->paperY0 = 0;
  s->paperX1 = 210;
  s->paperY1 = 297;
  s->marginTop = s->marginBottom = s->marginLeft = s->marginRight = 0;
  s->intervalVertical = s->intervalHorizontal = 0;
  s->outsideFlag = s->snapFlag = 0;
  memset(&s->detail, 0, sizeof s->detail);
  s->replaceName[0] = s->replacePath[0] = 0;
  s->replaceAll = 0;
}

// Freeing also writes the presets and the selected number to the settings file, so this must
// happen while both are still valid.
void PanelStateFree(ParamPanelState *s) {
  if (!s) return;
  if (s->presets) {
    char path[MAX_PATH + 16];
    NestSettingsPath(path, sizeof path);
    PaperPresetSave(s->presets, s->selectedPreset, path);
    jMemFree(s->presets);
  }
  if (s->rows) jMemFree(s->rows);
  jMemFree(s);
}

// The rectangle is four floats: near corner x and y, then far corner x and y.
int PanelPaperGet(HWND panel, float *rect) {
  ParamPanelState *s = StateOf(panel);
  if (!s || !rect) return 0;
  rect[0] = s->paperX0;
  rect[1] = s->paperY0;
  rect[2] = s->paperX1;
  rect[3] = s->paperY1;
  return 1;
}

// Values coming from outside are shown but not reported, so the main window gets no echo of what
// it set. The chosen preset stays as it is.
int PanelPaperSet(HWND panel, float x0, float y0, float x1, float y1) {
  ParamPanelState *s = StateOf(panel);
  if (!s) return 0;
  s->paperX0 = x0;
  s->paperY0 = y0;
  s->paperX1 = x1;
  s->paperY1 = y1;
  return PanelFieldsShow(panel);
}

// Each pointer may be null if its values are not wanted. Margins are four floats in the order top,
// bottom, left, right; intervals are vertical, then horizontal.
int PanelLayoutGet(HWND panel, float *margins, float *intervals, int *outside, int *snap) {
  ParamPanelState *s = StateOf(panel);
  if (!s) return 0;
  if (margins) {
    margins[0] = s->marginTop;
    margins[1] = s->marginBottom;
    margins[2] = s->marginLeft;
    margins[3] = s->marginRight;
  }
  if (intervals) {
    intervals[0] = s->intervalVertical;
    intervals[1] = s->intervalHorizontal;
  }
  if (outside) *outside = s->outsideFlag;
  if (snap) *snap = s->snapFlag;
  return 1;
}

// Takes the values as they are, without the fitting that a margin typed into the panel goes
// through, and sends no report.
int PanelLayoutSet(HWND panel, float top, float bottom, float left, float right, float vertical, float horizontal,
                   int outside, int snap) {
  ParamPanelState *s = StateOf(panel);
  if (!s) return 0;
  s->marginTop = top;
  s->marginBottom = bottom;
  s->marginLeft = left;
  s->marginRight = right;
  s->intervalVertical = vertical;
  s->intervalHorizontal = horizontal;
  s->outsideFlag = outside;
  s->snapFlag = snap;
  return PanelFieldsShow(panel);
}

int PanelFieldsShow(HWND panel) {
  ParamPanelState *s = StateOf(panel);
  if (!s) return 0;
  // The fields show the size, not the corners: a paper from 10 to 220 appears as 210.00.
  ShowNumber(panel, IDC_PANEL_PAPER_WIDTH, s->paperX1 - s->paperX0);
  ShowNumber(panel, IDC_PANEL_PAPER_HEIGHT, s->paperY1 - s->paperY0);
  ShowNumber(panel, IDC_PANEL_INTERVAL_V, s->intervalVertical);
  ShowNumber(panel, IDC_PANEL_INTERVAL_H, s->intervalHorizontal);
  ShowNumber(panel, IDC_PANEL_MARGIN_TOP, s->marginTop);
  ShowNumber(panel, IDC_PANEL_MARGIN_BOTTOM, s->marginBottom);
  ShowNumber(panel, IDC_PANEL_MARGIN_LEFT, s->marginLeft);
  ShowNumber(panel, IDC_PANEL_MARGIN_RIGHT, s->marginRight);
  // Only the value 1 ticks a box.
  CheckDlgButton(panel, IDC_PANEL_OUTSIDE, s->outsideFlag == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(panel, IDC_PANEL_SNAP, s->snapFlag == 1 ? BST_CHECKED : BST_UNCHECKED);
  return 1;
}

int JobRowCount(HWND panel) {
  ParamPanelState *s = StateOf(panel);
  return s ? s->rows->count : 0;
}

// The row functions change the table alone. The list shows the result after JobRowListFill or
// NWM_SYNC_PANEL.
int JobRowAppend(HWND panel, const NestJobParam *param) {
  ParamPanelState *s = StateOf(panel);
  return s ? RowTableAppend(s->rows, param) : 0;
}

int JobRowSet(HWND panel, const NestJobParam *param, int row) {
  ParamPanelState *s = StateOf(panel);
  return s ? RowTableSet(s->rows, param, row) : 0;
}

int JobRowGet(HWND panel, NestJobParam *param, int row) {
  ParamPanelState *s = StateOf(panel);
  return s ? RowTableGet(s->rows, param, row) : 0;
}

// Z order counts from the back, so 0 is the rearmost job and the count less one is the front-most.
int JobRowGetByZOrder(HWND panel, NestJobParam *param, int zOrder) {
  ParamPanelState *s = StateOf(panel);
  return s ? RowTableGetByZOrder(s->rows, param, zOrder) : 0;
}

int JobRowByZOrder(HWND panel, int zOrder) {
  ParamPanelState *s = StateOf(panel);
  return s ? RowTableByZOrder(s->rows, zOrder) : 0;
}

// Sets only the table's flag; the list and the buttons follow with the next fill.
int JobRowSelectSet(HWND panel, int row, int flag) {
  ParamPanelState *s = StateOf(panel);
  if (!s || row < 0 || row >= s->rows->count) return 0;
  s->rows->rows[row].selected = flag;
  return 1;
}

// A row that does not exist reads as not selected.
int JobRowSelectGet(HWND panel, int row) {
  ParamPanelState *s = StateOf(panel);
  if (!s || row < 0 || row >= s->rows->count) return 0;
  return s->rows->rows[row].selected;
}

int JobRowDelete(HWND panel, int row) {
  ParamPanelState *s = StateOf(panel);
  return s ? RowTableDelete(s->rows, row) : 0;
}

// Rebuilds the whole list from the table, front-most job first, and brings the buttons into line
// with the selection.
int JobRowListFill(HWND panel) {
  ParamPanelState *s = StateOf(panel);
  if (!s) return 0;
  HWND list = GetDlgItem(panel, IDC_PANEL_LIST);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (int k = 0; k < s->rows->count; ++k) {
    const NestJobRow &r = s->rows->rows[RowTableByZOrder(s->rows, s->rows->count - 1 - k)];
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_STATE;
    item.iItem = k;
    // The cast is needed because the structure's field is not const; the list copies the text when
    // inserting.
    item.pszText = (LPSTR)r.name;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = r.selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
    int at = (int)SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
    char size[64];
    snprintf(size, sizeof size, "%.2f x %.2f", r.width, r.height);
    LVITEMA sub = {};
    sub.iSubItem = 1;
    sub.pszText = size;
    SendMessageA(list, LVM_SETITEMTEXTA, (WPARAM)at, (LPARAM)&sub);
    // Inserting does not always take the state: set it again.
    SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)at, (LPARAM)&item);
  }
  EnableButtons(panel, s);
  return 1;
}

// The field is rewritten after the clamp to 1 to 10, so it shows the number that is used. Without
// a state the answer is 0.
int CopyCountGet(HWND panel) {
  if (!StateOf(panel)) return 0;
  char text[1024] = "";
  GetDlgItemTextA(panel, IDC_PANEL_COPY_COUNT, text, sizeof text);
  TextTrim(text);
  int n = IntTextClamp(text, 10, 1);
  SetDlgItemTextA(panel, IDC_PANEL_COPY_COUNT, text);
  return n;
}

// When nothing moves the answer is 0, and there is no refill, report or undo step.
int ZOrderMoveSelected(HWND panel, int kind) {
  ParamPanelState *s = StateOf(panel);
  if (!s || !RowTableZOrderMove(s->rows, kind)) return 0;
  HWND list = GetDlgItem(panel, IDC_PANEL_LIST);
  for (int i = 0; i < s->rows->count; ++i) {
    const NestJobRow &r = s->rows->rows[i];
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = r.selected ? LVIS_SELECTED : 0;
    // The item number is the reverse of the mapping used when filling: with five rows, z order 4
    // is item 0. This needs z orders from 0 to the count less one, each used once.
    SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)(s->rows->count - 1 - r.zOrder), (LPARAM)&item);
  }
  JobRowListFill(panel);
  Report(panel, 0, 1);
  return 1;
}

// Rearranges the rows on a copy of the sheet and neither refills the list nor reports; the command
// that calls it does both.
int NestAutoLayout(HWND panel) {
  ParamPanelState *s = StateOf(panel);
  if (!s) return 0;
  NestSheet sheet = SheetOf(s);
  return NestAutoLayoutRows(s->rows, &sheet);
}

void PanelUndoFlagSet(int flag) { gPanel.undoFlag = flag; }

int PanelUndoFlagGet(void) { return gPanel.undoFlag; }
