// The calibration curve editor CALIBDLG: every channel of a calibration
// curve set on one graph over the set's range and limit; control points
// added, dragged, typed and deleted for one channel or all at once. The
// template and texts pass through the library's language table.
#include "colour_dialogs_internal.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

namespace {

// Below any channel index, so it cannot clash with one; the combo's entry 0 stands for it and
// entry n + 1 for channel n.
const int kAllChannels = -1;

// The editor's state for its run.
struct CalibEditor : DialogBase {
  CalibEditor() : DialogBase(nullptr, 0, kDialogAsTemplate) {}
  // The caller's own set, edited in place: a drag, a typed point or a reset changes it at once,
  // not when the dialog closes.
  CalibCurveSet *set = NULL;
  char folder[MAX_PATH] = "";
  char fileName[MAX_PATH] = "";
  bool hasFile = false;
  int selection = kAllChannels;
  // The current point in curve values, not pixels. A drag keeps x and changes y.
  float x = 0, y = 0;
  bool dragging = false;
  int divisions = 16;
  // Open keeps both at 1 or more, because Plot and FitGraph divide by them.
  int range = 255, limit = 255;

  bool Selected(int ch) const { return selection == kAllChannels || selection == ch; }
  // The format text comes out of the set and goes to snprintf with one double, so a text that
  // CalibNumberFormatOk turns down gives way to "%.0f".
  const char *FormatX() const { return CalibNumberFormatOk(set->formatX) ? set->formatX : "%.0f"; }
  const char *FormatY() const { return CalibNumberFormatOk(set->formatY) ? set->formatY : "%.0f"; }

 protected:
  BOOL OnInit(HWND dialog) override;
  bool OnCommand(HWND dialog, WORD id, WORD code) override;
  bool OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) override;
};

// Maps curve values to pixels of the graph control. Value 0 lies at x = 10 and y = h - 13, the top
// values at x = w - 13 and y = 10. With h = 278 and limit 255, y = 127 gives 255 - 127 + 10 = 138.
// Drag holds the inverse of Y and must change with it.
struct Plot {
  int w, h, range, limit;
  int X(float x) const { return (int)(x * (w - 23) / range + 10); }
  int Y(float y) const { return (int)((h - 23) - y * (h - 23) / limit + 10); }
};

Plot PlotOf(HWND dialog, const CalibEditor &e) {
  RECT r = {0, 0, 0, 0};
  GetClientRect(GetDlgItem(dialog, IDC_CAL_GRAPH), &r);
  // A side of at least 24 keeps w - 23 and h - 23 at 1 or more; Drag divides by the latter.
  return {std::max<int>(r.right, 24), std::max<int>(r.bottom, 24), e.range, e.limit};
}

// With clear false the old picture stays and the grid is drawn over it, which Drag uses to mend
// the lines that its white curves have cut.
void DrawGrid(HWND dialog, const CalibEditor &e, bool clear) {
  Plot p = PlotOf(dialog, e);
  GraphDC dc(GetDlgItem(dialog, IDC_CAL_GRAPH), p.w, p.h);
  if (!dc.get()) return;
  if (clear) {
    RECT r = {0, 0, p.w - 2, p.h - 2};
    FillRect(dc.get(), &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  }
  int n = e.divisions;
  auto style = [&](int l, int *grey) {
    if (e.range == 255) {
      *grey = l % 4 == 0 ? 100 : 200;
      return PS_DOT;
    }
    *grey = l % 2 == 0 ? 100 : 200;
    return l == 10 ? PS_SOLID : PS_DOT;
  };
  for (int l = 1; l < n; ++l) {
    int grey, pen = style(l, &grey);
    int x = (p.w - 23) * l / n + 10;
    jLine(dc.get(), x, 10, x, p.h - 13, RGB(grey, grey, grey), pen);
  }
  for (int l = 1; l < n; ++l) {
    int y = (int)((p.h - 23) - (double)(p.h - 23) * l * e.range / n / e.limit + 10);
    if (y < 10 || y > p.h - 13) break;
    int grey, pen = style(l, &grey);
    jLine(dc.get(), 10, y, p.w - 13, y, RGB(grey, grey, grey), pen);
  }
  // Declared before the selections so that it is destroyed after them; GDI must not delete a pen
  // that is still selected.
  ScopedGdi<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  ScopedSelect keepPen(dc.get(), pen.get());
  ScopedSelect keepBrush(dc.get(), GetStockObject(NULL_BRUSH));
  // Rectangle leaves out its right and bottom edges, so w - 12 and h - 12 put the frame on w - 13
  // and h - 13, where Plot puts the ends of the axes.
  Rectangle(dc.get(), 10, 10, p.w - 12, p.h - 12);
}

void ShowPoint(HWND dialog, const CalibEditor &e) {
  char text[64];
  snprintf(text, sizeof text, e.FormatX(), (double)e.x);
  SetDlgItemTextA(dialog, IDC_CAL_X, text);
  snprintf(text, sizeof text, e.FormatY(), (double)e.y);
  SetDlgItemTextA(dialog, IDC_CAL_Y, text);
}

// The curves of the channels of `all` (every channel) or the selection,
// in their colours or in white.
void PaintCurves(HWND dialog, const CalibEditor &e, bool all, bool erase) {
  Plot p = PlotOf(dialog, e);
  GraphDC dc(GetDlgItem(dialog, IDC_CAL_GRAPH), p.w, p.h);
  if (!dc.get()) return;
  for (int ch = 0; ch < e.set->channelCount; ++ch) {
    if (!all && !e.Selected(ch)) continue;
    const CalibChannel &c = e.set->channels[ch];
    COLORREF colour = erase ? RGB(255, 255, 255) : (COLORREF)(c.colour & 0xFFFFFF);
    // The stored count is brought into 0..CALIB_MAX_POINTS before it bounds an index.
    int count = std::min(std::max<int>(c.pointCount, 0), CALIB_MAX_POINTS);
    for (int i = 0; i < count; ++i) {
      int x = p.X(c.points[i].x), y = p.Y(c.points[i].y);
      jRectangle(dc.get(), x - 2, y - 2, x + 2, y + 2, colour, colour, BS_SOLID);
    }
    ScopedGdi<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
    ScopedSelect keep(dc.get(), pen.get());
    MoveToEx(dc.get(), p.X(0), p.Y(jPFCalibGetToneValue(e.set, ch, 0)), NULL);
    // The line is sampled at each whole input value through jPFCalibGetToneValue instead of
    // joining the control points, so it shows the tones that function returns.
    for (int x = 1; x <= e.range; ++x) LineTo(dc.get(), p.X((float)x), p.Y(jPFCalibGetToneValue(e.set, ch, (float)x)));
  }
}

// The current point's texts, then the curves.
void DrawCurves(HWND dialog, const CalibEditor &e, bool all, bool erase) {
  ShowPoint(dialog, e);
  PaintCurves(dialog, e, all, erase);
}

// The picture of one drawn control: the graph or an axis bar.
void DrawControl(HWND dialog, const CalibEditor &e, int id) {
  if (id == IDC_CAL_GRAPH) {
    DrawGrid(dialog, e, true);
    PaintCurves(dialog, e, true, false);
  } else if (id == IDC_CAL_XBAR) {
    DrawInputBar(GetDlgItem(dialog, IDC_CAL_XBAR));
  } else if (id == IDC_CAL_YBAR) {
    DrawOutputBar(GetDlgItem(dialog, IDC_CAL_YBAR));
  }
}

void DrawEverything(HWND dialog, const CalibEditor &e) {
  ShowPoint(dialog, e);
  for (int id : {IDC_CAL_GRAPH, IDC_CAL_XBAR, IDC_CAL_YBAR}) DrawControl(dialog, e, id);
}

void ShowDate(HWND dialog, const CalibEditor &e) {
  // The buffer takes the pattern in and brings the date text out.
  char date[256] = "%04d/%02d/%02d";
  if (!e.hasFile || !jFilesGetFileTime(e.set->path, date)) date[0] = '\0';
  // For English the order changes from year/month/day to month/day/year. The three numbers are
  // read out before the same buffer is written again; a text that does not parse is shown as it
  // is.
  int year, month, day;
  if (strcmp(jRegsLangGetDstLanguage(gTintraLangTable), "english") == 0 && strlen(date) > 9 &&
      sscanf(date, "%d/%d/%d", &year, &month, &day) == 3)
    snprintf(date, sizeof date, "%02d/%02d/%04d", month, day, year);
  SetDlgItemTextA(dialog, IDC_CAL_DATE, date);
}

void ShowCaption(HWND dialog, const CalibEditor &e) {
  char caption[MAX_PATH + 200];
  snprintf(caption, sizeof caption, TintraText("%s編集 - [%s]"), e.set->description, e.fileName);
  SetWindowTextA(dialog, caption);
}

void TakeFileName(CalibEditor &e) {
  e.fileName[0] = '\0';
  if (e.set->path[0]) jFilesSplitPath(e.set->path, NULL, e.fileName);
}

// The bottom edge of the dialog's lowest control, in client coordinates.
int LowestControl(HWND dialog) {
  int lowest = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT c;
    GetWindowRect(child, &c);
    // Two points make up the RECT, so both corners pass from screen to client coordinates.
    MapWindowPoints(NULL, dialog, (POINT *)&c, 2);
    lowest = std::max(lowest, (int)c.bottom);
  }
  return lowest;
}

// The graph fitted to the value ranges: its height scaled by limit / range,
// the output bar stretched with it, the dialog and the controls below the
// graph (the input bar and both axis labels) moved by the change.
void FitGraph(HWND dialog, const CalibEditor &e) {
  HWND graph = GetDlgItem(dialog, IDC_CAL_GRAPH);
  RECT r;
  GetWindowRect(graph, &r);
  MapWindowPoints(NULL, dialog, (POINT *)&r, 2);
  int height = r.bottom - r.top;
  // The 20 pixels are kept out of the scaling: height 220 with range 100 and limit 50 becomes 200
  // * 50 / 100 + 20 = 120. The scaling starts from the present height, so a second call would
  // scale again.
  int fitted = (int)((int64_t)(height - 20) * e.limit / e.range + 20);
  fitted = std::min(std::max(fitted, 40), 4000);
  int delta = fitted - height;
  if (delta == 0) return;
  RECT client;
  GetClientRect(dialog, &client);
  // Must be measured before anything moves. Say the client is 300 high, the lowest control ends at
  // 290 and delta is -100: the margin is 10. If a button still ends at 280 afterwards, the dialog
  // shrinks by max(-100, 280 + 10 - 300) = -20.
  const int margin = (int)client.bottom - LowestControl(dialog);
  SetWindowPos(graph, NULL, 0, 0, r.right - r.left, fitted, SWP_NOMOVE | SWP_NOZORDER);
  HWND bar = GetDlgItem(dialog, IDC_CAL_YBAR);
  RECT b;
  GetWindowRect(bar, &b);
  SetWindowPos(bar, NULL, 0, 0, b.right - b.left, b.bottom - b.top + delta, SWP_NOMOVE | SWP_NOZORDER);
  for (int id : {IDC_CAL_XBAR, IDC_CAL_IN_LABEL, IDC_CAL_OUT_LABEL}) {
    HWND control = GetDlgItem(dialog, id);
    RECT c;
    GetWindowRect(control, &c);
    MapWindowPoints(NULL, dialog, (POINT *)&c, 2);
    SetWindowPos(control, NULL, c.left, c.top + delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  // The dialog follows by the same amount, but a shorter graph does not cut
  // off the buttons beside it: the client keeps its margin below the lowest
  // control.
  const int change = std::max(delta, LowestControl(dialog) + margin - (int)client.bottom);
  // The whole window is resized by the change worked out for the client area; position and width
  // stay.
  GetWindowRect(dialog, &r);
  SetWindowPos(dialog, NULL, 0, 0, r.right - r.left, r.bottom - r.top + change, SWP_NOMOVE | SWP_NOZORDER);
}

void Open(HWND dialog, CalibEditor &e) {
  CalibCurveSet *set = e.set;
  // The texts arrive in fixed arrays from the caller and are read as C strings from here on, so
  // each is ended at its last byte first.
  set->path[MAX_PATH - 1] = set->title[sizeof set->title - 1] = set->description[sizeof set->description - 1] = '\0';
  for (int ch = 0; ch < set->channelCount; ++ch) set->channels[ch].name[sizeof set->channels[ch].name - 1] = '\0';
  RememberFolder(set->path, e.folder);
  TakeFileName(e);
  e.hasFile = set->path[0] != 0;
  // These three must be set before FitGraph and any drawing, which read them from the editor and
  // not from the set.
  e.range = std::max<int>(set->range, 1);
  e.limit = std::max<int>(set->limit, 1);
  e.divisions = set->range == 100 ? 20 : 16;
  HWND combo = GetDlgItem(dialog, IDC_CAL_COMBO);
  // The entry order matters: Command turns an index back into a channel by subtracting 1.
  SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)TintraText("全チャンネル"));
  for (int ch = 0; ch < set->channelCount; ++ch) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)set->channels[ch].name);
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  FitGraph(dialog, e);
  if (set->range == 255) {
    SetDlgItemTextA(dialog, IDC_CAL_XPCT, "");
    SetDlgItemTextA(dialog, IDC_CAL_YPCT, "");
  }
  ShowDate(dialog, e);
  SetDlgItemTextA(dialog, IDC_CAL_USE, set->description);
  char channels[64];
  snprintf(channels, sizeof channels, TintraText("%d チャンネル"), (int)set->channelCount);
  SetDlgItemTextA(dialog, IDC_CAL_CHANNELS, channels);
  ShowCaption(dialog, e);
  SetDlgItemTextA(dialog, IDC_CAL_TITLE, set->title);
  ShowPoint(dialog, e);
  DrawAfterOwnPaint(dialog, {IDC_CAL_GRAPH, IDC_CAL_XBAR, IDC_CAL_YBAR});
}

// A dialog point in graph coordinates, inside 9..W - 11 and 9..H - 11.
bool GraphPoint(HWND dialog, const CalibEditor &e, LPARAM lParam, POINT *at) {
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  MapWindowPoints(dialog, GetDlgItem(dialog, IDC_CAL_GRAPH), &p, 1);
  Plot plot = PlotOf(dialog, e);
  // Slightly wider than the plot, which runs from 10 to w - 13 and h - 13, so a point on the frame
  // can also be caught from just outside it.
  if (p.x < 9 || p.x > plot.w - 11 || p.y < 9 || p.y > plot.h - 11) return false;
  *at = p;
  return true;
}

// A hit is up to 3 pixels off in each direction, a square of 7 by 7 pixels around the point.
bool Near(const Plot &p, float x, float y, POINT at) { return abs(p.X(x) - at.x) <= 3 && abs(p.Y(y) - at.y) <= 3; }

void SetInSelection(CalibEditor &e, float x, float y) {
  for (int ch = 0; ch < e.set->channelCount; ++ch)
    if (e.Selected(ch)) jPFCalibSetToneValue(e.set, ch, x, y);
}

// Looks for a point to take hold of in two passes, control points first and then places on the
// curve at the grid steps, so an existing point wins over a new one beside it. The first hit in
// channel order ends the search; a click that hits nothing changes nothing.
void ButtonDown(HWND dialog, CalibEditor &e, LPARAM lParam) {
  POINT at;
  if (e.dragging || !GraphPoint(dialog, e, lParam, &at)) return;
  Plot p = PlotOf(dialog, e);
  bool hit = false;
  for (int ch = 0; ch < e.set->channelCount && !hit; ++ch) {
    if (!e.Selected(ch)) continue;
    const CalibChannel &c = e.set->channels[ch];
    for (int i = 0; i < std::min<int>(c.pointCount, CALIB_MAX_POINTS) && !hit; ++i)
      if (Near(p, c.points[i].x, c.points[i].y, at)) {
        e.x = c.points[i].x, e.y = c.points[i].y;
        hit = true;
      }
  }
  for (int ch = 0; ch < e.set->channelCount && !hit; ++ch) {
    if (!e.Selected(ch)) continue;
    for (int i = 0; i <= e.divisions && !hit; ++i) {
      // At range 100 the 20 divisions offer x = 0, 5, 10 and so on; at range 255 step 8 of 16 is x
      // = 127.5.
      float x = (float)e.range * i / e.divisions, y = jPFCalibGetToneValue(e.set, ch, x);
      if (Near(p, x, y, at)) {
        e.x = x, e.y = y;
        hit = true;
      }
    }
  }
  if (!hit) return;
  e.dragging = true;
  // Keeps mouse messages coming to the dialog while the pointer is outside it.
  SetCapture(dialog);
  // The point is written before any movement, so a plain click already sets it. With all channels
  // selected, each one takes the x and y of the channel that was hit.
  SetInSelection(e, e.x, e.y);
  DrawEverything(dialog, e);
}

// Relative mode: every point but the first of each selected channel scaled
// by y over the channel's last y. A channel whose last y is 0 has nothing
// to scale by and is left as it is.
void ScaleSelection(CalibEditor &e, float y) {
  for (int ch = 0; ch < e.set->channelCount; ++ch) {
    if (!e.Selected(ch)) continue;
    CalibChannel &c = e.set->channels[ch];
    int count = std::min<int>(c.pointCount, CALIB_MAX_POINTS);
    if (count < 2) continue;
    float last = c.points[count - 1].y;
    // Written as a negation so that a NaN is skipped along with 0 and negative values.
    if (!(last > 0)) continue;
    float ratio = y / last;
    // With last = 200 and y = 100 the ratio is 0.5 and a point at 120 drops to 60. When scaling
    // up, points that would pass the limit stop at it, and the next move scales from these new
    // values.
    for (int i = 1; i < count; ++i) c.points[i].y = std::min(c.points[i].y * ratio, (float)e.limit);
  }
}

void Drag(HWND dialog, CalibEditor &e, LPARAM lParam) {
  if (!e.dragging) return;
  // The casts keep the sign: with the mouse captured, a pointer left of or above the dialog gives
  // negative coordinates, and -5 would otherwise read as 65531.
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  MapWindowPoints(dialog, GetDlgItem(dialog, IDC_CAL_GRAPH), &p, 1);
  Plot plot = PlotOf(dialog, e);
  // The old curves must be painted white before the values change; afterwards their course is no
  // longer known and they would stay on the graph.
  DrawCurves(dialog, e, false, true);
  // The inverse of Plot::Y: with h = 278 and limit 255, pixel 138 gives 265 - 138 = 127. There is
  // no bounds test as in GraphPoint; beyond the graph, y is held at 0 or the limit.
  float y = (float)(plot.h - 13 - p.y) * e.limit / (plot.h - 23);
  y = std::min(std::max(y, 0.0f), (float)e.limit);
  e.y = y;
  // Relative scaling applies when the held point is the one at the top of the range. The exact
  // comparison works for the last grid step, since 255 * 16 / 16 gives 255 again.
  if (IsDlgButtonChecked(dialog, IDC_CAL_RELATIVE) == BST_CHECKED && e.x == (float)e.set->range)
    ScaleSelection(e, y);
  else
    SetInSelection(e, e.x, y);
  // Painting in white also cut the grid and the curves of unselected channels, so the grid comes
  // back first and then all channels on top.
  DrawGrid(dialog, e, false);
  DrawCurves(dialog, e, true, false);
}

// Unlike ButtonDown this tests each selected channel by itself, so one click can delete a point in
// several channels.
void RightDown(HWND dialog, CalibEditor &e, LPARAM lParam) {
  POINT at;
  if (e.dragging || !GraphPoint(dialog, e, lParam, &at)) return;
  Plot p = PlotOf(dialog, e);
  for (int ch = 0; ch < e.set->channelCount; ++ch) {
    if (!e.Selected(ch)) continue;
    const CalibChannel &c = e.set->channels[ch];
    for (int i = 0; i < std::min<int>(c.pointCount, CALIB_MAX_POINTS); ++i)
      if (Near(p, c.points[i].x, c.points[i].y, at)) {
        jPFCalibDeleteToneValue(e.set, ch, c.points[i].x);
        // One deletion per channel; the walk must not go on over an array that has just been
        // changed.
        break;
      }
  }
  DrawEverything(dialog, e);
}

float EditValue(HWND dialog, int id, float top) {
  float v = (float)FieldReadReal(dialog, id);
  // The negated test turns a NaN into 0 as well as a negative value.
  if (!(v >= 0)) v = 0;
  return std::min(v, top);
}

void SaveTo(HWND dialog, CalibEditor &e, const char *path) {
  if (CheckedSave(dialog, e.set->path, sizeof e.set->path, path, e.set->description, true,
                  [&](const char *target) { return jPFCalibSaveCurve(e.set, target); })) {
    // Reached after a successful save, so a failed one leaves the name, date and caption as they
    // were. TakeFileName reads set->path, the buffer handed to CheckedSave.
    e.hasFile = true;
    TakeFileName(e);
    ShowDate(dialog, e);
    ShowCaption(dialog, e);
  }
}

void SaveAs(HWND dialog, CalibEditor &e) {
  std::string filter = std::string(e.set->description) + "(*.clb)|*.clb|";
  char path[MAX_PATH];
  if (!AskSaveName(dialog, e.folder, filter.c_str(), path)) return;
  // A name that cannot take the extension is emptied and still goes on to CheckedSave through
  // SaveTo.
  if (!WithExtension(path, ".clb")) path[0] = '\0';
  SaveTo(dialog, e, path);
}

void Command(HWND dialog, CalibEditor &e, int id, int code) {
  if (id == IDC_CAL_COMBO && code == CBN_SELCHANGE) {
    int index = (int)SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    // Index 0, CB_ERR (-1) and an index past the last channel all mean every channel; index 3
    // means channel 2. Nothing is redrawn, since the graph shows all channels whatever is
    // selected.
    e.selection = index <= 0 || index > e.set->channelCount ? kAllChannels : index - 1;
    return;
  }
  if (code == EN_KILLFOCUS) {
    if (id == IDC_CAL_TITLE) FieldText(dialog, id, e.set->title, sizeof e.set->title);
    if (id == IDC_CAL_X || id == IDC_CAL_Y) {
      // Both fields are read back whichever was left, so the current point takes the rounding of
      // its display: 127.5 shown with "%.0f" comes back as 128. The curve itself waits for the Set
      // button.
      e.x = EditValue(dialog, IDC_CAL_X, (float)e.set->range);
      e.y = EditValue(dialog, IDC_CAL_Y, (float)e.limit);
      ShowPoint(dialog, e);
    }
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_CAL_SET:
      e.x = EditValue(dialog, IDC_CAL_X, (float)e.set->range);
      e.y = EditValue(dialog, IDC_CAL_Y, (float)e.limit);
      SetInSelection(e, e.x, e.y);
      DrawEverything(dialog, e);
      break;
    case IDC_CAL_RESET:
      // Resets the curves but keeps the title and the file, so a later Save still writes to the
      // same path.
      jPFCalibInitCurve(e.set);
      DrawEverything(dialog, e);
      break;
    case IDC_CAL_SAVE:
      if (e.hasFile) {
        // A copy, because SaveTo passes set->path itself as the buffer to fill and the name must
        // not alias it.
        std::string path = e.set->path;
        SaveTo(dialog, e, path.c_str());
      } else {
        SaveAs(dialog, e);
      }
      break;
    case IDC_CAL_SAVEAS:
      SaveAs(dialog, e);
      break;
    case IDC_CAL_NEW:
      if (AskInitialise(dialog, e.set->description, true)) {
        // Cleared before ShowDate and ShowCaption, which then show no date and an empty name; the
        // next Save asks for a file.
        e.hasFile = false;
        e.set->path[0] = '\0';
        e.fileName[0] = '\0';
        jPFCalibInitCurve(e.set);
        e.set->title[0] = '\0';
        SetDlgItemTextA(dialog, IDC_CAL_TITLE, "");
        ShowDate(dialog, e);
        ShowCaption(dialog, e);
        DrawEverything(dialog, e);
      }
      break;
  }
}

BOOL CalibEditor::OnInit(HWND dialog) {
  Open(dialog, *this);
  return TRUE;
}

bool CalibEditor::OnCommand(HWND dialog, WORD id, WORD code) {
  Command(dialog, *this, id, code);
  return true;
}

bool CalibEditor::OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) {
  return GraphEditorMessage(dialog, *this, message, wParam, lParam);
}

}  // namespace

extern "C" int jPFCalibEditCurveDlg(HWND parent, CalibCurveSet *set) {
  // The loops over channels rely on this check: they index set->channels up to channelCount
  // without a test of their own.
  if (!set || set->channelCount < 1 || set->channelCount > CALIB_MAX_CHANNELS) return 0;
  return NoThrow(0, [&] {
    CalibEditor e;
    e.set = set;
    INT_PTR result = e.RunModal(gTintraInstance, TintraText("CALIBDLG"), parent);
    // Results other than 1 and 0 are all reported as -1.
    return result == 1 ? 1 : result == 0 ? 0 : -1;
  });
}
