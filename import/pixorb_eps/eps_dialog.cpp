// The option dialogs of the PostScript loader: SETUP_DLG edits the defaults
// in Pixorb_Eps.rgs and shows the size of the file being imported;
// LIMIT_DLG edits the resolution limits; GS_DEVNAME_DLG (Ctrl and Shift on
// the page size) the interpreter's device and version.
#include "eps_internal.h"
#include "eps_dialog_rc.h"
#include "plugin_dialog.h"
#include "text_field.h"

#include <stdio.h>

namespace {

// One setup dialog is open at a time: its record and the file's path.
EpsOptions gEdited;
const char *gPath = NULL;
bool gEdition = false;   // the edition with the narrower resolution range

const char *Unknown() { return PluginText(&gEpsPlugin, "不明"); }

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
  float box[4];
  if (gPath && jEps_GetBoundingBox(gPath, box)) {
    gEdited.limits.sizeX = (float)((box[2] - box[0]) * 25.4 / 72);
    gEdited.limits.sizeY = (float)((box[3] - box[1]) * 25.4 / 72);
    char text[96];
    snprintf(text, sizeof(text), "%.2f mm  x  %.2f mm", gEdited.limits.sizeX, gEdited.limits.sizeY);
    SetDlgItemTextA(dialog, id, text);
  } else {
    gEdited.limits.sizeX = gEdited.limits.sizeY = 0;
    SetDlgItemTextA(dialog, id, Unknown());
  }
}

// ---------------------------------------------------------------------
// GS_DEVNAME_DLG
// ---------------------------------------------------------------------

INT_PTR CALLBACK DevnameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      DialogCentre(dialog);
      SendDlgItemMessageA(dialog, IDC_DEVNAME_GSVER, EM_LIMITTEXT, 7, 0);
      SetDlgItemTextA(dialog, IDC_DEVNAME_GSVER, gEdited.gsVer);
      int radio = strcmp(gEdited.devName, "ktif") == 0   ? IDC_DEVNAME_KTIF
                  : strcmp(gEdited.devName, "kbit") == 0 ? IDC_DEVNAME_KBIT
                                                         : IDC_DEVNAME_KBMP;
      CheckRadioButton(dialog, IDC_DEVNAME_KTIF, IDC_DEVNAME_KBIT, radio);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char version[8] = "";
        GetDlgItemTextA(dialog, IDC_DEVNAME_GSVER, version, sizeof(version));
        CopyTextField(gEdited.gsVer, sizeof(gEdited.gsVer), version);
        const char *name = DialogChecked(dialog, IDC_DEVNAME_KTIF)   ? "ktif"
                           : DialogChecked(dialog, IDC_DEVNAME_KBIT) ? "kbit"
                                                                     : "kbmp";
        CopyTextField(gEdited.devName, sizeof(gEdited.devName), name);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// ---------------------------------------------------------------------
// LIMIT_DLG: edits the record handed in through lParam
// ---------------------------------------------------------------------

INT_PTR CALLBACK LimitProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  EpsLimits *limits = (EpsLimits *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      limits = (EpsLimits *)lParam;
      SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)limits);
      DialogCentre(dialog);
      char text[96];
      if (limits->sizeX > 0 && limits->sizeY > 0) {
        snprintf(text, sizeof(text), "%.2f mm  x  %.2f mm", limits->sizeX, limits->sizeY);
        SetDlgItemTextA(dialog, IDC_LIMIT_SIZE, text);
      } else {
        SetDlgItemTextA(dialog, IDC_LIMIT_SIZE, Unknown());
      }
      DialogSetNumber(dialog, IDC_LIMIT_PX, limits->limitPx);
      DialogSetNumber(dialog, IDC_LIMIT_PY, limits->limitPy);
      DialogSetNumber(dialog, IDC_LIMIT_FSIZE, limits->limitFsize);
      DialogCheck(dialog, IDC_LIMIT_PIXELS_ON, limits->limitPflg);
      DialogCheck(dialog, IDC_LIMIT_FSIZE_ON, limits->limitFsflg);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (HIWORD(wParam) == EN_KILLFOCUS) {
        if (id == IDC_LIMIT_PX || id == IDC_LIMIT_PY) DialogClampField(dialog, id, 10, 1000000);
        if (id == IDC_LIMIT_FSIZE) DialogClampField(dialog, id, 1, 100000);
        return TRUE;
      }
      if (id == IDOK && limits) {
        limits->limitPx = DialogNumber(dialog, IDC_LIMIT_PX);
        limits->limitPy = DialogNumber(dialog, IDC_LIMIT_PY);
        limits->limitFsize = DialogNumber(dialog, IDC_LIMIT_FSIZE);
        limits->limitPflg = DialogChecked(dialog, IDC_LIMIT_PIXELS_ON);
        limits->limitFsflg = DialogChecked(dialog, IDC_LIMIT_FSIZE_ON);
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

// ---------------------------------------------------------------------
// SETUP_DLG
// ---------------------------------------------------------------------

void FillSetup(HWND dialog) {
  DialogSetNumber(dialog, IDC_SETUP_DPI_X, gEdited.dpiX);
  DialogSetNumber(dialog, IDC_SETUP_DPI_Y, gEdited.dpiY);
  DialogCheck(dialog, IDC_SETUP_LIMIT_ON, gEdited.limitFlg);
  CheckDlgButton(dialog, IDC_SETUP_RGB, gEdited.colorSpace == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SETUP_CMYK, gEdited.colorSpace == 1 ? BST_CHECKED : BST_UNCHECKED);
  DialogCheck(dialog, IDC_SETUP_COLORMODE, gEdited.colorMode);
  DialogCheck(dialog, IDC_SETUP_CIECOLOR, gEdited.cieColor);
  DialogCheck(dialog, IDC_SETUP_ANTIALIAS, gEdited.antialias);
  DialogCheck(dialog, IDC_SETUP_PSTOEPS, gEdited.psToEps);
}

void ReadSetup(HWND dialog) {
  int low = gEdition ? 100 : 16, high = gEdition ? 2400 : 4000;
  gEdited.dpiX = DialogClampField(dialog, IDC_SETUP_DPI_X, low, high);
  gEdited.dpiY = DialogClampField(dialog, IDC_SETUP_DPI_Y, low, high);
  gEdited.limitFlg = DialogChecked(dialog, IDC_SETUP_LIMIT_ON);
  if (DialogChecked(dialog, IDC_SETUP_RGB)) gEdited.colorSpace = 0;
  if (DialogChecked(dialog, IDC_SETUP_CMYK)) gEdited.colorSpace = 1;
  gEdited.colorMode = DialogChecked(dialog, IDC_SETUP_COLORMODE);
  gEdited.cieColor = DialogChecked(dialog, IDC_SETUP_CIECOLOR);
  gEdited.antialias = DialogChecked(dialog, IDC_SETUP_ANTIALIAS);
  gEdited.psToEps = DialogChecked(dialog, IDC_SETUP_PSTOEPS);
}

// With the limits on, a warning when they would lower the resolution of the
// file being imported; the saved resolution stays as entered.
void WarnAboutLimits(HWND dialog) {
  if (gEdited.limitFlg != 1) return;
  int colour = gEdited.colorMode == 1 && gPath ? jEps_GetEpsColorSpace(gPath) : -1;
  if (colour < 0) colour = gEdited.colorSpace;
  EpsLimits limits = gEdited.limits;
  int x = gEdited.dpiX, y = gEdited.dpiY;
  if (EpsApplyLimits(gPath, &limits, colour == 1 ? 4 : 3, &x, &y) != 1) return;
  char text[256];
  snprintf(text, sizeof(text), "読み出し解像度が以下の値に制限される可能性があります。\n%d dpi x %d dpi", x, y);
  MessageBoxA(dialog, text, "解像度制限", MB_OK | MB_ICONWARNING);
}

INT_PTR CALLBACK SetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      DialogCentre(dialog);
      if (gEdition) {
        ShowWindow(GetDlgItem(dialog, IDC_SETUP_LIMIT_ON), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, IDC_SETUP_LIMITS), SW_HIDE);
      }
      gEdited = EpsOptionsFromFile();
      FillSetup(dialog);
      MeasurePage(dialog, IDC_SETUP_SIZE);
      ShowPixels(dialog);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (HIWORD(wParam) == EN_KILLFOCUS && (id == IDC_SETUP_DPI_X || id == IDC_SETUP_DPI_Y)) {
        int value = DialogClampField(dialog, id, gEdition ? 100 : 16, gEdition ? 2400 : 4000);
        (id == IDC_SETUP_DPI_X ? gEdited.dpiX : gEdited.dpiY) = value;
        ShowPixels(dialog);
        return TRUE;
      }
      switch (id) {
        case IDC_SETUP_SIZE:
          if (HIWORD(wParam) == STN_CLICKED && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0) {
            DialogBoxParamA(gEpsPlugin.module, "GS_DEVNAME_DLG", dialog, DevnameProc, 0);
          }
          return TRUE;
        case IDC_SETUP_LIMITS:
          DialogBoxParamA(gEpsPlugin.module, PluginText(&gEpsPlugin, "LIMIT_DLG"), dialog, LimitProc,
                          (LPARAM)&gEdited.limits);
          return TRUE;
        case IDOK:
          ReadSetup(dialog);
          EpsOptionsToFile(gEdited);
          WarnAboutLimits(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

}  // namespace

extern "C" int jImgLD_SetupDlg(HWND parent, LPARAM path) {
  gPath = (const char *)path;
  INT_PTR result = DialogBoxParamA(gEpsPlugin.module, PluginText(&gEpsPlugin, "SETUP_DLG"), parent, SetupProc, 0);
  gPath = NULL;
  return result == 1 ? 1 : 0;
}
