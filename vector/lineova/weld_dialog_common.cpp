// The shared parts of the effect dialogs: the module handle of the library
// (taken from the image base, so no entry function is needed), their runs
// on the dialog base, radio groups and preview painting.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include "weld_dialog_internal.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace lineova {

void CheckRadio(HWND dialog, const RadioGroup &group, int32_t value) {
  for (int k = 0; k < group.count; ++k)
    CheckSet(dialog, group.ids[k], group.values[k] == value);
}

void ReadRadio(HWND dialog, const RadioGroup &group, int32_t *value) {
  for (int k = 0; k < group.count; ++k)
    if (CheckGet(dialog, group.ids[k])) *value = group.values[k];
}

void SettlePaint(HWND dialog, const int *previews, int count) {
  PAINTSTRUCT paint;
  BeginPaint(dialog, &paint);
  EndPaint(dialog, &paint);
  for (int k = 0; k < count; ++k) UpdateWindow(GetDlgItem(dialog, previews[k]));
}

namespace {

// One run of an effect dialog.
class EffectRun : public DialogBase {
 public:
  EffectRun(const EffectDialog &kind, LPARAM record)
      : DialogBase(kind.place, 0, kDialogAsTemplate), kind_(kind), record_(record) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    kind_.load(dialog, record_);
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    if (kind_.store(dialog)) Close(dialog, 1);
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    for (int k = 0; k < kind_.fieldCount; ++k) {
      const NumberField &f = kind_.fields[k];
      if (f.id != id || code != EN_KILLFOCUS) continue;
      // The value kept is the one shown.
      if (f.clamp)
        FieldReal(dialog, id, f.lo, f.hi, f.format);
      else
        FieldSetReal(dialog, id, FieldReadReal(dialog, id), f.format);
      *f.value = (float)FieldReadReal(dialog, id);
      if (f.repaint) InvalidateRect(dialog, NULL, FALSE);
      return false;
    }
    return kind_.command && kind_.command(dialog, id, code);
  }
  bool OnMessage(HWND dialog, UINT message, WPARAM, LPARAM, INT_PTR *) override {
    if (message != WM_PAINT || !kind_.paint) return false;
    kind_.paint(dialog);
    return true;
  }

 private:
  const EffectDialog &kind_;
  LPARAM record_;
};

}  // namespace

int RunEffectDialog(HWND owner, const char *name, const EffectDialog &kind, LPARAM record) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HINSTANCE module = reinterpret_cast<HINSTANCE>(&__ImageBase);
  EffectRun run(kind, record);
  INT_PTR result = run.RunModal(module, name, owner);
  return result == -1 ? -1 : (int)result;
}

}  // namespace lineova
