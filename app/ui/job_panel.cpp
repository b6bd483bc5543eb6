// The job panel: frame, title bar, the selected job's thumbnail (read from
// its sys\thumbnail.bmp at every paint), the printer-setup button and the
// job's layout and setup texts.
//
//   client (L, T, R, B)
//   +-----------------------------------+--7--+
//   7 frame (L, T+7, R-7, B-7)          |     |
//   | title bar, 22 high                |     |
//   |        thumbnail 160 x 120 at T+40|     |
//   |        button, 10 below it        |     |
//   | texts, 10 below the button        |     |
//   +-----------------------------------+     |
//   7                                         |
#include <stdio.h>
#include <string.h>

#include "app_context.h"
#include "app_helpers.h"
#include "bmp_button.h"
#include "job_folder.h"
#include "job_list.h"
#include "job_panel.h"
#include "no_throw.h"
#include "panel_button_internal.h"
#include "ui_helpers.h"
#include "window_layer.h"

namespace {

// Height of one text line: DrawTexts uses it both as the box of each heading and as the step from
// a heading to the text under it.
const int kLine = 17;

// One of these belongs to each panel window and hangs on it as the JOBPANEL_PROP property. The
// button, titleImage, canvas and canvasBitmap are owned and released in DestroyState; the two
// fonts are only borrowed from the creator, so they must outlive the panel. It is created zeroed,
// so a NULL handle means that part could not be made or was not asked for, and the code tests for
// that before using it.
struct JobPanelState {
  HWND button;
  HBITMAP titleImage;
  HFONT bodyFont;
  HFONT titleFont;
  // Off-screen surface of exactly the thumbnail's size. DrawThumbnail composes on it and PaintTo
  // copies the finished picture to the window.
  HDC canvas;
  HBITMAP canvasBitmap;
  HGDIOBJ canvasOld;
  UINT command;
  COLORREF background, panel, bodyText, frame, titleText, thumbnail;
  JobPanelSelectedFunc selected;
  JobPanelPreviewFunc preview;
};

JobPanelState *StateOf(HWND panel) { return WindowState<JobPanelState>(panel, JOBPANEL_PROP); }

// Shares its name with the GDI call. The three-argument FrameRect in PaintTo still reaches the GDI
// function, because its arguments are global types.
RECT FrameRect(const RECT &c) { return {c.left, c.top + 7, c.right - 7, c.bottom - 7}; }
RECT TitleRect(const RECT &c) { return {c.left + 1, c.top + 8, c.right - 8, c.top + 30}; }
// Centred on the frame's width, not the client's, hence the 7 taken off. A client 307 wide
// starting at 0 gives x = (307 - 7 - 160) / 2 = 70, so the picture spans 70 to 230. Painting,
// button placement and hit testing all use this one function and so stay in step.
RECT ThumbRect(const RECT &c) {
  const int x = (c.left + c.right - 7 - JOBPANEL_THUMB_WIDTH) / 2, y = c.top + 40;
  return {x, y, x + JOBPANEL_THUMB_WIDTH, y + JOBPANEL_THUMB_HEIGHT};
}

void Append(char *text, int size, const char *piece) { StrCatN(text, size, piece); }
void Label(char *text, int size, const char *label) { StrCatN(text, size, AppLangConv(label)); }

// The button's label "プリンタ設定", through the language table, written
// centred on each of its images once: the design's picture is the bare
// button face, so the button reads in the window's language.
void LabelButton(HWND button, HFONT font, COLORREF colour) {
  const BmpButtonState *b = WindowState<const BmpButtonState>(button, BMPBTN_DATA_PROP);
  HDC dc = b ? CreateCompatibleDC(NULL) : NULL;
  if (!dc) return;
  const char *label = AppLangConv("プリンタ設定");
  for (int i = 0; i < 4; ++i) {
    HBITMAP image = b->images[i];
    bool done = image == NULL;
    // Several of the four entries may share one bitmap; drawing the label on it again would
    // thicken smoothed text.
    for (int j = 0; j < i && !done; ++j) done = b->images[j] == image;  // each picture once
    BITMAP bm;
    if (done || !GetObjectA(image, sizeof bm, &bm)) continue;
    HGDIOBJ oldImage = SelectObject(dc, image);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : NULL;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT r = {0, 0, bm.bmWidth, bm.bmHeight};
    DrawTextA(dc, label, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont) SelectObject(dc, oldFont);
    // The image must leave this DC before anything else can select it, since a bitmap can be
    // selected into only one DC at a time.
    SelectObject(dc, oldImage);
  }
  DeleteDC(dc);
  InvalidateRect(button, NULL, FALSE);
}

void CreateState(HWND panel, JobPanelState *s, const JobPanelParam *p) {
  HDC dc = GetDC(panel);
  s->canvas = CreateCompatibleDC(dc);
  // Made from the window's DC, because a bitmap compatible with a fresh memory DC would be
  // monochrome.
  s->canvasBitmap = CreateCompatibleBitmap(dc, JOBPANEL_THUMB_WIDTH, JOBPANEL_THUMB_HEIGHT);
  ReleaseDC(panel, dc);
  if (s->canvas && s->canvasBitmap) s->canvasOld = SelectObject(s->canvas, s->canvasBitmap);
  // Without parameters the panel still exists, with a canvas but no button, no callbacks and all
  // colours zero.
  if (!p) return;
  s->titleImage = PanelBitmapFromFile(p->titleImage);
  s->bodyFont = p->bodyFont;
  s->titleFont = p->titleFont;
  s->background = p->background;
  s->panel = p->panel;
  s->bodyText = p->bodyText;
  s->frame = p->frame;
  s->titleText = p->titleText;
  s->thumbnail = p->thumbnail;
  s->command = p->buttonCommand;
  s->selected = p->selected;
  s->preview = p->preview;
  const int w = p->buttonWidth, h = p->buttonHeight;
  // Offsets of the four button images inside the picture: the first and last use the left cell,
  // the middle two the cell one button width to the right.
  const POINT positions[4] = {{0, 0}, {w, 0}, {w, 0}, {0, 0}};
  s->button = PanelButtonFromFile(panel, s->command, p->buttonImage, w, h, positions, BMPBTN_MASK_TOPLEFT);
  if (!s->button) return;
  LabelButton(s->button, s->bodyFont, s->bodyText);
  ShowWindow(s->button, SW_SHOW);
}

void DestroyState(HWND panel, JobPanelState *s) {
  // The property goes first, so that messages arriving while the button is destroyed find no state
  // and get default handling instead of a half-released one.
  WindowStateTake(panel, WindowSlot::Property(JOBPANEL_PROP));
  if (s->button) BmpButtonDestroy(s->button);
  if (s->titleImage) DeleteObject(s->titleImage);
  if (s->canvas) {
    // The original bitmap goes back in before the DC is deleted, since canvasBitmap cannot be
    // deleted while it is still selected.
    if (s->canvasOld) SelectObject(s->canvas, s->canvasOld);
    DeleteDC(s->canvas);
  }
  if (s->canvasBitmap) DeleteObject(s->canvasBitmap);
  delete s;
}

// Asks the parent at each call instead of caching, so a paint or a press sees the current
// selection. NULL means no job is selected or no callback was given.
ExtElem *SelectedJob(HWND panel, JobPanelState *s) { return s->selected ? s->selected(GetParent(panel)) : NULL; }

void DrawThumbnail(JobPanelState *s, JobRecord *job) {
  RECT all = {0, 0, JOBPANEL_THUMB_WIDTH, JOBPANEL_THUMB_HEIGHT};
  HBRUSH fill = CreateSolidBrush(s->thumbnail);
  // Filling everything first wipes the previous job's picture and supplies the margins. Each early
  // return below therefore leaves a plain thumbnail area.
  FillRect(s->canvas, &all, fill);
  DeleteObject(fill);
  if (!job) return;
  char path[MAX_PATH];
  if (!JobThumbnailPath(job, path)) return;
  HBITMAP image = PanelBitmapFromFile(path);
  if (!image) return;
  BITMAP bm;
  if (GetObjectA(image, sizeof bm, &bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
    const double sx = (double)JOBPANEL_THUMB_WIDTH / bm.bmWidth, sy = (double)JOBPANEL_THUMB_HEIGHT / bm.bmHeight;
    // The smaller ratio fits the whole image without distortion, enlarging small ones too. A 320 x
    // 120 image gives ratios 0.5 and 1, so it is drawn 160 x 60 at (0, 30).
    const double scale = sx < sy ? sx : sy;
    const int w = (int)(bm.bmWidth * scale), h = (int)(bm.bmHeight * scale);
    HDC source = CreateCompatibleDC(s->canvas);
    HGDIOBJ old = SelectObject(source, image);
    const int mode = SetStretchBltMode(s->canvas, HALFTONE);
    // Windows requires the brush origin to be set again after choosing HALFTONE, or the brush
    // pattern may be misaligned.
    SetBrushOrgEx(s->canvas, 0, 0, NULL);
    StretchBlt(s->canvas, (JOBPANEL_THUMB_WIDTH - w) / 2, (JOBPANEL_THUMB_HEIGHT - h) / 2, w, h, source, 0, 0,
               bm.bmWidth, bm.bmHeight, SRCCOPY);
    if (mode) SetStretchBltMode(s->canvas, mode);
    SelectObject(source, old);
    DeleteDC(source);
  }
  DeleteObject(image);
}

void DrawTexts(HWND panel, JobPanelState *s, HDC dc, const RECT &client, HRGN body, JobRecord *job) {
  const RECT frame = FrameRect(client), thumb = ThumbRect(client);
  int top = thumb.bottom + 10;
  // Starts from the button's real position, so the texts follow wherever PlaceButton put it;
  // without a button they move up to just below the thumbnail.
  if (s->button) {
    RECT b;
    WindowRectInParent(s->button, &b);
    top = b.bottom + 10;
  }
  const int left = frame.left + 10, width = frame.right - 10 - left;
  const UINT format = DT_LEFT | DT_NOPREFIX | DT_NOCLIP;
  // DT_NOCLIP turns off clipping to the text box, so this region is what keeps long texts inside
  // the frame and off the title bar and thumbnail. GDI copies the region, and the caller still
  // owns and deletes body.
  SelectClipRgn(dc, body);
  TextDrawWithFont(dc, left, top, width, kLine, AppLangConv("＜レイアウト情報＞"), 0, 0, s->bodyText, 300,
                   format | DT_SINGLELINE, s->bodyFont, NULL);
  int y = top + kLine;
  char text[512];
  if (JobLayoutText(&job->layout, text, sizeof text)) {
    RECT measured = {};
    TextDrawWithFont(dc, left, y, width, client.bottom - y, text, 0, 0, s->bodyText, 300, format | DT_WORDBREAK,
                     s->bodyFont, &measured);
    // Continues below the wrapped layout text, but never moves up if nothing was measured.
    y = measured.bottom > y ? measured.bottom : y;
  }
  // An absent or empty setup text drops its heading as well. Otherwise one blank line separates
  // the blocks: with y at 300, the heading goes to 317 and the text to 334.
  if (job->setupText && job->setupTextLength > 0 && job->setupText[0]) {
    y += kLine;
    TextDrawWithFont(dc, left, y, width, kLine, AppLangConv("＜補足情報＞"), 0, 0, s->bodyText, 300,
                     format | DT_SINGLELINE, s->bodyFont, NULL);
    y += kLine;
    TextDrawWithFont(dc, left, y, width, client.bottom - y, job->setupText, 0, 0, s->bodyText, 300,
                     format | DT_WORDBREAK, s->bodyFont, NULL);
  }
  SelectClipRgn(dc, NULL);
  (void)panel;
}

// Serves both WM_PAINT and WM_PRINTCLIENT, so it draws only to the DC it is given. The surface is
// split into regions that do not overlap, which lets each background be filled once without
// flicker.
void PaintTo(HWND panel, JobPanelState *s, HDC dc) {
  RECT client;
  GetClientRect(panel, &client);
  const RECT frame = FrameRect(client), title = TitleRect(client), thumb = ThumbRect(client);
  HRGN outside = CreateRectRgnIndirect(&client), body = CreateRectRgnIndirect(&frame);
  HRGN cut = CreateRectRgnIndirect(&frame);
  // Leaves only the margin around the frame; the next steps reuse cut to take the title bar and
  // the thumbnail out of body.
  CombineRgn(outside, outside, cut, RGN_DIFF);
  SetRectRgn(cut, title.left, title.top, title.right, title.bottom);
  CombineRgn(body, body, cut, RGN_DIFF);
  SetRectRgn(cut, thumb.left, thumb.top, thumb.right, thumb.bottom);
  CombineRgn(body, body, cut, RGN_DIFF);
  DeleteObject(cut);
  HBRUSH brush = CreateSolidBrush(s->background);
  FillRgn(dc, outside, brush);
  DeleteObject(brush);
  brush = CreateSolidBrush(s->panel);
  FillRgn(dc, body, brush);
  DeleteObject(brush);
  brush = CreateSolidBrush(s->frame);
  // Must follow the body fill, which covers the same one-pixel edge.
  FrameRect(dc, &frame, brush);
  DeleteObject(brush);

  brush = CreateSolidBrush(s->panel);
  FillRect(dc, &title, brush);  // under the image, or alone without one
  DeleteObject(brush);
  // Undoes whatever BitmapTile changes in the DC before the title text is drawn.
  const int saved = SaveDC(dc);
  if (s->titleImage) BitmapTile(dc, s->titleImage, &title, FALSE);
  RestoreDC(dc, saved);
  TextDrawWithFont(dc, title.left + 4, title.top, title.right - title.left - 4, title.bottom - title.top,
                   AppLangConv("ジョブ情報"), 0, 0, s->titleText, 300, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                   s->titleFont, NULL);

  JobRecord *job = JobOfElem(SelectedJob(panel, s));
  if (s->canvas) DrawThumbnail(s, job);
  if (job) DrawTexts(panel, s, dc, client, body, job);
  if (s->canvas)
    BitBlt(dc, thumb.left, thumb.top, JOBPANEL_THUMB_WIDTH, JOBPANEL_THUMB_HEIGHT, s->canvas, 0, 0, SRCCOPY);
  DeleteObject(outside);
  DeleteObject(body);
}

// Moves the button under the thumbnail, centred on it, and keeps its size. With the thumbnail at
// 70 to 230 and a button 100 wide, x = (300 - 100) / 2 = 100.
void PlaceButton(HWND panel, JobPanelState *s) {
  if (!s->button) return;
  RECT client, b;
  GetClientRect(panel, &client);
  GetWindowRect(s->button, &b);
  const RECT thumb = ThumbRect(client);
  const int w = b.right - b.left;
  SetWindowPos(s->button, NULL, (thumb.left + thumb.right - w) / 2, thumb.bottom + 10, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

LRESULT OnSize(JobPanelState *s, HWND panel, WPARAM, LPARAM) {
  PlaceButton(panel, s);
  return 0;
}

// Reports the background as already erased: PaintTo fills it, and a separate erase would flicker.
LRESULT OnEraseBackground(JobPanelState *, HWND, WPARAM, LPARAM) { return 1; }

LRESULT OnPaint(JobPanelState *s, HWND panel, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(panel, &ps);
  // An exception is held here so that EndPaint still runs for the BeginPaint above.
  NoThrowVoidAt(__func__, [&] { PaintTo(panel, s, dc); });
  EndPaint(panel, &ps);
  return 0;
}

LRESULT OnPrintClient(JobPanelState *s, HWND panel, WPARAM wParam, LPARAM) {
  PaintTo(panel, s, (HDC)wParam);
  return 0;
}

LRESULT OnCommand(JobPanelState *s, HWND panel, WPARAM wParam, LPARAM lParam) {
  // Passed on with wParam unchanged, so the parent sees the button's own command id. Posting lets
  // the button finish its click handling before the parent reacts.
  if (s->button && LOWORD(wParam) == s->command) PostMessageA(GetParent(panel), WM_COMMAND, wParam, lParam);
  return 0;
}

LRESULT OnDestroy(JobPanelState *s, HWND panel, WPARAM, LPARAM) {
  DestroyState(panel, s);
  return 0;
}

// Messages handled unconditionally. WM_LBUTTONDOWN is left out because ThumbnailPress may decline
// it, and it then has to reach DefWindowProcA.
const MessageHandler<JobPanelState> kHandlers[] = {
    {WM_SIZE, OnSize},       {WM_ERASEBKGND, OnEraseBackground}, {WM_PAINT, OnPaint},
    {WM_PRINTCLIENT, OnPrintClient}, {WM_COMMAND, OnCommand},           {WM_DESTROY, OnDestroy},
};

// A press on the thumbnail opens the preview; elsewhere the default.
bool ThumbnailPress(JobPanelState *s, HWND panel, LPARAM lParam) {
  RECT client;
  GetClientRect(panel, &client);
  const RECT thumb = ThumbRect(client);
  // The casts keep the sign, as mouse coordinates can be negative.
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (!PtInRect(&thumb, p)) return false;
  if (SelectedJob(panel, s) && s->preview) s->preview(GetParent(panel));
  // A press on the thumbnail counts as handled even when no job is selected and nothing opens.
  return true;
}

LRESULT CALLBACK JobPanelWndProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    JobPanelState *s = NoThrowAt(__func__, (JobPanelState *)NULL, [] { return new JobPanelState(); });
    // Returning -1 from WM_CREATE makes CreateWindowExA fail and return NULL.
    if (!s) return -1;
    NoThrowVoidAt(__func__, [&] { CreateState(panel, s, (const JobPanelParam *)((CREATESTRUCTA *)lParam)->lpCreateParams); });
    // Attached only after CreateState has run, so messages sent to the panel while its button is
    // being created get default handling.
    WindowStateSet(panel, WindowSlot::Property(JOBPANEL_PROP), s);
    return 0;
  }
  JobPanelState *s = StateOf(panel);
  // Covers messages before WM_CREATE and those after WM_DESTROY, when no state is attached.
  if (!s) return DefWindowProcA(panel, message, wParam, lParam);
  LRESULT result = 0;
  if (WindowDispatch(kHandlers, s, panel, message, wParam, lParam, &result)) return result;
  if (message == WM_LBUTTONDOWN && NoThrowAt(__func__, false, [&] { return ThumbnailPress(s, panel, lParam); })) return 0;
  return DefWindowProcA(panel, message, wParam, lParam);
}

}  // namespace

// The panel comes back hidden, as WS_VISIBLE is not set, and with no size, since CW_USEDEFAULT
// counts as zero for a child window. The caller has to size and show it; the resulting WM_SIZE
// places the button. The param pointer is read during creation and not kept in the state.
extern "C" HWND JobPanelCreate(HWND parent, int id, const JobPanelParam *param) {
  if (!parent) return NULL;
  HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(parent, GWLP_HINSTANCE);
  if (!instance) instance = GetModuleHandleA(NULL);
  WindowClassInfo wc;
  wc.name = JOBPANEL_CLASS;
  wc.proc = JobPanelWndProc;
  wc.style = 0;
  if (!WindowRegisterClass(instance, wc)) return NULL;
  return CreateWindowExA(0, JOBPANEL_CLASS, "", WS_CHILD, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, parent,
                         (HMENU)(INT_PTR)id, instance, (LPVOID)param);
}

// Returns NULL for a NULL panel, a window without panel state, or a panel whose button could not
// be made. The panel keeps ownership and destroys the button itself.
extern "C" HWND JobPanelButton(HWND panel) {
  JobPanelState *s = panel ? StateOf(panel) : NULL;
  return s ? s->button : NULL;
}

// Builds the text by appending, one line for the flags and copies and one for the settings of the
// print type. Returns 0 only for unusable arguments; an unknown TYPE still returns 1 with just the
// first line.
extern "C" int JobLayoutText(const PrintLayoutParam *p, char *text, int size) {
  if (!p || !text || size < 1) return 0;
  // StrCatN appends, so the buffer has to start as an empty string.
  text[0] = '\0';
  // One part: its label, its value (already formatted), and ", " after it
  // unless it ends the line.
  auto part = [&](const char *label, const char *value, bool more = true) {
    if (label) Label(text, size, label);
    if (value) Append(text, size, value);
    if (more) Append(text, size, ", ");
  };
  char value[160];
  // Returns the shared value buffer, valid only until the next snprintf into it; part copies it
  // into text at once.
  auto pair = [&](const char *format, double a, double b) {
    snprintf(value, sizeof value, format, a, b);
    return value;
  };
  if (p->REV) part("反転あり", NULL);
  if (p->ROTATE) part("回転あり", NULL);
  // The newline ends the first line, so this part takes no comma. ROTATE with REPEAT 2 gives
  // "回転あり, 出力部数: 2" before translation.
  snprintf(value, sizeof value, "%d\n", p->REPEAT);
  part("出力部数: ", value, false);
  switch (p->TYPE) {
    case 0:
      // part translates labels but not values, so a value that is wording goes through AppLangConv
      // here.
      part("出力タイプ: ", AppLangConv("シングル印刷"));
      part("シートサイズ: ", pair("W=%.2fmm H=%.2fmm", p->PW, p->PH));
      if (p->SCFLG) {
        snprintf(value, sizeof value, "%d%%", p->SCALE);
        part("拡大率: ", value);
      }
      part("移動量: ", pair("X=%.2fmm Y=%.2fmm", p->OFSX, p->OFSY), false);
      break;
    case 1:
      part("出力タイプ: ", AppLangConv(p->STEPREP ? "ステップ＆リピート" : "面付け印刷"));
      part("シートサイズ: ", pair("W=%.2fmm H=%.2fmm", p->SW, p->SH));
      // Step and repeat lists the overlap and, if set, the reversal; the other layout lists the
      // spacing and the number of copies placed.
      if (p->STEPREP) {
        part("オーバーラップ: ", pair("X=%.2fmm Y=%.2fmm", p->LAPX, p->LAPY));
        if (p->INVERT) part("オートリバースあり", NULL);
      } else {
        part("面付け間隔: ", pair("X=%.2fmm Y=%.2fmm", p->DISX, p->DISY));
        snprintf(value, sizeof value, "%d", p->NUM);
        part("面付け枚数: ", value);
      }
      snprintf(value, sizeof value, "L=%.2fmm R=%.2fmm T=%.2fmm B=%.2fmm", p->OFS_LEFT, p->OFS_RIGHT, p->OFS_TOP,
               p->OFS_BOTTOM);
      part("余白: ", value, false);
      break;
    case 2:
      part("出力タイプ: ", AppLangConv("分割印刷"));
      part("分割サイズ: ", pair("W=%.2fmm H=%.2fmm", p->W, p->H));
      // The format uses one number; printf-style functions ignore the surplus 0.
      part("重ねしろ: ", pair("%.2fmm", p->OVERLAP, 0), false);
      break;
    default:
      break;
  }
  return 1;
}
