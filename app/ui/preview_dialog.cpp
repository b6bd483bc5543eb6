// The preview dialog: the thumbnail image of the selected job enlarged in a
// 600 x 600 pane, zoomed in five steps (long side 600 to 1000 pixels) and
// panned by dragging, with the separation command of the main window.
// One preview at a time: its state is program-wide, and the dialog reopens
// where it was last closed during the run.
#include <stdio.h>
#include <string.h>

#include "app_helpers.h"
#include "bmp_button.h"
#include "dialog_base.h"
#include "dialog_template.h"
#include "job_commands_internal.h"
#include "job_folder.h"
#include "job_list.h"
#include "job_list_view.h"
#include "preview_dialog_internal.h"
#include "ui_helpers.h"
#include "varnic.h"

namespace {

// Runs a modal preview whose pane draws the selected job's thumbnail, with zoom and drag.
// PreviewDialog wraps PreviewDialogRun, which builds a PreviewBox; its OnInit creates the
// PreviewPane, and the pane loads the image or destroys itself. The zoom buttons and the mouse
// wheel reach the pane as WM_COMMAND messages. Zooms and drags only change the shared state g and
// invalidate, so that PanePaint alone places and draws the image. Because g holds one pane, one
// image and one view, a second preview must not be opened beside the first.
const int kPane = 600;
const int kStrip = 30;
const int kSeparation = 180;

// The handles here serve one showing and are released on WM_DESTROY, while shown and lastRect stay
// for the next one.
struct Preview {
  HWND pane = NULL;
  HWND zoomIn = NULL, zoomOut = NULL;
  HBITMAP zoomImages[6] = {};
  RECT lastRect = {};
  bool shown = false;  // the dialog was shown before in this run
  // The pane's image.
  HBITMAP image = NULL;
  HDC imageDc = NULL;
  HGDIOBJ oldImage = NULL;
  PreviewPaneView view = {};
  POINT dragStart = {}, cursor = {};
  // Distance of the image from base; (0, 0) means centred and makes PanePaint work base out again.
  POINT offset = {};
  // Top left corner of the centred image in the pane, negative on an axis where the image is
  // larger than the pane.
  POINT base = {};
  bool dragging = false;
};

Preview g;  // user-interface thread
PreviewMenuCheckFunc gMenuCheck = NULL;

// Steps run evenly from fitScale (long side 600) to 1000 / longSide. For a 500 x 250 image
// fitScale is 1.2 and the end is 2.0, so step 2 gives 1.2 + 0.8 * 2 * 0.25 = 1.6 and a drawing of
// 800 x 400. longSide must not be 0, which LoadPaneImage sees to before it calls.
void Rescale(PreviewPaneView &v) {
  v.scale = v.fitScale + (1000.0 / v.longSide - v.fitScale) * v.step * 0.25;
  v.scaledWidth = (int)(v.width * v.scale);
  v.scaledHeight = (int)(v.height * v.scale);
}

void Zoom(HWND pane, int change) {
  PreviewPaneView &v = g.view;
  int step = v.step + change;
  step = step < 0 ? 0 : step > 4 ? 4 : step;
  // At either end of the range the step stays as it was, so the position after a drag is kept and
  // nothing is repainted.
  if (step == v.step) return;
  v.step = step;
  Rescale(v);
  g.offset = POINT{0, 0};
  ++v.repaints;
  InvalidateRect(pane, NULL, FALSE);
}

// On false, g may already hold an image; the caller has to run FreeImage, as the pane's OnInit
// does.
bool LoadPaneImage(HWND pane, AppContext *c) {
  ExtElem *e = c ? JobListGetFirstSelected(c->mainWindow ? c->mainWindow : GetParent(GetParent(pane)), c->currentList)
                 : NULL;
  char path[JOB_PATH_SIZE];
  if (!e || !JobThumbnailPath(JobOfElem(e), path)) return false;
  g.image = (HBITMAP)LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  BITMAP bm;
  if (!g.image || !GetObjectA(g.image, sizeof bm, &bm) || bm.bmWidth < 1 || bm.bmHeight < 1) return false;
  HDC dc = GetDC(pane);
  g.imageDc = CreateCompatibleDC(dc);
  ReleaseDC(pane, dc);
  if (!g.imageDc) return false;
  g.oldImage = SelectObject(g.imageDc, g.image);
  PreviewPaneView &v = g.view;
  v = PreviewPaneView{};
  v.width = bm.bmWidth;
  v.height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  v.longSide = v.width > v.height ? v.width : v.height;
  v.fitScale = (double)kPane / v.longSide;
  Rescale(v);
  return true;
}

// The old bitmap goes back first because GDI does not delete a bitmap that is still selected into
// a device context. The handles are cleared so that a second call does nothing: a failed OnInit
// frees here, and WM_DESTROY comes here again.
void FreeImage() {
  if (g.imageDc) {
    SelectObject(g.imageDc, g.oldImage);
    DeleteDC(g.imageDc);
  }
  if (g.image) DeleteObject(g.image);
  g.imageDc = NULL;
  g.image = NULL;
}

// One axis of a drag: the offset that keeps an edge at the pane's edge
// when the image would leave it, else the cursor's distance.
int DragAxis(int scaled, int client, int base, int drawn, int moved) {
  // For an image 800 wide in the 600 pane base is -100. Dragged right with its left edge at 0 or
  // beyond, it gets 100, which draws it at 0; dragged left with its right edge at 600 or before,
  // it gets 600 - 800 + 100 = -100, which draws it at -200. An axis that fits the pane stays
  // centred.
  if (scaled <= kPane) return 0;
  if (drawn >= 0 && moved > 0) return -base;
  if (drawn + scaled <= client && moved <= 0) return client - scaled - base;
  return moved;
}

void PanePaint(HWND pane) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(pane, &ps);
  RECT client;
  GetClientRect(pane, &client);
  const PreviewPaneView &v = g.view;
  // While an offset is set, base must stay as it is, because the offset is measured from it.
  if (g.offset.x == 0 && g.offset.y == 0)
    g.base = POINT{(client.right - v.scaledWidth) / 2, (client.bottom - v.scaledHeight) / 2};
  g.view.x = g.base.x + g.offset.x;
  g.view.y = g.base.y + g.offset.y;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP buffer = CreateCompatibleBitmap(dc, client.right, client.bottom);
  // Drawing into a buffer and copying it once avoids flicker. Without a buffer the pane is left
  // undrawn, yet EndPaint still ends the paint cycle.
  if (memory && buffer) {
    HGDIOBJ old = SelectObject(memory, buffer);
    FillRect(memory, &client, GetSysColorBrush(COLOR_BTNFACE));
    SetStretchBltMode(memory, COLORONCOLOR);
    StretchBlt(memory, v.x, v.y, v.scaledWidth, v.scaledHeight, g.imageDc, 0, 0, v.width, v.height, SRCCOPY);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
  }
  if (buffer) DeleteObject(buffer);
  if (memory) DeleteDC(memory);
  EndPaint(pane, &ps);
}

// The pane: a child dialog that draws the image and pans it by dragging.
class PreviewPane : public DialogBase {
 public:
  explicit PreviewPane(AppContext *c) : DialogBase(nullptr, 0, kDialogAsTemplate), c_(c) {}

 private:
  BOOL OnInit(HWND pane) override {
    g.dragging = false;
    g.offset = g.base = g.dragStart = g.cursor = POINT{0, 0};
    if (!LoadPaneImage(pane, c_)) {
      // g.pane is not set yet at this point, so the creator learns of the failure from IsWindow.
      FreeImage();
      DestroyWindow(pane);
    }
    return TRUE;
  }
  // The pane has no buttons: every command is answered, the zoom ones act.
  void OnOk(HWND) override {}
  void OnCancel(HWND) override {}
  bool OnCommand(HWND pane, WORD id, WORD) override {
    if (id == PREVIEW_CMD_ZOOM_IN) Zoom(pane, 1);
    if (id == PREVIEW_CMD_ZOOM_OUT) Zoom(pane, -1);
    return true;
  }
  bool OnMessage(HWND pane, UINT message, WPARAM, LPARAM lParam, INT_PTR *) override {
    switch (message) {
      case WM_LBUTTONDOWN:
        ButtonDown(pane, lParam);
        return true;
      case WM_LBUTTONUP:
        // ReleaseCapture sends WM_CAPTURECHANGED, which clears dragging as well; that message also
        // ends a drag when another window takes the capture.
        if (g.dragging) ReleaseCapture();
        g.dragging = false;
        return true;
      case WM_CAPTURECHANGED:
        g.dragging = false;
        return true;
      case WM_MOUSEMOVE:
        if (g.dragging) Drag(pane, lParam);
        return true;
      case WM_PAINT:
        PanePaint(pane);
        return true;
      case WM_ERASEBKGND:
        // The answer 1 says the background is erased: PanePaint fills the whole client itself, and
        // an erase before it would flicker.
        SetDialogResult(pane, 1);
        return true;
      case WM_DESTROY:
        FreeImage();
        if (g.pane == pane) g.pane = NULL;
        return true;
    }
    return false;
  }
  void ButtonDown(HWND pane, LPARAM lParam) {
    const PreviewPaneView &v = g.view;
    if ((v.scaledWidth > v.scaledHeight ? v.scaledWidth : v.scaledHeight) <= kPane) return;
    SetCapture(pane);
    g.dragging = true;
    g.dragStart = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  }
  void Drag(HWND pane, LPARAM lParam) {
    // With the capture held the cursor can be left of or above the pane; the cast to short keeps
    // -1 from being read as 65535.
    g.cursor = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    RECT client;
    GetClientRect(pane, &client);
    const PreviewPaneView &v = g.view;
    g.offset.x = DragAxis(v.scaledWidth, client.right, g.base.x, v.x, g.cursor.x - g.dragStart.x);
    g.offset.y = DragAxis(v.scaledHeight, client.bottom, g.base.y, v.y, g.cursor.y - g.dragStart.y);
    ++g.view.repaints;
    InvalidateRect(pane, NULL, FALSE);
  }

  AppContext *c_;
};

bool English() { return strcmp(AppLangConv("IDD_PREVIEW"), "IDD_PREVIEW_ENG") == 0; }

DialogTemplate PreviewTemplate() {
  const bool english = English();
  DialogTemplate t(english ? "Preview" : "プレビュー", 407, 423,
                   DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN);
  t.Item(kSeparation, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 3, 3, 50, 14, english ? "Separation" : "分版");
  t.Item(IDCANCEL, DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 350, 3, 50, 14, english ? "Close" : "閉じる");
  return t;
}

// The zoom buttons of the design, when it has them.
void MakeZoomButtons(HWND dialog, AppContext *c) {
  if (!c->design || !jRegsOpenDirectory(c->design, "\\PREVIEW_DESIGN")) return;
  const char *keys[6] = {"ZOOMIN_NOR", "ZOOMIN_HOV", "ZOOMIN_DW", "ZOOMOUT_NOR", "ZOOMOUT_HOV", "ZOOMOUT_DW"};
  for (int i = 0; i < 6; ++i) {
    char value[REGS_VALUE_BUFFER], path[MAX_PATH * 2];
    if (!jRegsGetKey(c->design, keys[i], value) || !DesignImagePath(value, path, c->programFolder)) continue;
    g.zoomImages[i] = (HBITMAP)LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  }
  jRegsOpenDirectory(c->design, "\\");
  const DWORD yellow = RGB(255, 255, 0);
  // The normal image serves as the disabled one too. The images stay in g.zoomImages until
  // FreeZoomButtons deletes them.
  g.zoomIn = BmpButtonCreate(dialog, PREVIEW_ZOOM_IN_ID, 0, 0, g.zoomImages[0], g.zoomImages[1], g.zoomImages[2],
                             g.zoomImages[0], yellow, 0);
  g.zoomOut = BmpButtonCreate(dialog, PREVIEW_ZOOM_OUT_ID, 0, 0, g.zoomImages[3], g.zoomImages[4], g.zoomImages[5],
                              g.zoomImages[3], yellow, 0);
}

void FreeZoomButtons() {
  BmpButtonDestroy(g.zoomIn);
  BmpButtonDestroy(g.zoomOut);
  g.zoomIn = g.zoomOut = NULL;
  for (HBITMAP &b : g.zoomImages) {
    if (b) DeleteObject(b);
    b = NULL;
  }
}

// The buttons at the client's right edge, keeping their heights. Where the
// close button shows (the English dialog), the zoom buttons stand left of
// it rather than over it.
void PlaceButtons(HWND dialog) {
  RECT client, r;
  GetClientRect(dialog, &client);
  int right = client.right - 6;  // where the zoom-out button ends
  HWND close = GetDlgItem(dialog, IDCANCEL);
  if (close && WindowRectInParent(close, &r)) {
    SetWindowPos(close, NULL, client.right - 6 - (r.right - r.left), r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The style bit is read because IsWindowVisible would also need the dialog itself to be shown,
    // and OnInit calls this before that.
    if (GetWindowLongPtrA(close, GWL_STYLE) & WS_VISIBLE) right = client.right - 6 - (r.right - r.left) - 10;
  }
  if (g.zoomOut && g.zoomIn && WindowRectInParent(g.zoomOut, &r)) {
    RECT in;
    WindowRectInParent(g.zoomIn, &in);
    // In a client 610 wide without a visible close button, right is 604: a zoom-out button 24 wide
    // starts at 580 and a zoom-in button of that width at 580 - 10 - 24 = 546.
    const int outLeft = right - (r.right - r.left);
    SetWindowPos(g.zoomOut, NULL, outLeft, in.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(g.zoomIn, NULL, outLeft - 10 - (in.right - in.left), in.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
}

void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT client;
  GetClientRect(dialog, &client);
  RECT strip = {0, 0, client.right, kStrip};
  HBRUSH brush = CreateSolidBrush(RGB(249, 251, 252));
  FillRect(dc, &strip, brush);
  DeleteObject(brush);
  jLine(dc, 0, 28, client.right, 28, RGB(224, 240, 251), PS_SOLID);
  jLine(dc, 0, 29, client.right, 29, RGB(206, 219, 235), PS_SOLID);
  EndPaint(dialog, &ps);
}

// The dialog: the strip with its buttons over the pane. It places itself
// (centred once it has its size, then where it was last closed).
class PreviewBox : public DialogBase {
 public:
  explicit PreviewBox(AppContext *c) : DialogBase(nullptr, 0, kDialogAsTemplate), pane_(c) {}

 private:
  BOOL OnInit(HWND dialog) override {
    HWND owner = GetWindow(dialog, GW_OWNER);
    AppContext *c = AppContextGet(owner);
    if (!c) {
      Close(dialog, 0);
      return TRUE;
    }
    DialogTemplate pane("", 400, 400, WS_CHILD | DS_CONTROL, "MS UI Gothic", 9);
    g.pane = pane_.CreateModeless(dialog, pane);
    // A pane that failed to load its image has already destroyed itself, so a handle that is not
    // NULL proves nothing.
    if (!g.pane || !IsWindow(g.pane)) {
      g.pane = NULL;
      Close(dialog, 0);
      return TRUE;
    }
    ShowWindow(g.pane, SW_SHOW);
    // The close button shows in the English dialog only; Esc closes both.
    if (!English()) ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
    MakeZoomButtons(dialog, c);
    ExtElem *e = JobListGetFirstSelected(owner, c->currentList);
    if (e) {
      SetWindowTextA(dialog, JobOfElem(e)->sourceFile);
      // 610 x 635 is the pane's 600 x 600 with 5 pixels left, right and below, and the 30-pixel
      // strip on top. It has to come before PlaceButtons, which measures the client.
      WindowSetClientSize(dialog, 610, 635);
      char menu[MAX_PATH * 2];
      snprintf(menu, sizeof menu, "%s\\ini\\Menu.ini", c->programFolder);
      // Without a check function the separation button stays visible.
      if (gMenuCheck && gMenuCheck(menu, "分版Quorvel起動")) ShowWindow(GetDlgItem(dialog, kSeparation), SW_HIDE);
      PlaceButtons(dialog);
    }
    if (!g.shown) {
      WindowCenterOnDesktop(dialog, NULL);
      GetWindowRect(dialog, &g.lastRect);
      g.shown = true;
    } else {
      SetWindowPos(dialog, NULL, g.lastRect.left, g.lastRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    InvalidateRect(g.pane, NULL, FALSE);
    return TRUE;
  }

  void OnOk(HWND dialog) override { OnCancel(dialog); }
  void OnCancel(HWND dialog) override {
    // Taken before Close, while the window still has its rectangle.
    GetWindowRect(dialog, &g.lastRect);
    Close(dialog, 0);
  }

  bool OnCommand(HWND dialog, WORD id, WORD) override {
    switch (id) {
      case PREVIEW_ZOOM_IN_ID:
        if (g.pane) SendMessageA(g.pane, WM_COMMAND, PREVIEW_CMD_ZOOM_IN, 0);
        return true;
      case PREVIEW_ZOOM_OUT_ID:
        if (g.pane) SendMessageA(g.pane, WM_COMMAND, PREVIEW_CMD_ZOOM_OUT, 0);
        return true;
      case kSeparation: {
        HWND owner = GetWindow(dialog, GW_OWNER);
        SetDialogResult(dialog, SendMessageA(owner, WM_COMMAND, IDM_START_SEPARATION, 0));
        return true;
      }
    }
    return false;
  }

  bool OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM, INT_PTR *) override {
    switch (message) {
      case WM_SIZE: {
        RECT client;
        GetClientRect(dialog, &client);
        if (g.pane) {
          SetWindowPos(g.pane, NULL, client.left + 5, client.top + kStrip, kPane, kPane, SWP_NOZORDER);
          InvalidateRect(g.pane, NULL, FALSE);
        }
        return true;
      }
      case WM_PAINT:
        Paint(dialog);
        return true;
      case WM_MOUSEWHEEL:
        if (g.pane) {
          // The wheel distance is signed: -120 in the high word reads as 65416 without the cast
          // and would zoom in.
          SendMessageA(g.pane, WM_COMMAND, (short)HIWORD(wParam) > 0 ? PREVIEW_CMD_ZOOM_IN : PREVIEW_CMD_ZOOM_OUT, 0);
          SetFocus(g.pane);
        }
        return true;
      case WM_DESTROY:
        // The dialog gets WM_DESTROY before its child windows are destroyed, so the buttons still
        // exist here.
        FreeZoomButtons();
        return true;
    }
    return false;
  }

  PreviewPane pane_;
};

}  // namespace

// A leading @ stands for the program folder: @img\in.bmp with the folder C:\App gives
// C:\App\img\in.bmp, and img\in.bmp without a folder. path must have room for MAX_PATH * 2
// characters.
extern "C" int DesignImagePath(const char *reference, char *path, const char *folder) {
  if (!reference || !path) return 0;
  if (reference[0] == '@')
    snprintf(path, MAX_PATH * 2, "%s%s%s", folder ? folder : "", folder ? "\\" : "", reference + 1);
  else
    StrCopyN(path, MAX_PATH * 2, reference);
  return 1;
}

extern "C" int PreviewDialogSetMenuCheck(PreviewMenuCheckFunc check) {
  gMenuCheck = check;
  return 1;
}

// The pointer is to the live state, whose values remain after the dialog closes until the next
// image is loaded.
const PreviewPaneView *PreviewPaneGetView() { return &g.view; }
HWND PreviewPaneWindow() { return g.pane; }

extern "C" int PreviewDialogRun(HWND owner) {
  AppContext *c = AppContextGet(owner);
  if (!c) return 0;
  PreviewBox box(c);
  return (int)box.RunModal(owner, PreviewTemplate());
}

extern "C" int PreviewDialog(HWND owner) {
  AppContext *c = AppContextGet(owner);
  if (!c) return 0;
  // jSysDialogEndDesign runs only after a begin that succeeded, so the pair stays balanced.
  const bool open = c->design && jSysDialogBeginDesign(owner, c->design);
  PreviewDialogRun(owner);
  if (open) jSysDialogEndDesign();
  return 1;
}
