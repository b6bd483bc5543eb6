// The web-link bar: a modeless dialog over the menu bar with a flat list
// toolbar of link buttons, filled when the worker that reads Net.add
// reports back, painted with a gradient in the design's colours.
#include "net_link_bar.h"

#include <commctrl.h>
#include <process.h>
#include <shellapi.h>
#include <string.h>

#include <memory>

#include "app_helpers.h"
#include "dialog_common.h"
#include "dialog_template.h"
#include "no_throw.h"
#include "ui_helpers.h"
#include "window_layer.h"

namespace {

// The state of one bar; its worker writes only links, count and done,
// which the user-interface thread reads after the worker has ended.
struct NetLinkState {
  NetLinkEntry links[NET_LINK_MAX];
  int32_t count;
  volatile LONG done;
  HWND bar;
  char linkFile[260];
  HWND toolbar;
  HANDLE worker;
  HIMAGELIST images, hotImages;
  HFONT font, hotFont;
  COLORREF background1, background2, text, hotText;
  // In pixels, taken from the finished buttons by Loaded; it is 0 until then and stays 0 without
  // links.
  int width;
  bool filled;  // the buttons are made
};

const char kStateProp[] = "ZQ_NETLINK_STATE";

NetLinkState *StateOf(HWND bar) { return WindowState<NetLinkState>(bar, kStateProp); }

unsigned __stdcall Worker(void *parameter) {
  NetLinkState *s = (NetLinkState *)parameter;
  s->count = 0;
  InterlockedExchange(&s->done, 0);
  // Read into a local array first, so the shared links stay zeroed and the count 0 when nothing
  // could be read.
  NetLinkEntry links[NET_LINK_MAX] = {};
  int n = NetLinksRead(s->linkFile, links);
  if (n > 0) {
    memcpy(s->links, links, sizeof links);
    s->count = n;
  }
  InterlockedExchange(&s->done, 1);
  // Posted and not sent: the user-interface thread may be blocked in WaitWorker, and a sent
  // message would then leave both threads waiting for each other.
  PostMessageA(s->bar, WM_COMMAND, IDM_NETLINK_LOADED, 0);
  return 1;
}

HFONT LinkFont(bool underline) {
  return CreateFontA(17, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_NATURAL_QUALITY, DEFAULT_PITCH, "メイリオ");
}

HIMAGELIST Images(HINSTANCE instance, const char *name) {
  HBITMAP bitmap = (HBITMAP)LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (!bitmap) return NULL;
  // The strip is cut into images 14 pixels wide with black as the transparent colour. The list
  // keeps its own copy, so the bitmap is deleted either way.
  HIMAGELIST list = ImageList_Create(14, 14, ILC_COLOR24 | ILC_MASK, 1, 1);
  if (list) ImageList_AddMasked(list, bitmap, RGB(0, 0, 0));
  DeleteObject(bitmap);
  return list;
}

// Blocks until the worker has ended, after which its results can be read without a lock. The
// handle is cleared, so the later call from Destroy does nothing when Loaded has already waited.
void WaitWorker(NetLinkState *s) {
  if (!s->worker) return;
  WaitForSingleObject(s->worker, INFINITE);
  CloseHandle(s->worker);
  s->worker = NULL;
}

void Relayout(HWND bar, NetLinkState *s) {
  RECT r;
  GetClientRect(bar, &r);
  // The toolbar is created with CCS_NORESIZE and CCS_NOPARENTALIGN, so it does not follow the bar
  // by itself.
  if (s->toolbar) MoveWindow(s->toolbar, 0, 0, r.right, r.bottom, TRUE);
  InvalidateRect(bar, NULL, TRUE);
  if (s->toolbar) InvalidateRect(s->toolbar, NULL, TRUE);
}

// Runs on the user-interface thread when the worker reports, or when it could not be started, in
// which case the count is 0. Without a toolbar it stops early and filled stays false.
void Loaded(NetLinkState *s) {
  WaitWorker(s);
  if (!s->toolbar) return;
  for (int i = 0; i < s->count; ++i) {
    TBBUTTON b = {};
    b.iBitmap = 0;
    // The command number carries the link's index; OnCommand subtracts the same base to find the
    // address.
    b.idCommand = IDM_NETLINK_FIRST + i;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT;
    b.iString = (INT_PTR)s->links[i].caption;
    SendMessageA(s->toolbar, TB_ADDBUTTONSA, 1, (LPARAM)&b);
  }
  RECT all = {};
  for (int i = 0; i < s->count; ++i) {
    RECT r;
    // The union starts empty and takes over the first rectangle: buttons from 0 to 60 and from 60
    // to 150 give a width of 150. The buttons size themselves to their captions, so the width must
    // be measured after all are added.
    if (SendMessageA(s->toolbar, TB_GETITEMRECT, i, (LPARAM)&r)) UnionRect(&all, &all, &r);
  }
  s->width = s->count ? all.right - all.left : 0;
  s->filled = true;
  // The window that holds the menu bar places the bar by its width.
  if (s->width) PostMessageA(GetAncestor(s->bar, GA_ROOT), WM_SIZE, 0, 0);
}

// Called once for the whole toolbar and then for each button. The item calls come only because the
// first one answers CDRF_NOTIFYITEMDRAW.
LRESULT CustomDraw(NetLinkState *s, NMTBCUSTOMDRAW *d) {
  if (d->nmcd.dwDrawStage == CDDS_PREPAINT) {
    RECT r;
    GetClientRect(d->nmcd.hdr.hwndFrom, &r);
    // The left half is plain and the right half a gradient: a width of 301 splits at 150, with the
    // fill from 0 to 150 and the gradient from 150 to 301.
    const int middle = r.right / 2;
    HBRUSH brush = CreateSolidBrush(s->background1);
    RECT left = {0, 0, middle, r.bottom};
    FillRect(d->nmcd.hdc, &left, brush);
    DeleteObject(brush);
    RECT right = {middle, 0, r.right, r.bottom};
    GradientFillHorizontal(d->nmcd.hdc, &right, s->background2, s->background1);
    return CDRF_NOTIFYITEMDRAW;
  }
  if (d->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    const bool hot = (d->nmcd.uItemState & CDIS_HOT) != 0;
    d->clrText = hot ? s->hotText : s->text;
    HFONT font = hot ? s->hotFont : s->font;
    if (font) SelectObject(d->nmcd.hdc, font);
    SetBkMode(d->nmcd.hdc, TRANSPARENT);
    // CDRF_NEWFONT makes the toolbar use the font just selected. The other flags turn off its own
    // edges, background and pressed offset, which would cover the gradient.
    return CDRF_NEWFONT | TBCDRF_NOEDGES | TBCDRF_NOBACKGROUND | TBCDRF_NOOFFSET;
  }
  return CDRF_DODEFAULT;
}

BOOL Init(HWND bar, NetLinkState *s) {
  // Attached before the toolbar exists and the worker starts. The worker also needs the bar's
  // handle for its report, so that must be set before the thread is made.
  WindowStateSet(bar, WindowSlot::Property(kStateProp), s);
  s->background1 = RGB(0, 88, 0);
  s->background2 = RGB(255, 255, 255);
  s->text = RGB(255, 255, 255);
  s->hotText = RGB(255, 255, 0);
  s->bar = bar;
  s->font = LinkFont(false);
  s->hotFont = LinkFont(true);
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(bar, GWLP_HINSTANCE);
  s->toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                               WS_CHILD | TBSTYLE_LIST | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER |
                                   CCS_NORESIZE | CCS_NOPARENTALIGN,
                               0, 0, 0, 0, bar, (HMENU)(INT_PTR)IDC_NETLINK_TOOLBAR, instance, NULL);
  if (s->toolbar) {
    WindowThemeSet(s->toolbar);
    // The toolbar needs the structure size before any button is added, as it tells by it which
    // version of the structure it gets.
    SendMessageA(s->toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(s->toolbar, TB_SETBUTTONSIZE, 0, MAKELONG(128, 128));
    SendMessageA(s->toolbar, TB_SETBITMAPSIZE, 0, MAKELONG(14, 14));
    s->images = Images(instance, "NETLINK");
    s->hotImages = Images(instance, "NETLINK_HOT");
    if (s->images) SendMessageA(s->toolbar, TB_SETIMAGELIST, 0, (LPARAM)s->images);
    if (s->hotImages) SendMessageA(s->toolbar, TB_SETHOTIMAGELIST, 0, (LPARAM)s->hotImages);
    if (s->font) SendMessageA(s->toolbar, WM_SETFONT, (WPARAM)s->font, 0);
  }
  unsigned id = 0;
  s->worker = (HANDLE)_beginthreadex(NULL, 0, Worker, s, 0, &id);
  // With no thread to report, the same message is posted from here, so Loaded still runs and marks
  // the empty bar as filled.
  if (!s->worker) {
    InterlockedExchange(&s->done, 1);
    PostMessageA(bar, WM_COMMAND, IDM_NETLINK_LOADED, 0);
  }
  if (s->toolbar) ShowWindow(s->toolbar, SW_SHOW);
  Relayout(bar, s);
  return FALSE;
}

void Destroy(HWND bar, NetLinkState *s) {
  // The worker writes into the record, so it must have ended before anything is freed; closing the
  // bar can wait for the link file to be read. The toolbar goes next because it still uses the
  // image lists and fonts, which it does not own.
  WaitWorker(s);
  if (s->toolbar) DestroyWindow(s->toolbar);
  if (s->images) ImageList_Destroy(s->images);
  if (s->hotImages) ImageList_Destroy(s->hotImages);
  if (s->font) DeleteObject(s->font);
  if (s->hotFont) DeleteObject(s->hotFont);
  WindowStateTake(bar, WindowSlot::Property(kStateProp));
  delete s;
}

// The bar: its state record hangs on it while it lives; the bar owns the
// record and frees it at WM_DESTROY.
class NetLinkBar : public PanelDialog {
 public:
  explicit NetLinkBar(NetLinkState *s) : s_(s) {}
  // Frees the record when no WM_DESTROY has done so; after one the pointer is NULL and the delete
  // does nothing.
  ~NetLinkBar() override { delete s_; }

 private:
  BOOL OnInit(HWND bar) override { return Init(bar, s_); }

  bool OnNotify(HWND bar, const NMHDR *h) override {
    if (!s_ || !h || h->hwndFrom != s_->toolbar || h->code != (UINT)NM_CUSTOMDRAW) return false;
    // The dialog's message result carries the drawing flags; the plain return value would not
    // reach the toolbar.
    SetDialogResult(bar, CustomDraw(s_, (NMTBCUSTOMDRAW *)h));
    return true;
  }

  bool OnCommand(HWND bar, WORD id, WORD) override {
    if (!s_) return false;
    if (id == IDM_NETLINK_LOADED) {
      Loaded(s_);
      return true;
    }
    // With three links the base number and the two after it are accepted. A link without an
    // address is still taken as handled but opens nothing.
    if (id >= IDM_NETLINK_FIRST && id < IDM_NETLINK_FIRST + (UINT)s_->count) {
      const char *address = s_->links[id - IDM_NETLINK_FIRST].address;
      if (address[0]) ShellExecuteA(bar, "open", address, NULL, NULL, SW_SHOWNORMAL);
      return true;
    }
    return false;
  }

  bool OnMessage(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) override {
    if (!s_) return false;
    switch (message) {
      // Both messages carry a pair: plain and gradient colour for the background, normal and hot
      // colour for the text. The layout call is there for its repaint.
      case WM_NETLINK_SETBKCOLOR:
      case WM_NETLINK_SETTEXTCOLOR: {
        const bool back = message == WM_NETLINK_SETBKCOLOR;
        (back ? s_->background1 : s_->text) = (COLORREF)wParam;
        (back ? s_->background2 : s_->hotText) = (COLORREF)lParam;
        Relayout(bar, s_);
        SetDialogResult(bar, 0);
        return true;
      }
      case WM_NETLINK_GETWIDTH:
        SetDialogResult(bar, s_->width);
        return true;
      case WM_SIZE:
        Relayout(bar, s_);
        return true;
      case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(bar, &r);
        HBRUSH brush = CreateSolidBrush(s_->background1);
        FillRect((HDC)wParam, &r, brush);
        DeleteObject(brush);
        SetDialogResult(bar, 1);
        return true;
      }
      case WM_DESTROY: {
        NetLinkState *s = s_;
        // Cleared first, because destroying the toolbar can send notifications back to this
        // object, which must not touch a record being freed.
        s_ = NULL;
        Destroy(bar, s);
        return true;
      }
    }
    return false;
  }

  NetLinkState *s_;
};

}  // namespace

extern "C" HWND NetLinkBarCreate(HWND menuBar, const char *linkFile) {
  if (!menuBar || !linkFile) return NULL;
  return NoThrowAt(__func__, (HWND)NULL, [&]() -> HWND {
    std::unique_ptr<NetLinkState> s(new NetLinkState());
    // A path that could not be copied ends the creation, except that an empty one goes on to the
    // worker.
    if (!StrCopyN(s->linkFile, sizeof s->linkFile, linkFile) && linkFile[0]) return NULL;
    DialogTemplate t("", 150, 12, WS_CHILD | DS_CONTROL | WS_CLIPCHILDREN);
    // The bar owns the record from here on, so nothing below may free it.
    HWND bar = PanelDialog::Open(std::unique_ptr<PanelDialog>(new NetLinkBar(s.release())), menuBar, t);
    if (!bar) return NULL;
    ShowWindow(bar, SW_SHOW);
    return bar;
  });
}

// The answer is -1 until the buttons are made and the number of links afterwards, even for an
// index out of range: with 3 links, index 3 gives 3 and leaves the entry untouched. A NULL entry
// just asks for the count.
extern "C" int NetLinkBarGetLink(HWND bar, int i, NetLinkEntry *link) {
  NetLinkState *s = bar ? StateOf(bar) : NULL;
  if (!s || !s->filled) return -1;
  if (link && i >= 0 && i < s->count) *link = s->links[i];
  return s->count;
}
