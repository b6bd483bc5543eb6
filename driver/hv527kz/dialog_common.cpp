// What the driver's dialogs share: templates chosen through the language
// table, the place each dialog kind last closed at (module state, kept for
// the run only), and numeric fields clamped to their range.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

#include "hv527kz_internal.h"

namespace {

// Template name of each open dialog and the last place of each kind; the
// driver's dialogs run on one user-interface thread at a time.
std::map<HWND, std::string> gOpenKinds;
std::map<std::string, POINT> gPlaces;

struct Opening {
  DLGPROC proc;
  LPARAM param;
  std::string kind;
};

INT_PTR CALLBACK PlacingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Opening *o = (Opening *)lParam;
    gOpenKinds[dialog] = o->kind;
    auto place = gPlaces.find(o->kind);
    if (place != gPlaces.end())
      SetWindowPos(dialog, NULL, place->second.x, place->second.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, (LONG_PTR)o->proc);
    return o->proc(dialog, message, wParam, o->param);
  }
  return FALSE;
}

}  // namespace

INT_PTR DriverDialogBox(const char *templateName, HWND owner, DLGPROC proc, LPARAM param) {
  Opening o = {proc, param, templateName};
  INT_PTR result = DialogBoxParamA(gModule, Tr(templateName), owner, PlacingProc, (LPARAM)&o);
  return result < 0 ? 0 : result;
}

void DriverDialogEnd(HWND dialog, INT_PTR result) {
  auto kind = gOpenKinds.find(dialog);
  if (kind != gOpenKinds.end()) {
    RECT r;
    if (GetWindowRect(dialog, &r)) gPlaces[kind->second] = POINT{r.left, r.top};
    gOpenKinds.erase(kind);
  }
  EndDialog(dialog, result);
}

int32_t FieldInt(HWND dialog, int id, int32_t low, int32_t high) {
  char text[32] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  long value = strtol(text, NULL, 10);
  if (value < low) value = low;
  if (value > high) value = high;
  FieldSetInt(dialog, id, (int32_t)value);
  return (int32_t)value;
}

double FieldReal(HWND dialog, int id, double low, double high, const char *format) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  double value = atof(text);
  if (!(value >= low)) value = low;  // also for a text that is no number
  if (value > high) value = high;
  FieldSetReal(dialog, id, value, format);
  return value;
}

void FieldSetInt(HWND dialog, int id, int32_t value) {
  char text[32];
  snprintf(text, sizeof text, "%d", value);
  SetDlgItemTextA(dialog, id, text);
}

void FieldSetReal(HWND dialog, int id, double value, const char *format) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  SetDlgItemTextA(dialog, id, text);
}

void ComboFill(HWND combo, const char *const *items, int count, int selected) {
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)items[i]);
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)(selected >= 0 && selected < count ? selected : 0), 0);
}
