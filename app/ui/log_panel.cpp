// The log panel: a title strip "ログ" over a read-only edit of the last
// message-log lines. Lines logged on any thread reach the edit through the
// panel's feed: a posted message, drained here on the panel's own thread.
#include <string.h>

#include <memory>
#include <string>

#include "app_context.h"
#include "dialog_common.h"
#include "dialog_template.h"
#include "log_panel.h"
#include "no_throw.h"
#include "panel_button_internal.h"
#include "ui_helpers.h"
#include "window_layer.h"

namespace {

// Private to this panel: LogPanelOpenLog gives it to the feed as the message to post and OnMessage
// answers it with a drain, so both must keep using this one value.
const UINT kFeedMessage = WM_APP + 0x143;

// Allocated by Init and deleted at WM_DESTROY. The title image and the background brush are made
// in Init and belong to the panel; the two fonts are only borrowed from the creation parameter, so
// they must outlive the panel.
struct LogPanelState {
  HWND panel;
  HINSTANCE instance;
  HBITMAP titleImage;
  HFONT editFont;
  HFONT titleFont;
  HBRUSH background;
  COLORREF titleText;
  COLORREF frame;
  LogPanelFeed *feed;   // the feed of the log bound to the panel, or NULL
};

// NULL until Init has attached the record and again once WM_DESTROY has taken it, which the
// callers use as their test for a live panel.
LogPanelState *StateOf(HWND panel) { return WindowState<LogPanelState>(panel, LOGPANEL_PROP); }

HWND EditOf(HWND panel) { return GetDlgItem(panel, IDC_LOGPANEL_EDIT); }

int AppendFromFeed(void *panel, const char *line) { return LogPanelAppendLine((HWND)panel, line); }

int ReplaceFromFeed(void *panel, const char *text) {
  HWND edit = EditOf((HWND)panel);
  SetWindowTextA(edit, text);
  // The full line count asks for more scrolling than there is; the edit stops at its last line, so
  // the newest text shows.
  SendMessageA(edit, EM_LINESCROLL, 0, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
  return 1;
}

void Paint(HWND panel, LogPanelState *s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(panel, &ps);
  RECT client;
  GetClientRect(panel, &client);
  FillRect(dc, &client, s->background ? s->background : (HBRUSH)GetStockObject(WHITE_BRUSH));
  // For a client area of 300 by 200 the frame runs from 7,1 to 300,193 and its inside from 8,2 to
  // 299,192. WM_SIZE puts the edit at 8,24 to 299,192, filling the inside below the title strip,
  // so the margins must change in both places.
  RECT frame = {client.left + 7, client.top + 1, client.right, client.bottom - 7};
  HBRUSH pen = CreateSolidBrush(s->frame);
  FrameRect(dc, &frame, pen);
  DeleteObject(pen);
  RECT inner = {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
  // Whatever the tiling changes in the device context is undone before the title is drawn.
  const int saved = SaveDC(dc);
  if (s->titleImage) BitmapTile(dc, s->titleImage, &inner, FALSE);
  RestoreDC(dc, saved);
  TextDrawWithFont(dc, inner.left + 4, inner.top, inner.right - inner.left - 4, 23, AppLangConv("ログ"), 0, 0,
                   s->titleText, 300, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, s->titleFont, NULL);
  EndPaint(panel, &ps);
}

void ContextMenu(HWND panel) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  AppendMenuA(menu, MF_STRING, IDM_LOG_DOWNLOAD, AppLangConv("ログのダウンロード"));
  AppendMenuA(menu, MF_STRING, IDM_OPEN_DETAIL_LOG, AppLangConv("詳細ログを開く"));
  POINT p;
  GetCursorPos(&p);
  // Without TPM_RETURNCMD the choice arrives at the panel as WM_COMMAND, and OnCommand posts it on
  // to the parent.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, p.x, p.y, 0, panel, NULL);
  DestroyMenu(menu);
}

// The panel: its state record hangs on it as its property while it lives.
class LogPanel : public PanelDialog {
 public:
  explicit LogPanel(const LogPanelParam *param) : param_(param) {}

 private:
  BOOL OnInit(HWND panel) override {
    // An exception must not leave through the window procedure. The half-made panel is destroyed
    // instead, and LogPanelCreate returns NULL.
    if (!NoThrowAt(__func__, false, [&] {
          Init(panel);
          return true;
        }))
      DestroyWindow(panel);
    return TRUE;
  }
  void Init(HWND panel) {
    // Value-initialised, so with a NULL parameter the image, fonts and brush stay NULL and the
    // painting falls back to white.
    LogPanelState *s = new LogPanelState();
    s->panel = panel;
    s->instance = (HINSTANCE)GetWindowLongPtrA(panel, GWLP_HINSTANCE);
    if (const LogPanelParam *p = param_) {
      s->titleImage = PanelBitmapFromFile(p->titleImage);
      s->editFont = p->editFont;
      s->titleFont = p->titleFont;
      s->background = CreateSolidBrush(p->background);
      s->titleText = p->titleText;
      s->frame = p->frame;
    }
    WindowStateSet(panel, WindowSlot::Property(LOGPANEL_PROP), s);
    if (s->editFont) SendMessageA(EditOf(panel), WM_SETFONT, (WPARAM)s->editFont, FALSE);
  }

  // Every command is answered; the log menu's go on to the main window.
  bool OnCommand(HWND panel, WORD id, WORD code) override {
    if (StateOf(panel) && (id == IDM_LOG_DOWNLOAD || id == IDM_OPEN_DETAIL_LOG))
      PostMessageA(GetParent(panel), WM_COMMAND, MAKEWPARAM(id, code), 0);
    return StateOf(panel) != NULL;
  }

  bool OnMessage(HWND panel, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *answer) override {
    LogPanelState *s = StateOf(panel);
    if (!s) return false;
    switch (message) {
      case WM_SIZE: {
        RECT c;
        GetClientRect(panel, &c);
        SetWindowPos(EditOf(panel), NULL, c.left + 8, c.top + 24, c.right - c.left - 9, c.bottom - c.top - 32,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(panel, NULL, TRUE);
        return true;
      }
      // Paint fills the whole client area itself, so the erase is only reported as done, which
      // avoids flicker.
      case WM_ERASEBKGND:
        SetDialogResult(panel, 1);
        return true;
      case WM_PAINT:
        Paint(panel, s);
        return true;
      // A read-only edit asks for its colours with WM_CTLCOLORSTATIC, so ControlColour knows the
      // edit by its handle and not by the message. The brush goes back through answer because a
      // dialog procedure returns it directly for these messages.
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLOREDIT:
        *answer = ControlColour(panel, s, (HDC)wParam, (HWND)lParam);
        return true;
      case WM_RBUTTONDOWN:
        ContextMenu(panel);
        return true;
      case kFeedMessage:
        // A message still queued after LogPanelCloseLog has cleared the feed is swallowed here.
        if (s->feed) LogPanelFeedDrain(s->feed, panel, AppendFromFeed, ReplaceFromFeed);
        return true;
      case WM_DESTROY:
        // The feed is not freed with the record: it belongs to the open log, and LogPanelCloseLog
        // still works when the panel has no state left.
        WindowStateTake(panel, WindowSlot::Property(LOGPANEL_PROP));
        if (s->titleImage) DeleteObject(s->titleImage);
        if (s->background) DeleteObject(s->background);
        delete s;
        return true;
    }
    return false;
  }

  static INT_PTR ControlColour(HWND panel, LogPanelState *s, HDC dc, HWND control) {
    if (control == EditOf(panel)) {
      SetBkColor(dc, RGB(255, 255, 255));
      return (INT_PTR)GetStockObject(WHITE_BRUSH);
    }
    SetBkMode(dc, TRANSPARENT);
    return (INT_PTR)(s->background ? s->background : GetStockObject(WHITE_BRUSH));
  }

  const LogPanelParam *param_;  // for the creation only
};

}  // namespace

extern "C" HWND LogPanelCreate(HWND parent, int id, const LogPanelParam *param) {
  if (!parent) return NULL;
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(parent, GWLP_HINSTANCE);
  if (!instance) return NULL;
  return NoThrowAt(__func__, (HWND)NULL, [&]() -> HWND {
    DialogTemplate t("", 200, 60, WS_CHILD | DS_CONTROL);
    t.Item(IDC_LOGPANEL_EDIT, DIALOG_EDIT,
           ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL | WS_TABSTOP | WS_BORDER, 4, 12, 190, 44, "");
    HWND panel = PanelDialog::Open(std::unique_ptr<PanelDialog>(new LogPanel(param)), parent, t);
    if (!panel) return NULL;
    // A window without a state record means Init did not finish.
    if (!StateOf(panel)) {
      DestroyWindow(panel);
      return NULL;
    }
    SetWindowLongPtrA(panel, GWLP_ID, id);
    return panel;
  });
}

extern "C" int LogPanelAppendLine(HWND panel, const char *text) {
  if (!text) return 0;
  HWND edit = EditOf(panel);
  if (!edit) return 0;
  if (SendMessageA(edit, EM_GETLINECOUNT, 0, 0) > LOGPANEL_MAX_LINES) {
    const LRESULT second = SendMessageA(edit, EM_LINEINDEX, 1, 0);
    SendMessageA(edit, EM_SETSEL, 0, second);
    SendMessageA(edit, EM_REPLACESEL, FALSE, (LPARAM)"");
  }
  NoThrowVoidAt(__func__, [&] {
    std::string line = std::string(text) + "\r\n";
    const int end = GetWindowTextLengthA(edit);
    // An empty selection at the very end makes EM_REPLACESEL append; otherwise it would overwrite
    // whatever the user has selected.
    SendMessageA(edit, EM_SETSEL, end, end);
    SendMessageA(edit, EM_REPLACESEL, FALSE, (LPARAM)line.c_str());
  });
  SendMessageA(edit, EM_LINESCROLL, 0, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
  return 1;
}

// Call it with a NULL buffer for the length, then with room for one byte more: a length of 5 needs
// 6 bytes. Without an edit the answer is -1, which keeps it apart from an empty log.
extern "C" int LogPanelGetText(HWND panel, char *buffer) {
  HWND edit = panel ? EditOf(panel) : NULL;
  if (!edit) return -1;
  const int length = GetWindowTextLengthA(edit);
  if (buffer) return GetWindowTextA(edit, buffer, length + 1);
  return length;
}

extern "C" MessageLog *LogPanelOpenLog(HWND panel, const char *path, CRITICAL_SECTION *lock) {
  // One log at a time: a second open is refused until LogPanelCloseLog has cleared the feed.
  LogPanelState *s = StateOf(panel);
  if (!s || !path || !lock || s->feed) return NULL;
  // The edit counts the empty line after the last CR LF: it holds one
  // text line less than its count, and so does the feed.
  LogPanelFeed *feed = LogPanelFeedCreate(panel, kFeedMessage, LOGPANEL_MAX_LINES - 1);
  if (!feed) return NULL;
  MessageLog *log = MessageLogCreate(path, feed, LogPanelFeedAddLine, LogPanelFeedGetText, lock);
  if (!log) {
    LogPanelFeedFree(feed);
    return NULL;
  }
  s->feed = feed;
  return log;
}

extern "C" void LogPanelCloseLog(HWND panel, MessageLog *log) {
  if (!log) return;
  LogPanelState *s = StateOf(panel);
  // Read before MessageLogFree releases the log. The feed is freed last because the log holds it
  // as the target of its callbacks.
  LogPanelFeed *feed = (LogPanelFeed *)log->panel;
  if (s && s->feed == feed) s->feed = NULL;
  MessageLogFree(log);
  LogPanelFeedFree(feed);
}
