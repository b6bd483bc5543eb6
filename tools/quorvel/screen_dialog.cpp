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
#include "text_field.h"

namespace {

struct ScreenDialogState {
  SeparatorSettings *settings;
  ScreeningSettings copy;
  std::vector<std::string> curves;  // full paths of the list's entries after the first
};

// Where the dialog was when it last closed in this run.
RECT gScreenDialogRect = {0, 0, 0, 0};

const int kAngleIds[4] = {IDC_SCRN_ANGLE_C, IDC_SCRN_ANGLE_M, IDC_SCRN_ANGLE_Y, IDC_SCRN_ANGLE_K};

void FillToneList(HWND dialog, ScreenDialogState *s) {
  HWND list = GetDlgItem(dialog, IDC_SCRN_TONE);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  s->curves.clear();
  SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)Tr("使用しない"));
  const std::string pattern = std::string(s->settings->toneCurveFolder) + "\\*.tc";
  WIN32_FIND_DATAA found;
  ScopedFind search(FindFirstFileA(pattern.c_str(), &found));
  int selected = 0;
  if (search) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      s->curves.push_back(std::string(s->settings->toneCurveFolder) + "\\" + found.cFileName);
      SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)found.cFileName);
      if (lstrcmpiA(s->curves.back().c_str(), s->copy.toneCurvePath) == 0) selected = (int)s->curves.size();
    } while (s->curves.size() < 100 && FindNextFileA(search.get(), &found));
  }
  SendMessageA(list, CB_SETCURSEL, (WPARAM)selected, 0);
}

void Show(HWND dialog, ScreenDialogState *s) {
  const ScreeningSettings &c = s->copy;
  for (int i = 0; i < DOT_SHAPE_COUNT; ++i)
    SendDlgItemMessageA(dialog, IDC_SCRN_STYLE, CB_ADDSTRING, 0, (LPARAM)DotShapeName(i));
  SendDlgItemMessageA(dialog, IDC_SCRN_STYLE, CB_SETCURSEL, (WPARAM)(c.style >= 0 && c.style < 8 ? c.style : 0), 0);
  SendDlgItemMessageA(dialog, IDC_SCRN_DPI_SPIN, UDM_SETRANGE32, 32, 2880);
  SendDlgItemMessageA(dialog, IDC_SCRN_LINES_SPIN, UDM_SETRANGE32, 8, 720);
  SetDlgItemInt(dialog, IDC_SCRN_DPI, (UINT)c.resolution, TRUE);
  SetDlgItemInt(dialog, IDC_SCRN_LINES, (UINT)c.lines, TRUE);
  CheckDlgButton(dialog, IDC_SCRN_ALIAS, c.antialias ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(dialog, IDC_SCRN_1BIT, IDC_SCRN_8BIT, c.bits == 8 ? IDC_SCRN_8BIT : IDC_SCRN_1BIT);
  for (int i = 0; i < 4; ++i) {
    char text[32];
    snprintf(text, sizeof text, "%.1f", c.angles[i]);
    SetDlgItemTextA(dialog, kAngleIds[i], text);
  }
  FillToneList(dialog, s);
}

void ToneChosen(HWND dialog, ScreenDialogState *s) {
  const int index = (int)SendDlgItemMessageA(dialog, IDC_SCRN_TONE, CB_GETCURSEL, 0, 0);
  if (index <= 0 || index > (int)s->curves.size())
    s->copy.toneCurvePath[0] = '\0';
  else
    CopyTextField(s->copy.toneCurvePath, sizeof s->copy.toneCurvePath, s->curves[(size_t)index - 1].c_str());
}

void StartEditor(HWND dialog, ScreenDialogState *s) {
  const std::string program = KurvaneProgram(s->settings->toneCurveFolder);
  std::string line = KurvaneCommandLine(s->settings->toneCurveFolder, s->copy.toneCurvePath);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (CreateProcessA(program.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &start, &process)) {
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return;
  }
  MessageBoxA(dialog, Tr("トーンカーブエディタ を起動できません。"), Tr("トーンカーブ編集"), MB_OK | MB_ICONERROR);
}

int ReadInt(HWND dialog, int id) {
  char text[10] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return atoi(text);
}

bool Accept(HWND dialog, ScreenDialogState *s) {
  ScreeningSettings &c = s->copy;
  const int style = (int)SendDlgItemMessageA(dialog, IDC_SCRN_STYLE, CB_GETCURSEL, 0, 0);
  c.style = style >= 0 ? style : 0;
  c.resolution = ReadInt(dialog, IDC_SCRN_DPI);
  c.lines = ReadInt(dialog, IDC_SCRN_LINES);
  c.antialias = IsDlgButtonChecked(dialog, IDC_SCRN_ALIAS) == BST_CHECKED ? 1 : 0;
  c.bits = IsDlgButtonChecked(dialog, IDC_SCRN_8BIT) == BST_CHECKED ? 8 : 1;
  for (int i = 0; i < 4; ++i) {
    char text[10] = "";
    GetDlgItemTextA(dialog, kAngleIds[i], text, sizeof text);
    c.angles[i] = ScreenAngleNormalise((float)atof(text));
  }
  const char *refusal = ScreenSettingsRefusal(c.resolution, c.lines);
  if (refusal) {
    MessageBoxA(dialog, Tr(refusal), QUORVEL_NAME, MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

void Close(HWND dialog, INT_PTR result) {
  GetWindowRect(dialog, &gScreenDialogRect);
  EndDialog(dialog, result);
}

INT_PTR CALLBACK ScreenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ScreenDialogState *s = (ScreenDialogState *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      Show(dialog, (ScreenDialogState *)lParam);
      if (gScreenDialogRect.right > gScreenDialogRect.left)
        MoveWindow(dialog, gScreenDialogRect.left, gScreenDialogRect.top, gScreenDialogRect.right - gScreenDialogRect.left,
                   gScreenDialogRect.bottom - gScreenDialogRect.top, FALSE);
      return TRUE;
    case WM_COMMAND:
      if (!s) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_SCRN_TONE:
          if (HIWORD(wParam) == CBN_DROPDOWN) FillToneList(dialog, s);
          if (HIWORD(wParam) == CBN_SELCHANGE) ToneChosen(dialog, s);
          return TRUE;
        case IDC_SCRN_TONE_EDIT: StartEditor(dialog, s); return TRUE;
        case IDOK:
          if (Accept(dialog, s)) Close(dialog, IDOK);
          return TRUE;
        case IDCANCEL: Close(dialog, IDCANCEL); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

float ScreenAngleNormalise(float angle) {
  if (!(angle > -1e9f && angle < 1e9f)) return 0;
  return angle - 360.0f * (float)((int)angle / 360);
}

// The cell must span 4 to 128 dots: resolution / lines compared unrounded.
const char *ScreenSettingsRefusal(int resolution, int lines) {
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
  INT_PTR result = DialogBoxParamA(QuorvelInstance(), Tr("SCRNDLG"), owner, ScreenDialogProc, (LPARAM)&state);
  if (result == IDOK) settings->screening = state.copy;
  return result == IDOK ? 1 : result == -1 ? -1 : 0;
}
