// What the effect dialogs share: the module their templates come from, the
// screen place each remembers for the rest of the run, number fields and
// radio groups, and painting previews over their controls.
#ifndef LINEOVA_WELD_DIALOG_INTERNAL_H
#define LINEOVA_WELD_DIALOG_INTERNAL_H

#include <windows.h>

#include <stdint.h>

#include "dialog_base.h"
#include "dialog_fields.h"

namespace lineova {

// A radio group: ids[k] stands for values[k].
struct RadioGroup {
  const int *ids;
  const int32_t *values;
  int count;
};
// Checks the button of `value`, none when no button stands for it.
void CheckRadio(HWND dialog, const RadioGroup &group, int32_t value);
// The value of the checked button; `value` unchanged when none is checked.
void ReadRadio(HWND dialog, const RadioGroup &group, int32_t *value);

// A number field tidied when it loses the focus, into `value`.
struct NumberField {
  int id;
  const char *format;
  bool clamp;
  double lo, hi;
  float *value;
  bool repaint;  // the dialog's previews show it
};

// What one effect dialog adds to the common message handling: loading
// the record at opening, storing it on OK (false refuses OK), its own
// commands (true when handled) and painting; the last two may be null.
struct EffectDialog {
  DialogPlace *place;
  const NumberField *fields;
  int fieldCount;
  void (*load)(HWND dialog, LPARAM record);
  bool (*store)(HWND dialog);
  bool (*command)(HWND dialog, int id, int code);
  void (*paint)(HWND dialog);
};

// Runs the modal dialog of a template of this library for the record: the
// dialog box result (1 OK, 0 Cancel), -1 when it cannot be created. It
// opens where the kind last closed (the first time where the template puts
// it), tidies its fields on focus loss, stores on OK (then 1) and ends
// with 0 on Cancel, remembering its place either way.
int RunEffectDialog(HWND owner, const char *name, const EffectDialog &kind, LPARAM record);

// Paints the dialog's own background and lets each preview control paint
// itself, so that what is then drawn over them stays.
void SettlePaint(HWND dialog, const int *previews, int count);

// Draws over a control through its own device context:
// paint(dc, outer width, outer height).
template <class Paint>
void PaintOver(HWND dialog, int id, Paint paint) {
  HWND control = GetDlgItem(dialog, id);
  RECT r;
  if (!GetWindowRect(control, &r)) return;
  HDC dc = GetDC(control);
  if (!dc) return;
  paint(dc, (int)(r.right - r.left), (int)(r.bottom - r.top));
  ReleaseDC(control, dc);
}

}  // namespace lineova

#endif
