// What the colour dialogs share: the hue space of the colour pick and the
// colour-correction page (hue field, lightness and black strips, the
// position of a colour in them), ink swatches, grey axis bars, text fields,
// file names for saving and the checked save that keeps the old path.
#ifndef COLOUR_DIALOGS_INTERNAL_H
#define COLOUR_DIALOGS_INTERNAL_H

#include "tintra_internal.h"
#include "colour_dialogs_rc.h"
#include "dialog_base.h"
#include "dialog_fields.h"

#include <functional>
#include <initializer_list>

// A text through the library's language table (itself without a table).
const char *TintraText(const char *japanese);

// ---------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------

// A control's client width and height less 2 (the drawing area of the
// graphs, strips and fields); 1 at least so that nothing divides by zero.
struct Inner {
  int w, h;
};
Inner InnerSize(HWND dialog, int id);

// The point of a client-coordinate position of the dialog in a control's
// client coordinates; false when the control does not hold it.
bool PointIn(HWND dialog, int id, POINT dialogPoint, POINT *inControl);

// A device context of a graph control clipped to (0, 0)-(W - 3, H - 3)
// of its client size W x H.
class GraphDC {
 public:
  GraphDC(HWND graph, int w, int h) : dc_(graph) {
    if (dc_) IntersectClipRect(dc_.get(), 0, 0, w - 2, h - 2);
  }
  HDC get() const { return dc_.get(); }

 private:
  ScopedWindowDC dc_;
};

// A marker strip beside a strip (vertical: a triangle at y pointing left)
// or below one (a triangle at x pointing up), cleared first.
void DrawMarkStrip(HWND strip, bool vertical, int at);

// The pictures of a dialog's drawn controls (graphs, axis bars, strips,
// swatches): each control of `ids` paints itself (its background over its
// whole area) and then sends its dialog WM_TINTRA_DRAW (wParam: the
// control's id), on which the dialog draws the control's picture over it.
// So the picture is there from the first paint on and after every later
// one; a picture drawn outside the control's own paint would be wiped by it.
#define WM_TINTRA_DRAW (WM_APP + 0x54)
void DrawAfterOwnPaint(HWND dialog, std::initializer_list<int> ids);

// The messages of the graph editors (tone and calibration curves): the
// pictures of the drawn controls and the mouse on the graph, handed to the
// editor's own DrawControl, ButtonDown, Drag and RightDown; a left button
// released ends a drag. True when handled.
template <class Editor>
bool GraphEditorMessage(HWND dialog, Editor &e, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TINTRA_DRAW:
      DrawControl(dialog, e, (int)wParam);
      return true;
    case WM_LBUTTONDOWN:
      ButtonDown(dialog, e, lParam);
      return true;
    case WM_MOUSEMOVE:
      Drag(dialog, e, lParam);
      return true;
    case WM_LBUTTONUP:
      if (e.dragging) ReleaseCapture();
      e.dragging = false;
      return true;
    case WM_RBUTTONDOWN:
      RightDown(dialog, e, lParam);
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------
// Hue space
// ---------------------------------------------------------------------

// The hue ramp of column a (0..119): 12a, 255, 960 - 12a, 0.
int HueRamp(int a);

// The pure hue C, M, Y of point (x, y) of a hue field of inner size w x h
// (column 120 x / w, saturation h - y).
void PureHueAt(int x, int y, Inner field, int *cmy);

// C, M, Y of a pure hue at lightness position a of a strip of height h:
// the upper half lightens the ink toward none, the lower half adds ink
// toward full.
void ApplyLightness(const int *pure, int a, int h, int *cmy);

// Where a colour C, M, Y lies in the hue space: the lightness position on a
// strip of height lightH, and unless it has no hue (C = M = Y) or no
// saturation (the largest 0 or the smallest 255) its saturation and hue
// positions in a field of `field`.
struct HuePlace {
  int lightness;
  bool hasSaturation;
  int saturation;
  bool hasHue;
  int hue;
};
HuePlace PlaceOfColour(int c, int m, int y, Inner field, int lightH);

// Moves the markers to colour `cmy`: the lightness marker always, the hue
// marker's saturation and hue only where the colour has them, and `pure`
// to the hue under the marker (grey when the colour has no hue).
void PlaceMarkers(const int *cmy, Inner field, int lightH, POINT *mark, int *lightMark, int *pure);

// The 120 x 64 hue field, the 101 grey bands of the black strip and the 64
// bands of the lightness strip (pure hue `cmy` with black `k`).
void DrawHueField(HDC dc, Inner size);
void DrawBlackStrip(HDC dc, Inner size);
void DrawLightnessStrip(HDC dc, Inner size, const int *cmy, int k);

// The screen colour of ink C, M, Y, K: 255 - K - C, ... clamped.
COLORREF InkColour(int c, int m, int y, int k);

// The grey axis bars of the graphs: the input bar in 64 vertical strips
// from white to black, the output bar in 64 horizontal strips from black
// (top) to white.
void DrawInputBar(HWND bar);
void DrawOutputBar(HWND bar);

// ---------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------

// The folder a save dialog starts in: the folder of the path, or the text
// itself (then cleared) when it is empty or ends with a backslash.
void RememberFolder(char *path, char *folder);

// Appends the extension (".icc") unless the name's last four characters
// already are it, compared without regard to case; false when it does not
// fit.
bool WithExtension(char *path, const char *extension);

// Asks for a file name to save into, starting at folder + "\"; false when
// the user cancels.
bool AskSaveName(HWND owner, const char *folder, const char *filter, char *path);

// Runs a write that stores the path into the record's path field first.
// When it fails the field gets its old path back and the user sees the
// failure (naming the path) in a box with `caption`, its text through the
// language table when `translated`; false then.
bool CheckedSave(HWND owner, char *pathField, size_t size, const char *path, const char *caption, bool translated,
                 const std::function<int(const char *)> &write);

// A path that a save may write: not empty and not a read-only file (the
// platform lets a replacing move over a read-only file through on some
// systems).
bool WritableTarget(const char *path);

// The "初期化します。いいですか？" question; true for Yes.
bool AskInitialise(HWND owner, const char *caption, bool translated);

#endif
