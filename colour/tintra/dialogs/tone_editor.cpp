// The curve-graph editor behind the tone-curve dialogs: the K-correction
// editor BKCCURVEDLG (.bkc), the device colour file editor DCCDLG (.dcc),
// the CMYK tone-curve editor TONEDLG (.tnc) and the tone page
// PROFILETONEDLG of the profile editor (the input or output curves of a
// correction profile). Nodes are dragged, typed, flagged and unflagged on
// one graph; the file editors also save. Texts are Japanese as they stand.
#include "colour_dialogs_internal.h"
#include "tone_editor_internal.h"

#include <stdio.h>

#include <algorithm>
#include <vector>

namespace {

// Indexed by channel. The last two colours serve the six-channel DCC editor; the one BKC curve is
// drawn in black instead.
const COLORREF kChannelColours[6] = {RGB(0, 140, 140), RGB(220, 0, 220), RGB(150, 150, 0),
                                     RGB(0, 0, 0),     RGB(160, 160, 160), RGB(200, 0, 0)};
int gProfileCurveSet = 0;  // the tone page shows the input (0) or output (1) curves; kept for the process

// nodes is the number of draggable points spread over inputs 0..255; hitX is how many pixels a
// click may miss a node sideways.
struct KindInfo {
  int channels, nodes, hitX;
  const char *caption, *filter, *extension;
};
// Indexed by ToneKind, so the rows must keep the order of that enum.
const KindInfo kKinds[4] = {
    {1, 65, 2, "K補正ﾃｰﾌﾞﾙの編集 - [%s]", "BKCﾌｧｲﾙ (*.BKC)|*.bkc|", ".bkc"},
    {4, 17, 3, "ﾌｧｲﾙ編集 - [%s]", "ﾄｰﾝｶｰﾌﾞﾌｧｲﾙ (*.tnc)|*.tnc|", ".tnc"},
    {6, 17, 3, "DCCﾌｧｲﾙ編集 - [%s]", "DCCﾌｧｲﾙ (*.dcc)|*.dcc|", ".dcc"},
    {4, 65, 3, "", "", ""},
};

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The editor's state for its run: a modal file editor, or the tone page
// (modeless, freed when its window is gone).
struct Editor : DialogBase {
  explicit Editor(ToneKind k) : DialogBase(nullptr, 0, kDialogAsTemplate), kind(k) {}
  ToneKind kind;
  ToneCurve *curve = NULL;     // file editors
  DccSettings *dcc = NULL;     // DCCDLG
  CmykProfile *profile = NULL;  // the tone page
  int current = 0;
  // Bit ch set means that channel ch is edited by drags and right clicks. The start value covers
  // channels 0 to 3; channels 4 and 5 of a DCC file are chosen by their own buttons.
  unsigned mask = 0xF;
  bool dragging = false;
  // For a file editor a plain copy of the curve's table: per channel 256 flags, then 256 values.
  // For the tone page flag and value alternate, node by node. SnapshotValue and RestoreSnapshot
  // depend on this layout.
  std::vector<int16_t> snapshot;
  char folder[MAX_PATH] = "";
  bool hasFile = false;

  const KindInfo &info() const { return kKinds[kind]; }
  int last() const { return info().nodes - 1; }
  // The input value of node n. The subtracted term acts on the last node alone and brings it to
  // 255 instead of 256: 4 * 64 - 1 with 65 nodes, 16 * 16 - 1 with 17. Node 1 lies at 4 or 16.
  int Input(int n) const { return info().nodes == 65 ? 4 * n - n / 64 : 16 * n - n / 16; }
  bool FileEditor() const { return kind != kToneProfilePage; }

  // Points straight into the profile, so edits on the tone page take effect there at once, without
  // a copy to commit.
  uint8_t *PageValues(int ch) const {
    return gProfileCurveSet ? profile->outputValues[ch] : profile->inputValues[ch];
  }
  uint8_t *PageFlags(int ch) const { return gProfileCurveSet ? profile->outputFlags[ch] : profile->inputFlags[ch]; }

  // File curves hold a flag and a value for each of the 256 inputs, so a node is looked up at
  // Input(n). The page's arrays hold one entry per node and are indexed by n itself.
  bool Flag(int ch, int n) const { return FileEditor() ? ToneFlags(curve, ch)[Input(n)] != 0 : PageFlags(ch)[n] != 0; }
  int NodeValue(int ch, int n) const { return FileEditor() ? ToneValues(curve, ch)[Input(n)] : PageValues(ch)[n]; }
  // A flagged node is a control point that keeps its value; an unflagged one gets its value from
  // the curve in the next Reencode, which callers run after their changes.
  void SetNode(int ch, int n, int value, bool flag) {
    if (FileEditor()) {
      ToneFlags(curve, ch)[Input(n)] = flag;
      ToneValues(curve, ch)[Input(n)] = (int16_t)Clamp255(value);
    } else {
      PageFlags(ch)[n] = flag;
      PageValues(ch)[n] = (uint8_t)Clamp255(value);
    }
  }

  // The 256 values drawn for a channel: the curve's table, or the spline
  // through the page's control nodes.
  void Table(int ch, int *table) const {
    if (FileEditor()) {
      // The file tables are 16-bit and the graph takes 0..255.
      for (int x = 0; x < 256; ++x) table[x] = Clamp255(ToneValues(curve, ch)[x]);
    } else {
      CmykCurveTable(PageValues(ch), PageFlags(ch), table);
    }
  }

  // Brings the values between control points into line with them. It has to follow every change of
  // a flag or value, before the curves are drawn again.
  void Reencode() {
    if (FileEditor()) {
      jPFToneEncodeToneCurve(curve, 1, 255);
      return;
    }
    for (int ch = 0; ch < 4; ++ch) {
      // The spline is computed in full before any node is written, and flagged nodes are left
      // untouched, so the result does not depend on the order of the loop.
      int table[256];
      CmykCurveTable(PageValues(ch), PageFlags(ch), table);
      for (int n = 0; n <= last(); ++n)
        if (!PageFlags(ch)[n]) PageValues(ch)[n] = (uint8_t)table[Input(n)];
    }
  }

  // The flags and values of every channel, for undoing a drag.
  void TakeSnapshot() {
    snapshot.clear();
    if (FileEditor()) {
      snapshot.assign(curve->table, curve->table + curve->channelCount * 2 * TONE_TABLE_ENTRIES);
      return;
    }
    for (int ch = 0; ch < 4; ++ch)
      for (int n = 0; n <= last(); ++n) {
        snapshot.push_back(PageFlags(ch)[n]);
        snapshot.push_back(PageValues(ch)[n]);
      }
  }
  void RestoreSnapshot() {
    if (FileEditor()) {
      // A snapshot of another size, such as an empty one, leaves the curve alone.
      if (snapshot.size() == (size_t)curve->channelCount * 2 * TONE_TABLE_ENTRIES)
        std::copy(snapshot.begin(), snapshot.end(), curve->table);
      return;
    }
    if (snapshot.size() != (size_t)4 * 2 * (last() + 1)) return;
    size_t i = 0;
    for (int ch = 0; ch < 4; ++ch)
      for (int n = 0; n <= last(); ++n) {
        PageFlags(ch)[n] = (uint8_t)snapshot[i++];
        PageValues(ch)[n] = (uint8_t)snapshot[i++];
      }
  }
  // x is an input 0..255 in a file editor but a node number on the tone page.
  int SnapshotValue(int ch, int x) const {
    if (FileEditor()) return snapshot[(size_t)ch * 2 * TONE_TABLE_ENTRIES + TONE_TABLE_ENTRIES + x];
    return snapshot[((size_t)ch * (last() + 1) + x) * 2 + 1];
  }

  // Contrast: every value of each edited channel scaled by v over the
  // value it had at 255 when the drag began; a channel whose value there
  // was 0 is left alone.
  void Scale(int v) {
    for (int ch = 0; ch < info().channels; ++ch) {
      if (!(mask & (1u << ch))) continue;
      int count = FileEditor() ? 256 : last() + 1;
      int top = SnapshotValue(ch, count - 1);
      if (top == 0) continue;
      for (int x = 0; x < count; ++x) {
        // Works from the snapshot, not from the current values, so rounding does not build up over
        // the many moves of one drag. With 200 at the top when the drag began and v = 100, a value
        // of 120 becomes 60.
        int scaled = Clamp255(v * SnapshotValue(ch, x) / top);
        if (FileEditor())
          ToneValues(curve, ch)[x] = (int16_t)scaled;
        else
          PageValues(ch)[x] = (uint8_t)scaled;
      }
    }
  }

 protected:
  BOOL OnInit(HWND dialog) override;
  // The tone page has no OK or Cancel of its own.
  void OnOk(HWND dialog) override {
    if (FileEditor()) Close(dialog, 1);
  }
  void OnCancel(HWND dialog) override {
    if (FileEditor()) Close(dialog, 0);
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override;
  bool OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) override;
  // The tone page is made with new by CreateProfileTonePage and owns itself; the file editors live
  // on the stack of RunFileEditor and must not be deleted.
  void OnFinal() override {
    if (!FileEditor()) delete this;
  }
};

// Maps curve values to pixels, with 0 at the bottom left, a margin of 10 at the left and top and
// 13 at the right and bottom. In a 278 x 278 control one step is one pixel: input 128 is at x =
// 138, value 128 at y = 137.
struct Graph {
  int w, h;
  int X(int input) const { return input * (w - 23) / 255 + 10; }
  int Y(int value) const { return (h - 23) - (h - 23) * value / 255 + 10; }
};

Graph GraphOf(HWND dialog) {
  RECT r = {0, 0, 0, 0};
  GetClientRect(GetDlgItem(dialog, IDC_TONE_GRAPH), &r);
  // At least 24 keeps w - 23 and h - 23 positive; Drag divides by the latter.
  return {std::max<int>(r.right, 24), std::max<int>(r.bottom, 24)};
}

void DrawBackground(HWND dialog, const Editor &e) {
  Graph g = GraphOf(dialog);
  GraphDC dc(GetDlgItem(dialog, IDC_TONE_GRAPH), g.w, g.h);
  if (!dc.get()) return;
  COLORREF colour = e.FileEditor() ? RGB(255, 255, 255) : RGB(250, 250, 250);
  RECT r = {0, 0, g.w - 2, g.h - 2};
  ScopedGdi<HBRUSH> brush(CreateSolidBrush(colour));
  FillRect(dc.get(), &r, brush.get());
}

void DrawGrid(HWND dialog) {
  Graph g = GraphOf(dialog);
  GraphDC dc(GetDlgItem(dialog, IDC_TONE_GRAPH), g.w, g.h);
  if (!dc.get()) return;
  for (int k = 1; k <= 15; ++k) {
    // Every fourth line, at the quarters of the range, is darker.
    int grey = k % 4 == 0 ? 100 : 200;
    int y = k * (g.h - 23) / 16 + 10, x = k * (g.w - 23) / 16 + 10;
    jLine(dc.get(), 10, y, g.w - 13, y, RGB(grey, grey, grey), PS_DOT);
    jLine(dc.get(), x, 10, x, g.h - 13, RGB(grey, grey, grey), PS_DOT);
  }
  ScopedGdi<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  ScopedSelect keepPen(dc.get(), pen.get());
  ScopedSelect keepBrush(dc.get(), GetStockObject(NULL_BRUSH));
  Rectangle(dc.get(), 10, 10, g.w - 12, g.h - 12);
}

void ShowNodeTexts(HWND dialog, const Editor &e) {
  char text[32];
  snprintf(text, sizeof text, "%d %%", Value255to100(e.Input(e.current)));
  // The tone page has an input text for each of its four channels, a file editor a single one.
  int inputs = e.FileEditor() ? 1 : 4;
  for (int i = 0; i < inputs; ++i) SetDlgItemTextA(dialog, IDC_TONE_INPUT + i, text);
  for (int ch = 0; ch < e.info().channels; ++ch)
    FieldSetInt(dialog, IDC_TONE_EDIT + ch, Value255to100(e.NodeValue(ch, e.current)));
}

// The curves of the channels of `set`, in their colours or in white.
void PaintCurves(HWND dialog, const Editor &e, unsigned set, bool erase) {
  Graph g = GraphOf(dialog);
  GraphDC dc(GetDlgItem(dialog, IDC_TONE_GRAPH), g.w, g.h);
  if (!dc.get()) return;
  for (int ch = 0; ch < e.info().channels; ++ch) {
    if (!(set & (1u << ch))) continue;
    // Erasing means drawing the same curve again in white, so it works only while the values are
    // still those last drawn.
    COLORREF colour = erase ? RGB(255, 255, 255) : e.kind == kToneBkc ? RGB(0, 0, 0) : kChannelColours[ch];
    int table[256];
    e.Table(ch, table);
    // In a file curve any of the 256 inputs may be flagged, not just those of the nodes, so all
    // are checked for a marker.
    if (e.FileEditor()) {
      for (int x = 0; x < 256; ++x)
        if (ToneFlags(e.curve, ch)[x])
          jRectangle(dc.get(), g.X(x) - 2, g.Y(table[x]) - 2, g.X(x) + 2, g.Y(table[x]) + 2, colour, colour, BS_SOLID);
    } else {
      for (int n = 0; n <= e.last(); ++n)
        if (e.Flag(ch, n)) {
          int x = g.X(e.Input(n)), y = g.Y(table[e.Input(n)]);
          jRectangle(dc.get(), x - 2, y - 2, x + 2, y + 2, colour, colour, BS_SOLID);
        }
    }
    ScopedGdi<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
    ScopedSelect keep(dc.get(), pen.get());
    MoveToEx(dc.get(), g.X(0), g.Y(table[0]), NULL);
    for (int x = 1; x < 256; ++x) LineTo(dc.get(), g.X(x), g.Y(table[x]));
  }
}

// The current node's texts, then the curves.
void DrawCurves(HWND dialog, const Editor &e, unsigned set, bool erase) {
  ShowNodeTexts(dialog, e);
  PaintCurves(dialog, e, set, erase);
}

// The picture of one drawn control: the graph or an axis bar.
void DrawControl(HWND dialog, const Editor &e, int id) {
  if (id == IDC_TONE_GRAPH) {
    DrawBackground(dialog, e);
    DrawGrid(dialog);
    // Six bits cover the largest channel count; PaintCurves stops at the channels the kind has.
    PaintCurves(dialog, e, 0x3F, false);
  } else if (id == IDC_TONE_XBAR) {
    DrawInputBar(GetDlgItem(dialog, IDC_TONE_XBAR));
  } else if (id == IDC_TONE_YBAR) {
    DrawOutputBar(GetDlgItem(dialog, IDC_TONE_YBAR));
  }
}

void DrawEverything(HWND dialog, const Editor &e) {
  ShowNodeTexts(dialog, e);
  for (int id : {IDC_TONE_GRAPH, IDC_TONE_XBAR, IDC_TONE_YBAR}) DrawControl(dialog, e, id);
}

// For file editors only: the tone page has no curve to take a path from.
void ShowCaption(HWND dialog, const Editor &e) {
  char caption[MAX_PATH + 64];
  snprintf(caption, sizeof caption, e.info().caption, e.curve->path);
  SetWindowTextA(dialog, caption);
}

void ShowFields(HWND dialog, const Editor &e) {
  if (!e.FileEditor()) return;
  SetDlgItemTextA(dialog, IDC_TONE_TITLE, e.curve->title);
  if (e.dcc) {
    FieldSetInt(dialog, IDC_DCC_DPIX, e.dcc->dpiX);
    FieldSetInt(dialog, IDC_DCC_DPIY, e.dcc->dpiY);
    FieldSetInt(dialog, IDC_DCC_WINK, e.dcc->totalInk);
    FieldSetInt(dialog, IDC_DCC_LCLM, e.dcc->lightInk);
  }
}

// The node of an edited channel under a point of the graph (inner nodes
// only when `inner`); -1 when none.
int HitNode(HWND dialog, const Editor &e, POINT p, bool inner, int *channel) {
  Graph g = GraphOf(dialog);
  // The end nodes are left out for unflagging, so that a curve keeps its control points at 0 and
  // 255.
  int n0 = inner ? 1 : 0, n1 = inner ? e.last() - 1 : e.last();
  for (int ch = 0; ch < e.info().channels; ++ch) {
    // Where curves overlap, the lowest edited channel wins.
    if (!(e.mask & (1u << ch))) continue;
    int table[256];
    e.Table(ch, table);
    for (int n = n0; n <= n1; ++n) {
      // Nodes are spaced evenly here, which can differ by a pixel from where the marker is drawn:
      // with w = 278, node 1 of 17 is tested at x = 25 and drawn at 26. The tolerance hitX absorbs
      // this.
      int x = n * (g.w - 23) / e.last() + 10, y = g.Y(table[e.Input(n)]);
      if (abs(x - p.x) <= e.info().hitX && abs(y - p.y) <= 3) {
        *channel = ch;
        return n;
      }
    }
  }
  return -1;
}

// A point of the dialog in graph coordinates, inside 1..W - 3 and 1..H - 3.
bool GraphPoint(HWND dialog, LPARAM lParam, POINT *p) {
  // The casts to short keep the sign: coordinates can be negative.
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  MapWindowPoints(dialog, GetDlgItem(dialog, IDC_TONE_GRAPH), &at, 1);
  Graph g = GraphOf(dialog);
  if (at.x < 1 || at.x > g.w - 3 || at.y < 1 || at.y > g.h - 3) return false;
  *p = at;
  return true;
}

void ButtonDown(HWND dialog, Editor &e, LPARAM lParam) {
  POINT p;
  int ch;
  if (e.dragging || !GraphPoint(dialog, lParam, &p)) return;
  int n = HitNode(dialog, e, p, false, &ch);
  if (n < 0) return;
  // The node number is shared by the channels: a drag moves this node in every edited channel, not
  // just in the one that was hit.
  e.current = n;
  // Taken before the first change, because a cancelled drag returns to it and Scale measures from
  // it.
  e.TakeSnapshot();
  e.dragging = true;
  // Keeps the mouse messages coming when the pointer leaves the dialog.
  SetCapture(dialog);
  DrawCurves(dialog, e, 0x3F, false);
}

void Drag(HWND dialog, Editor &e, LPARAM lParam) {
  if (!e.dragging) return;
  // Unlike GraphPoint this accepts points outside the graph; the clamping below turns them into 0
  // or 255.
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  MapWindowPoints(dialog, GetDlgItem(dialog, IDC_TONE_GRAPH), &p, 1);
  Graph g = GraphOf(dialog);
  // Has to come before the values change, while the old curves can still be painted over.
  DrawCurves(dialog, e, 0x3F, true);
  // The inverse of Graph::Y. With h = 278, y = 137 gives 128, y = 10 gives 255 and anything higher
  // is clamped to 255.
  int v = Clamp255((g.h - 23 - p.y + 10) * 255 / (g.h - 23));
  // In contrast mode dragging the last node scales whole channels; any other node still moves by
  // itself.
  if (IsDlgButtonChecked(dialog, IDC_TONE_CONTRAST) == BST_CHECKED && e.current == e.last()) {
    e.Scale(v);
  } else {
    for (int ch = 0; ch < e.info().channels; ++ch)
      if (e.mask & (1u << ch)) e.SetNode(ch, e.current, v, true);
  }
  e.Reencode();
  // Painting the old curves in white also wiped out parts of the grid.
  DrawGrid(dialog);
  DrawCurves(dialog, e, 0x3F, false);
}

// During a drag the right button cancels it and restores the snapshot. Otherwise it unflags the
// inner nodes under the pointer, so that the curve runs through the remaining control points.
void RightDown(HWND dialog, Editor &e, LPARAM lParam) {
  if (e.dragging) {
    e.RestoreSnapshot();
    // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED before it returns.
    e.dragging = false;
    ReleaseCapture();
  } else {
    POINT p;
    if (!GraphPoint(dialog, lParam, &p)) return;
    // HitNode reports one channel per call, so the mask is narrowed to each edited channel in
    // turn. That way overlapping nodes are all unflagged; the user's choice is put back
    // afterwards.
    unsigned mask = e.mask;
    for (int ch = 0; ch < e.info().channels; ++ch) {
      if (!(mask & (1u << ch))) continue;
      e.mask = 1u << ch;
      int hit;
      int n = HitNode(dialog, e, p, true, &hit);
      // The value is passed through unchanged; the Reencode below replaces it.
      if (n >= 0) e.SetNode(ch, n, e.NodeValue(ch, n), false);
    }
    e.mask = mask;
  }
  e.Reencode();
  DrawEverything(dialog, e);
}

void TypedValue(HWND dialog, Editor &e, int ch) {
  char text[16] = "";
  // At most nine characters are read, so a typed number fits an int.
  GetDlgItemTextA(dialog, IDC_TONE_EDIT + ch, text, 10);
  if (text[0]) {
    // A number is taken as a percentage and makes the node a control point. Text that is no number
    // counts as 0.
    e.SetNode(ch, e.current, Value100to255((int)strtol(text, NULL, 10)), true);
  } else if (e.current != 0 && e.current != e.last()) {
    e.SetNode(ch, e.current, e.NodeValue(ch, e.current), false);
  }
  e.Reencode();
  DrawEverything(dialog, e);
}

// Makes every channel the straight line from 0 to 255 with control points at its ends, whatever
// channels are chosen for editing.
void Reset(HWND dialog, Editor &e) {
  for (int ch = 0; ch < e.info().channels; ++ch) {
    if (e.FileEditor()) {
      for (int x = 0; x < 256; ++x) {
        ToneFlags(e.curve, ch)[x] = x == 0 || x == 255;
        ToneValues(e.curve, ch)[x] = (int16_t)x;
      }
    } else {
      // The inner values need no setting here: Reencode computes them from the two ends.
      for (int n = 1; n < e.last(); ++n) e.PageFlags(ch)[n] = 0;
      e.SetNode(ch, 0, 0, true);
      e.SetNode(ch, e.last(), 255, true);
    }
  }
  e.Reencode();
  DrawEverything(dialog, e);
}

// Passes on the result of the save function for the kind; the tone page has no file, hence 0.
int WriteCurve(const Editor &e, const char *path) {
  switch (e.kind) {
    case kToneBkc:
      return jPFToneSaveBkcCurve(e.curve, path);
    case kToneCmyk:
      return jPFToneSaveCmykToneCurve(e.curve, path);
    case kToneDcc:
      return jPFToneSaveDcc(e.dcc, path);
    default:
      return 0;
  }
}

void SaveAs(HWND dialog, Editor &e) {
  char path[MAX_PATH];
  if (!AskSaveName(dialog, e.folder, e.info().filter, path)) return;
  // A name that WithExtension refuses goes on to CheckedSave as an empty path.
  if (!WithExtension(path, e.info().extension)) path[0] = '\0';
  if (CheckedSave(dialog, e.curve->path, sizeof e.curve->path, path, "ﾌｧｲﾙ", false,
                  [&](const char *target) { return WriteCurve(e, target); })) {
    // Set after a successful save, so that Save writes to this file from then on without asking
    // for a name.
    e.hasFile = true;
    ShowCaption(dialog, e);
  }
}

void Save(HWND dialog, Editor &e) {
  if (!e.hasFile) {
    SaveAs(dialog, e);
    return;
  }
  // A copy, because CheckedSave also receives curve->path as a writable buffer, and source and
  // destination must not be the same memory.
  std::string path = e.curve->path;
  CheckedSave(dialog, e.curve->path, sizeof e.curve->path, path.c_str(), "ﾌｧｲﾙ", false,
              [&](const char *target) { return WriteCurve(e, target); });
}

void Command(HWND dialog, Editor &e, int id, int code) {
  // Typed fields are taken over when they lose the focus.
  if (code == EN_KILLFOCUS) {
    if (id >= IDC_TONE_EDIT && id < IDC_TONE_EDIT + e.info().channels) TypedValue(dialog, e, id - IDC_TONE_EDIT);
    if (id == IDC_TONE_TITLE && e.curve) FieldText(dialog, id, e.curve->title, sizeof e.curve->title);
    if (e.dcc) {
      if (id == IDC_DCC_DPIX) e.dcc->dpiX = FieldReadSigned(dialog, id, 10);
      if (id == IDC_DCC_DPIY) e.dcc->dpiY = FieldReadSigned(dialog, id, 10);
      if (id == IDC_DCC_WINK) e.dcc->totalInk = FieldReadSigned(dialog, id, 10);
      if (id == IDC_DCC_LCLM) e.dcc->lightInk = FieldReadSigned(dialog, id, 10);
    }
    return;
  }
  if (code != BN_CLICKED) return;
  if (id == IDC_TONE_ALL) e.mask = 0xF;
  // A channel button edits that channel alone: button 2 gives the mask 4.
  if (id >= IDC_TONE_BUTTON && id < IDC_TONE_BUTTON + e.info().channels) e.mask = 1u << (id - IDC_TONE_BUTTON);
  if (id == IDC_TONE_RESET) Reset(dialog, e);
  if (id == IDC_TONE_SET_IN || id == IDC_TONE_SET_OUT) {
    // Nothing is stored on switching: the accessors simply point at the other set of the profile
    // from here on.
    gProfileCurveSet = id == IDC_TONE_SET_OUT;
    DrawEverything(dialog, e);
  }
  // What follows works on a curve file, which the tone page does not have.
  if (!e.FileEditor()) return;
  switch (id) {
    case IDC_TONE_NEW:
      if (AskInitialise(dialog, "ﾌﾟﾛﾌｧｲﾙ", false)) {
        jPFToneInitToneCurve(e.curve);
        // The new curve belongs to no file yet, so the next Save asks for a name.
        e.hasFile = false;
        ShowFields(dialog, e);
        ShowCaption(dialog, e);
        DrawEverything(dialog, e);
      }
      break;
    case IDC_TONE_SAVE:
      Save(dialog, e);
      break;
    case IDC_TONE_SAVEAS:
      SaveAs(dialog, e);
      break;
  }
}

BOOL Editor::OnInit(HWND dialog) {
  if (FileEditor()) {
    RememberFolder(curve->path, folder);
    hasFile = curve->path[0] != 0;
    ShowCaption(dialog, *this);
    ShowFields(dialog, *this);
  } else {
    CheckDlgButton(dialog, gProfileCurveSet ? IDC_TONE_SET_OUT : IDC_TONE_SET_IN, BST_CHECKED);
  }
  ShowNodeTexts(dialog, *this);
  DrawAfterOwnPaint(dialog, {IDC_TONE_GRAPH, IDC_TONE_XBAR, IDC_TONE_YBAR});
  return TRUE;
}

bool Editor::OnCommand(HWND dialog, WORD id, WORD code) {
  Command(dialog, *this, id, code);
  return true;
}

bool Editor::OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) {
  return GraphEditorMessage(dialog, *this, message, wParam, lParam);
}

// The file editors' common run: load unless the path names none, edit,
// hand back the path the curve ended with.
int RunFileEditor(HWND parent, char *path, ToneKind kind, ToneCurve *curve, DccSettings *dcc) {
  Editor e(kind);
  e.curve = curve;
  e.dcc = dcc;
  size_t n = strnlen(path, MAX_PATH);
  // An empty path, one without a terminator within MAX_PATH or one ending in a backslash, such as
  // "D:\curves\", opens the editor without loading.
  bool named = n > 0 && n < MAX_PATH && path[n - 1] != '\\';
  if (named) {
    int loaded = kind == kToneBkc    ? jPFToneLoadBkcCurve(curve, path)
                 : kind == kToneCmyk ? jPFToneLoadCmykToneCurve(curve, path)
                                     : jPFToneLoadDcc(dcc, path);
    if (!loaded) {
      char text[MAX_PATH + 64];
      snprintf(text, sizeof text,
               kind == kToneDcc ? "DCCﾌｧｲﾙが見つかりません。\n[%s]" : "ﾄｰﾝｶｰﾌﾞﾌｧｲﾙが見つかりません。\n[%s]", path);
      MessageBoxA(parent, text, "ﾌﾟﾛﾌｧｲﾙｴﾗｰ", MB_OK | MB_ICONWARNING);
      return 0;
    }
  }
  // Copied even when nothing was loaded, because OnInit takes the starting folder and the caption
  // from it.
  TintraCopyText(curve->path, sizeof curve->path, path);
  // Indexed by ToneKind; the tone page, the fourth kind, is created elsewhere.
  const char *templates[3] = {"BKCCURVEDLG", "TONEDLG", "DCCDLG"};
  INT_PTR result = e.RunModal(gTintraInstance, templates[kind], parent);
  // Done after Cancel as well, since the curve may have been saved under another name before.
  TintraCopyText(path, MAX_PATH, curve->path);
  return result == 1 ? 1 : 0;
}

}  // namespace

// The page edits the profile in place, so the profile must outlive it. Once the window exists the
// editor frees itself in OnFinal; if creation fails it is deleted here.
HWND CreateProfileTonePage(HWND parent, CmykProfile *profile) {
  Editor *e = new Editor(kToneProfilePage);
  e->profile = profile;
  HWND page = e->CreateModeless(gTintraInstance, "PROFILETONEDLG", parent);
  if (!page) delete e;
  return page;
}

extern "C" int jPFToneBkcCurveDlg(HWND parent, char *path) {
  if (!path) return 0;
  return NoThrow(0, [&] {
    // The channel count must match the kind's row in kKinds: 1 here, 4 for CMYK and 6 for DCC. The
    // curve belongs to this function, which releases it after the run.
    ToneCurve *curve = jPFToneCreateToneCurve(1);
    if (!curve) return 0;
    int result = RunFileEditor(parent, path, kToneBkc, curve, NULL);
    jPFToneReleaseToneCurve(curve);
    return result;
  });
}

extern "C" int jPFToneCmykToneCurveDlg(HWND parent, char *path) {
  if (!path) return 0;
  return NoThrow(0, [&] {
    ToneCurve *curve = jPFToneCreateToneCurve(4);
    if (!curve) return 0;
    int result = RunFileEditor(parent, path, kToneCmyk, curve, NULL);
    jPFToneReleaseToneCurve(curve);
    return result;
  });
}

extern "C" int jPFToneDccDlg(HWND parent, char *path) {
  if (!path) return 0;
  return NoThrow(0, [&] {
    DccSettings settings = {};
    settings.curve = jPFToneCreateToneCurve(6);
    if (!settings.curve) return 0;
    // The curve is passed twice on purpose: the graph edits it directly, while loading and saving
    // reach the same curve through settings, together with the resolution and ink fields.
    int result = RunFileEditor(parent, path, kToneDcc, settings.curve, &settings);
    jPFToneReleaseToneCurve(settings.curve);
    return result;
  });
}
