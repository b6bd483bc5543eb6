// The screening dialog SCRNDLG: dot shape, resolution, ruling, the four
// screen angles, the tone curve (with the tone-curve editor Kurvane behind
// ">>"), antialiasing and the plate depth, edited on a copy of the settings.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "quorvel_internal.h"
#include "quorvel_rc.h"
#include "screening.h"
#include "scoped_handle.h"
#include "dialog_base.h"
#include "dialog_fields.h"
#include "text_field.h"

namespace {

// Edits the screening settings on a working copy and hands them back only after OK with values
// that pass the checks. ScreenDialog makes the copy and runs ScreenDialogBox, which fills the
// controls through Show and passes commands to the helpers. A chosen tone curve goes into the copy
// at once through ToneChosen, while the other fields are read together in Accept. The list of
// curve paths runs parallel to the combo box and must be rebuilt together with it.
struct ScreenDialogState {
  SeparatorSettings *settings;
  ScreeningSettings copy;
  std::vector<std::string> curves;  // full paths of the list's entries after the first
};

// Where the dialog was, and its size, when it last closed in this run.
DialogPlace gScreenDialogPlace = {false, {0, 0}, true, {0, 0}};

const int kAngleIds[4] = {IDC_SCRN_ANGLE_C, IDC_SCRN_ANGLE_M, IDC_SCRN_ANGLE_Y, IDC_SCRN_ANGLE_K};

// Runs at the start and at each drop-down, so curve files saved by the editor meanwhile turn up.
// Entry 0 means no curve and entry n belongs to curves[n - 1], which relies on the entries
// standing in the order they are added. The copy's path is read here but not changed.
void FillToneList(HWND dialog, ScreenDialogState *s) {
  HWND list = GetDlgItem(dialog, IDC_SCRN_TONE);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  s->curves.clear();
  ComboAdd(list, Tr("使用しない"));
  const std::string pattern = std::string(s->settings->toneCurveFolder) + "\\*.tc";
  WIN32_FIND_DATAA found;
  ScopedFind search(FindFirstFileA(pattern.c_str(), &found));
  int selected = 0;
  if (search) {
    // Stops at 100 curves. The continue below jumps to the loop's condition, so the search still
    // moves on past a folder.
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      s->curves.push_back(std::string(s->settings->toneCurveFolder) + "\\" + found.cFileName);
      ComboAdd(list, found.cFileName);
      // The size after the push is the entry's index in the combo box, since entry 0 is already
      // taken. Paths are compared without regard to case, as file names are.
      if (lstrcmpiA(s->curves.back().c_str(), s->copy.toneCurvePath) == 0) selected = (int)s->curves.size();
    } while (s->curves.size() < 100 && FindNextFileA(search.get(), &found));
  }
  ComboSelect(list, selected);
}

void Show(HWND dialog, ScreenDialogState *s) {
  const ScreeningSettings &c = s->copy;
  HWND styles = GetDlgItem(dialog, IDC_SCRN_STYLE);
  for (int i = 0; i < DOT_SHAPE_COUNT; ++i) ComboAdd(styles, DotShapeName(i));
  // A stored style outside 0 to 7 is shown as the first shape.
  ComboSelect(styles, c.style >= 0 && c.style < 8 ? c.style : 0);
  // These ranges bound the spin controls; a typed number is judged by ScreenSettingsRefusal, which
  // takes resolutions up to 4800.
  SendDlgItemMessageA(dialog, IDC_SCRN_DPI_SPIN, UDM_SETRANGE32, 32, 2880);
  SendDlgItemMessageA(dialog, IDC_SCRN_LINES_SPIN, UDM_SETRANGE32, 8, 720);
  FieldSetInt(dialog, IDC_SCRN_DPI, c.resolution);
  FieldSetInt(dialog, IDC_SCRN_LINES, c.lines);
  CheckSet(dialog, IDC_SCRN_ALIAS, c.antialias != 0);
  RadioSet(dialog, IDC_SCRN_1BIT, IDC_SCRN_8BIT, c.bits == 8 ? IDC_SCRN_8BIT - IDC_SCRN_1BIT : 0);
  // One decimal is shown and Accept reads the field back, so a stored 18.43 becomes 18.4 on OK.
  for (int i = 0; i < 4; ++i) FieldSetReal(dialog, kAngleIds[i], c.angles[i], "%.1f");
  FillToneList(dialog, s);
}

void ToneChosen(HWND dialog, ScreenDialogState *s) {
  const int index = ComboSelected(GetDlgItem(dialog, IDC_SCRN_TONE));
  // Covers both the first entry and no selection at all.
  if (index <= 0 || index > (int)s->curves.size())
    s->copy.toneCurvePath[0] = '\0';
  else
    CopyTextField(s->copy.toneCurvePath, sizeof s->copy.toneCurvePath, s->curves[(size_t)index - 1].c_str());
}

// Opens the curve now chosen in the dialog, which need not be the one in the settings yet.
void StartEditor(HWND dialog, ScreenDialogState *s) {
  const std::string program = KurvaneProgram(s->settings->toneCurveFolder);
  std::string line = KurvaneCommandLine(s->settings->toneCurveFolder, s->copy.toneCurvePath);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  // The command line is passed as a writable buffer, which the call's signature demands. The
  // dialog does not wait for the editor: closing both handles merely gives up access to it and
  // leaves it running.
  if (CreateProcessA(program.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &start, &process)) {
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return;
  }
  MessageBoxA(dialog, Tr("トーンカーブエディタ を起動できません。"), Tr("トーンカーブ編集"), MB_OK | MB_ICONERROR);
}

// The numbers are read from the first nine characters of their edits.
const int kNumberChars = 9;

// Overwrites the copy before checking it. That does no harm on a refusal, because the dialog stays
// open and the next OK reads the fields again, while the settings themselves are not touched here.
bool Accept(HWND dialog, ScreenDialogState *s) {
  ScreeningSettings &c = s->copy;
  const int style = ComboSelected(GetDlgItem(dialog, IDC_SCRN_STYLE));
  c.style = style >= 0 ? style : 0;
  c.resolution = FieldReadSigned(dialog, IDC_SCRN_DPI, kNumberChars);
  c.lines = FieldReadSigned(dialog, IDC_SCRN_LINES, kNumberChars);
  CheckRead(dialog, IDC_SCRN_ALIAS, &c.antialias);
  c.bits = CheckGet(dialog, IDC_SCRN_8BIT) ? 8 : 1;
  for (int i = 0; i < 4; ++i)
    c.angles[i] = ScreenAngleNormalise((float)atof(FieldString(dialog, kAngleIds[i], kNumberChars + 1).c_str()));
  const char *refusal = ScreenSettingsRefusal(c.resolution, c.lines);
  if (refusal) {
    MessageBoxA(dialog, Tr(refusal), QUORVEL_NAME, MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

class ScreenDialogBox : public DialogBase {
 public:
  explicit ScreenDialogBox(ScreenDialogState *s) : DialogBase(&gScreenDialogPlace, IDCANCEL, kDialogAsTemplate), s_(s) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    Show(dialog, s_);
    return TRUE;
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    if (id == IDC_SCRN_TONE) {
      // The refill selects the entry again from the path in the copy, so the choice survives it.
      if (code == CBN_DROPDOWN) FillToneList(dialog, s_);
      if (code == CBN_SELCHANGE) ToneChosen(dialog, s_);
      return true;
    }
    if (id != IDC_SCRN_TONE_EDIT) return false;
    StartEditor(dialog, s_);
    return true;
  }
  void OnOk(HWND dialog) override {
    if (Accept(dialog, s_)) Close(dialog, IDOK);
  }

 private:
  ScreenDialogState *s_;
};

}  // namespace

float ScreenAngleNormalise(float angle) {
  // Written as a negation so that NaN, for which both comparisons are false, also gives 0. The
  // bound keeps the cast to int in range.
  if (!(angle > -1e9f && angle < 1e9f)) return 0;
  // Whole turns are dropped and the sign stays: 370 gives 10 and -725 gives -5.
  return angle - 360.0f * (float)((int)angle / 360);
}

// The cell must span 4 to 128 dots: resolution / lines compared unrounded.
const char *ScreenSettingsRefusal(int resolution, int lines) {
  // At 1440 dpi, 12 lines pass (1536) and 11 are refused (1408); at the other end 360 lines pass
  // and 361 do not. The 64-bit products cannot overflow. Zero lines fail here for any positive
  // resolution, and zero for both fails at the last test.
  if ((int64_t)lines * 128 < resolution) return "解像度に対して線数の値が小さすぎます。";
  if ((int64_t)lines * 4 > resolution) return "解像度に対して線数の値が大きすぎます。";
  if (resolution < 32 || resolution > 4800) return "解像度の値が設定範囲をこえています。";
  return NULL;
}

std::string KurvaneProgram(const char *toneCurveFolder) {
  return std::string(toneCurveFolder ? toneCurveFolder : "") + "\\Kurvane.exe";
}

std::string KurvaneCommandLine(const char *toneCurveFolder, const char *toneCurvePath) {
  return "\"" + KurvaneProgram(toneCurveFolder) + "\" \"" + (toneCurvePath ? toneCurvePath : "") + "\"";
}

INT_PTR ScreenDialog(HWND owner, SeparatorSettings *settings) {
  if (!settings) return 0;
  ScreenDialogState state;
  state.settings = settings;
  state.copy = settings->screening;
  ScreenDialogBox box(&state);
  INT_PTR result = box.RunModal(QuorvelInstance(), Tr("SCRNDLG"), owner);
  if (result == IDOK) settings->screening = state.copy;
  // 1 after OK, -1 when the dialog reports failure, 0 for any other end.
  return result == IDOK ? 1 : result == -1 ? -1 : 0;
}
