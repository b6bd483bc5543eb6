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

const char *const kTonerSets[2] = {"4色 CMY+K", "4色 CMY+W"};
const char *const kSlotNames[5] = {"C", "M", "Y", "K/W", "--"};

// ---------------------------------------------------------------------
// PRINTERDETAILDLG: resolution and toner set of a print condition
// ---------------------------------------------------------------------

struct DetailState {
  const DriverModel *model;
  PrintCondition *condition;
  int pairs[MODEL_RESOLUTIONS];  // model resolution index of each item
  int count;
};

INT_PTR CALLBACK DetailProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DetailState *s = (DetailState *)GetPropA(dialog, "HV527KZ_DETAIL");
  switch (message) {
    case WM_INITDIALOG: {
      s = (DetailState *)lParam;
      SetPropA(dialog, "HV527KZ_DETAIL", s);
      HWND combo = GetDlgItem(dialog, IDC_DETAIL_RESOLUTION);
      int selected = 0;
      for (int i = 0; i < MODEL_RESOLUTIONS; ++i) {
        const int32_t *r = s->model->resolutions[i];
        if (!r[0] || !r[1]) continue;
        char text[32];
        snprintf(text, sizeof text, "%d x %d", r[0], r[1]);
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)text);
        if (r[0] == s->condition->dpiX && r[1] == s->condition->dpiY) selected = s->count;
        s->pairs[s->count++] = i;
      }
      SendMessageA(combo, CB_SETCURSEL, (WPARAM)selected, 0);
      ComboFill(GetDlgItem(dialog, IDC_DETAIL_INKTYPE), kTonerSets, 2, s->condition->inkType == 1 ? 1 : 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        int item = (int)SendDlgItemMessageA(dialog, IDC_DETAIL_RESOLUTION, CB_GETCURSEL, 0, 0);
        if (item >= 0 && item < s->count) {
          s->condition->dpiX = s->model->resolutions[s->pairs[item]][0];
          s->condition->dpiY = s->model->resolutions[s->pairs[item]][1];
        }
        s->condition->inkType = SendDlgItemMessageA(dialog, IDC_DETAIL_INKTYPE, CB_GETCURSEL, 0, 0) == 1 ? 1 : 0;
        DriverDialogEnd(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        DriverDialogEnd(dialog, 0);
      }
      return TRUE;
    case WM_DESTROY:
      RemovePropA(dialog, "HV527KZ_DETAIL");
      return FALSE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------
// DITHERDLG: dot shapes, one ruling and four angles
// ---------------------------------------------------------------------

bool IsDitherAngle(int id) { return id >= IDC_DITHER_ANGLE && id < IDC_DITHER_ANGLE + 4; }

void ClampDitherField(HWND dialog, int id) {
  if (id == IDC_DITHER_LPI) FieldReal(dialog, id, 10.0, 150.0, "%.1f");
  if (IsDitherAngle(id)) FieldReal(dialog, id, -90.0, 90.0, "%.1f");
}

INT_PTR CALLBACK DitherProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DriverContext *c = (DriverContext *)GetPropA(dialog, "HV527KZ_DITHER");
  switch (message) {
    case WM_INITDIALOG: {
      c = (DriverContext *)lParam;
      SetPropA(dialog, "HV527KZ_DITHER", c);
      const char *names[DOT_SHAPE_COUNT];
      for (int i = 0; i < DOT_SHAPE_COUNT; ++i) names[i] = DotShapeName(i);
      for (int i = 0; i < 4; ++i) {
        ComboFill(GetDlgItem(dialog, IDC_DITHER_SHAPE + i), names, DOT_SHAPE_COUNT, c->screeningDither[i]);
        FieldSetReal(dialog, IDC_DITHER_ANGLE + i, c->screeningAngle[i], "%.1f");
      }
      FieldSetReal(dialog, IDC_DITHER_LPI, c->screeningLpi[0], "%.1f");
      return TRUE;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_KILLFOCUS) {
        ClampDitherField(dialog, LOWORD(wParam));
      } else if (LOWORD(wParam) == IDOK) {
        float lpi = (float)FieldReal(dialog, IDC_DITHER_LPI, 10.0, 150.0, "%.1f");
        for (int i = 0; i < 4; ++i) {
          int shape = (int)SendDlgItemMessageA(dialog, IDC_DITHER_SHAPE + i, CB_GETCURSEL, 0, 0);
          if (shape >= 0 && shape < DOT_SHAPE_COUNT) c->screeningDither[i] = shape;
          c->screeningLpi[i] = lpi;
          c->screeningAngle[i] = (float)FieldReal(dialog, IDC_DITHER_ANGLE + i, -90.0, 90.0, "%.1f");
        }
        DriverDialogEnd(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        DriverDialogEnd(dialog, 0);
      }
      return TRUE;
    case WM_DESTROY:
      RemovePropA(dialog, "HV527KZ_DITHER");
      return FALSE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------
// INKDLG: the toner of each slot
// ---------------------------------------------------------------------

INT_PTR CALLBACK InkProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DriverContext *c = (DriverContext *)GetPropA(dialog, "HV527KZ_INK");
  switch (message) {
    case WM_INITDIALOG: {
      c = (DriverContext *)lParam;
      SetPropA(dialog, "HV527KZ_INK", c);
      for (int i = 0; i < 4; ++i) {
        int selected = 0;
        for (int n = 0; n < 5; ++n)
          if (strcmp(c->inkSlot[i], kSlotNames[n]) == 0) selected = n;
        ComboFill(GetDlgItem(dialog, IDC_INK_SLOT + i), kSlotNames, 5, selected);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        for (int i = 0; i < 4; ++i) {
          int item = (int)SendDlgItemMessageA(dialog, IDC_INK_SLOT + i, CB_GETCURSEL, 0, 0);
          if (item >= 0 && item < 5) CopyTextField(c->inkSlot[i], INKSLOT_SIZE, kSlotNames[item]);
        }
        DriverDialogEnd(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        DriverDialogEnd(dialog, 0);
      }
      return TRUE;
    case WM_DESTROY:
      RemovePropA(dialog, "HV527KZ_INK");
      return FALSE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------
// DEVICESETUPDLG: port texts, spool output and the spooler's port dialog
// ---------------------------------------------------------------------

// The port-settings file of the spooler: DEVICE.rgs in the driver folder,
// or failing that in its parent folder.
void DeviceFilePath(const char *folder, char *path) {
  snprintf(path, MAX_PATH, "%s\\DEVICE.rgs", folder);
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return;
  char parent[MAX_PATH];
  CopyTextField(parent, sizeof parent, folder);
  char *last = NULL;
  for (char *p = parent; *p; p = CharNextA(p))
    if (*p == '\\') last = p;
  if (last) *last = '\0';
  snprintf(path, MAX_PATH, "%s\\DEVICE.rgs", parent);
}

void DeviceRefresh(HWND dialog, const DriverContext *c) {
  SetDlgItemTextA(dialog, IDC_DEVICE_VRDEV, c->vrdev);
  SetDlgItemTextA(dialog, IDC_DEVICE_PORT, c->port);
  const bool usb = c->mode == 8 || c->mode == 9;
  EnableWindow(GetDlgItem(dialog, IDC_DEVICE_BSIZE), c->mode == 1 || c->mode == 2 || c->mode == 8);
  EnableWindow(GetDlgItem(dialog, IDC_DEVICE_VRDEV), !usb);
  EnableWindow(GetDlgItem(dialog, IDC_DEVICE_PORT), !usb);
  EnableWindow(GetDlgItem(dialog, IDC_DEVICE_SET), !usb);
}

INT_PTR CALLBACK DeviceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  MachineEntry *entry = (MachineEntry *)GetPropA(dialog, "HV527KZ_DEVICE");
  DriverContext *c = entry ? ContextOf(entry) : NULL;
  switch (message) {
    case WM_INITDIALOG:
      entry = (MachineEntry *)lParam;
      c = ContextOf(entry);
      SetPropA(dialog, "HV527KZ_DEVICE", entry);
      SendDlgItemMessageA(dialog, IDC_DEVICE_BSIZE, EM_LIMITTEXT, 4, 0);
      CheckDlgButton(dialog, IDC_DEVICE_SPOOL, c->mode == 1 || c->mode == 2 ? BST_CHECKED : BST_UNCHECKED);
      FieldSetInt(dialog, IDC_DEVICE_BSIZE, c->bsize);
      DeviceRefresh(dialog, c);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_DEVICE_BSIZE:
          if (HIWORD(wParam) == EN_KILLFOCUS) c->bsize = FieldInt(dialog, IDC_DEVICE_BSIZE, 0, 1000);
          return TRUE;
        case IDC_DEVICE_SPOOL:
          if (HIWORD(wParam) == BN_CLICKED) {
            c->mode = IsDlgButtonChecked(dialog, IDC_DEVICE_SPOOL) == BST_CHECKED ? 1 : 0;
            entry->outputMode = c->mode;
            DeviceRefresh(dialog, c);
          }
          return TRUE;
        case IDC_DEVICE_SET: {
          char vrdev[DEVICE_PATH_SIZE], port[DEVICE_PATH_SIZE];
          memcpy(vrdev, c->vrdev, sizeof vrdev);
          memcpy(port, c->port, sizeof port);
          int changed;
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
          return TRUE;
        }
        case IDOK:
        case IDCANCEL:
          c->bsize = FieldInt(dialog, IDC_DEVICE_BSIZE, 0, 1000);
          DriverDialogEnd(dialog, 1);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      RemovePropA(dialog, "HV527KZ_DEVICE");
      return FALSE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------
// SPSETUPDLG: the two spot-colour map editors
// ---------------------------------------------------------------------

uint32_t PreviewOfEntry(const int16_t *values, int32_t count, int32_t maximum) {
  return SpotColorPreview(values, count, maximum);
}

void PlaceEditor(HWND dialog, int placeholder, HPIGMARA map, const char *filter) {
  HWND place = GetDlgItem(dialog, placeholder);
  RECT r;
  GetWindowRect(place, &r);
  MapWindowPoints(NULL, dialog, (POINT *)&r, 2);
  ShowWindow(place, SW_HIDE);
  HWND editor = jPigmaraEditWindow(dialog, map, PreviewOfEntry, filter);
  if (editor) MoveWindow(editor, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

INT_PTR CALLBACK SpotProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      DriverContext *c = (DriverContext *)lParam;
      const char *filter = Tr("色置換・特色ファイル (*.spd)|*.spd|");
      PlaceEditor(dialog, IDC_SPOT_RGB_PLACE, c->rgbSpots, filter);
      PlaceEditor(dialog, IDC_SPOT_CMYK_PLACE, c->cmykSpots, filter);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) DriverDialogEnd(dialog, 1);
      return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------
// PRESETDLG: the name of a new preset
// ---------------------------------------------------------------------

INT_PTR CALLBACK PresetNameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  char *name = (char *)GetPropA(dialog, "HV527KZ_PRESETNAME");
  switch (message) {
    case WM_INITDIALOG:
      name = (char *)lParam;
      SetPropA(dialog, "HV527KZ_PRESETNAME", name);
      SendDlgItemMessageA(dialog, IDC_PRESET_NAME, EM_LIMITTEXT, 63, 0);
      SetDlgItemTextA(dialog, IDC_PRESET_NAME, name);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char text[64] = "";
        GetDlgItemTextA(dialog, IDC_PRESET_NAME, text, sizeof text);
        if (!text[0]) {
          MessageBoxA(dialog, Tr("プリセット名が未入力です。"), Tr("ﾌﾟﾘｾｯﾄ名の入力ｴﾗｰ"), MB_OK | MB_ICONWARNING);
          return TRUE;
        }
        CopyTextField(name, 64, text);
        DriverDialogEnd(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        DriverDialogEnd(dialog, 0);
      }
      return TRUE;
    case WM_DESTROY:
      RemovePropA(dialog, "HV527KZ_PRESETNAME");
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int PrinterDetailDialog(HWND owner, const DriverModel *model, PrintCondition *condition) {
  if (!model || !condition) return 0;
  DetailState s = {model, condition, {0}, 0};
  return DriverDialogBox("PRINTERDETAILDLG", owner, DetailProc, (LPARAM)&s) == 1 ? 1 : 0;
}

int DitherDialog(HWND owner, DriverContext *context) {
  if (!context) return 0;
  return DriverDialogBox("DITHERDLG", owner, DitherProc, (LPARAM)context) == 1 ? 1 : 0;
}

int InkDialog(HWND owner, DriverContext *context) {
  if (!context) return 0;
  return DriverDialogBox("INKDLG", owner, InkProc, (LPARAM)context) == 1 ? 1 : 0;
}

int DeviceSetupDialog(HWND owner, MachineEntry *entry) {
  if (!ContextOf(entry)) return 0;
  DriverDialogBox("DEVICESETUPDLG", owner, DeviceProc, (LPARAM)entry);
  return 1;
}

int SpotSetupDialog(HWND owner, DriverContext *context) {
  if (!context) return 0;
  DriverDialogBox("SPSETUPDLG", owner, SpotProc, (LPARAM)context);
  return 1;
}

int PresetNameDialog(HWND owner, char *name) {
  if (!name) return 0;
  return DriverDialogBox("PRESETDLG", owner, PresetNameProc, (LPARAM)name) == 1 ? 1 : 0;
}
