// The base of the toolkit's controls (menu bar, tab control, status bar,
// toolbar) on the suite's window layer (window_layer.h): creation
// arguments, the state record on the window property, design reading,
// relayout and message dispatch. A control adds its design, its layout,
// its painting and its own messages, described in a ControlClass; what is
// the toolkit's own (fonts, the private design copy, tooltips) stays here.
//
// A control's state record derives from ControlState and is a zero-filled
// jMemAlloc block attached after the window is made (so WM_CREATE always
// arrives without state); it is freed at WM_DESTROY. Messages go through
// ControlProc:
//
//   no state      -> the class's stateless answers, then the base's
//   with state    -> font and design copy (the base's table), WM_DESTROY
//                    (the base, then the class's release), the class's
//                    handlers in order, then the base's table of design,
//                    relayout, ideal size, paint and tooltip messages, then
//                    DefWindowProc
#ifndef VARNIC_CONTROL_BASE_H
#define VARNIC_CONTROL_BASE_H

#include "varnic_internal.h"
#include "no_throw.h"
#include "window_layer.h"

// ---------------------------------------------------------------------
// State and creation
// ---------------------------------------------------------------------

// The head of every control's state record.
struct ControlState {
  HINSTANCE instance;
  HWND tooltip;  // owned, NULL without tooltips
  HFONT font;    // owned; made from the captured metrics when none is given
  HREGS copy;    // the private design copy answered by CWM_GETDESIGN
  NONCLIENTMETRICSA metrics;
  int32_t idealWidth, idealHeight;
};

// CreateWindowEx's arguments as the toolkit's entries take them.
struct ControlCreateArgs {
  DWORD exStyle;
  DWORD style;
  int x, y, width, height;
  HWND parent;
  UINT id;
  HINSTANCE instance;
};

// A message to one window and, after a handler ran, its result.
struct ControlMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A handler answers one kind of the class's messages: true when the message
// was one of them and *result holds the answer.
template <class State>
using ControlHandler = bool (*)(State *s, const ControlMessage &m, LRESULT *result);

// What a control adds to the base. Entries may be NULL where the control
// has nothing of its own.
template <class State>
struct ControlClass {
  const char *name;           // window class
  const char *prop;           // window property holding the state record
  const char *designKind;     // "\\KIND_DESIGN" directory of the design
  DWORD tooltipStyle;         // style bit asking for tooltips; 0: none
  bool answersRelayout;       // CWM_RELAYOUT relays the control out
  UINT ownFirst, ownLast;     // the control's own message range (answer 0 without state)
  void (*init)(State *s);     // values other than zero, at creation
  void (*freeDesign)(State *s);  // images and lists of the design
  void (*defaults)(State *s);    // design values before reading
  void (*readDesign)(State *s, DesignReader *reader);
  void (*relayout)(HWND window, State *s, bool forget);
  void (*paint)(HWND window, State *s);
  void (*release)(HWND window, State *s);  // what the control owns beyond the base
  // Answers without a state record (beyond the base's): true when answered.
  bool (*stateless)(const ControlMessage &m, LRESULT *result);
  const ControlHandler<State> *handlers;
  int handlerCount;
};

// The class registered on the window layer (once), then the window of args;
// NULL on failure.
HWND ControlCreateWindow(const char *className, WNDPROC proc, const ControlCreateArgs &args);
// The system control made when no design is given.
HWND ControlCreateSystem(const char *className, const ControlCreateArgs &args);
// Steps of the base around a control's own: tooltips when the style asks,
// the private design copy, the metrics and the property.
void ControlStateBegin(ControlState *s, const ControlCreateArgs &args, DWORD tooltipStyle);
void ControlStateAttach(HWND window, const char *prop, ControlState *s);
// Frees what the base owns, the record itself and the property.
void ControlStateFree(HWND window, const char *prop, ControlState *s);

// Design reading in one place: the class's images freed and defaults set,
// the kind's lines copied into the private copy, then the class's reading.
template <class State>
void ControlReadDesign(const ControlClass<State> &kind, State *s, HREGS design) {
  if (kind.freeDesign) kind.freeDesign(s);
  if (kind.defaults) kind.defaults(s);
  DesignReader reader(design);
  if (!DesignReadBegin(s->copy, design, kind.designKind, &reader)) return;
  kind.readDesign(s, &reader);
}

// The entry of a control with a design: the window, its state record, the
// design read. The window without state when no memory is left; NULL when
// no window could be made.
template <class State>
HWND ControlCreate(const ControlClass<State> &kind, WNDPROC proc, const ControlCreateArgs &args,
                   HREGS design) {
  HWND window = ControlCreateWindow(kind.name, proc, args);
  if (!window) return NULL;
  State *s = (State *)jMemAlloc(sizeof(State));
  if (!s) return window;
  if (kind.init) kind.init(s);
  ControlStateBegin(s, args, kind.tooltipStyle);
  ControlReadDesign(kind, s, design);
  ControlStateAttach(window, kind.prop, s);
  return window;
}

// ---------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------

// Without state: WM_CREATE, WM_DESTROY, the fonts and the toolkit's CWM_*
// messages answer 0, as do the control's own messages from ownFirst to
// ownLast (none when ownLast is 0); the rest goes to DefWindowProc.
LRESULT ControlStateless(const ControlMessage &m, UINT ownFirst, UINT ownLast);
// WM_SETFONT, WM_GETFONT and CWM_GETDESIGN of every control, before the
// class's own handlers.
extern const MessageHandler<ControlState> kControlCommon[3];
// A tooltip's request for a tool's text goes on to the parent unchanged.
void ControlForwardTooltipNotice(HWND control, WPARAM wParam, LPARAM lParam);
// Tooltip window given by the parent: the control's own one is destroyed.
void ControlSetTooltip(ControlState *s, HWND tooltip);

// The base's messages after the class's handlers, one handler a message on
// the window layer's table; a message the class has no part for (no
// painting, no relayout, no tooltips) goes to DefWindowProc.
template <class State, const ControlClass<State> &kind>
struct ControlBase {
  static LRESULT OnCreate(State *, HWND, WPARAM, LPARAM) { return 0; }
  static LRESULT OnPaint(State *s, HWND window, WPARAM wParam, LPARAM lParam) {
    if (!kind.paint) return DefWindowProcA(window, WM_PAINT, wParam, lParam);
    kind.paint(window, s);
    return 0;
  }
  static LRESULT OnGetIdealSize(State *s, HWND, WPARAM, LPARAM lParam) {
    if (!lParam) return 0;
    SetRect((RECT *)lParam, 0, 0, s->idealWidth, s->idealHeight);
    return 1;
  }
  static LRESULT OnSetDesign(State *s, HWND window, WPARAM, LPARAM lParam) {
    if (!s->copy || !lParam) return 0;
    ControlReadDesign(kind, s, (HREGS)lParam);
    if (kind.relayout) kind.relayout(window, s, false);
    return 1;
  }
  static LRESULT OnRelayout(State *s, HWND window, WPARAM wParam, LPARAM lParam) {
    if (!kind.answersRelayout || !kind.relayout) return DefWindowProcA(window, CWM_RELAYOUT, wParam, lParam);
    kind.relayout(window, s, wParam == 1);
    return 1;
  }
  static LRESULT OnNotify(State *, HWND window, WPARAM wParam, LPARAM lParam) {
    if (!kind.tooltipStyle) return DefWindowProcA(window, WM_NOTIFY, wParam, lParam);
    ControlForwardTooltipNotice(window, wParam, lParam);
    return 0;
  }
  static constexpr MessageHandler<State> kTable[] = {
      {WM_CREATE, OnCreate},           {WM_PAINT, OnPaint},
      {CWM_GETIDEALSIZE, OnGetIdealSize}, {CWM_SETDESIGN, OnSetDesign},
      {CWM_RELAYOUT, OnRelayout},      {WM_NOTIFY, OnNotify},
  };
};

// Handlers in order until one answers.
template <class State>
bool ControlHandle(const ControlHandler<State> *handlers, int count, State *s,
                   const ControlMessage &m, LRESULT *result) {
  for (int i = 0; i < count; ++i)
    if (handlers[i](s, m, result)) return true;
  return false;
}

// The window procedure of every control of the class kind: the record
// from its property, the base's own messages from the layer's tables, the
// class's handlers between them.
template <class State, const ControlClass<State> &kind>
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const ControlMessage m = {window, message, wParam, lParam};
  State *s = WindowState<State>(window, kind.prop);
  LRESULT result = 0;
  if (!s) {
    if (kind.stateless && kind.stateless(m, &result)) return result;
    return ControlStateless(m, kind.ownFirst, kind.ownLast);
  }
  if (WindowDispatch(kControlCommon, static_cast<ControlState *>(s), window, message, wParam, lParam, &result))
    return result;
  if (message == WM_DESTROY) {
    if (kind.freeDesign) kind.freeDesign(s);
    if (kind.release) kind.release(window, s);
    ControlStateFree(window, kind.prop, s);
    return 0;
  }
  if (ControlHandle(kind.handlers, kind.handlerCount, s, m, &result)) return result;
  if (WindowDispatch(ControlBase<State, kind>::kTable, s, window, message, wParam, lParam, &result))
    return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

// An exported entry's body: the system control systemClass when no design
// is given (and systemClass is not NULL), else the control of kind. No
// exception leaves it.
template <class State, const ControlClass<State> &kind>
HWND ControlEntry(const char *systemClass, const ControlCreateArgs &args, HREGS design) {
  return NoThrow((HWND)NULL, [&] {
    if (!design && systemClass) return ControlCreateSystem(systemClass, args);
    return ControlCreate(kind, ControlProc<State, kind>, args, design);
  });
}

#endif
