/*
 * The job panel: a child window at the main window's right edge that shows
 * the job selected in the list shown: a title bar, the job's thumbnail in
 * a 160 x 120 area (a click opens the preview), a printer-setup button,
 * the job's layout information and its driver setup text. It asks for the
 * selected job each time it paints and keeps nothing of it, so the views
 * only have to invalidate it. User-interface thread only.
 */
#ifndef JOB_PANEL_H
#define JOB_PANEL_H

#include <windows.h>

#include "chainel.h"
#include "dorvask.h"
#include "trnw6_commands.h"

#ifdef __cplusplus
extern "C" {
#endif

#define JOBPANEL_CLASS "JOBPANEL_CLASS"
#define JOBPANEL_PROP "JOBPANEL_CTRL"

#define JOBPANEL_THUMB_WIDTH 160
#define JOBPANEL_THUMB_HEIGHT 120

typedef ExtElem *(*JobPanelSelectedFunc)(HWND mainWindow);
typedef int (*JobPanelPreviewFunc)(HWND mainWindow);

/* The creation record (copied at creation). */
typedef struct JobPanelParam {
  char titleImage[260];      /* bitmap file tiled in the title bar */
  char buttonImage[260];     /* bitmap file: the button's two images side by side */
  UINT buttonCommand;
  int32_t buttonWidth, buttonHeight;
  HFONT bodyFont;
  HFONT titleFont;
  COLORREF background;       /* outside the frame */
  COLORREF panel;            /* inside the frame */
  COLORREF bodyText;
  COLORREF frame;
  COLORREF titleText;
  COLORREF thumbnail;        /* behind the thumbnail */
  JobPanelSelectedFunc selected;
  JobPanelPreviewFunc preview;
} JobPanelParam;

/* A hidden child of the parent; NULL without parent or record, or when
 * the window cannot be made. The button's command is posted to the
 * parent. */
HWND JobPanelCreate(HWND parent, int id, const JobPanelParam *param);
/* The button of the panel, or NULL. */
HWND JobPanelButton(HWND panel);
/* The layout information of a print layout, cut at size - 1 bytes
 * without splitting a character. 1; 0 without layout or buffer or with a
 * size below 1. */
int JobLayoutText(const PrintLayoutParam *layout, char *text, int size);

#ifdef __cplusplus
}
#endif

#endif /* JOB_PANEL_H */
