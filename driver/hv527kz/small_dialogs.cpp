// The smaller setup dialogs: print condition, dot shapes, toner slots, port
// and spooler, spot colours and the preset name. Each works on the record
// it is given; values are taken on OK only (the port and spooler dialog and
// the spot-colour dialog change their record in place).
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "hv527kz_internal.h"
#include "setup_dialog_rc.h"

namespace {

// The index is the inkType value: 1 is the set with white toner.
const char *const kTonerSets[2] = {"4色 CMY+K", "4色 CMY+W"};
// These texts, not their indexes, are what is stored in inkSlot.
const char *const kSlotNames[5] = {"C", "M", "Y", "K/W", "--"};

// ---------------------------------------------------------------------
// PRINTERDETAILDLG: resolution and toner set of a print condition
// ---------------------------------------------------------------------

class DetailDlg : public DriverDialog {
 public:
  DetailDlg(const DriverModel *model, PrintCondition *condition)
      : DriverDialog("PRINTERDETAILDLG"), model_(model), condition_(condition) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    HWND combo = GetDlgItem(dialog, IDC_DETAIL_RESOLUTION);
    int selected = 0;
    // Unused places in the model's table have a zero and are left out, so item numbers and table
    // indexes can differ. With places 0 and 2 in use, items 0 and 1 map to 0 and 2 through pairs_.
    for (int i = 0; i < MODEL_RESOLUTIONS; ++i) {
      const int32_t *r = model_->resolutions[i];
      if (!r[0] || !r[1]) continue;
      char text[32];
      snprintf(text, sizeof text, "%d x %d", r[0], r[1]);
      ComboAdd(combo, text);
      // Compared before count_ grows, so count_ is still the number of the item just added. If no
      // pair matches, the first item stays selected, and OK then stores that resolution.
      if (r[0] == condition_->dpiX && r[1] == condition_->dpiY) selected = count_;
      pairs_[count_++] = i;
    }
    ComboSelect(combo, selected);
    ComboFill(GetDlgItem(dialog, IDC_DETAIL_INKTYPE), kTonerSets, 2, condition_->inkType == 1 ? 1 : 0);
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    int item = ComboSelected(GetDlgItem(dialog, IDC_DETAIL_RESOLUTION));
    // Without a valid selection, as when the model lists no resolution, the old one is kept.
    if (item >= 0 && item < count_) {
      condition_->dpiX = model_->resolutions[pairs_[item]][0];
      condition_->dpiY = model_->resolutions[pairs_[item]][1];
    }
    condition_->inkType = ComboSelected(GetDlgItem(dialog, IDC_DETAIL_INKTYPE)) == 1 ? 1 : 0;
    Close(dialog, 1);
  }

 private:
  const DriverModel *model_;
  PrintCondition *condition_;
  int pairs_[MODEL_RESOLUTIONS] = {};  // model resolution index of each item
  int count_ = 0;
};

// ---------------------------------------------------------------------
// DITHERDLG: dot shapes, one ruling and four angles
// ---------------------------------------------------------------------

bool IsDitherAngle(int id) { return id >= IDC_DITHER_ANGLE && id < IDC_DITHER_ANGLE + 4; }

// The limits are the same as in DitherDlg::OnOk: 10 to 150 for the ruling and -90 to 90 for the
// angles. The value read is dropped; the call is made for the field's sake.
void ClampDitherField(HWND dialog, int id) {
  if (id == IDC_DITHER_LPI) FieldReal(dialog, id, 10.0, 150.0, "%.1f");
  if (IsDitherAngle(id)) FieldReal(dialog, id, -90.0, 90.0, "%.1f");
}

class DitherDlg : public DriverDialog {
 public:
  explicit DitherDlg(DriverContext *c) : DriverDialog("DITHERDLG"), c_(c) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    const char *names[DOT_SHAPE_COUNT];
    for (int i = 0; i < DOT_SHAPE_COUNT; ++i) names[i] = DotShapeName(i);
    for (int i = 0; i < 4; ++i) {
      ComboFill(GetDlgItem(dialog, IDC_DITHER_SHAPE + i), names, DOT_SHAPE_COUNT, c_->screeningDither[i]);
      FieldSetReal(dialog, IDC_DITHER_ANGLE + i, c_->screeningAngle[i], "%.1f");
    }
    // The dialog has a single ruling. Channel 0 is shown, and OK writes the value to all four
    // channels, so differing rulings become equal.
    FieldSetReal(dialog, IDC_DITHER_LPI, c_->screeningLpi[0], "%.1f");
    return TRUE;
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    if (code == EN_KILLFOCUS) ClampDitherField(dialog, id);
    return true;
  }
  void OnOk(HWND dialog) override {
    float lpi = (float)FieldReal(dialog, IDC_DITHER_LPI, 10.0, 150.0, "%.1f");
    for (int i = 0; i < 4; ++i) {
      int shape = ComboSelected(GetDlgItem(dialog, IDC_DITHER_SHAPE + i));
      // An empty or unknown selection keeps the channel's previous shape.
      if (shape >= 0 && shape < DOT_SHAPE_COUNT) c_->screeningDither[i] = shape;
      c_->screeningLpi[i] = lpi;
      c_->screeningAngle[i] = (float)FieldReal(dialog, IDC_DITHER_ANGLE + i, -90.0, 90.0, "%.1f");
    }
    Close(dialog, 1);
  }

 private:
  DriverContext *c_;
};

// ---------------------------------------------------------------------
// INKDLG: the toner of each slot
// ---------------------------------------------------------------------

class InkDlg : public DriverDialog {
 public:
  explicit InkDlg(DriverContext *c) : DriverDialog("INKDLG"), c_(c) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    for (int i = 0; i < 4; ++i) {
      int selected = 0;
      for (int n = 0; n < 5; ++n)
        if (strcmp(c_->inkSlot[i], kSlotNames[n]) == 0) selected = n;
      ComboFill(GetDlgItem(dialog, IDC_INK_SLOT + i), kSlotNames, 5, selected);
    }
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    for (int i = 0; i < 4; ++i) {
      int item = ComboSelected(GetDlgItem(dialog, IDC_INK_SLOT + i));
      if (item >= 0 && item < 5) CopyTextField(c_->inkSlot[i], INKSLOT_SIZE, kSlotNames[item]);
    }
    Close(dialog, 1);
  }

 private:
  DriverContext *c_;
};

// ---------------------------------------------------------------------
// DEVICESETUPDLG: port texts, spool output and the spooler's port dialog
// ---------------------------------------------------------------------

// The port-settings file of the spooler: DEVICE.rgs in the driver folder,
// or failing that in its parent folder.
void DeviceFilePath(const char *folder, char *path) {
  snprintf(path, MAX_PATH, "%s\\DEVICE.rgs", folder);
  // The file in the driver folder wins if it exists. The fallback path is not tested, so the
  // result may name a file that is not there.
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return;
  char parent[MAX_PATH];
  CopyTextField(parent, sizeof parent, folder);
  char *last = NULL;
  // Steps by character and not by byte: in Japanese code pages the second byte of a character can
  // equal a backslash, and cutting there would break the name. For C:\a\b the last separator found
  // is the one before b, which gives C:\a.
  for (char *p = parent; *p; p = CharNextA(p))
    if (*p == '\\') last = p;
  if (last) *last = '\0';
  snprintf(path, MAX_PATH, "%s\\DEVICE.rgs", parent);
}

// Shows the port texts and enables the controls that suit the output mode. Modes 8 and 9 lock the
// port controls, while the block size is open in modes 1, 2 and 8. Call it after a change of mode
// or port.
void DeviceRefresh(HWND dialog, const DriverContext *c) {
  SetDlgItemTextA(dialog, IDC_DEVICE_VRDEV, c->vrdev);
  SetDlgItemTextA(dialog, IDC_DEVICE_PORT, c->port);
  const bool usb = c->mode == 8 || c->mode == 9;
  EnableWindow(GetDlgItem(dialog, IDC_DEVICE_BSIZE), c->mode == 1 || c->mode == 2 || c->mode == 8);
  EnableWindow(GetDlgItem(dialog, IDC_DEVICE_VRDEV), !usb);
  EnableWindow(GetDlgItem(dialog, IDC_DEVICE_PORT), !usb);
  EnableWindow(GetDlgItem(dialog, IDC_DEVICE_SET), !usb);
}

// The spooler's port dialog; the port texts change when the user chose.
void ChoosePort(HWND dialog, DriverContext *c) {
  // The port dialogs work on local copies, so the context keeps its port if the user cancels.
  char vrdev[DEVICE_PATH_SIZE], port[DEVICE_PATH_SIZE];
  memcpy(vrdev, c->vrdev, sizeof vrdev);
  memcpy(port, c->port, sizeof port);
  int changed;
  // A folder beginning with a backslash is taken as a network path; the port dialog for that case
  // also gets the port-settings file.
  if (c->driverFolder[0] == '\\') {
    char file[MAX_PATH];
    DeviceFilePath(c->driverFolder, file);
    changed = jSplGetDevicePortNetworkDlg(dialog, vrdev, port, file);
  } else {
    changed = jSplGetDevicePortDlg(dialog, vrdev, port);
  }
  if (changed) {
    CopyTextField(c->vrdev, sizeof c->vrdev, vrdev);
    CopyTextField(c->port, sizeof c->port, port);
    DeviceRefresh(dialog, c);
  }
}

// The port and spooler settings change in place: OK and Cancel both keep
// them (the block size read once more).
class DeviceDlg : public DriverDialog {
 public:
  explicit DeviceDlg(MachineEntry *entry) : DriverDialog("DEVICESETUPDLG"), entry_(entry), c_(ContextOf(entry)) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    SendDlgItemMessageA(dialog, IDC_DEVICE_BSIZE, EM_LIMITTEXT, 4, 0);
    CheckSet(dialog, IDC_DEVICE_SPOOL, c_->mode == 1 || c_->mode == 2);
    FieldSetInt(dialog, IDC_DEVICE_BSIZE, c_->bsize);
    DeviceRefresh(dialog, c_);
    return TRUE;
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    switch (id) {
      case IDC_DEVICE_BSIZE:
        if (code == EN_KILLFOCUS) c_->bsize = FieldSigned(dialog, IDC_DEVICE_BSIZE, 0, 1000);
        return true;
      case IDC_DEVICE_SPOOL:
        if (code == BN_CLICKED) {
          // A click sets mode to 1 or 0. Mode 2 also shows as checked, but stays 2 as long as the
          // box is not clicked. The entry's outputMode is kept equal to the context's mode.
          c_->mode = CheckGet(dialog, IDC_DEVICE_SPOOL) ? 1 : 0;
          entry_->outputMode = c_->mode;
          DeviceRefresh(dialog, c_);
        }
        return true;
      case IDC_DEVICE_SET:
        ChoosePort(dialog, c_);
        return true;
    }
    return false;
  }
  void OnOk(HWND dialog) override {
    // Read again because the dialog can be ended while the field still has the focus, before the
    // focus-loss handler has stored it.
    c_->bsize = FieldSigned(dialog, IDC_DEVICE_BSIZE, 0, 1000);
    Close(dialog, 1);
  }
  // Cancel takes the same path, since mode and port have already been changed and there is nothing
  // kept to go back to.
  void OnCancel(HWND dialog) override { OnOk(dialog); }

 private:
  MachineEntry *entry_;
  DriverContext *c_;
};

// ---------------------------------------------------------------------
// SPSETUPDLG: the two spot-colour map editors
// ---------------------------------------------------------------------

uint32_t PreviewOfEntry(const int16_t *values, int32_t count, int32_t maximum) {
  return SpotColorPreview(values, count, maximum);
}

// The placeholder control in the template only marks position and size. Its rectangle is read and
// converted to client coordinates, then it is hidden and the editor window is put in its place.
void PlaceEditor(HWND dialog, int placeholder, HPIGMARA map, const char *filter) {
  HWND place = GetDlgItem(dialog, placeholder);
  RECT r;
  GetWindowRect(place, &r);
  MapWindowPoints(NULL, dialog, (POINT *)&r, 2);
  ShowWindow(place, SW_HIDE);
  // The editor works on the map it is given, not on a copy made here, so the map has to stay open
  // while the dialog runs.
  HWND editor = jPigmaraEditWindow(dialog, map, PreviewOfEntry, filter);
  if (editor) MoveWindow(editor, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// The maps change in place: OK and Cancel both end with 1.
class SpotDlg : public DriverDialog {
 public:
  explicit SpotDlg(DriverContext *c) : DriverDialog("SPSETUPDLG", 1), c_(c) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    const char *filter = Tr("色置換・特色ファイル (*.spd)|*.spd|");
    PlaceEditor(dialog, IDC_SPOT_RGB_PLACE, c_->rgbSpots, filter);
    PlaceEditor(dialog, IDC_SPOT_CMYK_PLACE, c_->cmykSpots, filter);
    return TRUE;
  }

 private:
  DriverContext *c_;
};

// ---------------------------------------------------------------------
// PRESETDLG: the name of a new preset
// ---------------------------------------------------------------------

class PresetNameDlg : public DriverDialog {
 public:
  // The buffer must have room for 64 bytes, as OnOk writes up to that size. It supplies the
  // proposed name and receives the accepted one.
  explicit PresetNameDlg(char *name) : DriverDialog("PRESETDLG"), name_(name) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    FieldLimit(dialog, IDC_PRESET_NAME, 64);
    FieldSetText(dialog, IDC_PRESET_NAME, name_);
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    char text[64] = "";
    GetDlgItemTextA(dialog, IDC_PRESET_NAME, text, sizeof text);
    // An empty name keeps the dialog open after the message, so the caller gets a non-empty name
    // or a cancel.
    if (!text[0]) {
      MessageBoxA(dialog, Tr("プリセット名が未入力です。"), Tr("ﾌﾟﾘｾｯﾄ名の入力ｴﾗｰ"), MB_OK | MB_ICONWARNING);
      return;
    }
    CopyTextField(name_, 64, text);
    Close(dialog, 1);
  }

 private:
  char *name_;
};

}  // namespace

// Returns 1 when OK has written the condition. On Cancel or a missing argument it returns 0 and
// the condition is unchanged.
int PrinterDetailDialog(HWND owner, const DriverModel *model, PrintCondition *condition) {
  if (!model || !condition) return 0;
  DetailDlg dialog(model, condition);
  return dialog.Run(owner) == 1 ? 1 : 0;
}

int DitherDialog(HWND owner, DriverContext *context) {
  if (!context) return 0;
  DitherDlg dialog(context);
  return dialog.Run(owner) == 1 ? 1 : 0;
}

int InkDialog(HWND owner, DriverContext *context) {
  if (!context) return 0;
  InkDlg dialog(context);
  return dialog.Run(owner) == 1 ? 1 : 0;
}

// Returns 1 however the dialog was closed, because its changes are made at once; 0 means the entry
// has no context.
int DeviceSetupDialog(HWND owner, MachineEntry *entry) {
  if (!ContextOf(entry)) return 0;
  DeviceDlg dialog(entry);
  dialog.Run(owner);
  return 1;
}

int SpotSetupDialog(HWND owner, DriverContext *context) {
  if (!context) return 0;
  SpotDlg dialog(context);
  dialog.Run(owner);
  return 1;
}

// Returns 1 when name holds an accepted text. On 0 the buffer still has the proposal.
int PresetNameDialog(HWND owner, char *name) {
  if (!name) return 0;
  PresetNameDlg dialog(name);
  return dialog.Run(owner) == 1 ? 1 : 0;
}
