// Shared pieces of the colour dialogs: the hue space (ramp, field, strips
// and where a colour lies in it), ink swatch colours, the grey axis bars,
// text fields, save names and the checked save.
#include "colour_dialogs_internal.h"

#include "window_layer.h"

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

namespace {

// Holds the colour arithmetic, drawing and save helpers that the colour dialogs share. PureHueAt
// and ApplyLightness lead from marker positions to C, M, Y, and PlaceOfColour leads back, in
// integer steps that make the round trip approximate. The field and strip painters repeat the same
// ramps and halves, so a change to one side has to be made on the other too. Drawn controls are
// subclassed to call their dialog after each paint, and saving goes through a check that restores
// the old path on failure.
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Right and bottom are exclusive, so bands cut at i * w / n and (i + 1) * w / n meet without gap
// or overlap.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  RECT r = {left, top, right, bottom};
  ScopedGdi<HBRUSH> brush(CreateSolidBrush(colour));
  FillRect(dc, &r, brush.get());
}

}  // namespace

const char *TintraText(const char *japanese) { return jRegsLangConv(gTintraLangTable, japanese); }

Inner InnerSize(HWND dialog, int id) {
  // Zeroed so that a missing control yields the 1 x 1 minimum.
  RECT r = {0, 0, 0, 0};
  GetClientRect(GetDlgItem(dialog, id), &r);
  return {std::max<int>(r.right - 2, 1), std::max<int>(r.bottom - 2, 1)};
}

bool PointIn(HWND dialog, int id, POINT dialogPoint, POINT *inControl) {
  HWND control = GetDlgItem(dialog, id);
  if (!control || !IsWindowVisible(control)) return false;
  POINT p = dialogPoint;
  MapWindowPoints(dialog, control, &p, 1);
  RECT r;
  // The test covers the whole client area, two pixels more each way than InnerSize reports, so
  // callers must expect positions up to w + 1 and h + 1.
  GetClientRect(control, &r);
  if (!PtInRect(&r, p)) return false;
  *inControl = p;
  return true;
}

// ---------------------------------------------------------------------
// Hue space
// ---------------------------------------------------------------------

int HueRamp(int a) {
  // Column 19 gives 228, 20 to 60 give 255, 61 gives 228 again and 80 reaches 0.
  if (a < 0) return 0;
  if (a <= 19) return 12 * a;
  if (a <= 60) return 255;
  if (a <= 80) return 960 - 12 * a;
  return 0;
}

void PureHueAt(int x, int y, Inner field, int *cmy) {
  int n = std::min(std::max(x * 120 / field.w, 0), 119);
  int s = std::min(std::max(field.h - y, 0), field.h);
  const int ramps[3] = {HueRamp((n + 40) % 120), HueRamp(n), HueRamp((n + 80) % 120)};
  // The ramps are red, green and blue, a third of the ring apart, and 255 minus them is ink.
  // Column 0 at y = 0 gives C 0, M 255, Y 255; at the bottom each ink is 128.
  for (int i = 0; i < 3; ++i) cmy[i] = Clamp255(255 - ((ramps[i] - 127) * s / field.h + 127));
}

void ApplyLightness(const int *pure, int a, int h, int *cmy) {
  h = std::max(h, 1);
  for (int i = 0; i < 3; ++i) {
    int p = pure[i];
    // With h = 100 a pure ink of 200 becomes 100 at a = 25, 200 at 50 and 227 at 75. Positions
    // past the strip's end are caught by the clamp.
    cmy[i] = Clamp255(a < h / 2 ? a * p * 2 / h : p + (255 - p) * (a - h / 2) * 2 / h);
  }
}

HuePlace PlaceOfColour(int c, int m, int y, Inner field, int lightH) {
  HuePlace place = {0, false, 0, false, 0};
  int lo = std::min(c, std::min(m, y)), hi = std::max(c, std::max(m, y)), d = lo + hi;
  place.lightness = d * lightH / 510;
  // These two cases would make d 0 or 510, and normal would divide by zero.
  if (hi == 0 || lo == 255) return place;
  // Undoes the lightness, bringing the colour to the middle of the strip, where lowest and highest
  // add up to about 255. For C 100, M 50, Y 0, d is 100 and the inks become 255, 127, 0.
  auto normal = [d](int v) { return d > 254 ? (v * 255 - 65025) / (510 - d) + 255 : v * 255 / d; };
  int cn = normal(c), mn = normal(m), yn = normal(y), hiN = normal(hi), loN = normal(lo);
  place.hasSaturation = true;
  place.saturation = loN * field.h / 127;
  // A grey has a saturation place but no hue; going on would divide by zero.
  if (hiN == loN) return place;
  cn = (cn - loN) * 255 / (hiN - loN);
  mn = (mn - loN) * 255 / (hiN - loN);
  yn = (yn - loN) * 255 / (hiN - loN);
  // Six sections, each running from one full ink or ink pair to the next. The stretch above made
  // the largest ink 255 and the smallest 0, so the third tells how far into the section the colour
  // lies. With width 120, inks 255, 127, 0 give 60 + 20 * 127 / 255 = 69. Pure red (M = Y = 255)
  // lands on the right end, as M is tested before Y.
  int s = field.w / 6;
  place.hasHue = true;
  if (cn == 255)
    place.hue = mn != 0 ? 3 * s + s * mn / 255 : 2 * s + (255 - yn) * s / 255;
  else if (mn == 255)
    place.hue = yn != 0 ? 5 * s + s * yn / 255 : 4 * s + (255 - cn) * s / 255;
  else if (yn == 255)
    place.hue = cn != 0 ? s + s * cn / 255 : s * (255 - mn) / 255;
  else
    place.hasHue = false;
  return place;
}

void PlaceMarkers(const int *cmy, Inner field, int lightH, POINT *mark, int *lightMark, int *pure) {
  const HuePlace place = PlaceOfColour(cmy[0], cmy[1], cmy[2], field, lightH);
  *lightMark = place.lightness;
  // The hue mark and pure keep their former values here.
  if (!place.hasSaturation) return;
  mark->y = place.saturation;
  if (place.hasHue) {
    mark->x = place.hue;
    PureHueAt(mark->x, mark->y, field, pure);
  } else {
    pure[0] = pure[1] = pure[2] = 127;
  }
}

void DrawHueField(HDC dc, Inner size) {
  for (int n = 0; n < 120; ++n) {
    const int full[3] = {HueRamp((n + 40) % 120), HueRamp(n), HueRamp((n + 80) % 120)};
    for (int s = 0; s < 64; ++s) {
      int rgb[3];
      // s ends at 63, so the values stay within 2..253 and need no clamp.
      for (int i = 0; i < 3; ++i) rgb[i] = (full[i] - 127) * s / 64 + 127;
      Fill(dc, n * size.w / 120, size.h - (s + 1) * size.h / 64, (n + 1) * size.w / 120, size.h - s * size.h / 64,
           RGB(rgb[0], rgb[1], rgb[2]));
    }
  }
}

void DrawBlackStrip(HDC dc, Inner size) {
  for (int i = 0; i < 101; ++i) {
    // Runs from 255 down to 5, not to 0.
    int grey = 255 - (int)(2.5 * i);
    Fill(dc, i * size.w / 101, 0, (i + 1) * size.w / 101, size.h, RGB(grey, grey, grey));
  }
}

void DrawLightnessStrip(HDC dc, Inner size, const int *cmy, int k) {
  int base[3];
  for (int i = 0; i < 3; ++i) base[i] = std::max(255 - k - cmy[i], 0);
  for (int t = 0; t < 64; ++t) {
    // The top band is white, the bottom one black, with the base colour between them: a base of
    // 100 gives 255 at t = 0, 104 at 31, 96 at 32 and 0 at 63.
    int u = 63 - t, rgb[3];
    for (int i = 0; i < 3; ++i)
      rgb[i] = t <= 31 ? base[i] + (255 - base[i]) * (u - 31) / 32 : u * base[i] / 32;
    Fill(dc, 0, t * size.h / 64, size.w, (t + 1) * size.h / 64, RGB(Clamp255(rgb[0]), Clamp255(rgb[1]), Clamp255(rgb[2])));
  }
}

namespace {

const char kDrawnControl[] = "TINTRA_DRAWN_CONTROL";

// A drawn control: its own paint first, then its dialog's picture.
LRESULT CALLBACK DrawnControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = WindowSubclassNext(control, kDrawnControl, message, wParam, lParam);
  // Sent rather than posted, so the picture is complete before the paint message returns.
  if (message == WM_PAINT)
    SendMessageA(GetParent(control), WM_TINTRA_DRAW, (WPARAM)GetDlgCtrlID(control), (LPARAM)control);
  return result;
}

}  // namespace

void DrawAfterOwnPaint(HWND dialog, std::initializer_list<int> ids) {
  for (int id : ids)
    if (HWND control = GetDlgItem(dialog, id)) WindowSubclass(control, DrawnControlProc, kDrawnControl);
}

void DrawMarkStrip(HWND strip, bool vertical, int at) {
  ScopedWindowDC dc(strip);
  if (!dc) return;
  RECT r;
  GetClientRect(strip, &r);
  // Clearing the whole strip removes the old marker, so callers need not erase it first.
  FillRect(dc.get(), &r, GetSysColorBrush(COLOR_BTNFACE));
  const COLORREF black = RGB(0, 0, 0);
  if (vertical) {
    jRectangle(dc.get(), 0, at, 3, at + 1, black, black, BS_SOLID);
    jRectangle(dc.get(), 1, at - 1, 3, at + 2, black, black, BS_SOLID);
    jRectangle(dc.get(), 3, at - 2, 3, at + 3, black, black, BS_SOLID);
  } else {
    jRectangle(dc.get(), at + 1, 0, at + 2, 3, black, black, BS_SOLID);
    jRectangle(dc.get(), at, 1, at + 3, 3, black, black, BS_SOLID);
    jRectangle(dc.get(), at - 1, 2, at + 4, 3, black, black, BS_SOLID);
  }
}

COLORREF InkColour(int c, int m, int y, int k) {
  // Heavy ink goes below zero before the clamp: C 100 with K 200 gives red -45, shown as 0.
  int32_t r = 255 - k - c, g = 255 - k - m, b = 255 - k - y;
  return jRGBcorrect(&r, &g, &b);
}

void DrawInputBar(HWND bar) {
  if (!bar) return;
  RECT r;
  GetClientRect(bar, &r);
  int w = std::max<int>(r.right - 2, 1);
  ScopedWindowDC dc(bar);
  for (int i = 0; i < 64; ++i) {
    int grey = 255 - 4 * i;
    Fill(dc.get(), 1 + i * w / 64, 1, 1 + (i + 1) * w / 64, r.bottom - 1, RGB(grey, grey, grey));
  }
}

void DrawOutputBar(HWND bar) {
  if (!bar) return;
  RECT r;
  GetClientRect(bar, &r);
  int h = std::max<int>(r.bottom - 2, 1);
  ScopedWindowDC dc(bar);
  for (int j = 0; j < 64; ++j) {
    int grey = 4 * j;
    Fill(dc.get(), 1, 1 + j * h / 64, r.right - 1, 1 + (j + 1) * h / 64, RGB(grey, grey, grey));
  }
}

// ---------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------

void RememberFolder(char *path, char *folder) {
  if (!path[0] || TintraEndsWithBackslash(path)) {
    // Copied before the path is cleared; an empty path therefore empties the folder too.
    TintraCopyText(folder, MAX_PATH, path);
    path[0] = '\0';
    return;
  }
  char found[MAX_PATH] = "";
  jFilesSplitPath(path, found, NULL);
  TintraCopyText(folder, MAX_PATH, found);
}

bool WithExtension(char *path, const char *extension) {
  size_t n = strlen(path), e = strlen(extension);
  if (n >= e && lstrcmpiA(path + n - e, extension) == 0) return true;
  // Leaves room for the terminating null: 255 + 4 characters fit, 256 + 4 do not. The path's
  // buffer must hold MAX_PATH.
  if (n + e >= MAX_PATH) return false;
  memcpy(path + n, extension, e + 1);
  return true;
}

bool AskSaveName(HWND owner, const char *folder, const char *filter, char *path) {
  char start[MAX_PATH * 2];
  snprintf(start, sizeof start, "%s\\", folder);
  // The double-sized buffer lets an overlong folder show up here; the dialog then starts without
  // one instead of with a cut path.
  if (strlen(start) >= MAX_PATH) start[0] = '\0';
  std::string filterCopy(filter);
  // With the string's own terminator the writable copy now ends in two nulls.
  filterCopy.push_back('\0');
  if (jFilesOpen(owner, 1, start, &filterCopy[0]) < 1 || !start[0]) return false;
  TintraCopyText(path, MAX_PATH, start);
  return true;
}

bool CheckedSave(HWND owner, char *pathField, size_t size, const char *path, const char *caption, bool translated,
                 const std::function<int(const char *)> &write) {
  std::string old(pathField, strnlen(pathField, size));
  // A copy, so the message can still name the target if path points into the field that is
  // restored below.
  std::string target(path);
  // A read-only file is not written over (the platform would let the
  // replacing move through on some systems).
  if (WritableTarget(target.c_str()) && write(target.c_str())) return true;
  // Restored before the box opens, so the record is right again while the user reads it.
  TintraCopyText(pathField, size, old.c_str());
  const char *message = "ﾌｧｲﾙを保存できませんでした。";
  std::string text = std::string(translated ? TintraText(message) : message) + "\n[" + target + "]";
  MessageBoxA(owner, text.c_str(), caption, MB_OK | MB_ICONWARNING);
  return false;
}

bool WritableTarget(const char *path) {
  DWORD attributes = GetFileAttributesA(path);
  // A file that does not exist passes, since the save will create it. Its attribute value has all
  // bits set, so it must be told apart before the read-only bit is tested.
  return path[0] && (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY));
}

bool AskInitialise(HWND owner, const char *caption, bool translated) {
  const char *text = "初期化します。いいですか？";
  return MessageBoxA(owner, translated ? TintraText(text) : text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}
