// SETUP_SAVE_DLG: the PNG saver's option dialog. It edits COMP_MODE and
// COMP_FILTER of the plug-in's own settings file.
#include "png_internal.h"
#include "png_dialog_rc.h"
#include "dialog_base.h"
#include "dialog_fields.h"

namespace {

// The options being edited; one option dialog is open at a time.
PngSaveOptions gEdited;

int CheckedMode(HWND dialog) {
  const int mode = RadioGet(dialog, IDC_PNG_COMP_NONE, IDC_PNG_COMP_SMALL);
  return mode < 0 ? 0 : mode;
}

// The filter choice means something only when the file is compressed.
void EnableFilter(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_PNG_COMP_FILTER), CheckedMode(dialog) != 0);
}

class SetupSaveDialog : public DialogBase {
 public:
  SetupSaveDialog() : DialogBase(nullptr, 0) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    gEdited = PngOptionsFromFile();
    int mode = gEdited.compMode >= 0 && gEdited.compMode <= 2 ? gEdited.compMode : 0;
    RadioSet(dialog, IDC_PNG_COMP_NONE, IDC_PNG_COMP_SMALL, mode);
    CheckSet(dialog, IDC_PNG_COMP_FILTER, gEdited.compFilter == 1);
    EnableFilter(dialog);
    return TRUE;
  }
  bool OnCommand(HWND dialog, WORD id, WORD) override {
    if (id < IDC_PNG_COMP_NONE || id > IDC_PNG_COMP_SMALL) return false;
    EnableFilter(dialog);
    return true;
  }
  void OnOk(HWND dialog) override {
    gEdited.compMode = CheckedMode(dialog);
    gEdited.compFilter = CheckGet(dialog, IDC_PNG_COMP_FILTER) ? 1 : 0;
    PngOptionsToFile(gEdited);
    Close(dialog, 1);
  }
};

}  // namespace

extern "C" int jImgSV_SetupDlg(HWND parent, LPARAM) {
  const char *name = PluginText(&gPngPlugin, "SETUP_SAVE_DLG");
  SetupSaveDialog dialog;
  INT_PTR result = dialog.RunModal(gPngPlugin.module, name, parent);
  return result == 1 ? 1 : 0;
}
