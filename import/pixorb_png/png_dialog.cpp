// SETUP_SAVE_DLG: the PNG saver's option dialog. It edits COMP_MODE and
// COMP_FILTER of the plug-in's own settings file.
#include "png_internal.h"
#include "png_dialog_rc.h"
#include "plugin_dialog.h"

namespace {

// The options being edited; one option dialog is open at a time.
PngSaveOptions gEdited;

int CheckedMode(HWND dialog) {
  for (int mode = 0; mode < 3; ++mode) {
    if (IsDlgButtonChecked(dialog, IDC_PNG_COMP_NONE + mode) == BST_CHECKED) return mode;
  }
  return 0;
}

// The filter choice means something only when the file is compressed.
void EnableFilter(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_PNG_COMP_FILTER), CheckedMode(dialog) != 0);
}

INT_PTR CALLBACK SetupSaveProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      DialogCentre(dialog);
      gEdited = PngOptionsFromFile();
      int mode = gEdited.compMode >= 0 && gEdited.compMode <= 2 ? gEdited.compMode : 0;
      CheckRadioButton(dialog, IDC_PNG_COMP_NONE, IDC_PNG_COMP_SMALL, IDC_PNG_COMP_NONE + mode);
      DialogCheck(dialog, IDC_PNG_COMP_FILTER, gEdited.compFilter);
      EnableFilter(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PNG_COMP_NONE:
        case IDC_PNG_COMP_FAST:
        case IDC_PNG_COMP_SMALL:
          EnableFilter(dialog);
          return TRUE;
        case IDOK:
          gEdited.compMode = CheckedMode(dialog);
          gEdited.compFilter = DialogChecked(dialog, IDC_PNG_COMP_FILTER);
          PngOptionsToFile(gEdited);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

extern "C" int jImgSV_SetupDlg(HWND parent, LPARAM) {
  const char *name = PluginText(&gPngPlugin, "SETUP_SAVE_DLG");
  INT_PTR result = DialogBoxParamA(gPngPlugin.module, name, parent, SetupSaveProc, 0);
  return result == 1 ? 1 : 0;
}
