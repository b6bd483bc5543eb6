// Opens each setup dialog of a machine of the plug-in in turn and saves a
// picture of it (BMP) into the folder given on the command line, for a look
// at the dialogs on a real screen (run under Xvfb with Wine's X11 driver;
// with "english" as line 2 of Base.oem the English templates are shown).
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "device.h"
#include "dialog_driver.h"
#include "setup_dialog_rc.h"
#include "window_capture.h"

namespace {

std::string gFolder;

void Settle() {
  for (int i = 0; i < 20; ++i) {
    dialog_driver::Pump();
    Sleep(25);
  }
}

// The window as the screen shows it, as a 24-bit BMP file.
void Capture(HWND w, const char *name) {
  Settle();
  CaptureWindowBmp(w, gFolder + "\\" + name + ".bmp");
}

using dialog_driver::Descendant;

void Nested(HWND dialog, int id, const char *name, std::function<void(HWND)> more = nullptr) {
  dialog_driver::Run(
      [&](HWND d) {
        Capture(d, name);
        if (more) more(d);
        dialog_driver::Press(d, IDCANCEL);
      },
      [&] {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Descendant(dialog, id));
        return 0;
      });
}

void ShowTab(HWND d, int page) {
  HWND tab = Descendant(d, IDC_SETUP_TAB);
  SendMessageA(tab, TCM_SETCURSEL, (WPARAM)page, 0);
  NMHDR n = {tab, IDC_SETUP_TAB, (UINT)TCN_SELCHANGE};
  SendMessageA(d, WM_NOTIFY, IDC_SETUP_TAB, (LPARAM)&n);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: hv527kz_setup_look <folder for the pictures>\n");
    return 2;
  }
  gFolder = argv[1];
  char program[MAX_PATH];
  GetModuleFileNameA(NULL, program, sizeof program);
  *strrchr(program, '\\') = '\0';
  int n = jPdeviceGetDirMachine(program, NULL);
  if (n <= 0) return 1;
  std::vector<MachineEntry> models((size_t)n);
  jPdeviceGetDirMachine(program, models.data());
  MachineEntry entry = models[0];
  strcpy(entry.machineName, "Look");
  if (!jPdeviceOpenMachine(&entry)) return 1;
  dialog_driver::Run(
      [&](HWND d) {
        for (int page = 0; page < 3; ++page) {
          ShowTab(d, page);
          char name[32];
          snprintf(name, sizeof name, "setup_page%d", page + 1);
          Capture(d, name);
        }
        Nested(d, IDC_SETUP_CONDITION_BTN, "detail");
        Nested(d, IDC_SUB2_DITHER, "dither");
        Nested(d, IDC_SETUP_SLOT_BTN, "ink");
        Nested(d, IDC_SETUP_SPOT_BTN, "spot");
        Nested(d, IDC_SETUP_BALANCE, "colour_balance");
        Nested(d, IDC_SETUP_EMPHASIS, "emphasis");
        Nested(d, IDC_SUB2_PRESET_ADD, "preset");
        Nested(d, IDC_SETUP_PORT_BTN, "device", [](HWND device) { Nested(device, IDC_DEVICE_SET, "port"); });
        dialog_driver::Press(d, IDCANCEL);
      },
      [&] { return jPdeviceSetupMachine(&entry, NULL); });
  dialog_driver::Run(
      [&](HWND d) {
        Capture(d, "manage");
        dialog_driver::Press(d, IDCANCEL);
      },
      [&] { return jPdeviceManageMachine(&entry, NULL, 1); });
  jPdeviceCloseMachine(&entry);
  return 0;
}
