// The toolbar's state record (VRC_TOOLBAR_PROP), its button array and the
// four face images it paints its buttons from.
#ifndef VARNIC_TOOLBAR_INTERNAL_H
#define VARNIC_TOOLBAR_INTERNAL_H

#include "control_internal.h"

// Face images and image lists, by button state.
enum ToolbarFace { kFaceNormal, kFaceDisabled, kFaceHot, kFacePressed, kFaces };

struct ToolbarButtonArray {
  int32_t count;
  int32_t capacity;
  TBBUTTON *buttons;  // unused entries: iBitmap -1, iString -1
};

struct ToolbarDesign {
  DesignBackground background;
  int headerType;
  int margin[4];  // LMARGIN, TMARGIN, RMARGIN, BMARGIN
  int pad[4];     // BTN_LPAD, BTN_TPAD, BTN_RPAD, BTN_BPAD
  int xsep, ysep;
  int linefeed;
  int textOffset;
  int sepWidth, sepOffset;
  int buttonType;  // 0 three-dimensional, 1 flat, 2 rounded
  int dented;
  int markDropdown, markWidth, markOffset;
  COLORREF face[3], edge[3], text[3];  // normal, hot, pressed or checked
  int opacity;                         // 0..255
  int cornerRadius;
};

struct ToolbarState : ControlState {
  DWORD exStyle;
  uint8_t structSize;
  StringList *texts;
  ToolbarButtonArray *buttons;
  HBITMAP strip;
  HIMAGELIST lists[kFaces];
  HDC faceDc[kFaces];
  HBITMAP faceBitmap[kFaces];
  HGDIOBJ faceOld[kFaces];
  int32_t hot;
  int32_t pressed;
  int32_t rectCount;
  RECT *rects;
  int buttonWidth, buttonHeight;
  int bitmapWidth, bitmapHeight;
  ToolbarDesign design;
};

#endif
