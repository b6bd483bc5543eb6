// The curve page: the selected channel's eleven points and its spline on a
// 541 x 541 graph, points dragged with the mouse, smoothing, and undo and
// redo through one edit history per channel (20 snapshots of 22 bytes).
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include <new>
#include <vector>

#include "brindak_rc.h"
#include "brindak_wizard.h"
#include "text_field.h"
#include "dialog_fields.h"
#include "window_layer.h"
#include "tintra.h"

namespace {

// Edits the wizard's curve set in place: dragging, smoothing and undo write straight into the
// chosen channel's values, and the histories hold copies. The page's own state hangs on its
// window. StartCurves fills the histories when the page is shown or painted with a curve set and
// they are still empty; an empty list is thus the sign that a new set has not been taken up. A
// finished edit is pushed after the change, so the current snapshot matches the values.
// WizardDropCurves empties the histories before it frees the set.
const int kGraphSize = 541;
// The plot runs from 20 to 520 both ways: one input percent is 5 pixels wide, and one pixel of
// height stands for 2 units of the output 0 ... 1000.
const int kPlotLeft = 20, kPlotSize = 500;
const int kHistoryCapacity = 20;
const uint32_t kSnapshotSize = sizeof(int16_t) * CURVE_POINTS;
const COLORREF kCurveColour = 0x333333;
const UINT kDropHistories = WM_APP + 1;

// saved holds the channel's values from the start of a drag, for cancelling and for telling
// whether anything changed. histories is indexed by channel and owns its entries; an entry is null
// when its creation failed.
struct CurvePageData {
  int channel = 0;
  POINT down = {0, 0};
  bool moved = false;
  bool dragging = false;
  int point = 0;
  int16_t saved[CURVE_POINTS] = {};
  std::vector<CurveHistory *> histories;
};

const WindowSlot kDataSlot = WindowSlot::Property(BRINDAK_DLG_PROP);
// The graph's subclass, which takes the mouse.
const char kGraphSubclass[] = "BRINDAK_GRAPH";

CurvePageData *PageData(HWND page) { return WindowState<CurvePageData>(page, kDataSlot); }

// Null stands for no page data, no curve set or no such channel, and callers then leave the curve
// alone.
int16_t *Values(CalibWizardState *state, CurvePageData *data) {
  return state && data ? CurveSetChannel(state->curves, data->channel) : NULL;
}

// Clearing the list lets StartCurves run again for the next set. A drag in progress ends too, so
// that it cannot carry on into that set.
void DropHistories(HWND page) {
  CurvePageData *data = PageData(page);
  if (!data) return;
  for (CurveHistory *h : data->histories) HistoryFree(h);
  data->histories.clear();
  data->dragging = false;
  ComboFill(GetDlgItem(page, IDC_CALIB_CHANNEL), NULL, 0, 0);
}

void UpdateButtons(HWND page, CurvePageData *data) {
  CurveHistory *h = (size_t)data->channel < data->histories.size() ? data->histories[(size_t)data->channel] : NULL;
  // The count includes the snapshot now showing, so there is something to go back to only from 2
  // up. Without a history both counts are 0 and both buttons go grey.
  EnableWindow(GetDlgItem(page, IDC_CALIB_UNDO), HistoryUndoCount(h) > 1);
  EnableWindow(GetDlgItem(page, IDC_CALIB_REDO), HistoryRedoCount(h) > 0);
}

void Redraw(HWND page) {
  InvalidateRect(GetDlgItem(page, IDC_CALIB_GRAPH), NULL, FALSE);
  UpdateButtons(page, PageData(page));
}

// The first showing with a curve set: title, channel list, histories.
void StartCurves(HWND page, CalibWizardState *state, CurvePageData *data) {
  // Showing and painting both lead here; a filled list ends the call, so that a repaint does not
  // start the page afresh.
  if (!state->curves || !data->histories.empty()) return;
  FieldSetText(page, IDC_CALIB_TITLE, state->curves->title);
  HWND channels = GetDlgItem(page, IDC_CALIB_CHANNEL);
  ComboFill(channels, NULL, 0, 0);
  for (int c = 0; c < state->curves->channelCount; ++c) {
    char name[32];
    wsprintfA(name, "チャンネル %d", c + 1);
    ComboAdd(channels, name);
    CurveHistory *h = HistoryCreate(kHistoryCapacity);
    // The unedited curve is the first snapshot, which lets undo return to it.
    if (h) HistoryPush(h, kSnapshotSize, CurveSetChannel(state->curves, c));
    // A null history is stored as well, to keep the index equal to the channel.
    data->histories.push_back(h);
  }
  ComboSelect(channels, 0);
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
  // The size is asked for before the copy, since values has room for exactly one snapshot. It is 0
  // when the move went back past the first one, and the values then stay as they are.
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
  // The lines are 25 pixels apart, one for each 5 % of the range; the even ones, at the tens, are
  // darker.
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
    // Output grows upwards while y grows downwards: value 700 lies at 520 - 350 = 170.
    const int x = kPlotLeft + 50 * i, y = kPlotLeft + kPlotSize - values[i] / 2;
    RECT square = {x - 4, y - 4, x + 4, y + 4};
    FillRect(dc, &square, mark);
  }
  DeleteObject(mark);
  int lastX = 0, lastY = 0;
  // The curve is drawn as 100 short lines between whole percents. The spline may leave the range
  // between points, so its values are clamped to stay inside the frame.
  for (int input = 0; input <= 100; ++input) {
    int v = jPFToneGetSplineTone(points, CURVE_POINTS, input);
    v = v < 0 ? 0 : v > 1000 ? 1000 : v;
    const int x = kPlotLeft + 5 * input, y = kPlotLeft + kPlotSize - v / 2;
    if (input > 0) jLine(dc, lastX, lastY, x, y, kCurveColour, 0);
    lastX = x, lastY = y;
  }
}

// Everything is drawn into a bitmap of fixed size and then stretched onto the control, so the
// drawing code needs no knowledge of the control's size and the screen shows no half-drawn state.
void PaintGraph(const DRAWITEMSTRUCT *item, const int16_t *values) {
  HDC memory = CreateCompatibleDC(item->hDC);
  HBITMAP bitmap = CreateCompatibleBitmap(item->hDC, kGraphSize, kGraphSize);
  HGDIOBJ old = SelectObject(memory, bitmap);
  DrawGraph(memory, values);
  const RECT &r = item->rcItem;
  SetStretchBltMode(item->hDC, HALFTONE);
  // Windows asks for the brush origin to be set again after choosing HALFTONE.
  SetBrushOrgEx(item->hDC, 0, 0, NULL);
  StretchBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, kGraphSize, kGraphSize,
             SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a device context.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// The plot rectangle of the mouse: the graph's client area inset by 10.
RECT MouseArea(HWND graph) {
  RECT r;
  GetClientRect(graph, &r);
  // The drawing's margin of 20 in 541 pixels comes to about 10 in a control half that size.
  InflateRect(&r, -10, -10);
  return r;
}

// Starts a drag when the mouse is within 3 pixels across and 5 pixels up or down of a point. With
// a height of 250, value 600 is looked for 150 pixels above the bottom edge.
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
      // With the capture, moves and the button's release arrive even outside the graph.
      SetCapture(graph);
      return;
    }
  }
}

void MouseMove(HWND page, HWND graph, POINT at) {
  CurvePageData *data = PageData(page);
  int16_t *values = Values(WizardState(page), data);
  if (!values || !data->dragging) return;
  // A click that is slightly off the point's centre would otherwise shift the value: at a height
  // of 250, 5 pixels are 20 units.
  if (!data->moved) {  // the first move only arms the drag
    data->moved = true;
    return;
  }
  const RECT r = MouseArea(graph);
  const int height = r.bottom - r.top;
  if (height <= 0) return;
  // The reverse of the placing in MouseDown: at a height of 250, 100 pixels above the bottom give
  // 400. Only the height follows the mouse; a position beyond the area ends at 0 or 1000.
  int v = (r.bottom - at.y) * 1000 / height;
  values[data->point] = (int16_t)(v < 0 ? 0 : v > 1000 ? 1000 : v);
  Redraw(page);
}

// A whole drag becomes one undo step, and none when the point ends where it began. Comparing the
// one point is enough, as a drag changes no other.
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

LRESULT CALLBACK GraphProc(HWND graph, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND page = GetParent(graph);
  // The casts keep the sign: with the mouse captured, positions left of or above the graph are
  // negative.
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
    // The right button cancels a drag; the later release of the left button then finds dragging
    // false and does nothing.
    case WM_RBUTTONDOWN:
      MouseUp(page, true);
      return 0;
  }
  return WindowSubclassNext(graph, kGraphSubclass, message, wParam, lParam);
}

void TakeTitle(HWND page, CalibWizardState *state) {
  if (!state->curves) return;
  char text[256] = "";
  FieldText(page, IDC_CALIB_TITLE, text, sizeof text);
  CopyTextField(state->curves->title, CURVE_TITLE_SIZE, text);
}

void ChannelChosen(HWND page, CurvePageData *data) {
  const int index = ComboSelected(GetDlgItem(page, IDC_CALIB_CHANNEL));
  // Without a selection the index is negative and the channel stays. The redraw also sets the
  // buttons, since undo and redo differ by channel.
  if (index >= 0 && index < (int)data->histories.size()) data->channel = index;
  Redraw(page);
}

void Smooth(HWND page, CalibWizardState *state, CurvePageData *data) {
  int16_t *values = Values(state, data);
  if (values && CurveSmoothDips(values)) PushValues(data, values);
  Redraw(page);
}

class CurvePage : public WizardPage {
 protected:
  bool Start(HWND page) override {
    // The window holds this object until WM_DESTROY takes it back and deletes it.
    WindowStateSet(page, kDataSlot, new CurvePageData);
    WindowSubclass(GetDlgItem(page, IDC_CALIB_GRAPH), GraphProc, kGraphSubclass);
    FieldLimit(page, IDC_CALIB_TITLE, 256);
    return true;
  }
  // Going back discards the curves, so it is confirmed first. A refusal returns true and the click
  // ends here; after consent the curves are dropped and false lets the step back proceed.
  bool Before(HWND page, WORD id, WORD code) override {
    if (id != IDC_CALIB_BACK || code != BN_CLICKED) return false;
    if (WizardMessage(page, "編集中のキャリブレーションカーブを破棄して戻ります。\nよろしいですか？",
                      "キャリブレーションカーブ破棄の確認", MB_ICONWARNING | MB_YESNO) != IDYES)
      return true;
    WizardDropCurves(state());
    return false;
  }
  bool Command(HWND page, WORD id, WORD code) override {
    CurvePageData *data = PageData(page);
    if (!data) return false;
    switch (id) {
      case IDC_CALIB_CHANNEL:
        if (code == CBN_SELCHANGE) ChannelChosen(page, data);
        return true;
      case IDC_CALIB_UNDO: Step(page, state(), data, -1); return true;
      case IDC_CALIB_REDO: Step(page, state(), data, 1); return true;
      case IDC_CALIB_SMOOTH: Smooth(page, state(), data); return true;
      case IDC_CALIB_TITLE:
        // The title is taken when the field loses the focus, not at each keystroke.
        if (code == EN_KILLFOCUS) TakeTitle(page, state());
        return true;
    }
    return false;
  }
  // Shown, or painted, with a new curve set: start on it.
  void BeforePaint(HWND page) override {
    CurvePageData *data = PageData(page);
    if (data) StartCurves(page, state(), data);
  }
  bool Message(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) override {
    CurvePageData *data = PageData(page);
    switch (message) {
      case WM_SHOWWINDOW:
        if (wParam && data) StartCurves(page, state(), data);
        return false;
      case WM_DRAWITEM:
        if (wParam != IDC_CALIB_GRAPH) return false;
        PaintGraph((const DRAWITEMSTRUCT *)lParam, Values(state(), data));
        return true;
      case kDropHistories: DropHistories(page); return true;
      case WM_DESTROY:
        // The histories go first, because DropHistories finds them through the data that the next
        // line deletes.
        DropHistories(page);
        delete (CurvePageData *)WindowStateTake(page, kDataSlot);
        return false;
    }
    return false;
  }
};

}  // namespace

void WizardDropCurves(CalibWizardState *state) {
  // SendMessage returns only after the page has dropped its histories, so none is left over from
  // the old set when it is freed.
  if (state->pages[3] && IsWindow(state->pages[3])) SendMessageA(state->pages[3], kDropHistories, 0, 0);
  CurveSetFree(state->curves);
  state->curves = NULL;
}

WizardPage *NewCurvePage() { return new (std::nothrow) CurvePage; }
