// The frame shadow: a layered, click-through popup behind the frame whose
// per-pixel alpha fades out over SH_LENGTH pixels with rounded corners.
#include "frame_internal.h"
#include "dib_image.h"
#include "window_composition.h"

namespace {

// The frame the shadow belongs to (kept in the shadow's user data).
HWND FrameOf(HWND shadow) { return (HWND)WindowStateGet(shadow, WindowSlot::UserData()); }

// Puts a shown shadow right behind its frame unless it is there: the
// shadow never covers its own window.
void PlaceBehind(HWND shadow) {
  HWND frame = FrameOf(shadow);
  if (!frame || !IsWindow(frame) || !IsWindowVisible(shadow) || GetWindow(frame, GW_HWNDNEXT) == shadow)
    return;
  SetWindowPos(shadow, frame, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Redraw(HWND shadow, HWND frame) {
  const FrameState *s = WindowState<FrameState>(frame, VRC_WINDOW_PROP);
  float depth = s ? (float)s->shadowDepth / 100.0f : 2.0f;
  if (!frame || GetActiveWindow() != frame) depth /= 2.0f;
  int length = s ? s->shadowLength : 8;
  static const int kDefaultRadii[4] = {12, 12, 12, 12};
  const int *radii = s ? s->radii : kDefaultRadii;
  COLORREF color = s ? s->shadowColor : RGB(0, 0, 0);
  if (length < 1) {
    ShowWindow(shadow, SW_HIDE);
    return;
  }
  RECT r;
  GetWindowRect(shadow, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return;
  HDC screen = GetDC(NULL);
  bool drawn = false;
  {
    DibImage image(screen, width, height);
    if (image.ok()) {
      drawn = true;
      ShadowPixels(image.bits, width, height, depth, length, radii, color);
      POINT position = {r.left, r.top}, origin = {0, 0};
      SIZE size = {width, height};
      BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      UpdateLayeredWindow(shadow, screen, &position, &size, image.dc, &origin, 0, &blend, ULW_ALPHA);
    }
  }
  ReleaseDC(NULL, screen);
  if (!drawn) return;
  // Some systems raise a layered window when its picture first arrives.
  PlaceBehind(shadow);
}

LRESULT CALLBACK ShadowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      ShowWindow(window, SW_HIDE);
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_WINDOWPOSCHANGED: {
      // Moved in the Z order (by the system too, after it was shown): back
      // behind the frame, once the change is through.
      const WINDOWPOS *pos = (const WINDOWPOS *)lParam;
      if (pos && !(pos->flags & SWP_NOZORDER)) PostMessageA(window, WM_COMMAND, kShadowPlace, 0);
      break;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kShadowRedraw) {
        Redraw(window, (HWND)lParam);
        return 0;
      }
      if (LOWORD(wParam) == kShadowPlace) {
        PlaceBehind(window);
        return 0;
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// The system's answer, asked once (UI thread only): an uncomposited
// layered shadow shows as an opaque band.
static bool ShadowComposited() {
  static int composited = -1;
  if (composited < 0) composited = WindowsComposited();
  return composited == 1;
}

// The class belongs to the toolkit's own module: a frame's instance may be
// the system's (a message box skinned by the hook), and a class registered
// under it would not be found for the frames of other modules. No shadow
// where the system does not composite layered windows.
HWND ShadowCreate(HWND frame, HWND owner) {
  if (!ShadowComposited()) return NULL;
  WindowClassInfo info;
  info.name = VRC_SHADOW_CLASS;
  info.proc = ShadowProc;
  info.style = 0;
  if (!WindowRegisterClass(gVarnicInstance, info)) return NULL;
  HWND shadow = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, VRC_SHADOW_CLASS,
                                NULL, WS_POPUP, 0, 0, 0, 0, owner, NULL, gVarnicInstance, NULL);
  if (shadow) WindowStateSet(shadow, WindowSlot::UserData(), frame);
  return shadow;
}
