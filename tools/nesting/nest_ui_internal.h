// What the panel and the canvas share: the design bracket around their
// message boxes and dialogs, and the tail of their context menus.
#ifndef NEST_UI_INTERNAL_H
#define NEST_UI_INTERNAL_H

#include <windows.h>

#include "varnic.h"

// Dialogs and message boxes of the owner's thread take the design while
// this lives (nothing without a design).
struct DesignBracket {
  bool open = false;
  DesignBracket(HWND owner, DesignStore design) {
    if (design) open = jSysDialogBeginDesign(owner, design) == 1;
  }
  ~DesignBracket() {
    if (open) jSysDialogEndDesign();
  }
  DesignBracket(const DesignBracket &) = delete;
  DesignBracket &operator=(const DesignBracket &) = delete;
};

// Appends a separator and the four restacking items to the menu, tracks it
// at the cursor with the right button for the owner and destroys it.
inline void RestackMenuShow(HMENU menu, HWND owner, UINT forward, UINT backward, UINT front, UINT back) {
  AppendMenuA(menu, MF_SEPARATOR, 0, NULL);
  AppendMenuA(menu, MF_STRING, forward, "前面に移動");
  AppendMenuA(menu, MF_STRING, backward, "背面に移動");
  AppendMenuA(menu, MF_STRING, front, "最前面に移動");
  AppendMenuA(menu, MF_STRING, back, "最背面に移動");
  POINT p;
  GetCursorPos(&p);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, owner, NULL);
  DestroyMenu(menu);
}

#endif
