// Class registration, window records, window objects, subclasses and
// placement.
#include "window_layer.h"

#include <new>

namespace {

// The property that holds a WindowObject on its window.
const char kObjectProp[] = "SuiteWindowObject";

// What a subclass keeps under its property.
struct Subclass {
  // Kept in step by WindowSubclassReplace, so that WindowSubclassNext can tell at WM_NCDESTROY
  // whether this subclass is still the outermost.
  WNDPROC own;
  WNDPROC previous;
};

}  // namespace

bool WindowRegisterClass(HINSTANCE instance, const WindowClassInfo &info) {
  if (!info.name || !info.proc) return false;
  WNDCLASSEXA known = {};
  known.cbSize = sizeof known;
  // A class already known under this name counts as success and is left as it is; its settings are
  // not compared with info.
  if (GetClassInfoExA(instance, info.name, &known)) return true;
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = info.style;
  wc.lpfnWndProc = info.proc;
  wc.cbWndExtra = info.windowExtra;
  wc.hInstance = instance;
  wc.hIcon = info.icon;
  wc.hIconSm = info.smallIcon;
  wc.hCursor = info.noCursor ? NULL : info.cursor ? info.cursor : LoadCursor(NULL, IDC_ARROW);
  wc.hbrBackground = info.background;
  wc.lpszMenuName = info.menu;
  wc.lpszClassName = info.name;
  // Another thread may register the name between the lookup above and this call, so that error is
  // also success.
  return RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool WindowUnregisterClass(HINSTANCE instance, const char *name) {
  return name && UnregisterClassA(name, instance);
}

bool WindowStateSet(HWND window, WindowSlot slot, void *state) {
  if (!window) return false;
  if (slot.prop) return SetPropA(window, slot.prop, (HANDLE)state) != 0;
  // SetWindowLongPtrA returns the old value, so 0 means either an empty slot or a failure.
  // Clearing the last error first is what tells the two apart.
  SetLastError(0);
  return SetWindowLongPtrA(window, slot.index, (LONG_PTR)state) != 0 || GetLastError() == 0;
}

void *WindowStateGet(HWND window, WindowSlot slot) {
  if (!window) return nullptr;
  if (slot.prop) return (void *)GetPropA(window, slot.prop);
  return (void *)GetWindowLongPtrA(window, slot.index);
}

// Reads and empties the slot in one call, so a second take gives null.
void *WindowStateTake(HWND window, WindowSlot slot) {
  if (!window) return nullptr;
  if (slot.prop) return (void *)RemovePropA(window, slot.prop);
  return (void *)SetWindowLongPtrA(window, slot.index, 0);
}

// ---------------------------------------------------------------------

HWND WindowObject::Create(HINSTANCE instance, const WindowClassInfo &cls, DWORD exStyle, const char *text,
                          DWORD style, int x, int y, int width, int height, HWND parent, HMENU menuOrId) {
  WindowClassInfo own = cls;
  // Whatever procedure the caller put in cls is replaced in the copy, because only Proc can tie
  // the window to its object.
  own.proc = Proc;
  if (!WindowRegisterClass(instance, own)) return NULL;
  // The object travels as the creation parameter and is picked up by Proc in WM_NCCREATE, before
  // this call returns.
  return CreateWindowExA(exStyle, cls.name, text, style, x, y, width, height, parent, menuOrId, instance, this);
}

WindowObject *WindowObject::Of(HWND window) {
  return window ? (WindowObject *)GetPropA(window, kObjectProp) : nullptr;
}

LRESULT CALLBACK WindowObject::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const CREATESTRUCTA *cs = (const CREATESTRUCTA *)lParam;
    WindowObject *o = cs ? (WindowObject *)cs->lpCreateParams : nullptr;
    if (o) {
      // FALSE from WM_NCCREATE cancels the creation, so CreateWindowExA returns NULL and no window
      // is left running without its object.
      if (!SetPropA(window, kObjectProp, (HANDLE)o)) return FALSE;
      o->window_ = window;
    }
  }
  WindowObject *o = Of(window);
  // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet and get
  // the default handling.
  if (!o) return DefWindowProcA(window, message, wParam, lParam);
  LRESULT result = 0;
  // A C++ exception must not unwind through the system's frames that called this procedure. The
  // message then answers 0, which for WM_NCCREATE cancels the creation.
  try {
    result = o->OnMessage(message, wParam, lParam);
  } catch (...) {
    result = 0;
  }
  // This is the last message of a window. The link is cut in both directions before OnFinal runs,
  // and o is not touched afterwards, so an override may free the object there.
  if (message == WM_NCDESTROY) {
    RemovePropA(window, kObjectProp);
    o->window_ = NULL;
    try {
      o->OnFinal();
    } catch (...) {
    }
  }
  return result;
}

// ---------------------------------------------------------------------

bool WindowSubclass(HWND window, WNDPROC proc, const char *prop) {
  // One property name holds one subclass per window; a second attempt under the same name is
  // refused, which keeps the first record from being overwritten and lost.
  if (!window || !proc || !prop || GetPropA(window, prop)) return false;
  WNDPROC previous = (WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC);
  if (!previous) return false;
  Subclass *s = new (std::nothrow) Subclass{proc, previous};
  if (!s) return false;
  // The record goes in before the procedure is switched, since proc needs it to find the previous
  // procedure from its first message on.
  if (!SetPropA(window, prop, (HANDLE)s)) {
    delete s;
    return false;
  }
  SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)proc);
  return true;
}

bool WindowIsSubclassed(HWND window, const char *prop) {
  return window && prop && GetPropA(window, prop) != NULL;
}

bool WindowUnsubclass(HWND window, WNDPROC proc, const char *prop) {
  Subclass *s = window && prop ? (Subclass *)GetPropA(window, prop) : nullptr;
  // Removal works only while proc is the outermost procedure. If something subclassed the window
  // later, restoring previous would cut that one out of the chain, so the record stays and the
  // caller gets false.
  if (!s || (WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC) != proc) return false;
  SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)s->previous);
  RemovePropA(window, prop);
  delete s;
  return true;
}

bool WindowSubclassReplace(HWND window, WNDPROC from, WNDPROC to, const char *prop) {
  Subclass *s = window && prop && to ? (Subclass *)GetPropA(window, prop) : nullptr;
  if (!s || s->own != from || (WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC) != from) return false;
  // Only the outer procedure changes; previous stays, so the chain below is the same for the new
  // one.
  s->own = to;
  SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)to);
  return true;
}

WNDPROC WindowSubclassPrevious(HWND window, const char *prop) {
  const Subclass *s = window && prop ? (const Subclass *)GetPropA(window, prop) : nullptr;
  return s ? s->previous : NULL;
}

LRESULT WindowSubclassEnd(HWND window, WNDPROC proc, const char *prop, UINT message, WPARAM wParam,
                          LPARAM lParam) {
  // Fetched first, because a successful WindowUnsubclass deletes the record that holds it.
  const WNDPROC previous = WindowSubclassPrevious(window, prop);
  if (!previous) return DefWindowProcA(window, message, wParam, lParam);
  // Still covered by a later subclass: the record stays in place and the message simply moves down
  // the chain.
  if (!WindowUnsubclass(window, proc, prop)) return WindowSubclassNext(window, prop, message, wParam, lParam);
  return CallWindowProcA(previous, window, message, wParam, lParam);
}

LRESULT WindowSubclassNext(HWND window, const char *prop, UINT message, WPARAM wParam, LPARAM lParam) {
  Subclass *s = window && prop ? (Subclass *)GetPropA(window, prop) : nullptr;
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  // Copied out because the record may be deleted below, before the call that needs it.
  WNDPROC previous = s->previous;
  if (message == WM_NCDESTROY) {
    // The procedure is put back only if this subclass is outermost; otherwise a later one keeps
    // its place. The record is freed either way, as no further message will need it.
    if ((WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC) == s->own)
      SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)previous);
    RemovePropA(window, prop);
    delete s;
  }
  return CallWindowProcA(previous, window, message, wParam, lParam);
}

bool WindowSubclassSlot(HWND window, WNDPROC proc, WindowSlot slot) {
  if (!window || !proc || WindowStateGet(window, slot)) return false;
  WNDPROC previous = (WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC);
  // If proc were already installed, it would be stored as its own predecessor and forward each
  // message to itself without end.
  if (!previous || previous == proc || !WindowStateSet(window, slot, (void *)previous)) return false;
  SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)proc);
  return true;
}

// The slot holds the bare procedure pointer rather than an allocated record, so WM_NCDESTROY needs
// no special case here.
LRESULT WindowSubclassSlotNext(HWND window, WindowSlot slot, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = window ? (WNDPROC)WindowStateGet(window, slot) : NULL;
  if (!previous) return DefWindowProcA(window, message, wParam, lParam);
  return CallWindowProcA(previous, window, message, wParam, lParam);
}

bool WindowUnsubclassSlot(HWND window, WNDPROC proc, WindowSlot slot) {
  WNDPROC previous = window ? (WNDPROC)WindowStateGet(window, slot) : NULL;
  if (!previous || (WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC) != proc) return false;
  // The procedure is restored before the slot is emptied, so proc is never installed without a
  // predecessor to forward to.
  SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)previous);
  WindowStateTake(window, slot);
  return true;
}

// ---------------------------------------------------------------------

bool WindowCentre(HWND window, HWND over) {
  if (!window) return false;
  RECT own, other;
  if (!GetWindowRect(window, &own)) return false;
  if (over) {
    // A given window that cannot be measured is a failure; the desktop is used only when over is
    // null.
    if (!GetWindowRect(over, &other)) return false;
  } else {
    GetWindowRect(GetDesktopWindow(), &other);
  }
  // With other from 100 to 900 and a window 300 wide, (800 - 300) / 2 + 100 gives 350. A window
  // 1000 wide gives -100 + 100 = 0 and sticks out equally on both sides.
  const int left = ((other.right - other.left) - (own.right - own.left)) / 2 + other.left;
  const int top = ((other.bottom - other.top) - (own.bottom - own.top)) / 2 + other.top;
  return SetWindowPos(window, NULL, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}
