// Buttons cut from bitmap files for the panels.
#include "bmp_button.h"
#include "panel_button_internal.h"
#include "window_layer.h"

// Loads a bitmap file, cuts four button images of one size out of it and makes a button that owns
// them, dropping the strip once the cuts exist.
HBITMAP PanelBitmapFromFile(const char *path) {
  if (!path || !*path) return NULL;
  return (HBITMAP)LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
}

HWND PanelButtonFromFile(HWND parent, UINT id, const char *path, int width, int height, const POINT positions[4],
                         DWORD maskWord) {
  HBITMAP strip = PanelBitmapFromFile(path);
  if (!strip) return NULL;
  HBITMAP images[4] = {};
  for (int i = 0; i < 4; ++i) images[i] = BmpButtonCutImage(strip, positions[i].x, positions[i].y, width, height);
  DeleteObject(strip);
  HWND button = images[0] ? BmpButtonCreate(parent, id, 0, 0, images[0], images[1], images[2], images[3], maskWord, 0)
                          : NULL;
  // Ownership of the cuts passes only through this state: without it, and also when the first cut
  // failed, the cuts that exist are deleted here.
  BmpButtonState *s = WindowState<BmpButtonState>(button, BMPBTN_DATA_PROP);
  if (!s) {
    if (button) DestroyWindow(button);
    for (HBITMAP image : images)
      if (image) DeleteObject(image);
    return NULL;
  }
  // Freed with the button's window.
  s->ownsImages = 1;
  for (int i = 0; i < 4; ++i) s->owned[i] = images[i];
  return button;
}
