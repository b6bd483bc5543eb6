// Shape codes of the tab control: which of the 13 pre-rendered pictures a
// tab is drawn from, by its own state and its neighbours'. Where a tab's
// situation fits several rows, a selected neighbour or tab decides first.
#include "tabctrl_internal.h"

int TabShapeCode(int prev, int self, int next) {
  if (prev == kTabSelected) return next == kTabHot ? 3 : self == kTabHot ? 2 : 1;
  if (self == kTabSelected) return next == kTabHot ? 6 : prev == kTabHot ? 5 : 4;
  if (next == kTabSelected) return self == kTabHot ? 9 : prev == kTabHot ? 8 : 7;
  if (next == kTabHot) return 12;
  if (self == kTabHot) return 11;
  if (prev == kTabHot) return 10;
  return 0;
}
