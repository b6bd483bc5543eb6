// What the driver's dialogs share: templates chosen through the language
// table and the place each dialog kind last closed at (module state, kept
// for the run only).
#include <map>
#include <string>

#include "hv527kz_internal.h"

namespace {

// The last place of each kind; the driver's dialogs run on one
// user-interface thread at a time.
std::map<std::string, DialogPlace> gPlaces;

}  // namespace

DriverDialog::DriverDialog(const char *kind, INT_PTR cancelResult)
    : DialogBase(&gPlaces[kind], cancelResult, kDialogAsTemplate), kind_(kind) {}

INT_PTR DriverDialog::Run(HWND owner) {
  const INT_PTR result = RunModal(gModule, Tr(kind_), owner);
  return result < 0 ? 0 : result;
}
