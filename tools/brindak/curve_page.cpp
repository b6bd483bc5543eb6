// The curve page: the selected channel's eleven points and its spline on a
// 541 x 541 graph, points dragged with the mouse, smoothing, and undo and
// redo through one edit history per channel (20 snapshots of 22 bytes).
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include <vector>

#include "brindak_rc.h"
#include "brindak_wizard.h"
#include "text_field.h"
#include "tintra.h"

namespace {

const int kGraphSize = 541;
const int kPlotLeft = 20, kPlotSize = 500;
const int kHistoryCapacity = 20;
const uint32_t kSnapshotSize = sizeof(int16_t) * CURVE_POINTS;
const COLORREF kCurveColour = 0x333333;
const UINT kDropHistories = WM_APP + 1;

struct CurvePageData {
  int channel = 0;
  POINT down = {0, 0};
  bool moved = false;
  bool dragging = false;
  int point = 0;
  int16_t saved[CURVE_POINTS] = {};
  std::vector<CurveHistory *> histories;
};

CurvePageData *PageData(HWND page) { return (CurvePageData *)GetPropA(page, BRINDAK_DLG_PROP); }

int16_t *Values(CalibWizardState *state, CurvePageData *data) {
  return state && data ? CurveSetChannel(state->curves, data->channel) : NULL;
}

void DropHistories(HWND page) {
  CurvePageData *data = PageData(page);
  if (!data) return;
  for (CurveHistory *h : data->histories) HistoryFree(h);
  data->histories.clear();
  data->dragging = false;
  SendDlgItemMessageA(page, IDC_CALIB_CHANNEL, CB_RESETCONTENT, 0, 0);
}

void UpdateButtons(HWND page, CurvePageData *data) {
  CurveHistory *h = (size_t)data->channel < data->histories.size() ? data->histories[(size_t)data->channel] : NULL;
  EnableWindow(GetDlgItem(page, IDC_CALIB_UNDO), HistoryUndoCount(h) > 1);
  EnableWindow(GetDlgItem(page, IDC_CALIB_REDO), HistoryRedoCount(h) > 0);
}

void Redraw(HWND page) {
  InvalidateRect(GetDlgItem(page, IDC_CALIB_GRAPH), NULL, FALSE);
  UpdateButtons(page, PageData(page));
}

// The first showing with a curve set: title, channel list, histories.
void StartCurves(HWND page, CalibWizardState *state, CurvePageData *data) {
  if (!state->curves || !data->histories.empty()) return;
  SetDlgItemTextA(page, IDC_CALIB_TITLE, state->curves->title);
  SendDlgItemMessageA(page, IDC_CALIB_CHANNEL, CB_RESETCONTENT, 0, 0);
  for (int c = 0; c < state->curves->channelCount; ++c) {
    char name[32];
    wsprintfA(name, "チャンネル %d", c + 1);
    SendDlgItemMessageA(page, IDC_CALIB_CHANNEL, CB_ADDSTRING, 0, (LPARAM)name);
    CurveHistory *h = HistoryCreate(kHistoryCapacity);
    if (h) HistoryPush(h, kSnapshotSize, CurveSetChannel(state->curves, c));
    data->histories.push_back(h);
  }
  SendDlgItemMessageA(page, IDC_CALIB_CHANNEL, CB_SETCURSEL, 0, 0);
  data->channel = 0;
  Redraw(page);
}

void PushValues(CurvePageData *data, const int16_t *values) {
  if ((size_t)data->channel < data->histories.size()) HistoryPush(data->histories[(size_t)data->channel], kSnapshotSize, values);
}

void Step(HWND page, CalibWizardState *state, CurvePageData *data, int steps) {
  int16_t *values = Values(state, data);
  if (!values || (size_t)data->channel >= data->histories.size()) return;
  CurveHistory *h = data->histories[(size_t)data->channel];
  if (HistoryMove(h, steps) == steps && HistoryGetCurrent(h, NULL) == kSnapshotSize) HistoryGetCurrent(h, values);
  Redraw(page);
}

// The graph at its own size: grid, frame, points and the spline.
void DrawGraph(HDC dc, const int16_t *values) {
  RECT all = {0, 0, kGraphSize, kGraphSize};
  HBRUSH background = CreateSolidBrush(0xFAFAFA);
  FillRect(dc, &all, background);
  DeleteObject(background);
  const int right = kPlotLeft + kPlotSize, bottom = kPlotLeft + kPlotSize;
  for (int i = 1; i < 20; ++i) {
    const int at = kPlotLeft + i * kPlotSize / 20;
    const COLORREF colour = i % 2 ? 0xCCCCCC : 0x666666;
    jLine(dc, at, kPlotLeft, at, bottom, colour, 2);
    jLine(dc, kPlotLeft, at, right, at, colour, 2);
  }
  jLine(dc, kPlotLeft, kPlotLeft, right, kPlotLeft, 0, 0);
  jLine(dc, right, kPlotLeft, right, bottom, 0, 0);
  jLine(dc, right, bottom, kPlotLeft, bottom, 0, 0);
  jLine(dc, kPlotLeft, bottom, kPlotLeft, kPlotLeft, 0, 0);
  if (!values) return;
  HBRUSH mark = CreateSolidBrush(kCurveColour);
  TonePoint points[CURVE_POINTS];
  for (int i = 0; i < CURVE_POINTS; ++i) {
    points[i] = {10 * i, values[i]};
    const int x = kPlotLeft + 50 * i, y = kPlotLeft + kPlotSize - values[i] / 2;
    RECT square = {x - 4, y - 4, x + 4, y + 4};
    FillRect(dc, &square, mark);
  }
  DeleteObject(mark);
  int lastX = 0, lastY = 0;
  for (int input = 0; input <= 100; ++input) {
    int v = jPFToneGetSplineTone(points, CURVE_POINTS, input);
    v = v < 0 ? 0 : v > 1000 ? 1000 : v;
    const int x = kPlotLeft + 5 * input, y = kPlotLeft + kPlotSize - v / 2;
    if (input > 0) jLine(dc, lastX, lastY, x, y, kCurveColour, 0);
    lastX = x, lastY = y;
  }
}

void PaintGraph(const DRAWITEMSTRUCT *item, const int16_t *values) {
  HDC memory = CreateCompatibleDC(item->hDC);
  HBITMAP bitmap = CreateCompatibleBitmap(item->hDC, kGraphSize, kGraphSize);
  HGDIOBJ old = SelectObject(memory, bitmap);
  DrawGraph(memory, values);
  const RECT &r = item->rcItem;
  SetStretchBltMode(item->hDC, HALFTONE);
  SetBrushOrgEx(item->hDC, 0, 0, NULL);
  StretchBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, kGraphSize, kGraphSize,
             SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// The plot rectangle of the mouse: the graph's client area inset by 10.
RECT MouseArea(HWND graph) {
  RECT r;
  GetClientRect(graph, &r);
  InflateRect(&r, -10, -10);
  return r;
}

void MouseDown(HWND page, HWND graph, POINT at) {
  CalibWizardState *state = WizardState(page);
  CurvePageData *data = PageData(page);
  int16_t *values = Values(state, data);
  if (!values) return;
  const RECT r = MouseArea(graph);
  const int width = r.right - r.left, height = r.bottom - r.top;
  for (int i = 0; i < CURVE_POINTS; ++i) {
    const int x = r.left + i * width / 10, y = r.bottom - values[i] * height / 1000;
    if (abs(at.x - x) <= 3 && abs(at.y - y) < 6) {
      memcpy(data->saved, values, sizeof data->saved);
      data->point = i;
      data->down = at;
      data->moved = false;
      data->dragging = true;
      SetCapture(graph);
      return;
    }
  }
}

void MouseMove(HWND page, HWND graph, POINT at) {
  CurvePageData *data = PageData(page);
  int16_t *values = Values(WizardState(page), data);
  if (!values || !data->dragging) return;
  if (!data->moved) {  // the first move only arms the drag
    data->moved = true;
    return;
  }
  const RECT r = MouseArea(graph);
  const int height = r.bottom - r.top;
  if (height <= 0) return;
  int v = (r.bottom - at.y) * 1000 / height;
  values[data->point] = (int16_t)(v < 0 ? 0 : v > 1000 ? 1000 : v);
  Redraw(page);
}

void MouseUp(HWND page, bool cancel) {
  CurvePageData *data = PageData(page);
  int16_t *values = Values(WizardState(page), data);
  if (!values || !data->dragging) return;
  data->dragging = false;
  if (GetCapture()) ReleaseCapture();
  if (cancel)
    memcpy(values, data->saved, sizeof data->saved);
  else if (values[data->point] != data->saved[data->point])
    PushValues(data, values);
  Redraw(page);
}

LRESULT CALLBACK GraphProc(HWND graph, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR reference) {
  HWND page = (HWND)reference;
  const POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  switch (message) {
    case WM_LBUTTONDOWN:
      MouseDown(page, graph, at);
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(page, graph, at);
      return 0;
    case WM_LBUTTONUP:
      MouseUp(page, false);
      return 0;
    case WM_RBUTTONDOWN:
      MouseUp(page, true);
      return 0;
    case WM_NCDESTROY:
      RemoveWindowSubclass(graph, GraphProc, 1);
      break;
  }
  return DefSubclassProc(graph, message, wParam, lParam);
}

void TakeTitle(HWND page, CalibWizardState *state) {
  if (!state->curves) return;
  char text[256] = "";
  GetDlgItemTextA(page, IDC_CALIB_TITLE, text, sizeof text);
  CopyTextField(state->curves->title, CURVE_TITLE_SIZE, text);
}

}  // namespace

void WizardDropCurves(CalibWizardState *state) {
  if (state->pages[3] && IsWindow(state->pages[3])) SendMessageA(state->pages[3], kDropHistories, 0, 0);
  CurveSetFree(state->curves);
  state->curves = NULL;
}

INT_PTR CALLBACK CurvePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  CalibWizardState *state = WizardState(page);
  CurvePageData *data = PageData(page);
  if (message == WM_COMMAND && state && LOWORD(wParam) == IDC_CALIB_BACK && HIWORD(wParam) == BN_CLICKED) {
    if (WizardMessage(page, "編集中のキャリブレーションカーブを破棄して戻ります。\nよろしいですか？",
                      "キャリブレーションカーブ破棄の確認", MB_ICONWARNING | MB_YESNO) != IDYES)
      return TRUE;
    WizardDropCurves(state);
  }
  INT_PTR result;
  if (message != WM_PAINT && PageCommonMessage(page, message, wParam, lParam, &result)) return result;
  state = WizardState(page);
  switch (message) {
    case WM_INITDIALOG:
      SetPropA(page, BRINDAK_DLG_PROP, new CurvePageData);
      SetWindowSubclass(GetDlgItem(page, IDC_CALIB_GRAPH), GraphProc, 1, (DWORD_PTR)page);
      SendDlgItemMessageA(page, IDC_CALIB_TITLE, EM_LIMITTEXT, 255, 0);
      return TRUE;
    case WM_SHOWWINDOW:
      // Shown (and so painted next) with a new curve set: start on it.
      if (wParam && state && data) StartCurves(page, state, data);
      return FALSE;
    case WM_PAINT:
      if (state && data) StartCurves(page, state, data);
      return PageCommonMessage(page, message, wParam, lParam, &result) ? result : FALSE;
    case WM_DRAWITEM:
      if (wParam == IDC_CALIB_GRAPH) {
        PaintGraph((const DRAWITEMSTRUCT *)lParam, Values(state, data));
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND:
      if (!state || !data) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_CALIB_CHANNEL:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            LRESULT index = SendDlgItemMessageA(page, IDC_CALIB_CHANNEL, CB_GETCURSEL, 0, 0);
            if (index >= 0 && index < (LRESULT)data->histories.size()) data->channel = (int)index;
            Redraw(page);
          }
          return TRUE;
        case IDC_CALIB_UNDO:
          Step(page, state, data, -1);
          return TRUE;
        case IDC_CALIB_REDO:
          Step(page, state, data, 1);
          return TRUE;
        case IDC_CALIB_SMOOTH: {
          int16_t *values = Values(state, data);
          if (values && CurveSmoothDips(values)) PushValues(data, values);
          Redraw(page);
          return TRUE;
        }
        case IDC_CALIB_TITLE:
          if (HIWORD(wParam) == EN_KILLFOCUS) TakeTitle(page, state);
          return TRUE;
      }
      return FALSE;
    case kDropHistories:
      DropHistories(page);
      return TRUE;
    case WM_DESTROY:
      DropHistories(page);
      delete data;
      RemovePropA(page, BRINDAK_DLG_PROP);
      return FALSE;
  }
  return FALSE;
}
