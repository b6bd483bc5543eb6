// SETUP_DLG of the document loader: the resolution and anti-aliasing
// defaults of \PIXORB_DOC in Pixorb_Doc.rgs.
#include "doc_internal.h"
#include "doc_dialog_rc.h"
#include "plugin_dialog.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

DocOptions gEdited;   // one option dialog is open at a time

DocOptions LoadDefaults() {
  DocOptions options;
  HREGS store = jRegsOpen(gDocPlugin.settings);
  if (!store) return options;
  char value[REGS_VALUE_BUFFER];
  if (jRegsGetDirectoryIndex(store, "PIXORB_DOC") >= 0 && jRegsOpenDirectory(store, "\\PIXORB_DOC")) {
    for (const DocKey &key : kDocKeys) {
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

INT_PTR CALLBACK SetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      DialogCentre(dialog);
      gEdited = LoadDefaults();
      DialogSetNumber(dialog, IDC_DOC_DPI_X, gEdited.dpiX);
      DialogSetNumber(dialog, IDC_DOC_DPI_Y, gEdited.dpiY);
      DialogCheck(dialog, IDC_DOC_ANTIALIAS, gEdited.antialias);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (HIWORD(wParam) == EN_KILLFOCUS && (id == IDC_DOC_DPI_X || id == IDC_DOC_DPI_Y)) {
        DialogClampField(dialog, id, 16, 4000);
        return TRUE;
      }
      if (id == IDOK) {
        gEdited.dpiX = DialogClampField(dialog, IDC_DOC_DPI_X, 16, 4000);
        gEdited.dpiY = DialogClampField(dialog, IDC_DOC_DPI_Y, 16, 4000);
        gEdited.antialias = DialogChecked(dialog, IDC_DOC_ANTIALIAS);
        SaveDefaults(gEdited);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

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
  INT_PTR result = DialogBoxParamA(gDocPlugin.module, PluginText(&gDocPlugin, "SETUP_DLG"), parent, SetupProc, 0);
  return result == 1 ? 1 : 0;
}
