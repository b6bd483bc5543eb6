// Kurvane: the tone-curve editor that the separation tool starts as
// "Kurvane.exe "<tone-curve path>"". One dialog edits the 17 levels of each
// channel of the file (or of a new file "tone.tc" beside the program when
// the path is empty), shows the curve and saves the file.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "command_args.h"
#include "dialog_base.h"
#include "dialog_fields.h"
#include "kurvane_rc.h"
#include "text_field.h"
#include "tone_curve_file.h"

namespace {

struct Editor {
  char path[MAX_PATH] = "";
  ToneCurveFile curves = {};
  int channel = 0;
};

Editor gEditor;  // the one dialog's state; the user-interface thread only

void Identity(ToneCurveFile *curves, int c) {
  for (int k = 0; k < TONE_FILE_POINTS; ++k) curves->value[c][k] = k < 16 ? k * 256 : 4080;
}

void ShowChannel(HWND dialog) {
  for (int k = 0; k < TONE_FILE_POINTS; ++k) {
    const int v = gEditor.curves.value[gEditor.channel][k];
    FieldSetText(dialog, IDC_VALUE_FIRST + k, v == TONE_FILE_NO_POINT ? "+" : std::to_string(v).c_str());
  }
  InvalidateRect(GetDlgItem(dialog, IDC_PREVIEW), NULL, TRUE);
}

void TakeChannel(HWND dialog) {
  for (int k = 0; k < TONE_FILE_POINTS; ++k) {
    char text[16] = "";
    FieldText(dialog, IDC_VALUE_FIRST + k, text, sizeof text);
    const char *p = text;
    while (*p == ' ') ++p;
    int v = *p == '+' ? TONE_FILE_NO_POINT : atoi(p);
    if (v != TONE_FILE_NO_POINT) v = v < 0 ? 0 : v > 4080 ? 4080 : v;
    gEditor.curves.value[gEditor.channel][k] = v;
  }
}

void DrawPreview(const DRAWITEMSTRUCT *draw) {
  const RECT r = draw->rcItem;
  FillRect(draw->hDC, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  FrameRect(draw->hDC, &r, (HBRUSH)GetStockObject(GRAY_BRUSH));
  static const COLORREF kColours[4] = {RGB(0, 160, 220), RGB(220, 0, 140), RGB(200, 180, 0), RGB(0, 0, 0)};
  const int w = r.right - r.left - 8, h = r.bottom - r.top - 8;
  HPEN pen = CreatePen(PS_SOLID, 2, kColours[gEditor.channel]);
  HGDIOBJ old = SelectObject(draw->hDC, pen);
  bool started = false;
  for (int k = 0; k < TONE_FILE_POINTS; ++k) {
    const int v = gEditor.curves.value[gEditor.channel][k];
    if (v == TONE_FILE_NO_POINT) continue;
    const int x = r.left + 4 + ToneFileInput(k) * w / 255, y = r.bottom - 4 - v * h / 4080;
    if (started) LineTo(draw->hDC, x, y);
    else MoveToEx(draw->hDC, x, y, NULL);
    started = true;
    Rectangle(draw->hDC, x - 2, y - 2, x + 3, y + 3);
    MoveToEx(draw->hDC, x, y, NULL);
  }
  SelectObject(draw->hDC, old);
  DeleteObject(pen);
}

class EditorDialog : public DialogBase {
 public:
  EditorDialog() : DialogBase(nullptr, 0, kDialogAsTemplate) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    static const char *const kChannels[4] = {"C", "M", "Y", "K"};
    ComboFill(GetDlgItem(dialog, IDC_CHANNEL), kChannels, 4, 0);
    FieldSetText(dialog, IDC_PATH, gEditor.path);
    ShowChannel(dialog);
    return TRUE;
  }
  bool OnMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) override {
    if (message != WM_DRAWITEM || wParam != IDC_PREVIEW) return false;
    DrawPreview((const DRAWITEMSTRUCT *)lParam);
    return true;
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    if (id == IDC_CHANNEL && code == CBN_SELCHANGE) {
      TakeChannel(dialog);
      const int c = ComboSelected(GetDlgItem(dialog, IDC_CHANNEL));
      gEditor.channel = c >= 0 && c < 4 ? c : 0;
      ShowChannel(dialog);
    } else if (id >= IDC_VALUE_FIRST && id < IDC_VALUE_FIRST + TONE_FILE_POINTS && code == EN_KILLFOCUS) {
      TakeChannel(dialog);
      InvalidateRect(GetDlgItem(dialog, IDC_PREVIEW), NULL, TRUE);
    }
    return true;
  }
  // OK saves the curves and leaves the editor open.
  void OnOk(HWND dialog) override {
    TakeChannel(dialog);
    if (ToneCurveFileWrite(gEditor.path, &gEditor.curves))
      MessageBoxA(dialog, "トーンカーブを保存しました。", "Kurvane", MB_OK | MB_ICONINFORMATION);
    else
      MessageBoxA(dialog, "トーンカーブを保存できません。", "Kurvane", MB_OK | MB_ICONERROR);
  }
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  std::vector<std::string> args = SplitCommandLine(GetCommandLineA());
  if (args.size() > 1 && !args[1].empty()) {
    CopyTextField(gEditor.path, sizeof gEditor.path, args[1].c_str());
  } else {
    char program[MAX_PATH] = "";
    GetModuleFileNameA(NULL, program, sizeof program);
    char *slash = strrchr(program, '\\');
    if (slash) *slash = '\0';
    snprintf(gEditor.path, sizeof gEditor.path, "%.240s\\tone.tc", program);
  }
  ToneCurveFileRead(gEditor.path, &gEditor.curves);
  for (int c = 0; c < 4; ++c)
    if (!gEditor.curves.present[c]) Identity(&gEditor.curves, c);
  EditorDialog editor;
  return (int)editor.RunModal(instance, "KURVANE", NULL);
}
