// The shadow dialog: kind, offsets, reduction, offset amount and option,
// with a preview of the object and its shadow beside them.
#include <initializer_list>

#include "no_throw.h"
#include "weld_api.h"
#include "weld_dialog_internal.h"
#include "weld_dialogs_rc.h"
#include "weld_previews.h"

namespace {

using namespace lineova;

// Process-wide: one shadow dialog at a time.
WeldShadowParams gWork = {};
WeldShadowParams *gTarget = nullptr;
DialogPlace gPlace = {};

const int kOptionIds[] = {IDC_SHADOW_OPTION0, IDC_SHADOW_OPTION1, IDC_SHADOW_OPTION2,
                          IDC_SHADOW_OPTION3, IDC_SHADOW_OPTION4, IDC_SHADOW_OPTION5};
const int32_t kOptions[] = {0, 1, 2, 3, 4, 5};
const RadioGroup kOption = {kOptionIds, kOptions, 6};
const char *const kKinds[] = {"ﾌﾞﾛｯｸ", "ﾄﾞﾛｯﾌﾟ", "ｷｬｽﾄ", "ﾊﾟｰｽ"};

// The reduction applies to the perspective shadow only.
void EnableReduction(HWND dialog, int kind) {
  const BOOL on = kind == WELD_SHADOW_PERSPECTIVE;
  for (int id : {IDC_SHADOW_REDUCTION, IDC_SHADOW_REDUCTION_LABEL, IDC_SHADOW_REDUCTION_UNIT})
    EnableWindow(GetDlgItem(dialog, id), on);
}

int SelectedKind(HWND dialog) { return (int)SendDlgItemMessageA(dialog, IDC_SHADOW_KIND, CB_GETCURSEL, 0, 0); }

void Repaint(HWND dialog) { InvalidateRect(dialog, NULL, FALSE); }

void PaintPreview(HWND dialog) {
  const int previews[] = {IDC_SHADOW_PREVIEW};
  SettlePaint(dialog, previews, 1);
  HWND control = GetDlgItem(dialog, IDC_SHADOW_PREVIEW);
  RECT r;
  GetWindowRect(control, &r);
  HDC dc = GetDC(control);
  if (!dc) return;
  ShadowPreviewPaint(dc, r.right - r.left, r.bottom - r.top, &gWork);
  ReleaseDC(control, dc);
}

INT_PTR CALLBACK WeldShadowDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      gTarget = reinterpret_cast<WeldShadowParams *>(lParam);
      gWork = *gTarget;
      HWND list = GetDlgItem(dialog, IDC_SHADOW_KIND);
      SendMessageA(list, CB_RESETCONTENT, 0, 0);
      for (const char *kind : kKinds) SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)kind);
      SendMessageA(list, CB_SETCURSEL, (WPARAM)gWork.kind, 0);
      EnableReduction(dialog, gWork.kind);
      ShowNumber(dialog, IDC_SHADOW_X, "%.2f", gWork.x);
      ShowNumber(dialog, IDC_SHADOW_Y, "%.2f", gWork.y);
      ShowNumber(dialog, IDC_SHADOW_REDUCTION, "%.2f", gWork.reduction);
      ShowNumber(dialog, IDC_SHADOW_OFFSET, "%.2f", gWork.offset);
      CheckRadio(dialog, kOption, gWork.option);
      PlaceDialog(dialog, &gPlace);
      return TRUE;
    }
    case WM_PAINT:
      PaintPreview(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case IDC_SHADOW_KIND:
          if (code == CBN_SELCHANGE) {
            gWork.kind = SelectedKind(dialog);
            EnableReduction(dialog, gWork.kind);
            Repaint(dialog);
          }
          return FALSE;
        case IDC_SHADOW_X:
        case IDC_SHADOW_Y:
        case IDC_SHADOW_REDUCTION:
          if (code == EN_KILLFOCUS) {
            const float value = (float)ReformatNumber(dialog, id, "%.2f", false, 0, 0);
            (id == IDC_SHADOW_X ? gWork.x : id == IDC_SHADOW_Y ? gWork.y : gWork.reduction) = value;
            Repaint(dialog);
          }
          return FALSE;
        case IDC_SHADOW_OFFSET:
          if (code == EN_KILLFOCUS) gWork.offset = (float)ReformatNumber(dialog, id, "%.2f", false, 0, 0);
          return FALSE;
        case IDOK:
          gWork.kind = SelectedKind(dialog);
          ReadRadio(dialog, kOption, &gWork.option);
          gWork.x = (float)ReadNumber(dialog, IDC_SHADOW_X);
          gWork.y = (float)ReadNumber(dialog, IDC_SHADOW_Y);
          gWork.reduction = (float)ReadNumber(dialog, IDC_SHADOW_REDUCTION);
          gWork.offset = (float)ReadNumber(dialog, IDC_SHADOW_OFFSET);
          gWork.width = gTarget->width, gWork.height = gTarget->height, gWork.refit = gTarget->refit;
          *gTarget = gWork;
          RememberPlace(dialog, &gPlace);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          RememberPlace(dialog, &gPlace);
          EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

extern "C" int jWeldShadowDlg(HWND owner, WeldShadowParams *params) {
  if (!params) return -1;
  return NoThrow(-1, [&] { return RunEffectDialog(owner, "WELD_SHADOWDLG", WeldShadowDlgProc, (LPARAM)params); });
}
