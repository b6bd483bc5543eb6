// The stripe dialog: stripe and slit widths, direction and angle. OK with
// a stripe plus slit of 0 or less (stripes that would never advance) is
// refused: a beep, the focus on the stripe width, the dialog stays.
#include "no_throw.h"
#include "weld_api.h"
#include "weld_dialog_internal.h"
#include "weld_dialogs_rc.h"

namespace {

using namespace lineova;

// Process-wide: one stripe dialog at a time.
WeldStripeParams gWork = {};
WeldStripeParams *gTarget = nullptr;
DialogPlace gPlace;

const int kDirectionIds[] = {IDC_STRIPE_HORIZONTAL, IDC_STRIPE_VERTICAL, IDC_STRIPE_ANGLED};
const int32_t kDirections[] = {0, 1, 2};
const RadioGroup kDirection = {kDirectionIds, kDirections, 3};
// The angle opens with two decimals and shows one after an edit.
const NumberField kFields[] = {{IDC_STRIPE_WIDTH, "%.1f", false, 0, 0, &gWork.stripe, false},
                               {IDC_STRIPE_SLIT, "%.1f", false, 0, 0, &gWork.slit, false},
                               {IDC_STRIPE_ANGLE, "%.1f", true, 0, 180, &gWork.angle, false}};

void Load(HWND dialog, LPARAM record) {
  gTarget = reinterpret_cast<WeldStripeParams *>(record);
  gWork = *gTarget;
  FieldSetReal(dialog, IDC_STRIPE_WIDTH, gWork.stripe, "%.1f");
  FieldSetReal(dialog, IDC_STRIPE_SLIT, gWork.slit, "%.1f");
  CheckRadio(dialog, kDirection, gWork.direction);
  FieldSetReal(dialog, IDC_STRIPE_ANGLE, gWork.angle, "%.2f");
}

bool Store(HWND dialog) {
  const float stripe = (float)FieldReadReal(dialog, IDC_STRIPE_WIDTH), slit = (float)FieldReadReal(dialog, IDC_STRIPE_SLIT);
  if (!(stripe + slit > 0)) {
    MessageBeep(MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, IDC_STRIPE_WIDTH));
    return false;
  }
  gWork.stripe = stripe;
  gWork.slit = slit;
  ReadRadio(dialog, kDirection, &gWork.direction);
  gWork.angle = (float)FieldReadReal(dialog, IDC_STRIPE_ANGLE);
  *gTarget = gWork;
  return true;
}

const EffectDialog kDialog = {&gPlace, kFields, 3, Load, Store, nullptr, nullptr};

}  // namespace

extern "C" int jWeldStripeDlg(HWND owner, WeldStripeParams *params) {
  if (!params) return -1;
  return NoThrow(-1, [&] { return RunEffectDialog(owner, "WELD_STRIPEDLG", kDialog, (LPARAM)params); });
}
