// The menu bar's state record (VRC_MENUBAR_PROP) and its item table.
#ifndef VARNIC_MENUBAR_INTERNAL_H
#define VARNIC_MENUBAR_INTERNAL_H

#include "frame_internal.h"

const int kMenuTextMax = 299;

// One item of the menu tree, in depth-first order.
struct MenuItemEntry {
  MENUITEMINFOA info;
  HICON icon;  // owned copy
  char text[kMenuTextMax + 1];
  int mnemonic;  // the character after the first "&", -1 none
  int depth;     // 0 for a top-level item
};

struct MenubarDesign {
  DesignBackground background;
  int margin[4];  // LMARGIN, TMARGIN, RMARGIN, BMARGIN
  int topPad[4];  // TEXT_LPAD, TEXT_TPAD, TEXT_RPAD, TEXT_BPAD
  COLORREF topBg[3], topEdge[3], topText[3];  // normal, hot, open (no normal edge)
  int iconSize;
  int iconPad[4];  // ICON_LPAD, ICON_TPAD, ICON_RPAD, ICON_BPAD
  int subPad[4];   // TEXT_LPAD, TEXT_TPAD, TEXT_RPAD, TEXT_BPAD
  COLORREF subIcon, subText, subHot, subAct, subEdgeHot, subEdgeAct;
  COLORREF subTextColor[3];  // normal, hot, selected
  COLORREF sepColor;
  int sepHeight;
};

struct MenubarState : ControlState {
  HMENU menu;
  HWND focusRestore;
  MenuItemEntry *items;
  int hot;
  int pending;
  int open;
  DWORD lastActivity;
  int itemCount;  // top-level items when the menu was set
  RECT *rects;
  int focused;
  int idleCount;
  int arrowKey;
  MenubarDesign design;
  int entryCount;
  int entryCapacity;
};

#endif
