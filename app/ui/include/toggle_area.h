/*
 * Toggle areas and panel bars. A toggle area is a thin child dialog beside
 * a panel of the main window holding one bitmap button that opens or
 * closes the panel (its click reaches the area's parent as the area's
 * command). Installed as a panel bar, the area also resizes its panel:
 * dragging it with the left button moves a ghost bar within the panel's
 * limits; on release the size goes into the environment settings and the
 * main window is posted WM_SIZE to lay itself out again. A right click
 * during the drag cancels it. User-interface thread only.
 */
#ifndef TOGGLE_AREA_H
#define TOGGLE_AREA_H

#include <windows.h>
#include <stdint.h>

#include "trnw6_commands.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TOGGLEAREA_PROP "TOGGLEAREA_CTRL"
#define TOGGLEAREA_ID_JOBPANEL 301
#define TOGGLEAREA_ID_LOGPANEL 302

/* Limits of the panel sizes a bar drag can give. */
#define JOBPANEL_WIDTH_MIN 210
#define JOBPANEL_WIDTH_MAX 500
#define LOGPANEL_HEIGHT_MIN 80
#define LOGPANEL_HEIGHT_MAX 300

typedef struct ToggleAreaParam {
  int32_t buttonWidth, buttonHeight;
  char closedImage[260];        /* images while the panel is closed (state 0) */
  POINT closedPositions[4];     /* normal, hover, pressed, disabled */
  char openImage[260];          /* images while it is open (state 1) */
  POINT openPositions[4];
  COLORREF background;          /* 0xFFFFFFFF: no fill of its own */
} ToggleAreaParam;

/* A visible child dialog with the child id; state other than 0 or 1 counts
 * as 0. NULL without parent or record. */
HWND ToggleAreaCreate(HWND parent, int id, UINT command, const ToggleAreaParam *param, int state);
/* The button for the state (0 closed, 1 open) made anew from its file and
 * centred. 1; -1 for another state or a window that is not an area. */
int ToggleAreaSetImages(HWND area, int state);
int ToggleAreaGetState(HWND area);          /* -1 without area */
HWND ToggleAreaButton(HWND area);           /* NULL without one */

/* Which panel a bar resizes. */
#define PANEL_BAR_JOBPANEL 0   /* width, dragged horizontally */
#define PANEL_BAR_LOGPANEL 1   /* height, dragged vertically */

/* Makes the area a panel bar: its parent must carry the AppContext, whose
 * parts name the panel and whose environment settings keep the size. */
int PanelBarInstall(HWND area, int kind);
/* The ghost bar of the drag running on the area, or NULL. */
HWND PanelBarGhost(HWND area);

#ifdef __cplusplus
}
#endif

#endif /* TOGGLE_AREA_H */
