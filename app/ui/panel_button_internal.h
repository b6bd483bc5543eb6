// A bitmap button whose images are cut from one bitmap file: what the job
// panel and the toggle areas place on themselves.
#ifndef PANEL_BUTTON_INTERNAL_H
#define PANEL_BUTTON_INTERNAL_H

#include <windows.h>

// A button at (0, 0) of the parent with the images (normal, hover,
// pressed, disabled) of width x height at the four positions of the file;
// the button owns them. NULL when the file cannot be read or the button
// cannot be made (nothing is left behind).
HWND PanelButtonFromFile(HWND parent, UINT id, const char *path, int width, int height, const POINT positions[4],
                         DWORD maskWord);

// A bitmap of a file, or NULL.
HBITMAP PanelBitmapFromFile(const char *path);

#endif
