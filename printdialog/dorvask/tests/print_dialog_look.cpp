// Pictures of the print dialog on a real screen: opens the dialog on a
// small layout and writes one BMP of the whole dialog per page into the
// folder named on the command line (01_output.bmp ... 05_option.bmp),
// the second argument is the thumbnail, if any.
// Run under Wine's X11 driver; the language follows Base.oem.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "device.h"
#include "dialog_driver.h"
#include "dorvask.h"
#include "print_dialog_internal.h"
#include "print_dialog_rc.h"
#include "window_capture.h"

namespace {

std::string gOut;
int gShots = 0;

void Pump(DWORD ms) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    dialog_driver::Pump();
    Sleep(20);
  }
}

// The window as it stands on the screen: no redraw is forced.
void Shot(HWND window, const char *name) {
  Pump(400);
  if (CaptureWindowBmp(window, gOut + "\\" + name)) ++gShots;
}

void ChooseType(HWND dialog, int radio) {
  PrintDialogState *state = (PrintDialogState *)GetPropA(dialog, "_OSTREL_DORVASK_PROP_");
  HWND output = state->pages[PAGE_OUTPUT];
  for (int id : {IDC_MCN_NORMAL, IDC_MCN_PARTITION, IDC_MCN_PAGINATION, IDC_MCN_CROPMARK})
    CheckDlgButton(output, id, id == radio ? BST_CHECKED : BST_UNCHECKED);
  SendMessageA(output, WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), (LPARAM)GetDlgItem(output, radio));
}

void ChooseTab(HWND dialog, int index) {
  HWND tabs = GetDlgItem(dialog, IDC_PD_TABS);
  TabCtrl_SetCurSel(tabs, index);
  NMHDR head = {tabs, IDC_PD_TABS, (UINT)TCN_SELCHANGE};
  SendMessageA(dialog, WM_NOTIFY, IDC_PD_TABS, (LPARAM)&head);
}

void CALLBACK Script(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = dialog_driver::FindDialog();
  if (!dialog) return;
  KillTimer(NULL, timer);
  Pump(500);
  Shot(dialog, "01_output.bmp");
  ChooseTab(dialog, 1);
  Shot(dialog, "02_single.bmp");
  ChooseTab(dialog, 0);
  ChooseType(dialog, IDC_MCN_PAGINATION);
  ChooseTab(dialog, 1);
  Shot(dialog, "03_pagination.bmp");
  {
    // Step and repeat: the sheet-height button is disabled.
    HWND tile = ((PrintDialogState *)GetPropA(dialog, "_OSTREL_DORVASK_PROP_"))->pages[PAGE_PAGINATION];
    CheckDlgButton(tile, IDC_TILE_STEPREP, BST_CHECKED);
    SendMessageA(tile, WM_COMMAND, MAKEWPARAM(IDC_TILE_STEPREP, BN_CLICKED), 0);
    Shot(dialog, "03b_steprep.bmp");
    CheckDlgButton(tile, IDC_TILE_STEPREP, BST_UNCHECKED);
    SendMessageA(tile, WM_COMMAND, MAKEWPARAM(IDC_TILE_STEPREP, BN_CLICKED), 0);
  }
  ChooseTab(dialog, 0);
  ChooseType(dialog, IDC_MCN_PARTITION);
  ChooseTab(dialog, 1);
  Shot(dialog, "04_partition.bmp");
  ChooseTab(dialog, 2);
  Shot(dialog, "05_option.bmp");
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  gOut = argv[1];
  char program[MAX_PATH];
  GetModuleFileNameA(NULL, program, sizeof program);
  *strrchr(program, '\\') = '\0';
  std::string plugins = std::string(program) + "\\dorvask_test_plugins";
  MachineEntry machines[4] = {};
  int n = jPdeviceGetDirMachineEx(plugins.c_str(), machines, 4);
  if (n < 1) return 3;
  MachineEntry current = machines[0];
  PrintLayoutParam *l = (PrintLayoutParam *)jMemAlloc(sizeof(PrintLayoutParam));
  strcpy(l->TITLE, "sample");
  l->JW = l->DW = 600, l->JH = l->DH = 400;
  l->PW = 800, l->PH = 600, l->SCALE = 100, l->OFSX = 50, l->OFSY = 50;
  l->W = l->H = 250, l->OVERLAP = 10;
  l->SW = 1000, l->SH = 1400, l->NUM = 4, l->DISX = l->DISY = 10;
  l->OFS_LEFT = l->OFS_RIGHT = l->OFS_TOP = l->OFS_BOTTOM = 10;
  l->REPEAT = 1, l->TOMBO = 3, l->STRIPE = 1, l->STRIPE_W = 5, l->STRIPE_DIS = 10, l->STRIPE_DEN = 50;
  for (int i = 0; i < PRINT_LAYOUT_MAX_PARTS; ++i) l->SELECT[i] = 1;
  l->SELECT[1] = 0;
  SetTimer(NULL, 0, 100, Script);
  jDorvask(NULL, argc > 2 ? argv[2] : "", 17, n, machines, &current, l);
  jMemFree(l);
  return gShots == 6 ? 0 : 1;
}
