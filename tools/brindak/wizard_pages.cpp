// The wizard pages around the curves: choosing the machine and its port,
// printing the chart (or saving its layout files), loading the two
// measurement files, and applying the finished curves.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <vector>

#include "brindak_rc.h"
#include "brindak_wizard.h"
#include "folder_browse.h"
#include "spool.h"
#include "text_field.h"

namespace {

// ---------------------------------------------------------------------
// Page 1: the output machine

struct MachinePageData {
  std::vector<MachineEntry> machines;  // the calibratable ones
};

MachinePageData *MachineData(HWND page) { return (MachinePageData *)GetPropA(page, BRINDAK_DLG_PROP); }

void ShowPort(HWND page, const CalibWizardState *state) {
  char line[DEVICE_PATH_SIZE * 2 + 8];
  snprintf(line, sizeof line, " %s [%s]", state->port[0] ? state->port : "--", state->device[0] ? state->device : "--");
  SetDlgItemTextA(page, IDC_CALIB_PORT, line);
}

void ChooseMachine(HWND page, CalibWizardState *state) {
  MachinePageData *data = MachineData(page);
  LRESULT index = SendDlgItemMessageA(page, IDC_CALIB_MACHINE, CB_GETCURSEL, 0, 0);
  if (!data || index < 0 || (size_t)index >= data->machines.size()) return;
  if (WizardSelectMachine(state, &data->machines[(size_t)index])) ShowPort(page, state);
}

bool SameMachine(const MachineEntry &a, const MachineEntry &b) {
  return a.modelIndex == b.modelIndex && strcmp(a.machineName, b.machineName) == 0 &&
         lstrcmpiA(a.driverPath, b.driverPath) == 0;
}

bool StartMachinePage(HWND page, CalibWizardState *state) {
  char folder[MAX_PATH];
  WizardDeviceFolder(state, folder);
  std::vector<MachineEntry> all;
  int32_t n = jPdeviceGetDirMachine(folder, NULL);
  if (n > 0) {
    all.resize((size_t)n);
    n = jPdeviceGetDirMachineEx(folder, all.data(), n);
    all.resize((size_t)(n > 0 ? n : 0));
  }
  MachinePageData *data = new MachinePageData;
  for (MachineEntry &entry : all)
    if (jPdeviceIsCalibratableMachine(&entry)) data->machines.push_back(entry);
  if (data->machines.empty()) {
    delete data;
    return false;
  }
  SetPropA(page, BRINDAK_DLG_PROP, data);
  int selected = 0;
  for (size_t i = 0; i < data->machines.size(); ++i) {
    SendDlgItemMessageA(page, IDC_CALIB_MACHINE, CB_ADDSTRING, 0, (LPARAM)data->machines[i].machineName);
    if (SameMachine(data->machines[i], state->machine)) selected = (int)i;
  }
  SendDlgItemMessageA(page, IDC_CALIB_MACHINE, CB_SETCURSEL, (WPARAM)selected, 0);
  ChooseMachine(page, state);
  return true;
}

void SetUpPort(HWND page, CalibWizardState *state) {
  int changed;
  if (state->programFolder[0] == '\\') {
    // A program folder on the network keeps the port settings beside the
    // tool's scratch files.
    char scratch[MAX_PATH];
    WizardPath(state, "tmp", "port.rgs", scratch);
    changed = jSplGetDevicePortNetworkDlg(page, state->device, state->port, scratch);
  } else {
    changed = jSplGetDevicePortDlg(page, state->device, state->port);
  }
  if (changed) ShowPort(page, state);
}

// ---------------------------------------------------------------------
// Page 2: the chart

void PrintChart(HWND page, CalibWizardState *state) {
  char path[MAX_PATH];
  WizardPath(state, "chart", "CalibrationColorChart.tif", path);
  switch (WizardPrintChart(state, page, path)) {
    case kChartBadImage:
      WizardMessage(page, "カラーチャートの印刷に失敗しました。\n正しい画像ファイルがありません。",
                    "カラーチャート印刷エラー", MB_ICONERROR | MB_OK);
      break;
    case kChartNotPrinted:
      WizardMessage(page, "カラーチャートの印刷に失敗しました。\n印刷処理が正常に行われませんでした。",
                    "カラーチャート印刷エラー", MB_ICONERROR | MB_OK);
      break;
    case kChartPrinted:
      WizardMessage(page,
                    "印刷データのスプール送信が正常に完了しました。\n-----\n印刷が完了しましたら、次の点をよくご確認ください。\n"
                    "1) 印字面に汚れや擦れ、抜けなどがないか\n2) 印字面はにじんでいないか\n"
                    "3) 適切な寸法で全体が印刷されているか\n"
                    "※一つでも不備があると正しくキャリブレーションを行うことができませんので、ご注意ください。",
                    "カラーチャート印刷", MB_ICONINFORMATION | MB_OK);
      break;
  }
}

void SaveLayoutFiles(HWND page, CalibWizardState *state) {
  char folder[MAX_PATH] = "";
  if (!FolderBrowseDialog(page, NULL, folder, sizeof folder, BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE,
                          "保存先フォルダを選択してください。") ||
      !folder[0]) {
    WizardMessage(page, "保存先フォルダを取得できませんでした。", "チャートデータの保存エラー", MB_ICONERROR | MB_OK);
    return;
  }
  int copied = 0;
  for (const char *ext : {".txt", ".pxf", ".txf"}) {
    char name[64], from[MAX_PATH], to[MAX_PATH];
    snprintf(name, sizeof name, "CalibrationColorChart%s", ext);
    WizardPath(state, "chart", name, from);
    const size_t length = strlen(folder);
    snprintf(to, sizeof to, "%s%s%s", folder, length && folder[length - 1] == '\\' ? "" : "\\", name);
    if (CopyFileA(from, to, FALSE)) ++copied;
  }
  if (copied)
    WizardMessage(page, "チャートデータの保存が完了しました。", "チャートデータの保存", MB_ICONINFORMATION | MB_OK);
  else
    WizardMessage(page, "チャートデータの保存に失敗しました。", "チャートデータの保存エラー", MB_ICONERROR | MB_OK);
}

// ---------------------------------------------------------------------
// Page 3: the measurement files

void Browse(HWND page, int edit) {
  char path[MAX_PATH] = "";
  GetDlgItemTextA(page, edit, path, sizeof path);
  char filter[] = "i1Profiler CGATS 分光 (*.txt)|*.txt|";
  if (jFilesOpen(page, 0, path, filter) >= 0) SetDlgItemTextA(page, edit, path);
}

// Arrow clicks move the limit by 10 within 50 ... 90; a typed number is
// taken over by the next click.
void StepLimit(HWND page, CalibWizardState *state, int delta) {
  BOOL read = FALSE;
  int value = (int)GetDlgItemInt(page, IDC_CALIB_LIMIT, &read, TRUE);
  if (!read) value = state->densityLimit;
  value += delta > 0 ? 10 : -10;
  value = value < 50 ? 50 : value > 90 ? 90 : value;
  state->densityLimit = value;
  SetDlgItemInt(page, IDC_CALIB_LIMIT, (UINT)value, TRUE);
}

// The file named in an edit, taken into field once its set count is the
// chart's; otherwise the file's message is shown.
bool TakeMeasurementFile(HWND page, int edit, char *field, size_t size, int expected, const char *which) {
  char path[MAX_PATH] = "";
  GetDlgItemTextA(page, edit, path, sizeof path);
  if (CgatsReadSets(path, NULL) != expected) {
    char text[512];
    snprintf(text, sizeof text,
             "%sデータファイルの読み込みに失敗しました。\nファイルが存在しないか、またはデータのフォーマットが正しくない"
             "可能性があります。",
             which);
    WizardMessage(page, text, "測定データ読み込みエラー", MB_ICONERROR | MB_OK);
    return false;
  }
  CopyTextField(field, size, path);
  return true;
}

void BuildCurves(HWND page, CalibWizardState *state) {
  if (!TakeMeasurementFile(page, IDC_CALIB_TARGET, state->targetPath, sizeof state->targetPath, state->expectedSets,
                           "目標") ||
      !TakeMeasurementFile(page, IDC_CALIB_CURRENT, state->currentPath, sizeof state->currentPath,
                           state->expectedSets, "現状"))
    return;
  CurveBuildInput input = {state->targetPath, state->currentPath, state->channelCount, state->expectedSets,
                           state->densityLimit};
  CorrectionCurveSet *curves = NULL;
  if (CurveBuildFromMeasurements(&input, &curves) != kCurveBuildOk) {
    WizardMessage(page, "キャリブレーションカーブの作成に失敗しました。", "キャリブレーションカーブ作成エラー",
                  MB_ICONERROR | MB_OK);
    return;
  }
  WizardDropCurves(state);
  state->curves = curves;
  PostMessageA(state->main, WM_COMMAND, IDC_CALIB_NEXT, 0);
}

// ---------------------------------------------------------------------
// Page 5: apply

const char *FileName(const char *path) {
  const char *name = path;
  for (const char *p = path; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

void ShowSummary(HWND page, const CalibWizardState *state) {
  char line[DEVICE_PATH_SIZE * 2 + 8];
  SetDlgItemTextA(page, IDC_CALIB_MACHINE, state->machine.machineName);
  snprintf(line, sizeof line, "%s [%s]", state->port, state->device);
  SetDlgItemTextA(page, IDC_CALIB_PORT, line);
  SetDlgItemTextA(page, IDC_CALIB_TARGET, FileName(state->targetPath));
  SetDlgItemTextA(page, IDC_CALIB_CURRENT, FileName(state->currentPath));
  SetDlgItemTextA(page, IDC_CALIB_TITLE, state->curves ? state->curves->title : "");
}

void ApplyCurves(HWND page, CalibWizardState *state) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char description[CURVE_TITLE_SIZE];
  WizardDescription(state, &now, description);
  if (WizardApplyCurves(state, description)) {
    WizardMessage(page, "出力機器にキャリブレーションデータの適用が完了しました。", "キャリブレーションデータの適用完了",
                  MB_ICONINFORMATION | MB_OK);
    SetDlgItemInt(page, IDC_CALIB_APPLIED, 1, FALSE);
  } else {
    WizardMessage(page, "出力機器にキャリブレーションデータを適用できませんでした。", "キャリブレーションデータの適用失敗",
                  MB_ICONERROR | MB_OK);
  }
}

bool Clicked(WPARAM wParam, int id) { return LOWORD(wParam) == id && HIWORD(wParam) == BN_CLICKED; }

}  // namespace

INT_PTR CALLBACK MachinePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result;
  if (PageCommonMessage(page, message, wParam, lParam, &result)) return result;
  CalibWizardState *state = WizardState(page);
  switch (message) {
    case WM_INITDIALOG:
      // Without a calibratable machine the page refuses itself, and with
      // it the wizard.
      if (!StartMachinePage(page, state)) DestroyWindow(page);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_CALIB_MACHINE && HIWORD(wParam) == CBN_SELCHANGE) ChooseMachine(page, state);
      if (Clicked(wParam, IDC_CALIB_PORT_SETUP)) SetUpPort(page, state);
      return TRUE;
    case WM_DESTROY:
      delete MachineData(page);
      RemovePropA(page, BRINDAK_DLG_PROP);
      return FALSE;
  }
  return FALSE;
}

INT_PTR CALLBACK ChartPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result;
  if (PageCommonMessage(page, message, wParam, lParam, &result)) return result;
  CalibWizardState *state = WizardState(page);
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && state) {
    if (Clicked(wParam, IDC_CALIB_MIRROR)) state->mirror = IsDlgButtonChecked(page, IDC_CALIB_MIRROR) == BST_CHECKED;
    if (Clicked(wParam, IDC_CALIB_PRINT)) PrintChart(page, state);
    if (Clicked(wParam, IDC_CALIB_SAVE_LAYOUT)) SaveLayoutFiles(page, state);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK MeasurePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  CalibWizardState *state = WizardState(page);
  // "Next" builds the curves first and moves on only when that succeeds.
  if (message == WM_COMMAND && state && Clicked(wParam, IDC_CALIB_NEXT)) {
    BuildCurves(page, state);
    return TRUE;
  }
  INT_PTR result;
  if (PageCommonMessage(page, message, wParam, lParam, &result)) return result;
  state = WizardState(page);
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(page, IDC_CALIB_LIMIT_SPIN, UDM_SETRANGE32, 0, 100);
      SetDlgItemInt(page, IDC_CALIB_LIMIT, (UINT)state->densityLimit, TRUE);
      return TRUE;
    case WM_COMMAND:
      if (Clicked(wParam, IDC_CALIB_TARGET_BROWSE)) Browse(page, IDC_CALIB_TARGET);
      if (Clicked(wParam, IDC_CALIB_CURRENT_BROWSE)) Browse(page, IDC_CALIB_CURRENT);
      return TRUE;
    case WM_NOTIFY: {
      NMHDR *head = (NMHDR *)lParam;
      if (head->idFrom == IDC_CALIB_LIMIT_SPIN && head->code == UDN_DELTAPOS) {
        StepLimit(page, state, ((NMUPDOWN *)lParam)->iDelta);
        SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);  // the control keeps no position of its own
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

INT_PTR CALLBACK ApplyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  CalibWizardState *state = WizardState(page);
  if (message == WM_COMMAND && state) {
    if (Clicked(wParam, IDC_CALIB_BACK)) SetDlgItemInt(page, IDC_CALIB_APPLIED, 0, FALSE);
    if (Clicked(wParam, IDC_CALIB_FINISH) && GetDlgItemInt(page, IDC_CALIB_APPLIED, NULL, FALSE) == 0 &&
        WizardMessage(page, "キャリブレーションデータの適用は完了していません。\n適用せずに終了しますか？", "完了確認",
                      MB_ICONWARNING | MB_YESNO) != IDYES)
      return TRUE;
    if (Clicked(wParam, IDC_CALIB_APPLY)) {
      ApplyCurves(page, state);
      return TRUE;
    }
  }
  INT_PTR result;
  if (PageCommonMessage(page, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemInt(page, IDC_CALIB_APPLIED, 0, FALSE);
      return TRUE;
    case WM_SHOWWINDOW:
      if (wParam) {
        SetDlgItemInt(page, IDC_CALIB_APPLIED, 0, FALSE);
        ShowSummary(page, WizardState(page));
      }
      return FALSE;
  }
  return FALSE;
}
