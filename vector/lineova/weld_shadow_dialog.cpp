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
// Besides being the destination of Store, this supplies the size and fit words that Store carries
// over.
WeldShadowParams *gTarget = nullptr;
DialogPlace gPlace;

const int kOptionIds[] = {IDC_SHADOW_OPTION0, IDC_SHADOW_OPTION1, IDC_SHADOW_OPTION2,
                          IDC_SHADOW_OPTION3, IDC_SHADOW_OPTION4, IDC_SHADOW_OPTION5};
const int32_t kOptions[] = {0, 1, 2, 3, 4, 5};
const RadioGroup kOption = {kOptionIds, kOptions, 6};
// The position in this list is the kind itself: Load selects by gWork.kind and SelectedKind
// returns the index. The order must therefore match the WELD_SHADOW_ values, and a sorted combo
// box would break it.
const char *const kKinds[] = {"ﾌﾞﾛｯｸ", "ﾄﾞﾛｯﾌﾟ", "ｷｬｽﾄ", "ﾊﾟｰｽ"};
const NumberField kFields[] = {{IDC_SHADOW_X, "%.2f", false, 0, 0, &gWork.x, true},
                               {IDC_SHADOW_Y, "%.2f", false, 0, 0, &gWork.y, true},
                               {IDC_SHADOW_REDUCTION, "%.2f", false, 0, 0, &gWork.reduction, true},
                               {IDC_SHADOW_OFFSET, "%.2f", false, 0, 0, &gWork.offset, false}};

// The reduction applies to the perspective shadow only.
void EnableReduction(HWND dialog, int kind) {
  const BOOL on = kind == WELD_SHADOW_PERSPECTIVE;
  for (int id : {IDC_SHADOW_REDUCTION, IDC_SHADOW_REDUCTION_LABEL, IDC_SHADOW_REDUCTION_UNIT})
    EnableWindow(GetDlgItem(dialog, id), on);
}

// CB_GETCURSEL gives -1 when nothing is selected, a kind for which the preview draws the object
// without a shadow.
int SelectedKind(HWND dialog) { return (int)SendDlgItemMessageA(dialog, IDC_SHADOW_KIND, CB_GETCURSEL, 0, 0); }

void Load(HWND dialog, LPARAM record) {
  gTarget = reinterpret_cast<WeldShadowParams *>(record);
  gWork = *gTarget;
  HWND list = GetDlgItem(dialog, IDC_SHADOW_KIND);
  // Emptied first so that the added names get indexes from 0.
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  for (const char *kind : kKinds) SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)kind);
  SendMessageA(list, CB_SETCURSEL, (WPARAM)gWork.kind, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so Command does not run here and the reduction controls
  // must be set directly.
  EnableReduction(dialog, gWork.kind);
  FieldSetReal(dialog, IDC_SHADOW_X, gWork.x, "%.2f");
  FieldSetReal(dialog, IDC_SHADOW_Y, gWork.y, "%.2f");
  FieldSetReal(dialog, IDC_SHADOW_REDUCTION, gWork.reduction, "%.2f");
  FieldSetReal(dialog, IDC_SHADOW_OFFSET, gWork.offset, "%.2f");
  CheckRadio(dialog, kOption, gWork.option);
}

// Words 6 to 8 (the preview's size, the fit flag) go back as they came.
bool Store(HWND dialog) {
  gWork.kind = SelectedKind(dialog);
  ReadRadio(dialog, kOption, &gWork.option);
  gWork.x = (float)FieldReadReal(dialog, IDC_SHADOW_X);
  gWork.y = (float)FieldReadReal(dialog, IDC_SHADOW_Y);
  gWork.reduction = (float)FieldReadReal(dialog, IDC_SHADOW_REDUCTION);
  gWork.offset = (float)FieldReadReal(dialog, IDC_SHADOW_OFFSET);
  // Must come before the copy below, which overwrites the whole record, these words included.
  gWork.width = gTarget->width, gWork.height = gTarget->height, gWork.refit = gTarget->refit;
  *gTarget = gWork;
  return true;
}

bool Command(HWND dialog, int id, int code) {
  if (id != IDC_SHADOW_KIND || code != CBN_SELCHANGE) return false;
  // Changes only the working copy, so the preview shows the new kind at once while the caller's
  // record waits for Store.
  gWork.kind = SelectedKind(dialog);
  EnableReduction(dialog, gWork.kind);
  InvalidateRect(dialog, NULL, FALSE);
  return false;
}

void Paint(HWND dialog) {
  const int previews[] = {IDC_SHADOW_PREVIEW};
  SettlePaint(dialog, previews, 1);
  // Draws from gWork, whose width and height set the scale. With an object of 200 by 100 the scale
  // is 100 / 200 = 0.5, so it is drawn 100 by 50 pixels and an x offset of 20 moves the shadow 10
  // pixels.
  PaintOver(dialog, IDC_SHADOW_PREVIEW, [](HDC dc, int w, int h) { ShadowPreviewPaint(dc, w, h, &gWork); });
}

// The 4 is the length of kFields.
const EffectDialog kDialog = {&gPlace, kFields, 4, Load, Store, Command, Paint};

}  // namespace

// A null record gives -1, the same value passed to NoThrow as its fallback.
extern "C" int jWeldShadowDlg(HWND owner, WeldShadowParams *params) {
  if (!params) return -1;
  return NoThrow(-1, [&] { return RunEffectDialog(owner, "WELD_SHADOWDLG", kDialog, (LPARAM)params); });
}
