// SETUP_DLG of the document loader: the resolution and anti-aliasing
// defaults of \PIXORB_DOC in Pixorb_Doc.rgs.
#include "doc_internal.h"
#include "doc_dialog_rc.h"
#include "dialog_base.h"
#include "dialog_fields.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

// Opening the dialog reads the stored options over the built-in ones into gEdited. OK puts the two
// resolutions and the check box back into it and writes all seven keys, so the four options
// without a control keep the values they were loaded with. jImgLD_SetupDlg runs the dialog modally
// and returns 1 only when it was closed through OK; cancelling leaves the store as it was.
DocOptions gEdited;   // one option dialog is open at a time

DocOptions LoadDefaults() {
  DocOptions options;
  HREGS store = jRegsOpen(gDocPlugin.settings);
  if (!store) return options;
  char value[REGS_VALUE_BUFFER];
  if (jRegsGetDirectoryIndex(store, "PIXORB_DOC") >= 0 && jRegsOpenDirectory(store, "\\PIXORB_DOC")) {
    for (const DocKey &key : kDocKeys) {
      // A key that is absent keeps its built-in value: without DPI_X the field shows 180.
      if (jRegsGetKey(store, key.name, value)) options.*key.field = atoi(value);
    }
  }
  jRegsClose(store);
  return options;
}

bool SaveDefaults(const DocOptions &options) {
  HREGS store = jRegsOpen(gDocPlugin.settings);
  if (!store) return false;
  bool ok = jRegsOpenDirectory(store, "\\PIXORB_DOC") && DocOptionsToStore(store, options) && jRegsFlush(store);
  jRegsClose(store);
  return ok;
}

class SetupDialog : public DialogBase {
 public:
  SetupDialog() : DialogBase(nullptr, 0) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    gEdited = LoadDefaults();
    FieldSetInt(dialog, IDC_DOC_DPI_X, gEdited.dpiX);
    FieldSetInt(dialog, IDC_DOC_DPI_Y, gEdited.dpiY);
    CheckSet(dialog, IDC_DOC_ANTIALIAS, gEdited.antialias == 1);
    return TRUE;
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    if (code != EN_KILLFOCUS || (id != IDC_DOC_DPI_X && id != IDC_DOC_DPI_Y)) return false;
    FieldSigned(dialog, id, 16, 4000);
    return true;
  }
  void OnOk(HWND dialog) override {
    // Both fields are read and limited again here, because text that was set without a focus
    // change has not passed through OnCommand. An entry of 9000 is stored as 4000.
    gEdited.dpiX = FieldSigned(dialog, IDC_DOC_DPI_X, 16, 4000);
    gEdited.dpiY = FieldSigned(dialog, IDC_DOC_DPI_Y, 16, 4000);
    gEdited.antialias = CheckGet(dialog, IDC_DOC_ANTIALIAS) ? 1 : 0;
    SaveDefaults(gEdited);
    Close(dialog, 1);
  }
};

}  // namespace

bool DocOptionsToStore(HREGS store, const DocOptions &options) {
  char value[32];
  for (const DocKey &key : kDocKeys) {
    snprintf(value, sizeof(value), "%d", options.*key.field);
    if (!jRegsSetKey(store, key.name, value)) return false;
  }
  return true;
}

extern "C" int jImgLD_SetupDlg(HWND parent, LPARAM) {
  SetupDialog dialog;
  INT_PTR result = dialog.RunModal(gDocPlugin.module, PluginText(&gDocPlugin, "SETUP_DLG"), parent);
  return result == 1 ? 1 : 0;
}
