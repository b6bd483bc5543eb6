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
  // The tiles as last drawn below full size (row * SEPARATOR_GRID +
  // column), each for the size it was reduced to; emptied whenever the
  // image is reset.
  struct ReducedTile {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;
  };
  std::vector<ReducedTile> reduced;
  std::vector<uint32_t> reduceSums;
};

// Registers the classes (once) and creates the window; the argument is the
// image to open, or empty. quitOnDestroy: destroying it posts the quit
// message.
HWND QuorvelWindowCreate(HINSTANCE instance, const char *argument, bool quitOnDestroy);
QuorvelWindow *QuorvelWindowOf(HWND window);
// Paints the view rectangle: the image's tiles at the zoom around the view
// centre, grey around them, and the view part of the status bar.
void QuorvelPaintView(QuorvelWindow *w, HDC dc);

// Zoom steps of the view.
float QuorvelZoomIn(float zoom);
float QuorvelZoomOut(float zoom);
float QuorvelZoomClamp(float zoom);
float QuorvelFitZoom(int frameWidth, int frameHeight, int width, int height);

// The status texts.
std::string QuorvelImageInfo(const SeparatorImage *image);
std::string QuorvelMemoryText(unsigned long bytes);

#endif
