// Shows one of Tintra's dialogs on a real screen for a look at it:
//   tintra_dialog_look <dialog> <language> <folder>
// dialog: select, pick, link, bkc, tnc, dcc, profile, cube, calib;
// language: japanese or english (Base.oem of a private copy of the
// libraries). Once the dialog is up and has painted itself as it does for a
// user (no redraw is forced) the program writes <folder>\<dialog>.up and
// closes the dialog when <folder>\<dialog>.done appears.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "colour_dialogs_rc.h"
#include "dialog_driver.h"
#include "tintra.h"

namespace {

std::string gUp, gDone, gKind;
std::string gFolder;

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
  static int ticks = 0;
  HWND dialog = dialog_driver::FindDialog();
  if (!dialog) return;
  if (++ticks == 10) {
    if (gKind == "cube") {
      HWND tabs = GetDlgItem(dialog, IDC_PF_TABS);
      TabCtrl_SetCurSel(tabs, 1);
      NMHDR head = {tabs, IDC_PF_TABS, (UINT)TCN_SELCHANGE};
      SendMessageA(dialog, WM_NOTIFY, IDC_PF_TABS, (LPARAM)&head);
    }
  }
  if (ticks == 20) {
    FILE *f = fopen(gUp.c_str(), "wb");
    if (f) fclose(f);
  }
  if (ticks > 20 && Exists(gDone)) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  if (ticks > 20 * 60 * 5) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

template <class F>
F *Get(HMODULE module, const char *name) {
  return reinterpret_cast<F *>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) return 2;
  gKind = argv[1];
  std::string language = argv[2];
  gFolder = argv[3];
  gUp = gFolder + "\\" + gKind + "_" + language + ".up";
  gDone = gFolder + "\\" + gKind + "_" + language + ".done";
  char program[MAX_PATH];
  GetModuleFileNameA(NULL, program, sizeof program);
  *strrchr(program, '\\') = '\0';
  // A private copy of the libraries whose Base.oem names the language.
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::string copy = std::string(temp) + "tintra_look_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(copy.c_str(), NULL);
  for (const char *name : {"Base.dll", "Tintra.dll"})
    CopyFileA((std::string(program) + "\\" + name).c_str(), (copy + "\\" + name).c_str(), FALSE);
  std::string oem = "LOOK\r\n" + language + "\r\n";
  FILE *f = fopen((copy + "\\Base.oem").c_str(), "wb");
  if (f) {
    fwrite(oem.data(), 1, oem.size(), f);
    fclose(f);
  }
  HMODULE tintra = LoadLibraryExA((copy + "\\Tintra.dll").c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!tintra) return 3;
  InitCommonControls();
  SetTimer(NULL, 0, 100, Watch);
  std::string sample = copy + "\\sample";
  if (gKind == "select") {
    ProfileSelection s = {};
    Get<int(HWND, ProfileSelection *)>(tintra, "jColorProfileSelectDlg")(NULL, &s);
  } else if (gKind == "pick") {
    Get<uint32_t(HWND, uint32_t)>(tintra, "jColorPickDlg")(NULL, 0x20A04010u);
  } else if (gKind == "link") {
    LinkBuildParams p;
    Get<int(LinkBuildParams *)>(tintra, "jCmsInitCms")(&p);
    p.paperMode = 2;
    p.paperColor[0] = 40, p.paperColor[2] = 60;
    Get<int(HWND, LinkBuildParams *)>(tintra, "jCmsDeviceLinkDlg")(NULL, &p);
  } else if (gKind == "bkc" || gKind == "tnc" || gKind == "dcc") {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\", copy.c_str());
    const char *name = gKind == "bkc" ? "jPFToneBkcCurveDlg" : gKind == "tnc" ? "jPFToneCmykToneCurveDlg" : "jPFToneDccDlg";
    Get<int(HWND, char *)>(tintra, name)(NULL, path);
  } else if (gKind == "profile" || gKind == "cube") {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\", copy.c_str());
    Get<int(HWND, char *)>(tintra, "jPFCmykProfileDlg")(NULL, path);
  } else if (gKind == "calib") {
    auto create = Get<CalibCurveSet *(int, int, int)>(tintra, "jPFCalibCreateCurve");
    CalibCurveSet *set = create(4, 100, 100);
    strcpy(set->description, "Printer");
    const uint32_t colours[4] = {RGB(0, 160, 160), RGB(200, 0, 200), RGB(170, 170, 0), RGB(0, 0, 0)};
    for (int ch = 0; ch < 4; ++ch) {
      set->channels[ch].colour = colours[ch];
      Get<int(CalibCurveSet *, int, float, float)>(tintra, "jPFCalibSetToneValue")(set, ch, 50.0f, 40.0f + 5 * ch);
    }
    Get<int(HWND, CalibCurveSet *)>(tintra, "jPFCalibEditCurveDlg")(NULL, set);
  }
  return 0;
}
