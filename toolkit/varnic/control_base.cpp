// The window base of the toolkit's controls: creation on the suite's
// window layer, the state record's common head and the messages every
// control answers alike.
#include "control_internal.h"

// Creates control windows and manages the state record behind each. ControlStateBegin fills the
// record, ControlStateAttach ties it to the window under a property name, and ControlStateFree
// releases its contents, then the record and the property. The handlers in kControlCommon work on
// that record, while ControlStateless answers from the message alone.
HWND ControlCreateWindow(const char *className, WNDPROC proc, const ControlCreateArgs &args) {
  WindowClassInfo info;
  info.name = className;
  info.proc = proc;
  if (!WindowRegisterClass(args.instance, info)) return NULL;
  return ControlCreateSystem(className, args);
}

HWND ControlCreateSystem(const char *className, const ControlCreateArgs &args) {
  return CreateWindowExA(args.exStyle, className, NULL, args.style, args.x, args.y, args.width,
                         args.height, args.parent, (HMENU)(UINT_PTR)args.id, args.instance, NULL);
}

void ControlStateBegin(ControlState *s, const ControlCreateArgs &args, DWORD tooltipStyle) {
  s->instance = args.instance;
  // The parent owns the tooltip, so it would outlive the control if ControlStateFree did not
  // destroy it.
  if (args.style & tooltipStyle) s->tooltip = ControlTooltipCreate(args.parent, args.instance);
  s->copy = DesignCopyOpen();
}

void ControlStateAttach(HWND window, const char *prop, ControlState *s) {
  CaptureMetrics(&s->metrics);
  WindowStateSet(window, WindowSlot::Property(prop), s);
}

void ControlStateFree(HWND window, const char *prop, ControlState *s) {
  DesignCopyClose(s->copy);
  ControlSetFont(&s->font, NULL);
  if (s->tooltip) DestroyWindow(s->tooltip);
  FreeBlock(s);
  WindowStateTake(window, WindowSlot::Property(prop));
}

// Answers 0 to the control's own range and to the listed common messages, and leaves the rest to
// DefWindowProcA. An ownLast of 0 means there is no own range.
LRESULT ControlStateless(const ControlMessage &m, UINT ownFirst, UINT ownLast) {
  UINT message = m.message;
  if ((ownLast != 0 && message >= ownFirst && message <= ownLast) ||
      (message >= CWM_GETIDEALSIZE && message <= CWM_RELAYOUT) || message == WM_CREATE ||
      message == WM_DESTROY || message == WM_SETFONT || message == WM_GETFONT)
    return 0;
  return DefWindowProcA(m.window, message, m.wParam, m.lParam);
}

namespace {

LRESULT OnSetFont(ControlState *s, HWND, WPARAM wParam, LPARAM) {
  // The control takes ownership: this font is deleted when another replaces it or the state is
  // freed.
  ControlSetFont(&s->font, (HFONT)wParam);
  return 1;
}

LRESULT OnGetFont(ControlState *s, HWND, WPARAM, LPARAM) { return (LRESULT)s->font; }

LRESULT OnGetDesign(ControlState *s, HWND, WPARAM, LPARAM lParam) {
  return DesignCopyGet(s->copy, (HREGS)lParam);
}

}  // namespace

const MessageHandler<ControlState> kControlCommon[3] = {
    {WM_SETFONT, OnSetFont}, {WM_GETFONT, OnGetFont}, {CWM_GETDESIGN, OnGetDesign}};

// The parent gets the same structure, so text it fills in reaches the tooltip.
void ControlForwardTooltipNotice(HWND control, WPARAM wParam, LPARAM lParam) {
  const NMHDR *header = (const NMHDR *)lParam;
  if (header && header->code == TTN_GETDISPINFOA)
    SendMessageA(GetParent(control), WM_NOTIFY, wParam, lParam);
}

void ControlSetTooltip(ControlState *s, HWND tooltip) {
  // Setting the current tooltip again must not destroy it.
  if (s->tooltip && s->tooltip != tooltip) DestroyWindow(s->tooltip);
  s->tooltip = tooltip;
}
