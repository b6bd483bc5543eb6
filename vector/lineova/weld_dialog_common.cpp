// The shared parts of the effect dialogs: the module handle of the library
// (taken from the image base, so no entry function is needed), the
// remembered rectangles, number fields and radio groups.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include "weld_dialog_internal.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace lineova {

int RunEffectDialog(HWND owner, const char *name, DLGPROC proc, LPARAM param) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HINSTANCE module = reinterpret_cast<HINSTANCE>(&__ImageBase);
  INT_PTR result = DialogBoxParamA(module, name, owner, proc, param);
  return result == -1 ? -1 : (int)result;
}

void PlaceDialog(HWND dialog, DialogPlace *place) {
  if (!place->known) {
    GetWindowRect(dialog, &place->rect);
    place->known = true;
  }
  const RECT &r = place->rect;
  MoveWindow(dialog, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

void RememberPlace(HWND dialog, DialogPlace *place) {
  GetWindowRect(dialog, &place->rect);
  place->known = true;
}

double ReadNumber(HWND dialog, int id) {
  char text[18] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return atof(text);
}

void ShowNumber(HWND dialog, int id, const char *format, double value) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  SetDlgItemTextA(dialog, id, text);
}

double ReformatNumber(HWND dialog, int id, const char *format, bool clamp, double lo, double hi) {
  double value = ReadNumber(dialog, id);
  if (clamp) value = value < lo ? lo : value > hi ? hi : value;
  ShowNumber(dialog, id, format, value);
  return ReadNumber(dialog, id);
}

void CheckRadio(HWND dialog, const RadioGroup &group, int32_t value) {
  for (int k = 0; k < group.count; ++k)
    CheckDlgButton(dialog, group.ids[k], group.values[k] == value ? BST_CHECKED : BST_UNCHECKED);
}

void ReadRadio(HWND dialog, const RadioGroup &group, int32_t *value) {
  for (int k = 0; k < group.count; ++k)
    if (IsDlgButtonChecked(dialog, group.ids[k]) == BST_CHECKED) *value = group.values[k];
}

void SettlePaint(HWND dialog, const int *previews, int count) {
  PAINTSTRUCT paint;
  BeginPaint(dialog, &paint);
  EndPaint(dialog, &paint);
  for (int k = 0; k < count; ++k) UpdateWindow(GetDlgItem(dialog, previews[k]));
}

INT_PTR EffectDialogMessage(const EffectDialog &kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      kind.load(dialog, lParam);
      PlaceDialog(dialog, kind.place);
      return TRUE;
    case WM_PAINT:
      if (!kind.paint) return FALSE;
      kind.paint(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      for (int k = 0; k < kind.fieldCount; ++k) {
        const NumberField &f = kind.fields[k];
        if (f.id != id || code != EN_KILLFOCUS) continue;
        *f.value = (float)ReformatNumber(dialog, id, f.format, f.clamp, f.lo, f.hi);
        if (f.repaint) InvalidateRect(dialog, NULL, FALSE);
        return FALSE;
      }
      if (kind.command && kind.command(dialog, id, code)) return TRUE;
      if (id == IDOK || id == IDCANCEL) {
        if (id == IDOK && !kind.store(dialog)) return TRUE;
        RememberPlace(dialog, kind.place);
        EndDialog(dialog, id == IDOK ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace lineova
