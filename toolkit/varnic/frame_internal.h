// The skinned frame: its state record (VRC_WINDOW_PROP), the frame
// procedure and what the system-dialog hook and the menu bar share.
#ifndef VARNIC_FRAME_INTERNAL_H
#define VARNIC_FRAME_INTERNAL_H

#include "control_internal.h"

extern HINSTANCE gVarnicInstance;
const char *VarnicText(const char *japanese);

// Hit codes of the own caption buttons lie above what the system knows.
const LRESULT kOwnHitBase = 0x7000;
const int kShadowRedraw = 1001;  // WM_COMMAND id that redraws the shadow
const int kShadowPlace = 1002;   // WM_COMMAND id that puts the shadow behind its frame

enum FrameImage { kLT, kLM, kLB, kCT, kCB, kRT, kRM, kRB, kLogo, kFrameImages };
enum FrameButton { kMin, kMax, kClose, kButtons };

struct FrameState {
  HINSTANCE instance;
  DWORD style;
  DWORD exStyle;
  WNDPROC inner;
  int active;
  int hasSysMenu;
  HMENU sysMenu;
  HWND shadow;
  int hot;      // 8, 9, 20 or 0
  int pressed;  // 8, 9, 20 or 0
  RECT buttons[kButtons];
  NONCLIENTMETRICSA metrics;
  DesignImage images[kFrameImages];
  COLORREF fillColor;
  COLORREF colorKey;
  int logoOrigin, logoX, logoY;
  COLORREF shadowColor;
  int shadowLength, shadowDepth;
  int radii[4];  // LT, LB, RT, RB
  int caption, sizable, movable, maxBox, minBox, closeDefault;
  int iconShown, minShown, maxShown, closeShown;
  HIMAGELIST lists[kButtons];
  COLORREF titleActive, titleInactive;
  int iconWidth, iconHeight;
  SIZE buttonSize[kButtons];
  int titleX, titleY, titleXZoomed, titleYZoomed;
  int buttonSep[kButtons][4];  // x, y, x maximised, y maximised
  int borderWidth;
  int expBorder;
  int captionHeight;
  int expHeight;
  HREGS copy;
};

// Builds the state of a window that is to be skinned (NULL without a
// window, design or memory). owner: the shadow's owner.
FrameState *FrameStateBuild(HWND window, HREGS design, DWORD style, DWORD exStyle,
                            HINSTANCE instance, HWND owner);
void FrameStateFree(FrameState *state);
void FrameApplyLayered(HWND window, const FrameState *state);
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The property of the frame's subclass (the window layer's record of the
// procedure the frame passes messages on to; FrameState.inner is that
// procedure too).
const char kFrameProcProp[] = "VRC_WINDOW_PROC";
// The frame's picture (steps of the non-client painting) in window coordinates.
void FramePaintPicture(HWND window, FrameState *state, HDC dc);

// The shadow window of frame, owned by owner; none where the system does
// not composite layered windows.
HWND ShadowCreate(HWND frame, HWND owner);

#endif
