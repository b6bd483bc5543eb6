// What the print dialog's test programs share: the layout record they open
// the dialog on and the way into the open dialog's state and pages.
#ifndef DORVASK_TESTS_DIALOG_LAYOUT_H
#define DORVASK_TESTS_DIALOG_LAYOUT_H

#include <windows.h>
#include <string.h>

#include <memory>

#include "dorvask.h"
#include "print_dialog_internal.h"

struct LayoutDeleter {
  void operator()(PrintLayoutParam *p) const { jMemFree(p); }
};
using Layout = std::unique_ptr<PrintLayoutParam, LayoutDeleter>;

// A single-sheet layout of a 100 x 50 mm job on a 400 x 400 mm sheet, the
// other layouts' values within their ranges, every part selected.
inline Layout NewLayout() {
  Layout l((PrintLayoutParam *)jMemAlloc(sizeof(PrintLayoutParam)));
  PrintLayoutParam *p = l.get();
  p->TYPE = LAYOUT_SINGLE;
  strcpy(p->TITLE, "job");
  p->JW = p->DW = 100;
  p->JH = p->DH = 50;
  p->PW = p->PH = 400;
  p->SCALE = 100;
  p->W = p->H = 300;
  p->OVERLAP = 20;
  p->SW = 600, p->SH = 400;
  p->NUM = 1;
  p->REPEAT = 1;
  p->STRIPE_W = 5, p->STRIPE_DIS = 10, p->STRIPE_DEN = 50;
  for (int i = 0; i < PRINT_LAYOUT_MAX_PARTS; ++i) p->SELECT[i] = 1;
  return l;
}

inline PrintDialogState *StateOf(HWND dialog) {
  return (PrintDialogState *)GetPropA(dialog, "_OSTREL_DORVASK_PROP_");
}
inline HWND PageOf(HWND dialog, int index) { return StateOf(dialog)->pages[index]; }

#endif
