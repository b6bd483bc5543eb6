// The option dialogs of the PostScript loader: SETUP_DLG edits the defaults
// in Pixorb_Eps.rgs and shows the size of the file being imported;
// LIMIT_DLG edits the resolution limits; GS_DEVNAME_DLG (Ctrl and Shift on
// the page size) the interpreter's device and version.
#include "eps_internal.h"
#include "eps_dialog_rc.h"
#include "dialog_base.h"
#include "dialog_fields.h"
#include "text_field.h"

#include <stdio.h>

namespace {

// One setup dialog is open at a time: its record and the file's path.
EpsOptions gEdited;
// Borrowed from the caller of jImgLD_SetupDlg and set only while the dialog runs; NULL means that
// no file is being imported, and the page size is then shown as unknown.
const char *gPath = NULL;
bool gEdition = false;   // the edition with the narrower resolution range

const char *Unknown() { return PluginText(&gEpsPlugin, "不明"); }

// Works from gEdited alone, so MeasurePage has to have stored the page size first, and it must be
// called again after each change of resolution. A page of 215.9 mm x 279.4 mm at 300 dpi reads
// 2550 px x 3300 px.
void ShowPixels(HWND dialog) {
  char text[64];
  if (gEdited.limits.sizeX > 0 && gEdited.limits.sizeY > 0) {
    // The size is kept in single precision: a 72-point page at 72 dpi must
    // read 72 pixels, as the interpreter renders it, not 71.
    snprintf(text, sizeof(text), "%d px  x  %d px", (int)(gEdited.limits.sizeX * gEdited.dpiX / 25.4 + 1e-3),
             (int)(gEdited.limits.sizeY * gEdited.dpiY / 25.4 + 1e-3));
    SetDlgItemTextA(dialog, IDC_SETUP_PIXELS, text);
  } else {
    SetDlgItemTextA(dialog, IDC_SETUP_PIXELS, Unknown());
  }
}

// The page size in mm from the file's box; 0 x 0 without one.
void MeasurePage(HWND dialog, int id) {
  // Left, bottom, right and top in points, 72 to the inch. The array is filled only when the call
  // succeeds, so it must not be read in the other branch. A box of 0 0 612 792 gives 215.90 mm x
  // 279.40 mm.
  float box[4];
  if (gPath && jEps_GetBoundingBox(gPath, box)) {
    gEdited.limits.sizeX = (float)((box[2] - box[0]) * 25.4 / 72);
    gEdited.limits.sizeY = (float)((box[3] - box[1]) * 25.4 / 72);
    char text[96];
    snprintf(text, sizeof(text), "%.2f mm  x  %.2f mm", gEdited.limits.sizeX, gEdited.limits.sizeY);
    SetDlgItemTextA(dialog, id, text);
  } else {
    // Zero is the mark for an unknown size that ShowPixels and LimitDialog test for.
    gEdited.limits.sizeX = gEdited.limits.sizeY = 0;
    SetDlgItemTextA(dialog, id, Unknown());
  }
}

// ---------------------------------------------------------------------
// GS_DEVNAME_DLG
// ---------------------------------------------------------------------

class DevnameDialog : public DialogBase {
 public:
  DevnameDialog() : DialogBase(nullptr, 0) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    FieldLimit(dialog, IDC_DEVNAME_GSVER, 8);
    FieldSetText(dialog, IDC_DEVNAME_GSVER, gEdited.gsVer);
    // A stored name other than "ktif" or "kbit" shows as kbmp, and OK then stores "kbmp" in its
    // place.
    int radio = strcmp(gEdited.devName, "ktif") == 0   ? IDC_DEVNAME_KTIF
                : strcmp(gEdited.devName, "kbit") == 0 ? IDC_DEVNAME_KBIT
                                                       : IDC_DEVNAME_KBMP;
    // The choice is passed as a distance between control ids, so the ids of the three buttons have
    // to stay together, starting with KTIF.
    RadioSet(dialog, IDC_DEVNAME_KTIF, IDC_DEVNAME_KBIT, radio - IDC_DEVNAME_KTIF);
    return TRUE;
  }
  // Changes gEdited in memory only. The values reach the settings file when the setup dialog
  // itself is closed with OK; after a cancel there, the next opening reloads the record from the
  // file.
  void OnOk(HWND dialog) override {
    char version[8] = "";
    GetDlgItemTextA(dialog, IDC_DEVNAME_GSVER, version, sizeof(version));
    CopyTextField(gEdited.gsVer, sizeof(gEdited.gsVer), version);
    const char *name = CheckGet(dialog, IDC_DEVNAME_KTIF)   ? "ktif"
                       : CheckGet(dialog, IDC_DEVNAME_KBIT) ? "kbit"
                                                            : "kbmp";
    CopyTextField(gEdited.devName, sizeof(gEdited.devName), name);
    Close(dialog, 1);
  }
};

// ---------------------------------------------------------------------
// LIMIT_DLG: edits the record handed in through lParam
// ---------------------------------------------------------------------

class LimitDialog : public DialogBase {
 public:
  explicit LimitDialog(EpsLimits *limits) : DialogBase(nullptr, 0), limits_(limits) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    char text[96];
    // The size is for display: it was measured by the setup dialog, and OnOk does not write it
    // back.
    if (limits_->sizeX > 0 && limits_->sizeY > 0) {
      snprintf(text, sizeof(text), "%.2f mm  x  %.2f mm", limits_->sizeX, limits_->sizeY);
      SetDlgItemTextA(dialog, IDC_LIMIT_SIZE, text);
    } else {
      SetDlgItemTextA(dialog, IDC_LIMIT_SIZE, Unknown());
    }
    FieldSetInt(dialog, IDC_LIMIT_PX, limits_->limitPx);
    FieldSetInt(dialog, IDC_LIMIT_PY, limits_->limitPy);
    FieldSetInt(dialog, IDC_LIMIT_FSIZE, limits_->limitFsize);
    CheckSet(dialog, IDC_LIMIT_PIXELS_ON, limits_->limitPflg == 1);
    CheckSet(dialog, IDC_LIMIT_FSIZE_ON, limits_->limitFsflg == 1);
    return TRUE;
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    if (code != EN_KILLFOCUS) return false;
    // These ranges are given only here, as a field loses the focus; OnOk reads the fields without
    // bounds.
    if (id == IDC_LIMIT_PX || id == IDC_LIMIT_PY) FieldSigned(dialog, id, 10, 1000000);
    if (id == IDC_LIMIT_FSIZE) FieldSigned(dialog, id, 1, 100000);
    return true;
  }
  void OnOk(HWND dialog) override {
    limits_->limitPx = FieldReadSigned(dialog, IDC_LIMIT_PX);
    limits_->limitPy = FieldReadSigned(dialog, IDC_LIMIT_PY);
    limits_->limitFsize = FieldReadSigned(dialog, IDC_LIMIT_FSIZE);
    limits_->limitPflg = CheckGet(dialog, IDC_LIMIT_PIXELS_ON) ? 1 : 0;
    limits_->limitFsflg = CheckGet(dialog, IDC_LIMIT_FSIZE_ON) ? 1 : 0;
    Close(dialog, 1);
  }

 private:
  // Not owned: it points into the caller's record, which must outlive the modal run and is changed
  // directly by OnOk.
  EpsLimits *limits_;
};

// ---------------------------------------------------------------------
// SETUP_DLG
// ---------------------------------------------------------------------

void FillSetup(HWND dialog) {
  FieldSetInt(dialog, IDC_SETUP_DPI_X, gEdited.dpiX);
  FieldSetInt(dialog, IDC_SETUP_DPI_Y, gEdited.dpiY);
  CheckSet(dialog, IDC_SETUP_LIMIT_ON, gEdited.limitFlg == 1);
  CheckSet(dialog, IDC_SETUP_RGB, gEdited.colorSpace == 0);
  CheckSet(dialog, IDC_SETUP_CMYK, gEdited.colorSpace == 1);
  CheckSet(dialog, IDC_SETUP_COLORMODE, gEdited.colorMode == 1);
  CheckSet(dialog, IDC_SETUP_CIECOLOR, gEdited.cieColor == 1);
  CheckSet(dialog, IDC_SETUP_ANTIALIAS, gEdited.antialias == 1);
  CheckSet(dialog, IDC_SETUP_PSTOEPS, gEdited.psToEps == 1);
}

// The counterpart of FillSetup: an option added to one needs its line in the other, or the dialog
// loses the user's choice. Enter can press OK without a focus change, so the resolutions are read
// with their range again here.
void ReadSetup(HWND dialog) {
  // The same bounds stand in SetupDialog::OnCommand and must be changed together with these.
  int low = gEdition ? 100 : 16, high = gEdition ? 2400 : 4000;
  gEdited.dpiX = FieldSigned(dialog, IDC_SETUP_DPI_X, low, high);
  gEdited.dpiY = FieldSigned(dialog, IDC_SETUP_DPI_Y, low, high);
  gEdited.limitFlg = (CheckGet(dialog, IDC_SETUP_LIMIT_ON) ? 1 : 0);
  // With neither button checked, the colour space keeps its earlier value.
  if (CheckGet(dialog, IDC_SETUP_RGB)) gEdited.colorSpace = 0;
  if (CheckGet(dialog, IDC_SETUP_CMYK)) gEdited.colorSpace = 1;
  gEdited.colorMode = (CheckGet(dialog, IDC_SETUP_COLORMODE) ? 1 : 0);
  gEdited.cieColor = (CheckGet(dialog, IDC_SETUP_CIECOLOR) ? 1 : 0);
  gEdited.antialias = (CheckGet(dialog, IDC_SETUP_ANTIALIAS) ? 1 : 0);
  gEdited.psToEps = (CheckGet(dialog, IDC_SETUP_PSTOEPS) ? 1 : 0);
}

// With the limits on, a warning when they would lower the resolution of the
// file being imported; the saved resolution stays as entered.
void WarnAboutLimits(HWND dialog) {
  if (gEdited.limitFlg != 1) return;
  // The same precedence as in jImgLD_OpenImage: the file's own colour comment first if colorMode
  // is 1, then the configured colour space. The estimate thus counts 4 bytes per pixel for CMYK
  // and 3 for RGB, as the import does.
  int colour = gEdited.colorMode == 1 && gPath ? jEps_GetEpsColorSpace(gPath) : -1;
  if (colour < 0) colour = gEdited.colorSpace;
  // EpsApplyLimits works through pointers, so it gets copies of the limits and of the resolution;
  // gEdited keeps what the user entered.
  EpsLimits limits = gEdited.limits;
  int x = gEdited.dpiX, y = gEdited.dpiY;
  // Only 1 means that the resolution was lowered; 0 and -1 (nothing to measure) pass without a
  // message.
  if (EpsApplyLimits(gPath, &limits, colour == 1 ? 4 : 3, &x, &y) != 1) return;
  char text[256];
  snprintf(text, sizeof(text), "読み出し解像度が以下の値に制限される可能性があります。\n%d dpi x %d dpi", x, y);
  MessageBoxA(dialog, text, "解像度制限", MB_OK | MB_ICONWARNING);
}

class SetupDialog : public DialogBase {
 public:
  SetupDialog() : DialogBase(nullptr, 0) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    // The hidden check box is still filled and read back, so a stored limitFlg survives an OK in
    // this edition.
    if (gEdition) {
      ShowWindow(GetDlgItem(dialog, IDC_SETUP_LIMIT_ON), SW_HIDE);
      ShowWindow(GetDlgItem(dialog, IDC_SETUP_LIMITS), SW_HIDE);
    }
    // Replaces the whole record, the page size included, so it has to come before MeasurePage;
    // ShowPixels comes last because it needs both the resolution and the size.
    gEdited = EpsOptionsFromFile();
    FillSetup(dialog);
    MeasurePage(dialog, IDC_SETUP_SIZE);
    ShowPixels(dialog);
    return TRUE;
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override;
  void OnOk(HWND dialog) override {
    ReadSetup(dialog);
    // Saved before the warning, which only informs: its message box offers no way back.
    EpsOptionsToFile(gEdited);
    WarnAboutLimits(dialog);
    Close(dialog, 1);
  }
};

bool SetupDialog::OnCommand(HWND dialog, WORD id, WORD code) {
  if (code == EN_KILLFOCUS && (id == IDC_SETUP_DPI_X || id == IDC_SETUP_DPI_Y)) {
    // The record follows the field at once so that the pixel size can be refreshed; nothing is
    // written to the file until OK.
    int value = FieldSigned(dialog, id, gEdition ? 100 : 16, gEdition ? 2400 : 4000);
    (id == IDC_SETUP_DPI_X ? gEdited.dpiX : gEdited.dpiY) = value;
    ShowPixels(dialog);
    return true;
  }
  if (id == IDC_SETUP_SIZE) {
    // A negative GetKeyState means that the key is down; both keys must be held during the click.
    // Other notifications of this control are consumed without effect.
    if (code == STN_CLICKED && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0) {
      DevnameDialog devname;
      devname.RunModal(gEpsPlugin.module, "GS_DEVNAME_DLG", dialog);
    }
    return true;
  }
  if (id == IDC_SETUP_LIMITS) {
    // Edits gEdited.limits in place, so its OK takes effect for this dialog at once but is saved
    // only by the setup dialog's OK.
    LimitDialog limit(&gEdited.limits);
    limit.RunModal(gEpsPlugin.module, PluginText(&gEpsPlugin, "LIMIT_DLG"), dialog);
    return true;
  }
  return false;
}

}  // namespace

// `path` carries a string pointer, or 0 for no file. Returns 1 only when the dialog was closed
// with OK. The dialog's state is in globals, so calls must not overlap.
extern "C" int jImgLD_SetupDlg(HWND parent, LPARAM path) {
  gPath = (const char *)path;
  SetupDialog dialog;
  INT_PTR result = dialog.RunModal(gEpsPlugin.module, PluginText(&gEpsPlugin, "SETUP_DLG"), parent);
  // The string belongs to the caller and may be gone after the return.
  gPath = NULL;
  return result == 1 ? 1 : 0;
}
