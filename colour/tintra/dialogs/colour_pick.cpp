// The colour pick dialog COLORPICKDLG: one CMYK colour chosen on a hue
// plane, a lightness strip and a black strip, or typed in percent or in
// 0..255. The markers follow the colour; the display kind lasts for the
// process.
#include "colour_dialogs_internal.h"

#include <commctrl.h>

namespace {

// Runs the colour pick with its working state in the global gPick, where ink is the colour itself.
// A typed or spun number goes through TakeTyped, which changes one channel and derives the markers
// and hue from the ink. Click goes the other way, from marker to hue to ink, and then rewrites the
// edits. OnInit fills gPick before it hooks the drawn controls, so their first pictures find a
// complete state. OK packs the ink into result for jColorPickDlg to return.
const int kEdits[4] = {IDC_PICK_C, IDC_PICK_M, IDC_PICK_Y, IDC_PICK_K};
const int kSpins[4] = {IDC_PICK_SPIN_C, IDC_PICK_SPIN_M, IDC_PICK_SPIN_Y, IDC_PICK_SPIN_K};
const int kUnits[4] = {IDC_PICK_PCT_C, IDC_PICK_PCT_M, IDC_PICK_PCT_Y, IDC_PICK_PCT_K};

// The one colour pick dialog's state (library state, one dialog at a time).
struct PickState {
  // Held as 0..255 in both display kinds; percent exists only in the edits.
  int ink[4];        // C, M, Y, K
  int hue[3];        // C, M, Y of the point chosen on the hue plane
  // The black the lightness strip is drawn with, set together with ink[3].
  int blackBase;
  // In the hue control's client coordinates; (0, 0) stands for no cross.
  POINT hueMark;
  int lightMark;
  int blackMark;
  uint32_t result;
};
PickState gPick;
int gPick256 = 0;  // 1: values shown 0..255; kept for the process

// Draws with an XOR pen, so a second call at the same mark removes the cross. Code that moves
// hueMark must call this once before the change and once after, or a stale cross stays on the
// field.
void DrawCross(HWND dialog) {
  if (gPick.hueMark.x == 0 && gPick.hueMark.y == 0) return;
  ScopedWindowDC dc(GetDlgItem(dialog, IDC_PICK_HUE));
  if (!dc) return;
  int old = SetROP2(dc.get(), R2_XORPEN);
  int x = gPick.hueMark.x, y = gPick.hueMark.y;
  const COLORREF white = RGB(255, 255, 255);
  jLine(dc.get(), x - 5, y, x + 5, y, white, PS_DOT);
  jLine(dc.get(), x, y - 5, x, y + 5, white, PS_DOT);
  jLine(dc.get(), x - 5, y - 1, x + 5, y - 1, white, PS_DOT);
  jLine(dc.get(), x - 1, y - 5, x - 1, y + 5, white, PS_DOT);
  SetROP2(dc.get(), old);
}

void DrawLightMarker(HWND dialog) { DrawMarkStrip(GetDlgItem(dialog, IDC_PICK_LIGHT_MARK), true, gPick.lightMark); }

void DrawBlackMarker(HWND dialog) { DrawMarkStrip(GetDlgItem(dialog, IDC_PICK_BLACK_MARK), false, gPick.blackMark); }

void DrawLightStrip(HWND dialog) {
  ScopedWindowDC dc(GetDlgItem(dialog, IDC_PICK_LIGHT));
  // Drawn from the pure hue, not the ink, so a new lightness needs no redraw but a new hue or
  // black does.
  if (dc) DrawLightnessStrip(dc.get(), InnerSize(dialog, IDC_PICK_LIGHT), gPick.hue, gPick.blackBase);
}

void DrawSwatch(HWND dialog) {
  HWND swatch = GetDlgItem(dialog, IDC_PICK_SWATCH);
  ScopedWindowDC dc(swatch);
  if (!dc) return;
  RECT r;
  GetClientRect(swatch, &r);
  InflateRect(&r, -3, -3);
  ScopedGdi<HBRUSH> brush(CreateSolidBrush(InkColour(gPick.ink[0], gPick.ink[1], gPick.ink[2], gPick.ink[3])));
  FillRect(dc.get(), &r, brush.get());
}

// The picture of one drawn control.
void DrawControl(HWND dialog, int id) {
  switch (id) {
    case IDC_PICK_HUE: {
      ScopedWindowDC dc(GetDlgItem(dialog, IDC_PICK_HUE));
      if (dc) DrawHueField(dc.get(), InnerSize(dialog, IDC_PICK_HUE));
      // The fresh field has covered any earlier cross, so one XOR draw shows it.
      DrawCross(dialog);
      break;
    }
    case IDC_PICK_BLACK: {
      ScopedWindowDC dc(GetDlgItem(dialog, IDC_PICK_BLACK));
      if (dc) DrawBlackStrip(dc.get(), InnerSize(dialog, IDC_PICK_BLACK));
      break;
    }
    case IDC_PICK_LIGHT:
      DrawLightStrip(dialog);
      break;
    case IDC_PICK_LIGHT_MARK:
      DrawLightMarker(dialog);
      break;
    case IDC_PICK_BLACK_MARK:
      DrawBlackMarker(dialog);
      break;
    case IDC_PICK_SWATCH:
      DrawSwatch(dialog);
      break;
  }
}

void WriteEdits(HWND dialog) {
  for (int i = 0; i < 4; ++i) FieldSetInt(dialog, kEdits[i], gPick256 ? gPick.ink[i] : Value255to100(gPick.ink[i]));
}

// The markers (and the hue colour) from the colour.
void MarkersFromColour(HWND dialog) {
  // A colour without saturation, such as C = M = Y = 0, leaves hueMark and hue as they were.
  PlaceMarkers(gPick.ink, InnerSize(dialog, IDC_PICK_HUE), InnerSize(dialog, IDC_PICK_LIGHT).h, &gPick.hueMark,
               &gPick.lightMark, gPick.hue);
  // K = 255 lands on the full inner width, K = 51 on a fifth of it.
  gPick.blackMark = gPick.ink[3] * InnerSize(dialog, IDC_PICK_BLACK).w / 255;
  gPick.blackBase = gPick.ink[3];
}

// Changes the ranges, units and shown numbers but not the ink, so switching the kind back and
// forth loses nothing.
void ApplyDisplay(HWND dialog) {
  CheckDlgButton(dialog, IDC_PICK_256, gPick256 ? BST_CHECKED : BST_UNCHECKED);
  for (int id : kSpins) SendDlgItemMessageA(dialog, id, UDM_SETRANGE32, 0, gPick256 ? 255 : 100);
  SetDlgItemTextA(dialog, IDC_PICK_KIND, gPick256 ? "ﾋﾟｸｾﾙ値" : "網点 %");
  for (int id : kUnits) SetDlgItemTextA(dialog, id, gPick256 ? "" : "%");
  WriteEdits(dialog);
}

void TakeTyped(HWND dialog, int channel) {
  int v = FieldReadSigned(dialog, kEdits[channel], 4);
  if (gPick256) {
    v = v < 0 ? 0 : v > 255 ? 255 : v;
  } else {
    v = Value100to255(v);
  }
  DrawCross(dialog);  // erase at the old place
  gPick.ink[channel] = v;
  // Written back so that the edit shows what was taken: 300 typed in the 0..255 kind becomes 255.
  FieldSetInt(dialog, kEdits[channel], gPick256 ? v : Value255to100(v));
  MarkersFromColour(dialog);
  DrawCross(dialog);
  DrawLightStrip(dialog);
  DrawLightMarker(dialog);
  DrawBlackMarker(dialog);
  DrawSwatch(dialog);
}

// The markers stay where the user clicked; deriving them from the ink again could shift them by
// rounding. Hue and lightness clicks give new C, M, Y and keep K, a black click changes K alone.
void Click(HWND dialog, POINT at) {
  POINT p;
  if (PointIn(dialog, IDC_PICK_HUE, at, &p)) {
    Inner field = InnerSize(dialog, IDC_PICK_HUE);
    DrawCross(dialog);
    gPick.hueMark = p;
    DrawCross(dialog);
    PureHueAt(p.x, p.y, field, gPick.hue);
    DrawLightStrip(dialog);
    ApplyLightness(gPick.hue, gPick.lightMark, InnerSize(dialog, IDC_PICK_LIGHT).h, gPick.ink);
  } else if (PointIn(dialog, IDC_PICK_LIGHT, at, &p) || PointIn(dialog, IDC_PICK_LIGHT_MARK, at, &p)) {
    gPick.lightMark = p.y;
    DrawLightMarker(dialog);
    ApplyLightness(gPick.hue, gPick.lightMark, InnerSize(dialog, IDC_PICK_LIGHT).h, gPick.ink);
  } else if (PointIn(dialog, IDC_PICK_BLACK, at, &p) || PointIn(dialog, IDC_PICK_BLACK_MARK, at, &p)) {
    gPick.blackMark = p.x;
    int k = p.x * 255 / InnerSize(dialog, IDC_PICK_BLACK).w;
    // The client area is two pixels wider than the inner width, so at inner width 100 an x of 101
    // gives 257, cut to 255.
    gPick.ink[3] = gPick.blackBase = k < 0 ? 0 : k > 255 ? 255 : k;
    DrawBlackMarker(dialog);
    DrawLightStrip(dialog);
    DrawLightMarker(dialog);
  } else {
    return;
  }
  WriteEdits(dialog);
  DrawSwatch(dialog);
}

class PickDialog : public DialogBase {
 public:
  explicit PickDialog(uint32_t colour) : DialogBase(nullptr, 0, kDialogAsTemplate), colour_(colour) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    // C sits in the top byte: 0x11223344 gives 17, 34, 51, 68.
    for (int i = 0; i < 4; ++i) gPick.ink[i] = (int)(colour_ >> (24 - 8 * i)) & 0xFF;
    for (int i = 0; i < 3; ++i) gPick.hue[i] = gPick.ink[i];
    gPick.blackBase = gPick.ink[3];
    // gPick outlives the dialog, so the mark of an earlier run has to be cleared.
    gPick.hueMark = {0, 0};
    gPick.lightMark = gPick.blackMark = 0;
    ApplyDisplay(dialog);
    MarkersFromColour(dialog);
    DrawAfterOwnPaint(dialog, {IDC_PICK_HUE, IDC_PICK_BLACK, IDC_PICK_LIGHT, IDC_PICK_LIGHT_MARK,
                               IDC_PICK_BLACK_MARK, IDC_PICK_SWATCH});
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    gPick.result = PackCmyk(gPick.ink[0], gPick.ink[1], gPick.ink[2], gPick.ink[3]);
    Close(dialog, 1);
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    // An edit is read when it loses the focus, not at each keystroke. Clicking the kind box
    // therefore takes a pending entry in the old kind before gPick256 changes.
    if (code == EN_KILLFOCUS) {
      for (int i = 0; i < 4; ++i)
        if (id == kEdits[i]) TakeTyped(dialog, i);
      return true;
    }
    if (id == IDC_PICK_256 && code == BN_CLICKED) {
      gPick256 = IsDlgButtonChecked(dialog, IDC_PICK_256) == BST_CHECKED;
      ApplyDisplay(dialog);
      return true;
    }
    return false;
  }
  bool OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) override {
    switch (message) {
      case WM_TINTRA_DRAW:
        DrawControl(dialog, (int)wParam);
        return true;
      case WM_LBUTTONDOWN:
        Click(dialog, {(short)LOWORD(lParam), (short)HIWORD(lParam)});
        return true;
      case WM_VSCROLL:
        // lParam is the spin's handle; the number is read from its edit as if typed.
        for (int i = 0; i < 4; ++i)
          if ((HWND)lParam == GetDlgItem(dialog, kSpins[i])) TakeTyped(dialog, i);
        return true;
    }
    return false;
  }

 private:
  uint32_t colour_;
};

}  // namespace

extern "C" uint32_t jColorPickDlg(HWND parent, uint32_t colour) {
  return NoThrow<uint32_t>(colour, [&] {
    PickDialog dialog(colour);
    INT_PTR result = dialog.RunModal(gTintraInstance, "COLORPICKDLG", parent);
    // OnOk sets the result and closes with 1; after any other end the caller gets its own colour
    // back.
    return result == 1 ? gPick.result : colour;
  });
}
