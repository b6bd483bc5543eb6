// The output page (first tab): the output machine and its port texts, the
// machine kind, the layout type, the title, and mirror and rotation. It
// edits the dialog's layout and machine copies directly and drives the
// preview through the frame's commands.
#include "print_dialog_internal.h"
#include "print_dialog_rc.h"
#include "dialog_fields.h"
#include "text_field.h"

#include <string.h>

namespace {

// The rotation for which the preview was last built.
int gBuiltRotation = 0;

PrintLayoutParam *Layout() { return gDialog->args->layout; }

void ShowDataSize(HWND page) {
  FieldSetReal(page, IDC_MCN_DW, Layout()->DW, "%.2f");
  FieldSetReal(page, IDC_MCN_DH, Layout()->DH, "%.2f");
}

// Loads or opens the current machine, shows its port texts and closes it.
void RefreshPort() {
  MachineEntry *machine = gDialog->args->current;
  if (!jPdeviceLoadMachine(machine) && !jPdeviceOpenMachine(machine)) return;
  MachinePortShow(gDialog);
  jPdeviceCloseMachine(machine);
}

void FillMachines(HWND page) {
  HWND list = GetDlgItem(page, IDC_MCN_LIST);
  PrintDialogArgs *args = gDialog->args;
  for (int i = 0; i < args->machineCount; ++i) {
    char name[DEVICE_NAME_SIZE];
    CopyTextField(name, sizeof name, args->machines[i].machineName);
    LRESULT item = SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)name);
    if (item >= 0) SendMessageA(list, CB_SETITEMDATA, (WPARAM)item, (LPARAM)i);
  }
  // An exact match of the name (the list's own search ignores case).
  int count = (int)SendMessageA(list, CB_GETCOUNT, 0, 0), chosen = 0;
  for (int i = 0; i < count; ++i) {
    char text[DEVICE_NAME_SIZE + 8] = "";
    if (SendMessageA(list, CB_GETLBTEXTLEN, i, 0) >= (LRESULT)sizeof text) continue;
    SendMessageA(list, CB_GETLBTEXT, i, (LPARAM)text);
    if (strncmp(text, args->current->machineName, DEVICE_NAME_SIZE) == 0) {
      chosen = i;
      break;
    }
  }
  SendMessageA(list, CB_SETCURSEL, chosen, 0);
}

void ApplyRotation(HWND page) {
  PrintLayoutParam *l = Layout();
  int rotate = CheckGet(page, IDC_MCN_ROTATE) ? 1 : 0;
  if (rotate == l->ROTATE) return;
  l->ROTATE = rotate;
  float t = l->DW;
  l->DW = l->DH;
  l->DH = t;
  t = l->W;
  l->W = l->H;
  l->H = t;
  ShowDataSize(page);
  PartitionSizesShow();
  PartitionCompute(l);
  FrameCommand(CMD_PARTITION_COUNTS);
  if (l->ROTATE != gBuiltRotation) {
    FrameCommand(CMD_PARTS_FROM_PREVIEW);
    FrameCommand(l->ROTATE ? CMD_PREVIEW_ROTATE_ON : CMD_PREVIEW_ROTATE_OFF);
    gBuiltRotation = l->ROTATE;
    FrameCommand(CMD_PARTS_TO_PREVIEW);
  } else {
    FrameCommand(CMD_PREVIEW_BUILD);
  }
  FrameCommand(CMD_PREVIEW_REPAINT);
}

void ApplyType(HWND page) {
  PrintLayoutParam *l = Layout();
  int old = l->TYPE;
  l->TYPE = CheckGet(page, IDC_MCN_PAGINATION)  ? LAYOUT_PAGINATION
            : CheckGet(page, IDC_MCN_PARTITION) ? LAYOUT_PARTITION
            : CheckGet(page, IDC_MCN_CROPMARK)  ? LAYOUT_CROPMARK_CUT
                                               : LAYOUT_SINGLE;
  PrintTabsBuild(gDialog);
  PrintPagesShow(gDialog);
  PartitionCompute(l);
  FrameCommand(CMD_PARTITION_COUNTS);
  if (l->TYPE != old) {
    FrameCommand(CMD_PARTS_FROM_PREVIEW);
    if (l->ROTATE == gBuiltRotation) {
      FrameCommand(CMD_PREVIEW_BUILD);
    } else {
      FrameCommand(CMD_PREVIEW_ROTATE_OFF);
      gBuiltRotation = 0;
    }
    FrameCommand(CMD_PARTS_TO_PREVIEW);
    FrameCommand(CMD_PREVIEW_REPAINT);
  }
  if (l->TYPE == LAYOUT_PAGINATION) {
    CheckSet(page, IDC_MCN_ROTATE, false);
    ApplyRotation(page);
    Enable(page, IDC_MCN_ROTATE, false);
  } else {
    if (l->TYPE == LAYOUT_SINGLE && l->SCFLG == 1) CheckSet(gDialog->pages[PAGE_SINGLE], IDC_SGL_SCFLG, true);
    Enable(page, IDC_MCN_ROTATE, !(l->LOCKS & PRINT_LAYOUT_LOCK_ROTATE));
  }
  FramePostCommand(CMD_FIT_PAGE);
}

void ChooseMachine(HWND page) {
  HWND list = GetDlgItem(page, IDC_MCN_LIST);
  LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (item < 0) return;
  LRESULT index = SendMessageA(list, CB_GETITEMDATA, (WPARAM)item, 0);
  PrintDialogArgs *args = gDialog->args;
  if (index < 0 || index >= args->machineCount) return;
  if (strncmp(args->machines[index].machineName, args->current->machineName, DEVICE_NAME_SIZE) != 0) {
    jPdeviceCloseMachine(args->current);
    *args->current = args->machines[index];
  }
  RefreshPort();
}

void SetupMachine(HWND page) {
  MachineEntry *machine = gDialog->args->current;
  if (!jPdeviceLoadMachine(machine) && !jPdeviceOpenMachine(machine)) return;
  if (jPdeviceSetupMachine(machine, page)) MachinePortShow(gDialog);
  jPdeviceCloseMachine(machine);
}

void OnInit(HWND page, PrintDialogState *state) {
  PrintLayoutParam *l = state->args->layout;
  gBuiltRotation = 0;
  SetDlgItemTextA(page, IDC_MCN_TITLE, l->TITLE);
  state->pages[PAGE_OUTPUT] = page;
  int mode = state->args->mode;
  if (mode & PRINT_MODE_CUTTER)
    CheckSet(page, IDC_MCN_CUT, true);
  else if (mode & PRINT_MODE_PRINTER)
    CheckSet(page, IDC_MCN_PRINT, true);
  FillMachines(page);
  RefreshPort();
  if (mode & PRINT_MODE_PRINTER)
    Enable(page, IDC_MCN_CUT, false);
  else if (mode & PRINT_MODE_CUTTER)
    Enable(page, IDC_MCN_PRINT, false);
  int type = l->TYPE == LAYOUT_PAGINATION   ? IDC_MCN_PAGINATION
             : l->TYPE == LAYOUT_PARTITION  ? IDC_MCN_PARTITION
             : l->TYPE == LAYOUT_CROPMARK_CUT ? IDC_MCN_CROPMARK
                                            : IDC_MCN_NORMAL;
  CheckSet(page, type, true);
  SendMessageA(page, WM_COMMAND, PAGE_APPLY_TYPE, 0);
  const int types[] = {IDC_MCN_NORMAL, IDC_MCN_PARTITION, IDC_MCN_PAGINATION};
  for (int i = 0; i < 3; ++i) ShowStripImage(page, types[i], &state->typeImages[i], IDB_PD_TYPES, i, 24);
  ShowLabelImage(page, IDC_LBL_WIDTH, LABEL_WIDTH);
  ShowLabelImage(page, IDC_LBL_HEIGHT, LABEL_HEIGHT);
  SetDlgItemTextA(page, IDC_MCN_TITLE, l->TITLE);
  if (l->LOCKS & PRINT_LAYOUT_LOCK_ROTATE) Enable(page, IDC_MCN_ROTATE, false);
  if (l->ROTATE) {
    CheckSet(page, IDC_MCN_ROTATE, true);
    gBuiltRotation = 1;
  }
  if (l->LOCKS & PRINT_LAYOUT_LOCK_REVERSE) Enable(page, IDC_MCN_REVERSE, false);
  if (l->REV) CheckSet(page, IDC_MCN_REVERSE, true);
  ShowDataSize(page);
}

void ChooseKind(HWND page) {
  gDialog->args->mode = CheckGet(page, IDC_MCN_CUT) ? PRINT_MODE_CUTTER : PRINT_MODE_PRINTER;
  PrintTabsBuild(gDialog);
  PrintPagesShow(gDialog);
}

void ApplyReverse(HWND page) {
  PrintLayoutParam *l = Layout();
  int rev = CheckGet(page, IDC_MCN_REVERSE) ? 1 : 0;
  if (rev == l->REV) return;
  l->REV = rev;
  FrameCommand(CMD_PARTS_FROM_PREVIEW);
  FrameCommand(CMD_PREVIEW_BUILD);
  if (l->TYPE == LAYOUT_PARTITION) FrameCommand(CMD_PARTS_TO_PREVIEW);
  FrameCommand(CMD_PREVIEW_REPAINT);
}

bool Command(HWND page, int id, int code, LPARAM lParam) {
  PrintLayoutParam *l = Layout();
  switch (id) {
    case PAGE_HAND_IN:
      if (lParam == 0) {
        char title[256] = "";
        GetDlgItemTextA(page, IDC_MCN_TITLE, title, sizeof title);
        CopyTextField(l->TITLE, sizeof l->TITLE, title);
      }
      return true;
    case IDCANCEL: return true;
    case IDC_MCN_NORMAL:
    case IDC_MCN_PARTITION:
    case IDC_MCN_PAGINATION:
    case IDC_MCN_CROPMARK:
      if (code == BN_CLICKED) ApplyType(page);
      return true;
    case IDC_MCN_LIST:
      if (code == CBN_SELCHANGE) ChooseMachine(page);
      return true;
    case IDC_MCN_SETUP:
      if (code == BN_CLICKED) SetupMachine(page);
      return true;
    case IDC_MCN_PRINT:
    case IDC_MCN_CUT:
      if (code == BN_CLICKED) ChooseKind(page);
      return true;
    case IDC_MCN_ROTATE:
      if (code == BN_CLICKED) ApplyRotation(page);
      return true;
    case IDC_MCN_REVERSE:
      if (code == BN_CLICKED) ApplyReverse(page);
      return true;
  }
  return false;
}

}  // namespace

const PageHandlers kOutputPage = {OnInit, Command, nullptr};
