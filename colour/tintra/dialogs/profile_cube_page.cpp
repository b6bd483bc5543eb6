// The colour-correction page PROFILECUBEDLG of the profile editor: a
// colour picked in a hue, saturation, lightness and black space, what the
// profile gives for it now and what it should give, a region selected
// around it, and the correction of the grid nodes in that region.
#include "profile_cube_internal.h"

#include <commctrl.h>
#include <stdio.h>

#include <algorithm>

namespace {

int gCube256 = 0;  // 1: values 0..255 instead of percent; kept for the process

// The control in which the button went down. It decides what Move changes until ButtonUp ends the
// drag.
enum Drag { kNoDrag, kFieldDrag, kLightDrag, kBlackDrag };

// The page's state, freed when its window is gone.
struct CubePage : DialogBase {
  CubePage() : DialogBase(nullptr, 0, kDialogAsTemplate) {}
  CmykProfile *profile = NULL;
  // C, M, Y, K of the picked colour. This and the other colour values here are 0..255 whatever
  // unit is shown.
  int pick[4] = {0, 0, 0, 0};
  // C, M, Y of the hue at the field marker before lightness is applied. PickFromMarkers derives
  // pick from it.
  int pure[3] = {127, 127, 127};
  // What the profile gives for pick, as last worked out by Recompute.
  int now[4] = {0, 0, 0, 0};
  // The desired output. Recompute resets it to now, so a typed value lasts only until the next
  // recomputation.
  int want[4] = {0, 0, 0, 0};
  POINT marker = {0, 0};
  // Selection in field pixels with all four edges included, so equal left and right still mean one
  // column.
  RECT rect = {0, 0, 0, 0};
  int lightMarker = 0, lightTop = 0, lightBottom = 0;
  // While false, lightTop and lightBottom are not used and RegionOf takes the whole bar.
  bool hasLight = false;
  int blackMarker = 0, blackLeft = 0, blackRight = 0;
  bool hasBlack = false;
  Drag drag = kNoDrag;

 protected:
  BOOL OnInit(HWND page) override;
  // The page has no OK or Cancel of its own.
  void OnOk(HWND) override {}
  void OnCancel(HWND) override {}
  bool OnCommand(HWND page, WORD id, WORD code) override;
  bool OnMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) override;
  // The page owns itself, so it has to be created with new and must not be used once its window is
  // gone.
  void OnFinal() override { delete this; }
};

int Shown(int v) { return gCube256 ? v : Value255to100(v); }
// Brings a typed number back to 0..255. The 256 mode limits it here; in percent mode Value100to255
// does the conversion.
int Read(HWND page, int id) {
  int v = FieldReadSigned(page, id, 5);
  return gCube256 ? (v < 0 ? 0 : v > 255 ? 255 : v) : Value100to255(v);
}

void FillRectColour(HDC dc, const RECT &r, COLORREF colour) {
  ScopedGdi<HBRUSH> brush(CreateSolidBrush(colour));
  FillRect(dc, &r, brush.get());
}

// ---------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------

void DrawSwatch(HWND page, const CubePage &s) {
  HWND swatch = GetDlgItem(page, IDC_CUBE_SWATCH);
  ScopedWindowDC dc(swatch);
  if (!dc) return;
  RECT r;
  GetClientRect(swatch, &r);
  InflateRect(&r, -1, -1);
  RECT left = r, right = r;
  // Both halves share the middle line. FillRect leaves out the right edge, so they neither overlap
  // nor leave a gap.
  left.right = right.left = (r.left + r.right) / 2;
  FillRectColour(dc.get(), left, InkColour(s.pick[0], s.pick[1], s.pick[2], s.pick[3]));
  FillRectColour(dc.get(), right, InkColour(s.want[0], s.want[1], s.want[2], s.want[3]));
}

// Everything the page paints itself. DrawAll goes through this list, and OnInit gives the same
// list to DrawAfterOwnPaint.
const std::initializer_list<int> kDrawn = {IDC_CUBE_FIELD,    IDC_CUBE_LIGHT,      IDC_CUBE_BLACK,
                                           IDC_CUBE_SAT_MARK, IDC_CUBE_HUE_MARK,   IDC_CUBE_LIGHT_MARK,
                                           IDC_CUBE_BLACK_MARK, IDC_CUBE_SWATCH};

// The picture of one drawn control.
void DrawControl(HWND page, const CubePage &s, int id) {
  switch (id) {
    case IDC_CUBE_FIELD: {
      ScopedWindowDC dc(GetDlgItem(page, IDC_CUBE_FIELD));
      if (!dc) break;
      // The field is painted anew before the selection is inverted. Inverting twice over the same
      // picture would make the selection vanish.
      DrawHueField(dc.get(), InnerSize(page, IDC_CUBE_FIELD));
      RECT r = s.rect;
      // The selection includes its right and bottom edges but InvertRect leaves them out, hence
      // the added pixel. A fresh click with left equal to right still shows one column.
      ++r.right, ++r.bottom;
      InvertRect(dc.get(), &r);
      jLine(dc.get(), s.marker.x - 4, s.marker.y, s.marker.x + 5, s.marker.y, RGB(255, 255, 255), PS_SOLID);
      jLine(dc.get(), s.marker.x, s.marker.y - 4, s.marker.x, s.marker.y + 5, RGB(255, 255, 255), PS_SOLID);
      break;
    }
    case IDC_CUBE_LIGHT: {
      ScopedWindowDC dc(GetDlgItem(page, IDC_CUBE_LIGHT));
      if (!dc) break;
      Inner size = InnerSize(page, IDC_CUBE_LIGHT);
      DrawLightnessStrip(dc.get(), size, s.pure, s.pick[3]);
      if (s.hasLight) {
        RECT r = {0, s.lightTop, size.w, s.lightBottom + 1};
        InvertRect(dc.get(), &r);
      }
      break;
    }
    case IDC_CUBE_BLACK: {
      ScopedWindowDC dc(GetDlgItem(page, IDC_CUBE_BLACK));
      if (!dc) break;
      Inner size = InnerSize(page, IDC_CUBE_BLACK);
      DrawBlackStrip(dc.get(), size);
      if (s.hasBlack) {
        RECT r = {s.blackLeft, 0, s.blackRight + 1, size.h};
        InvertRect(dc.get(), &r);
      }
      break;
    }
    case IDC_CUBE_SAT_MARK:
      DrawMarkStrip(GetDlgItem(page, id), true, s.marker.y);
      break;
    case IDC_CUBE_HUE_MARK:
      DrawMarkStrip(GetDlgItem(page, id), false, s.marker.x);
      break;
    case IDC_CUBE_LIGHT_MARK:
      DrawMarkStrip(GetDlgItem(page, id), true, s.lightMarker);
      break;
    case IDC_CUBE_BLACK_MARK:
      DrawMarkStrip(GetDlgItem(page, id), false, s.blackMarker);
      break;
    case IDC_CUBE_SWATCH:
      DrawSwatch(page, s);
      break;
  }
}

void DrawAll(HWND page, const CubePage &s) {
  for (int id : kDrawn) DrawControl(page, s, id);
}

// ---------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------

void ShowRanges(HWND page, const CubePage &s) {
  Inner field = InnerSize(page, IDC_CUBE_FIELD);
  // The edges are inclusive, so 1 is added: rows 40 to 59 of a field 100 high are 20 percent. The
  // hue is shown the same way in degrees of 360.
  FieldSetInt(page, IDC_CUBE_SAT, (s.rect.bottom - s.rect.top + 1) * 100 / field.h);
  FieldSetInt(page, IDC_CUBE_HUE, (s.rect.right - s.rect.left + 1) * 360 / field.w);
}

// The format must take two ints, a and b as percentages of size. Without a range, format and
// numbers are ignored, which is why OnInit can pass an empty format.
void ShowRangeText(HWND page, int id, const char *format, bool has, int a, int b, int size) {
  char text[64] = "指定なし";
  if (has) snprintf(text, sizeof text, format, a * 100 / std::max(size, 1), b * 100 / std::max(size, 1));
  SetDlgItemTextA(page, id, text);
}

void ShowValues(HWND page, const CubePage &s) {
  for (int ch = 0; ch < 4; ++ch) {
    // The ids of each group of four fields follow one another in channel order, so the channel is
    // simply added.
    FieldSetInt(page, IDC_CUBE_PICK + ch, Shown(s.pick[ch]));
    FieldSetInt(page, IDC_CUBE_NOW + ch, Shown(s.now[ch]));
    FieldSetInt(page, IDC_CUBE_WANT + ch, Shown(s.want[ch]));
  }
}

// The current output of the picked colour, copied into the desired one.
void Recompute(HWND page, CubePage &s) {
  int v[4];
  for (int ch = 0; ch < 4; ++ch) v[ch] = s.pick[ch];
  // Converts v in place. The results are on a scale 16 times finer, so 2000 becomes 125 below, and
  // the limits keep the outcome in 0..255.
  jPFCmykCMYKtoCMYK16(s.profile, v);
  for (int ch = 0; ch < 4; ++ch) s.want[ch] = s.now[ch] = std::min(std::max(v[ch] / 16, 0), 255);
  ShowValues(page, s);
  // Only the swatch is redrawn here. Callers that moved a marker or a range call DrawAll as well.
  DrawSwatch(page, s);
}

void ApplyUnits(HWND page, CubePage &s) {
  CheckDlgButton(page, IDC_CUBE_256, gCube256 ? BST_CHECKED : BST_UNCHECKED);
  for (int i = 0; i < 4; ++i) {
    // The spin limits must follow the unit, or the arrows would run past 100 percent or stop short
    // of 255.
    SendDlgItemMessageA(page, IDC_CUBE_PICK_SPIN + i, UDM_SETRANGE32, 0, gCube256 ? 255 : 100);
    SendDlgItemMessageA(page, IDC_CUBE_WANT_SPIN + i, UDM_SETRANGE32, 0, gCube256 ? 255 : 100);
  }
  SetDlgItemTextA(page, IDC_CUBE_HEAD, gCube256 ? "ﾋﾟｸｾﾙ値" : "網点 %");
  for (int id = IDC_CUBE_UNIT; id < IDC_CUBE_UNIT + 12; ++id) SetDlgItemTextA(page, id, gCube256 ? "" : "%");
  // The stored values do not change with the unit, so switching back and forth loses nothing.
  ShowValues(page, s);
}

// The picked C, M, Y from the pure hue at the lightness marker.
void PickFromMarkers(HWND page, CubePage &s) {
  // Reads s.pure, so after the field marker has moved PureHueAt has to run first.
  ApplyLightness(s.pure, s.lightMarker, InnerSize(page, IDC_CUBE_LIGHT).h, s.pick);
}

// Markers from a typed C, M or Y.
void MarkersFromPick(HWND page, CubePage &s) {
  // Taken before the marker moves, so that the selection keeps its size around the new place. The
  // halves are whole numbers: edges 10 and 15 give 2, and the new rectangle is one pixel narrower.
  int halfW = (s.rect.right - s.rect.left) / 2, halfH = (s.rect.bottom - s.rect.top) / 2;
  PlaceMarkers(s.pick, InnerSize(page, IDC_CUBE_FIELD), InnerSize(page, IDC_CUBE_LIGHT).h, &s.marker, &s.lightMarker,
               s.pure);
  s.rect = {s.marker.x - halfW, s.marker.y - halfH, s.marker.x + halfW, s.marker.y + halfH};
}

CubeRegion RegionOf(HWND page, const CubePage &s) {
  CubeRegion r;
  r.field = InnerSize(page, IDC_CUBE_FIELD);
  r.lightHeight = InnerSize(page, IDC_CUBE_LIGHT).h;
  r.blackWidth = InnerSize(page, IDC_CUBE_BLACK).w;
  r.marker = s.marker;
  r.rect = s.rect;
  r.lightMarker = s.lightMarker;
  // Without a lightness range the whole bar is taken.
  r.lightTop = s.hasLight ? s.lightTop : 0;
  r.lightBottom = s.hasLight ? s.lightBottom : r.lightHeight;
  r.blackMarker = s.blackMarker;
  // A missing K range is passed on as a flag, unlike the lightness range, which is widened to the
  // whole bar.
  r.hasBlackRange = s.hasBlack;
  r.blackLeft = s.blackLeft;
  r.blackRight = s.blackRight;
  r.pickedK = s.pick[3];
  return r;
}

void Apply(HWND page, CubePage &s) {
  int count = CorrectRegion(s.profile, RegionOf(page, s), s.now, s.want);
  // Reads the changed grid back into now and want. The two are then equal, so a second click asks
  // for no further change until a new target is typed.
  Recompute(page, s);
  char text[64];
  snprintf(text, sizeof text, "%d 格子点 変更しました。", count);
  SetDlgItemTextA(page, IDC_CUBE_RESULT, text);
}

void ResetGrid(HWND page, CubePage &s) {
  size_t n = 0;
  // K varies fastest and C slowest, and n depends on that order. Each node gets its own
  // coordinates as its value, so the grid changes nothing. Steps are 8 apart, and the subtracted
  // term turns 256 at index 32 into 255; index 31 stays 248.
  for (int c = 0; c < CMYKPROFILE_GRID_POINTS; ++c)
    for (int m = 0; m < CMYKPROFILE_GRID_POINTS; ++m)
      for (int y = 0; y < CMYKPROFILE_GRID_POINTS; ++y)
        for (int k = 0; k < CMYKPROFILE_GRID_POINTS; ++k)
          s.profile->grid[n++] = PackCmyk(8 * c - c / 32, 8 * m - m / 32, 8 * y - y / 32, 8 * k - k / 32);
  Recompute(page, s);
}

// ---------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------

void ButtonDown(HWND page, CubePage &s, POINT at) {
  POINT p;
  Inner field = InnerSize(page, IDC_CUBE_FIELD);
  // Half sizes of the old selection, so that moving one marker strip carries the selection along
  // unchanged in size.
  int halfW = (s.rect.right - s.rect.left) / 2, halfH = (s.rect.bottom - s.rect.top) / 2;
  if (PointIn(page, IDC_CUBE_FIELD, at, &p)) {
    s.marker = p;
    // A click in the field drops the old selection and starts again from one pixel, which Move
    // then widens.
    s.rect = {p.x, p.y, p.x, p.y};
    s.drag = kFieldDrag;
    // The pure hue has to be known before PickFromMarkers applies the lightness to it.
    PureHueAt(p.x, p.y, field, s.pure);
    PickFromMarkers(page, s);
    ShowRanges(page, s);
  } else if (PointIn(page, IDC_CUBE_SAT_MARK, at, &p)) {
    s.marker.y = std::min(std::max<int>(p.y, 0), field.h);
    s.rect.top = s.marker.y - halfH, s.rect.bottom = s.marker.y + halfH;
    PureHueAt(s.marker.x, s.marker.y, field, s.pure);
    PickFromMarkers(page, s);
  } else if (PointIn(page, IDC_CUBE_HUE_MARK, at, &p)) {
    s.marker.x = std::min(std::max<int>(p.x, 0), field.w);
    s.rect.left = s.marker.x - halfW, s.rect.right = s.marker.x + halfW;
    PureHueAt(s.marker.x, s.marker.y, field, s.pure);
    PickFromMarkers(page, s);
  } else if (PointIn(page, IDC_CUBE_LIGHT, at, &p)) {
    s.hasLight = true;
    s.lightTop = s.lightBottom = s.lightMarker = p.y;
    s.drag = kLightDrag;
  } else if (PointIn(page, IDC_CUBE_LIGHT_MARK, at, &p)) {
    // With a range selected the marker cannot leave it.
    s.lightMarker = s.hasLight ? std::min(std::max<int>(p.y, s.lightTop), s.lightBottom) : p.y;
    PickFromMarkers(page, s);
  } else if (PointIn(page, IDC_CUBE_BLACK, at, &p)) {
    s.hasBlack = true;
    s.blackLeft = s.blackRight = s.blackMarker = p.x;
    s.drag = kBlackDrag;
  } else if (PointIn(page, IDC_CUBE_BLACK_MARK, at, &p)) {
    s.blackMarker = s.hasBlack ? std::min(std::max<int>(p.x, s.blackLeft), s.blackRight) : p.x;
    // Scales the position to 0..255: pixel 100 of a bar 200 wide gives K 127.
    s.pick[3] = std::min(255 * s.blackMarker / InnerSize(page, IDC_CUBE_BLACK).w, 255);
  } else {
    return;
  }
  // The capture keeps mouse moves and the button release coming to the page when the pointer
  // leaves it.
  if (s.drag != kNoDrag) SetCapture(page);
  // A field drag only resizes the selection afterwards, so its colour is final now. The two bar
  // drags are recomputed in ButtonUp.
  if (s.drag == kNoDrag || s.drag == kFieldDrag) Recompute(page, s);
  DrawAll(page, s);
}

void Move(HWND page, CubePage &s, POINT at) {
  if (s.drag == kNoDrag) return;
  Inner field = InnerSize(page, IDC_CUBE_FIELD);
  if (s.drag == kFieldDrag) {
    POINT p = at;
    // With the capture held the point can lie outside the control, so it is converted without a
    // hit test and may be negative.
    MapWindowPoints(page, GetDlgItem(page, IDC_CUBE_FIELD), &p, 1);
    // The selection grows evenly on both sides: marker 100 and pointer 130 give 70 to 130. The
    // width stops at half the field on each side, while the height has no limit here.
    int halfW = std::min<int>(abs(p.x - s.marker.x), field.w / 2), halfH = abs(p.y - s.marker.y);
    s.rect = {s.marker.x - halfW, s.marker.y - halfH, s.marker.x + halfW, s.marker.y + halfH};
    ShowRanges(page, s);
  } else if (s.drag == kLightDrag) {
    POINT p = at;
    MapWindowPoints(page, GetDlgItem(page, IDC_CUBE_LIGHT), &p, 1);
    int h = InnerSize(page, IDC_CUBE_LIGHT).h;
    int y = std::min(std::max<int>(p.y, 0), h);
    // The pointer moves the end on its side of the marker, and the marker then goes to the middle.
    // Starting at 50, a move to 70 gives 50 to 70 with marker 60; a move to 40 then gives 40 to 70
    // with marker 55.
    if (y < s.lightMarker) s.lightTop = y;
    if (y > s.lightMarker) s.lightBottom = y;
    s.lightMarker = (s.lightTop + s.lightBottom) / 2;
    ShowRangeText(page, IDC_CUBE_LIGHT_RANGE, "L: %d %% ～ %d %%", true, s.lightTop, s.lightBottom, h);
  } else {
    POINT p = at;
    MapWindowPoints(page, GetDlgItem(page, IDC_CUBE_BLACK), &p, 1);
    int w = InnerSize(page, IDC_CUBE_BLACK).w;
    int x = std::min(std::max<int>(p.x, 0), w);
    if (x < s.blackMarker) s.blackLeft = x;
    if (x > s.blackMarker) s.blackRight = x;
    s.blackMarker = (s.blackLeft + s.blackRight) / 2;
    s.pick[3] = std::min(255 * s.blackMarker / w, 255);
    ShowRangeText(page, IDC_CUBE_BLACK_RANGE, "K: %d %% ～ %d %%", true, s.blackLeft, s.blackRight, w);
  }
  DrawAll(page, s);
}

void ButtonUp(HWND page, CubePage &s) {
  // Clicks on the marker strips start no drag, and ButtonDown has already finished their work.
  if (s.drag == kNoDrag) return;
  Drag ended = s.drag;
  s.drag = kNoDrag;
  ReleaseCapture();
  // Move shifts the lightness marker without touching pick, so the colour is brought up to date
  // here.
  if (ended == kLightDrag) PickFromMarkers(page, s);
  if (ended != kFieldDrag) Recompute(page, s);
  DrawAll(page, s);
}

// ---------------------------------------------------------------------
// Edits and buttons
// ---------------------------------------------------------------------

void Command(HWND page, CubePage &s, int id, int code) {
  Inner field = InnerSize(page, IDC_CUBE_FIELD);
  if (code == EN_KILLFOCUS) {
    if (id >= IDC_CUBE_PICK && id < IDC_CUBE_PICK + 3) {
      s.pick[id - IDC_CUBE_PICK] = Read(page, id);
      MarkersFromPick(page, s);
      Recompute(page, s);
      DrawAll(page, s);
    } else if (id == IDC_CUBE_PICK + 3) {
      s.pick[3] = Read(page, id);
      // The K range moves along with its marker. On a bar 200 wide, K 102 is pixel 80; from marker
      // 60 that is a shift of 20, and a range of 50 to 70 becomes 70 to 90.
      int moved = s.pick[3] * InnerSize(page, IDC_CUBE_BLACK).w / 255 - s.blackMarker;
      s.blackMarker += moved, s.blackLeft += moved, s.blackRight += moved;
      Recompute(page, s);
      DrawAll(page, s);
    } else if (id >= IDC_CUBE_WANT && id < IDC_CUBE_WANT + 4) {
      // No Recompute here, because it would overwrite the typed target with the current output.
      s.want[id - IDC_CUBE_WANT] = Read(page, id);
      FieldSetInt(page, id, Shown(s.want[id - IDC_CUBE_WANT]));
      DrawSwatch(page, s);
    } else if (id == IDC_CUBE_SAT) {
      int p = FieldReadSigned(page, id, 3);
      // p is the full height in percent, half of it on each side: 20 percent of a field 100 high
      // reaches 10 pixels up and down.
      s.rect.top = s.marker.y - p * field.h / 200, s.rect.bottom = s.marker.y + p * field.h / 200;
      DrawAll(page, s);
    } else if (id == IDC_CUBE_HUE) {
      int q = FieldReadSigned(page, id, 3);
      // q is the full width in degrees, so 60 degrees on a field 360 wide reaches 30 pixels to
      // each side.
      s.rect.left = s.marker.x - q * field.w / 720, s.rect.right = s.marker.x + q * field.w / 720;
      DrawAll(page, s);
    }
    return;
  }
  if (code != BN_CLICKED) return;
  if (id == IDC_CUBE_256) {
    gCube256 = IsDlgButtonChecked(page, IDC_CUBE_256) == BST_CHECKED;
    ApplyUnits(page, s);
  }
  if (id == IDC_CUBE_APPLY) Apply(page, s);
  if (id == IDC_CUBE_RESET) ResetGrid(page, s);
}

BOOL CubePage::OnInit(HWND page) {
  ApplyUnits(page, *this);
  ShowRangeText(page, IDC_CUBE_LIGHT_RANGE, "", false, 0, 0, 1);
  ShowRangeText(page, IDC_CUBE_BLACK_RANGE, "", false, 0, 0, 1);
  Recompute(page, *this);
  ShowRanges(page, *this);
  DrawAfterOwnPaint(page, kDrawn);
  return TRUE;
}

bool CubePage::OnCommand(HWND page, WORD id, WORD code) {
  Command(page, *this, id, code);
  return true;
}

bool CubePage::OnMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) {
  switch (message) {
    case WM_TINTRA_DRAW:
      // wParam is the id of the one control to draw.
      DrawControl(page, *this, (int)wParam);
      return true;
    case WM_LBUTTONDOWN:
      ButtonDown(page, *this, {(short)LOWORD(lParam), (short)HIWORD(lParam)});
      return true;
    case WM_MOUSEMOVE:
      Move(page, *this, {(short)LOWORD(lParam), (short)HIWORD(lParam)});
      return true;
    case WM_LBUTTONUP:
      ButtonUp(page, *this);
      return true;
  }
  return false;
}

}  // namespace

HWND CreateProfileCubePage(HWND parent, CmykProfile *profile) {
  CubePage *s = new CubePage;
  // Set before the window is made, because OnInit already converts a colour through the profile.
  // The profile is only borrowed and must outlive the page.
  s->profile = profile;
  HWND page = s->CreateModeless(gTintraInstance, "PROFILECUBEDLG", parent);
  if (!page) delete s;
  return page;
}
