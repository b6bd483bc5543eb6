// The weld dialog: picks union, intersection or hollow. It writes the mode
// straight into the caller's word on OK.
#include "no_throw.h"
#include "weld_api.h"
#include "weld_dialog_internal.h"
#include "weld_dialogs_rc.h"

namespace {

using namespace lineova;

// Process-wide: one weld dialog at a time.
int32_t *gMode = nullptr;
DialogPlace gPlace;

const int kIds[] = {IDC_WELD_UNION, IDC_WELD_INTERSECT, IDC_WELD_HOLLOW};
const int32_t kModes[] = {WELD_UNION, WELD_INTERSECT, WELD_HOLLOW};
const RadioGroup kGroup = {kIds, kModes, 3};

void Load(HWND dialog, LPARAM record) {
  gMode = reinterpret_cast<int32_t *>(record);
  CheckRadio(dialog, kGroup, *gMode);
}

bool Store(HWND dialog) {
  ReadRadio(dialog, kGroup, gMode);
  return true;
}

const EffectDialog kDialog = {&gPlace, nullptr, 0, Load, Store, nullptr, nullptr};

}  // namespace

extern "C" int jWeldDlg(HWND owner, int32_t *mode) {
  if (!mode) return -1;
  return NoThrow(-1, [&] { return RunEffectDialog(owner, "WELD_DLG", kDialog, (LPARAM)mode); });
}
