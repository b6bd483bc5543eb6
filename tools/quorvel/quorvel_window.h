// The separation tool's main window: menu, toolbar, status bar and the
// zoomable, scrollable view of the open image or of the separated plates.
#ifndef QUORVEL_WINDOW_H
#define QUORVEL_WINDOW_H

#include <windows.h>
#include <commctrl.h>

#include "quorvel_internal.h"

struct QuorvelWindow {
  HWND window = NULL;
  HWND view = NULL, hScroll = NULL, vScroll = NULL, corner = NULL, toolbar = NULL, status = NULL;
  RECT viewRect = {0, 0, 0, 0};   // in the main window's client area
  MenuIconContext *menuIcons = NULL;
  HBITMAP toolbarBitmap = NULL;
  HIMAGELIST toolbarImages = NULL;
  bool dragging = false;
  POINT dragStart = {0, 0}, dragNow = {0, 0};
  bool quitOnDestroy = false;     // the program's window ends the message loop
  char argument[2048] = "";       // the image of the command line
  SeparatorSettings settings;
  SeparatorImage image;
};

// Registers the classes (once) and creates the window; the argument is the
// image to open, or empty. quitOnDestroy: destroying it posts the quit
// message.
HWND QuorvelWindowCreate(HINSTANCE instance, const char *argument, bool quitOnDestroy);
QuorvelWindow *QuorvelWindowOf(HWND window);

// Zoom steps of the view.
float QuorvelZoomIn(float zoom);
float QuorvelZoomOut(float zoom);
float QuorvelZoomClamp(float zoom);
float QuorvelFitZoom(int frameWidth, int frameHeight, int width, int height);

// The status texts.
std::string QuorvelImageInfo(const SeparatorImage *image);
std::string QuorvelMemoryText(unsigned long bytes);

#endif
