// The tab control's state record (VRC_TABCTRL_PROP), its tab array and the
// 13 pre-rendered pictures of the strip, one per shape code.
#ifndef VARNIC_TABCTRL_INTERNAL_H
#define VARNIC_TABCTRL_INTERNAL_H

#include "control_internal.h"

const int kShapeCodes = 13;

// Tab states in pictures, cells and shape rows.
enum TabState { kTabNormal, kTabSelected, kTabHot };

typedef TCITEMA TabItem;  // pszText: a copy owned by the tab

struct TabArray {
  int32_t count;
  int32_t capacity;
  TabItem *items;  // free slots: zero, image -1
};

// An image list cut from a design image: cell size and the list.
struct TabCells {
  int width, height;
  HIMAGELIST list;
};

struct TabDesign {
  DesignBackground background;
  int bgAutoRotate;
  int margin[4];            // LMARGIN, TMARGIN, RMARGIN, BMARGIN
  int pad[4];               // TAB_LPAD, TAB_TPAD, TAB_RPAD, TAB_BPAD
  int minWidth, minHeight;  // -1: none
  int linefeed;
  int textOffset;
  int liftUp;
  int textAutoRotate;
  COLORREF textColor[3];  // normal, selected, hot
  TabCells bg, term, joint;
  int jointFront, jointRear;
  int imgAutoRotate;
};

struct TabCtrlState : ControlState {
  TabArray *tabs;
  HIMAGELIST imageList;
  HIMAGELIST selectedImageList;
  HDC pictureDc[kShapeCodes];
  HBITMAP pictureBitmap[kShapeCodes];
  HGDIOBJ pictureOld[kShapeCodes];
  uint32_t *pictureBits[kShapeCodes];
  int pictureWidth, pictureHeight;
  int32_t selected;
  int32_t hot;
  int32_t laidOut;
  RECT *rects;
  uint8_t *marks;
  TabDesign design;
  DesignImage turnedBackground;  // the background image turned for the side
};

// The picture a tab is drawn from, by its own and its neighbours' states
// (prev and next are -1 where there is no neighbour).
int TabShapeCode(int prev, int self, int next);

#endif
