// What the preview dialog's pane shows, for the tests that drive it.
#ifndef PREVIEW_DIALOG_INTERNAL_H
#define PREVIEW_DIALOG_INTERNAL_H

#include <windows.h>

#include "job_commands_ui.h"

// Ids of the zoom buttons of the dialog.
#define PREVIEW_ZOOM_IN_ID 1001
#define PREVIEW_ZOOM_OUT_ID 1000

struct PreviewPaneView {
  int width, height, longSide;  // the image
  double fitScale, scale;       // the long side at 600 pixels; the current scale
  int step;                     // zoom step 0..4
  int scaledWidth, scaledHeight;
  int x, y;                     // where the image was drawn last
  int repaints;                 // repaints asked for by zooms and drags
};

const PreviewPaneView *PreviewPaneGetView();
HWND PreviewPaneWindow();

#endif
