// The suite's window layer: class registration, the state record on a
// window, message dispatch to handlers, release at destroy, subclassing
// and placement. Every window of the suite is built on it; it uses only
// the system's window, drawing and common-control libraries.
//
// Two shapes of window share it:
// - a state record of plain data attached under a property (or in the
//   window's user data), its messages dispatched through a table of
//   handlers (WindowStateSet, MessageHandler, WindowDispatch);
// - a C++ object that is the window's state (WindowObject), created with
//   the window and told when the window is gone.
#ifndef SUITE_WINDOW_LAYER_H
#define SUITE_WINDOW_LAYER_H

#include <windows.h>
#include <stddef.h>

// ---------------------------------------------------------------------
// Classes
// ---------------------------------------------------------------------

struct WindowClassInfo {
  const char *name = nullptr;
  WNDPROC proc = nullptr;
  UINT style = CS_HREDRAW | CS_VREDRAW;
  // The arrow when NULL, unless noCursor (the window sets its own).
  HCURSOR cursor = NULL;
  bool noCursor = false;
  HBRUSH background = NULL;
  HICON icon = NULL;
  HICON smallIcon = NULL;
  const char *menu = nullptr;
  int windowExtra = 0;
};

// Registers the class for instance; true when it is registered now or was
// already (by this or an earlier call).
bool WindowRegisterClass(HINSTANCE instance, const WindowClassInfo &info);
// Takes the class away again (at unload); false when it was not there or
// windows of it still exist.
bool WindowUnregisterClass(HINSTANCE instance, const char *name);

// ---------------------------------------------------------------------
// The state record on a window
// ---------------------------------------------------------------------

// Where a window keeps its record: under a named property, in
// GWLP_USERDATA, or in a dialog's DWLP_USER.
struct WindowSlot {
  const char *prop;
  int index;
  static WindowSlot Property(const char *name) { return WindowSlot{name, 0}; }
  static WindowSlot UserData() { return WindowSlot{nullptr, GWLP_USERDATA}; }
  static WindowSlot DialogUser() { return WindowSlot{nullptr, DWLP_USER}; }
};

bool WindowStateSet(HWND window, WindowSlot slot, void *state);
void *WindowStateGet(HWND window, WindowSlot slot);
// Takes the record off the window and returns it (NULL when none): the
// caller frees it, at WM_NCDESTROY or WM_DESTROY.
void *WindowStateTake(HWND window, WindowSlot slot);

template <class T>
T *WindowState(HWND window, WindowSlot slot) {
  return window ? static_cast<T *>(WindowStateGet(window, slot)) : nullptr;
}
template <class T>
T *WindowState(HWND window, const char *prop) {
  return WindowState<T>(window, WindowSlot::Property(prop));
}

// ---------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------

// A message's handler for a window whose record is a State.
template <class State>
struct MessageHandler {
  UINT message;
  LRESULT (*handle)(State *s, HWND window, WPARAM wParam, LPARAM lParam);
};

// Runs the handler of message from table, if it has one, under the
// exception guard (an exception answers 0); true when one ran.
template <class State, size_t N>
bool WindowDispatch(const MessageHandler<State> (&table)[N], State *s, HWND window, UINT message,
                    WPARAM wParam, LPARAM lParam, LRESULT *result) {
  for (size_t i = 0; i < N; ++i) {
    if (table[i].message != message) continue;
    *result = 0;
    try {
      *result = table[i].handle(s, window, wParam, lParam);
    } catch (...) {
    }
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------
// A window whose state is a C++ object
// ---------------------------------------------------------------------

class WindowObject {
 public:
  virtual ~WindowObject() = default;
  HWND window() const { return window_; }

  // Registers className with this layer's procedure (once) and creates a
  // window of it with this object as its state; NULL on failure.
  HWND Create(HINSTANCE instance, const WindowClassInfo &cls, DWORD exStyle, const char *text, DWORD style,
              int x, int y, int width, int height, HWND parent, HMENU menuOrId);
  // The object of a window made by Create (NULL for any other window).
  static WindowObject *Of(HWND window);
  // The procedure of such classes (WindowClassInfo::proc is set to it).
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  WindowObject() = default;
  // One message; the default handling when not overridden.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
  }
  // After WM_NCDESTROY, with the object taken off the window: the place to
  // free what the object owns, or the object itself.
  virtual void OnFinal() {}
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window_, message, wParam, lParam);
  }

 private:
  HWND window_ = NULL;
};

// ---------------------------------------------------------------------
// Subclassing
// ---------------------------------------------------------------------

// Puts proc in place of the window's procedure, the one it had kept under
// the property prop (the subclass's own name). False, and nothing changed,
// when the window is already subclassed under prop or has no procedure.
bool WindowSubclass(HWND window, WNDPROC proc, const char *prop);
// The procedure the window had: what the subclass passes messages on to
// (DefWindowProc when none is kept). At WM_NCDESTROY the subclass is taken
// off first (the old procedure back, the property removed), so the
// message reaches the old procedure as the last one.
LRESULT WindowSubclassNext(HWND window, const char *prop, UINT message, WPARAM wParam, LPARAM lParam);
// Puts the old procedure back now; false when the window is not
// subclassed under prop, or when a later subclass sits above proc (then
// nothing is changed).
bool WindowUnsubclass(HWND window, WNDPROC proc, const char *prop);
bool WindowIsSubclassed(HWND window, const char *prop);
// Puts to in place of from as the subclass's own procedure, the procedure
// it passes on to kept; false, and nothing changed, when from is not the
// window's procedure or the window is not subclassed under prop.
bool WindowSubclassReplace(HWND window, WNDPROC from, WNDPROC to, const char *prop);
// The procedure kept by the subclass under prop (NULL when none).
WNDPROC WindowSubclassPrevious(HWND window, const char *prop);
// A subclass that ends at a message (WM_DESTROY, say): the old procedure
// put back now, as WindowUnsubclass does, then the message handed on to
// it. When a later subclass sits above proc, the subclass stays (it comes
// off at WM_NCDESTROY) and the message still goes on.
LRESULT WindowSubclassEnd(HWND window, WNDPROC proc, const char *prop, UINT message, WPARAM wParam,
                          LPARAM lParam);

// The same for a window whose contract keeps the old procedure in a slot
// of the window (its user data) rather than under a property of its own.
// False, and nothing changed, when the slot holds something already or
// proc is the window's procedure. Next passes messages to the kept
// procedure (DefWindowProc without one) and leaves it in place to the end;
// Unsubclass puts it back and clears the slot (false when proc is not the
// window's procedure).
bool WindowSubclassSlot(HWND window, WNDPROC proc, WindowSlot slot);
LRESULT WindowSubclassSlotNext(HWND window, WindowSlot slot, UINT message, WPARAM wParam, LPARAM lParam);
bool WindowUnsubclassSlot(HWND window, WNDPROC proc, WindowSlot slot);

// ---------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------

// Moves the window, keeping its size and z-order, so that its centre is
// the centre of over or, without over, of the desktop; false on failure.
bool WindowCentre(HWND window, HWND over);

#endif
