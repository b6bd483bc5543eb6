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

#include <new>
#include <vector>

#include "brindak_rc.h"
#include "brindak_wizard.h"
#include "folder_browse.h"
#include "spool.h"
#include "text_field.h"
#include "dialog_fields.h"
#include "window_layer.h"

namespace {

// ---------------------------------------------------------------------
// Page 1: the output machine

struct MachinePageData {
  std::vector<MachineEntry> machines;  // the calibratable ones
};

// A page window carries two pointers: this property holds the machine page's own list, while
// WizardPage::OnInit puts the wizard state under another one.
const WindowSlot kDataSlot = WindowSlot::Property(BRINDAK_DLG_PROP);

MachinePageData *MachineData(HWND page) { return WindowState<MachinePageData>(page, kDataSlot); }

// An empty port or device is shown as "--", so a machine with neither reads " -- [--]". It is
// called after each change of machine or port, since the line doesn't follow the state by itself.
void ShowPort(HWND page, const CalibWizardState *state) {
  char line[DEVICE_PATH_SIZE * 2 + 8];
  snprintf(line, sizeof line, " %s [%s]", state->port[0] ? state->port : "--", state->device[0] ? state->device : "--");
  FieldSetText(page, IDC_CALIB_PORT, line);
}

// The combo's row number is used directly as an index into data->machines, so the rows must stay
// in the order in which StartMachinePage added them. No selection gives a negative index and
// changes nothing.
void ChooseMachine(HWND page, CalibWizardState *state) {
  MachinePageData *data = MachineData(page);
  const int index = ComboSelected(GetDlgItem(page, IDC_CALIB_MACHINE));
  if (!data || index < 0 || (size_t)index >= data->machines.size()) return;
  if (WizardSelectMachine(state, &data->machines[(size_t)index])) ShowPort(page, state);
}

// Windows file names ignore case, so the driver path is compared that way, while the machine name
// must match exactly.
bool SameMachine(const MachineEntry &a, const MachineEntry &b) {
  return a.modelIndex == b.modelIndex && strcmp(a.machineName, b.machineName) == 0 &&
         lstrcmpiA(a.driverPath, b.driverPath) == 0;
}

bool StartMachinePage(HWND page, CalibWizardState *state) {
  char folder[MAX_PATH];
  WizardDeviceFolder(state, folder);
  std::vector<MachineEntry> all;
  // The call without a buffer only gives the count. The second call fills the entries and may
  // return fewer, so the vector is cut to that number: 7 announced and 5 delivered leaves 5, and a
  // negative result leaves none.
  int32_t n = jPdeviceGetDirMachine(folder, NULL);
  if (n > 0) {
    all.resize((size_t)n);
    n = jPdeviceGetDirMachineEx(folder, all.data(), n);
    all.resize((size_t)(n > 0 ? n : 0));
  }
  MachinePageData *data = new MachinePageData;
  for (MachineEntry &entry : all)
    if (jPdeviceIsCalibratableMachine(&entry)) data->machines.push_back(entry);
  // The list isn't attached to the window yet, so it must be deleted here. Returning false makes
  // OnInit close the page, and CreatePages then fails.
  if (data->machines.empty()) {
    delete data;
    return false;
  }
  // From here on the window owns the list, and WM_DESTROY frees it. It must be attached before
  // ChooseMachine below, which looks it up through the window.
  WindowStateSet(page, kDataSlot, data);
  HWND list = GetDlgItem(page, IDC_CALIB_MACHINE);
  // Row 0 is preselected unless an entry matches the machine already in the state.
  int selected = 0;
  for (size_t i = 0; i < data->machines.size(); ++i) {
    ComboAdd(list, data->machines[i].machineName);
    if (SameMachine(data->machines[i], state->machine)) selected = (int)i;
  }
  ComboSelect(list, selected);
  // A combo box sends no CBN_SELCHANGE when its row is set by code, so the choice is carried out
  // by hand. Without this, the state would have no port or channel count for the row displayed.
  ChooseMachine(page, state);
  return true;
}

void SetUpPort(HWND page, CalibWizardState *state) {
  int changed;
  // Only the first character decides: a path such as \\server\share goes this way, one beginning
  // with a drive letter takes the plain dialog.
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
  // A bad image is found before the machine is opened, so nothing has been sent in that case.
  // kChartNotPrinted covers every later step, from opening the machine to ending the document.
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
      // Success means that the page and the document were ended without an error. It says nothing
      // about the paper, which the user is therefore asked to check.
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
  // A false result and an empty folder name end in the same message, and nothing is copied.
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
    // The root of a drive already ends in a backslash: "D:\" gives "D:\CalibrationColorChart.txt",
    // while "D:\Data" gets one added before the name.
    snprintf(to, sizeof to, "%s%s%s", folder, length && folder[length - 1] == '\\' ? "" : "\\", name);
    // FALSE lets the copy replace a file of the same name in the chosen folder.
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
  // The edit's present text is handed to the file dialog as its starting value, and the edit is
  // rewritten only when the dialog returns zero or more.
  FieldText(page, edit, path, sizeof path);
  char filter[] = "i1Profiler CGATS 分光 (*.txt)|*.txt|";
  if (jFilesOpen(page, 0, path, filter) >= 0) FieldSetText(page, edit, path);
}

// Arrow clicks move the limit by 10 within 50 ... 90; a typed number is
// taken over by the next click.
void StepLimit(HWND page, CalibWizardState *state, int delta) {
  BOOL read = FALSE;
  int value = (int)GetDlgItemInt(page, IDC_CALIB_LIMIT, &read, TRUE);  // "no number" told apart from 0
  // Empty or non-numeric text leaves read FALSE, and the step then starts from the last limit kept
  // in the state.
  if (!read) value = state->densityLimit;
  // Only the sign of delta counts, not its size. A typed 80 and a down click give 70; a typed 200
  // and a down click give 190, which is cut to 90; a typed -5 and an up click give 5, raised to
  // 50.
  value += delta > 0 ? 10 : -10;
  value = value < 50 ? 50 : value > 90 ? 90 : value;
  state->densityLimit = value;
  FieldSetInt(page, IDC_CALIB_LIMIT, value);
}

// The file named in an edit, taken into field once its set count is the
// chart's; otherwise the file's message is shown.
bool TakeMeasurementFile(HWND page, int edit, char *field, size_t size, int expected, const char *which) {
  char path[MAX_PATH] = "";
  FieldText(page, edit, path, sizeof path);
  // NULL asks for no readings, as only the number of sets matters here. More sets than expected
  // are refused just like fewer, and so is an unreadable file. On refusal, field keeps its earlier
  // path.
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

// The target file is checked first and the current one only if it passes, so one click shows at
// most one file message. When the second check fails, the new target path has already been stored
// in the state.
void BuildCurves(HWND page, CalibWizardState *state) {
  if (!TakeMeasurementFile(page, IDC_CALIB_TARGET, state->targetPath, sizeof state->targetPath, state->expectedSets,
                           "目標") ||
      !TakeMeasurementFile(page, IDC_CALIB_CURRENT, state->currentPath, sizeof state->currentPath,
                           state->expectedSets, "現状"))
    return;
  // The input takes its paths from the state, so both files must have been accepted before it is
  // filled.
  CurveBuildInput input = {state->targetPath, state->currentPath, state->channelCount, state->expectedSets,
                           state->densityLimit};
  CorrectionCurveSet *curves = NULL;
  if (CurveBuildFromMeasurements(&input, &curves) != kCurveBuildOk) {
    WizardMessage(page, "キャリブレーションカーブの作成に失敗しました。", "キャリブレーションカーブ作成エラー",
                  MB_ICONERROR | MB_OK);
    return;
  }
  // The old curves are dropped only now, so a failed build leaves them as they were. After this
  // the state owns the new set.
  WizardDropCurves(state);
  state->curves = curves;
  // Before has held back the ordinary "Next", so the move is posted from here. PageCommand in the
  // main window then advances the page.
  PostMessageA(state->main, WM_COMMAND, IDC_CALIB_NEXT, 0);
}

// ---------------------------------------------------------------------
// Page 5: apply

const char *FileName(const char *path) {
  // CharNextA steps over whole characters. In Shift-JIS the second byte of a character can have
  // the value of a backslash, and a bytewise search would cut the name there. "C:\data\target.txt"
  // gives "target.txt", and a path without a separator is returned whole.
  const char *name = path;
  for (const char *p = path; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

void ShowSummary(HWND page, const CalibWizardState *state) {
  char line[DEVICE_PATH_SIZE * 2 + 8];
  FieldSetText(page, IDC_CALIB_MACHINE, state->machine.machineName);
  snprintf(line, sizeof line, "%s [%s]", state->port, state->device);
  FieldSetText(page, IDC_CALIB_PORT, line);
  FieldSetText(page, IDC_CALIB_TARGET, FileName(state->targetPath));
  FieldSetText(page, IDC_CALIB_CURRENT, FileName(state->currentPath));
  // The title is read through the curve set, which may be absent; the field is then emptied.
  FieldSetText(page, IDC_CALIB_TITLE, state->curves ? state->curves->title : "");
}

void ApplyCurves(HWND page, CalibWizardState *state) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char description[CURVE_TITLE_SIZE];
  WizardDescription(state, &now, description);
  if (WizardApplyCurves(state, description)) {
    WizardMessage(page, "出力機器にキャリブレーションデータの適用が完了しました。", "キャリブレーションデータの適用完了",
                  MB_ICONINFORMATION | MB_OK);
    // This control is the only record that the curves were applied. "Finish" reads it, and going
    // back or showing the page again resets it. A failed attempt leaves it unchanged.
    FieldSetInt(page, IDC_CALIB_APPLIED, 1);
  } else {
    WizardMessage(page, "出力機器にキャリブレーションデータを適用できませんでした。", "キャリブレーションデータの適用失敗",
                  MB_ICONERROR | MB_OK);
  }
}

// ---------------------------------------------------------------------
// The pages

class MachinePage : public WizardPage {
 protected:
  // Without a calibratable machine the page refuses itself, and with it
  // the wizard.
  bool Start(HWND page) override { return StartMachinePage(page, state()); }
  bool Command(HWND page, WORD id, WORD code) override {
    if (id == IDC_CALIB_MACHINE && code == CBN_SELCHANGE) ChooseMachine(page, state());
    if (id == IDC_CALIB_PORT_SETUP && code == BN_CLICKED) SetUpPort(page, state());
    return true;
  }
  bool Message(HWND page, UINT message, WPARAM, LPARAM, INT_PTR *) override {
    // The list goes with the page window. Taking it out of the slot first means that no later
    // lookup finds the deleted data.
    if (message == WM_DESTROY) delete (MachinePageData *)WindowStateTake(page, kDataSlot);
    return false;
  }
};

class ChartPage : public WizardPage {
 protected:
  bool Command(HWND page, WORD id, WORD code) override {
    if (code != BN_CLICKED) return true;
    // The check box is copied to the state at each click and used by the next print. There the
    // mirror swaps the left and right edges: a chart 200 mm wide is placed from 200 to 0 instead
    // of from 0 to 200.
    if (id == IDC_CALIB_MIRROR) state()->mirror = CheckGet(page, IDC_CALIB_MIRROR);
    if (id == IDC_CALIB_PRINT) PrintChart(page, state());
    if (id == IDC_CALIB_SAVE_LAYOUT) SaveLayoutFiles(page, state());
    return true;
  }
};

class MeasurePage : public WizardPage {
 protected:
  bool Start(HWND page) override {
    // With the smaller number first, the up arrow gives a positive iDelta, which StepLimit relies
    // on. The real limits of 50 and 90 are kept there, not by this range.
    SendDlgItemMessageA(page, IDC_CALIB_LIMIT_SPIN, UDM_SETRANGE32, 0, 100);
    FieldSetInt(page, IDC_CALIB_LIMIT, state()->densityLimit);
    return true;
  }
  // "Next" builds the curves first and moves on only when that succeeds.
  bool Before(HWND page, WORD id, WORD code) override {
    if (id != IDC_CALIB_NEXT || code != BN_CLICKED) return false;
    BuildCurves(page, state());
    // True even when the build failed: it stops OnCommand from posting its own "Next", which would
    // move on without curves or, after a success, move twice.
    return true;
  }
  bool Command(HWND page, WORD id, WORD code) override {
    if (id == IDC_CALIB_TARGET_BROWSE && code == BN_CLICKED) Browse(page, IDC_CALIB_TARGET);
    if (id == IDC_CALIB_CURRENT_BROWSE && code == BN_CLICKED) Browse(page, IDC_CALIB_CURRENT);
    return true;
  }
  bool OnNotify(HWND page, const NMHDR *head) override {
    // The notification comes before the control changes its position, so the step can be taken
    // over here and the control's own change refused.
    if (head->idFrom != IDC_CALIB_LIMIT_SPIN || head->code != UDN_DELTAPOS) return false;
    StepLimit(page, state(), ((const NMUPDOWN *)head)->iDelta);
    SetDialogResult(page, TRUE);  // the control keeps no position of its own
    return true;
  }
};

class ApplyPage : public WizardPage {
 protected:
  bool Start(HWND page) override {
    FieldSetInt(page, IDC_CALIB_APPLIED, 0);
    return true;
  }
  bool Before(HWND page, WORD id, WORD code) override {
    if (code != BN_CLICKED) return false;
    // Going back leads to the curve page, where the curves can be edited, so an earlier apply no
    // longer counts. The function still returns false for this button, and OnCommand posts the
    // move.
    if (id == IDC_CALIB_BACK) FieldSetInt(page, IDC_CALIB_APPLIED, 0);
    // The question appears only while the flag is 0. Answering No swallows the click and the
    // wizard stays open; Yes, or a flag of 1, falls through to the ordinary "Finish" command.
    if (id == IDC_CALIB_FINISH && FieldReadUnsigned(page, IDC_CALIB_APPLIED) == 0 &&
        WizardMessage(page, "キャリブレーションデータの適用は完了していません。\n適用せずに終了しますか？", "完了確認",
                      MB_ICONWARNING | MB_YESNO) != IDYES)
      return true;
    if (id != IDC_CALIB_APPLY) return false;
    ApplyCurves(page, state());
    return true;
  }
  bool Message(HWND page, UINT message, WPARAM wParam, LPARAM, INT_PTR *) override {
    // Start runs once, when all pages are created and no file or curve has been chosen yet. The
    // summary is therefore filled each time the page appears; a nonzero wParam means that it is
    // being shown, not hidden.
    if (message == WM_SHOWWINDOW && wParam) {
      FieldSetInt(page, IDC_CALIB_APPLIED, 0);
      ShowSummary(page, state());
    }
    return false;
  }
};

}  // namespace

// The makers return NULL when memory runs out, which CreatePages checks. The objects belong to the
// state's pageObjects and are deleted by FreeState.
WizardPage *NewMachinePage() { return new (std::nothrow) MachinePage; }
WizardPage *NewChartPage() { return new (std::nothrow) ChartPage; }
WizardPage *NewMeasurePage() { return new (std::nothrow) MeasurePage; }
WizardPage *NewApplyPage() { return new (std::nothrow) ApplyPage; }
