/*
 * The parameter panel: a modeless dialog beside the layout canvas with the
 * job table (front-most first), restacking, duplicate, delete and detail
 * buttons, the paper size with named presets, the intervals and margins of
 * the automatic layout and the flag that lets jobs leave the paper. Every
 * change is reported to the parent with NWM_APPLY_PANEL (nest_canvas.h);
 * PanelUndoFlagGet tells whether the change is to be recorded.
 *
 * Every operation takes the panel window and returns 0 when the panel has
 * no state.
 */
#ifndef NEST_PANEL_H
#define NEST_PANEL_H

#include <windows.h>
#include <stdint.h>

#include "nest_canvas.h"
#include "nest_core.h"
#include "varnic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PARAM_PROP "PARAM_PROP"

/* Control ids of the panel. */
#define IDC_PANEL_LIST 1001
#define IDC_PANEL_AUTOLAYOUT 1002
#define IDC_PANEL_MARGIN_TOP 1008
#define IDC_PANEL_MARGIN_BOTTOM 1009
#define IDC_PANEL_MARGIN_LEFT 1010
#define IDC_PANEL_MARGIN_RIGHT 1011
#define IDC_PANEL_DUPLICATE 1012
#define IDC_PANEL_INTERVAL_H 1013
#define IDC_PANEL_INTERVAL_V 1014
#define IDC_PANEL_OUTSIDE 1015
#define IDC_PANEL_SNAP 1016
#define IDC_PANEL_DELETE 1017
#define IDC_PANEL_PAPER_WIDTH 1020
#define IDC_PANEL_FORWARD 1023
#define IDC_PANEL_BACKWARD 1025
#define IDC_PANEL_PAPER_HEIGHT 1028
#define IDC_PANEL_PAPER_APPLY 1029
#define IDC_PANEL_COPY_COUNT 1030
#define IDC_PANEL_DETAIL 1031
#define IDC_PANEL_PRESET_ADD 1033
#define IDC_PANEL_REPLACE 1034
#define IDC_PANEL_PRESET_DELETE 1035
#define IDC_PANEL_PRESET_EDIT 1037
#define IDC_PANEL_COPY_SPIN 1042
#define IDC_PANEL_PRESET 1043
#define IDC_PANEL_FRONT 5002
#define IDC_PANEL_BACK 5003

typedef struct PanelButtonRecord {
  HWND window;
  uint8_t reserved[296 - sizeof(HWND)];
} PanelButtonRecord;

typedef struct ParamPanelState {
  JobRowTable *rows;
  PaperPresetList *presets;
  int32_t copyCount;
  int32_t selectedPreset; /* -1: a user-defined size */
  float paperX0, paperY0, paperX1, paperY1;
  float marginTop, marginBottom, marginLeft, marginRight;
  float intervalVertical, intervalHorizontal;
  int32_t outsideFlag;
  int32_t snapFlag;
  NestSelectionSummary detail;
  char replaceName[MAX_PATH];
  char replacePath[MAX_PATH];
  int32_t replaceAll;
  PanelButtonRecord buttons[2];
} ParamPanelState;

/* Dialogs the panel opens (inside the design bracket): 1 for OK. Without
 * one the command does nothing. */
typedef int (*PanelPaperDialog)(HWND owner, PaperPreset *preset);
typedef int (*PanelStateDialog)(HWND owner, ParamPanelState *state);
void PanelSetDialogs(PanelPaperDialog registerPaper, PanelStateDialog detail, PanelStateDialog replace);

HWND PanelCreate(HINSTANCE instance, HWND parent, DesignStore design);
ParamPanelState *PanelStateCreate(void);
void PanelStateDefaults(ParamPanelState *state);
/* Writes the presets back to the settings file and frees the state. */
void PanelStateFree(ParamPanelState *state);

int PanelPaperGet(HWND panel, float *rect);
int PanelPaperSet(HWND panel, float x0, float y0, float x1, float y1);
int PanelLayoutGet(HWND panel, float *margins, float *intervals, int *outside, int *snap);
int PanelLayoutSet(HWND panel, float top, float bottom, float left, float right, float vertical, float horizontal,
                   int outside, int snap);
int PanelFieldsShow(HWND panel);
int JobRowCount(HWND panel);
int JobRowAppend(HWND panel, const NestJobParam *param);
int JobRowSet(HWND panel, const NestJobParam *param, int row);
int JobRowGet(HWND panel, NestJobParam *param, int row);
int JobRowGetByZOrder(HWND panel, NestJobParam *param, int zOrder);
int JobRowByZOrder(HWND panel, int zOrder);
int JobRowSelectSet(HWND panel, int row, int flag);
int JobRowSelectGet(HWND panel, int row);
int JobRowDelete(HWND panel, int row);
int JobRowListFill(HWND panel);
int CopyCountGet(HWND panel);
int ZOrderMoveSelected(HWND panel, int kind);
int NestAutoLayout(HWND panel);
void PanelUndoFlagSet(int flag);
int PanelUndoFlagGet(void);

#ifdef __cplusplus
}
#endif

#endif /* NEST_PANEL_H */
