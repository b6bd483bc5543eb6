// The drawn controls of Tintra's dialogs on a real screen (Xvfb, Wine's X11
// driver): each dialog opens and paints as it does for a user, with no
// redraw forced, and its graphs, axis bars, strips and swatches are read
// back from the screen. Run by the tintra_screen_tests entry only. With
// SUITE_SCREENSHOTS set to a folder, each dialog leaves its picture there.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "colour_dialogs_rc.h"
#include "dialog_driver.h"
#include "suite_testing.h"
#include "tintra.h"
#include "window_capture.h"

namespace {

// What a point of a drawn control must show: its client coordinates (from
// the control's client width and height) and its colour.
struct Expected {
  int id;
  const char *what;
  std::function<POINT(int w, int h)> at;
  std::function<COLORREF(int w, int h, POINT p)> colour;
};

// The pixels of a control's client area as the screen shows them.
class ControlOnScreen {
 public:
  explicit ControlOnScreen(HWND control) : canvas_(Width(control), Height(control)) {
    POINT origin = {0, 0};
    ClientToScreen(control, &origin);
    HDC screen = GetDC(NULL);
    BitBlt(canvas_.dc(), 0, 0, canvas_.width(), canvas_.height(), screen, origin.x, origin.y, SRCCOPY);
    ReleaseDC(NULL, screen);
  }
  COLORREF At(POINT p) const { return canvas_.At(p.x, p.y) & 0xFFFFFF; }

 private:
  static RECT Client(HWND w) {
    RECT r = {0, 0, 1, 1};
    GetClientRect(w, &r);
    return r;
  }
  static int Width(HWND w) { return std::max<int>(Client(w).right, 1); }
  static int Height(HWND w) { return std::max<int>(Client(w).bottom, 1); }
  MemoryCanvas canvas_;
};

std::string Hex(COLORREF c) {
  char text[16];
  snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// The first point of `expected` that the screen does not show as drawn;
// empty when every one is.
std::string Missing(HWND dialog, const std::vector<Expected> &expected) {
  for (const Expected &e : expected) {
    HWND control = dialog_driver::Descendant(dialog, e.id);
    if (!control || !IsWindowVisible(control)) return std::string(e.what) + ": control not shown";
    RECT r;
    GetClientRect(control, &r);
    POINT p = e.at(r.right, r.bottom);
    COLORREF want = e.colour(r.right, r.bottom, p), seen = ControlOnScreen(control).At(p);
    if (seen != want)
      return std::string(e.what) + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + "): screen " +
             Hex(seen) + ", drawn " + Hex(want);
  }
  return "";
}

// Waits, pumping messages as the dialog's own loop does, until every point
// shows its picture and keeps showing it for a while (the screen is
// updated a little after the drawing); the first missing point otherwise.
std::string WaitForPicture(HWND dialog, const std::vector<Expected> &expected) {
  std::string missing;
  int held = 0;
  WaitFor(
      [&] {
        missing = Missing(dialog, expected);
        held = missing.empty() ? held + 1 : 0;
        return held >= 25;
      },
      8000);
  return missing;
}

void SavePicture(HWND dialog, const char *name) {
  const char *folder = getenv("SUITE_SCREENSHOTS");
  if (folder && *folder) CaptureWindowBmp(dialog, std::string(folder) + "\\" + name + ".bmp");
}

COLORREF Grey(int g) { return RGB(g, g, g); }

// Points of a graph of the curve editors (client size w x h; the plot from
// 10 to w - 13 and h - 13): inside its top-left grid cell, on the frame's
// left side, and the axis bars' ends.
POINT InTopLeftCell(int w, int h) { return {(w - 23) / 32 + 10, (h - 23) / 32 + 10}; }
POINT OnLeftFrame(int, int h) { return {10, (h - 23) * 3 / 32 + 10}; }

std::vector<Expected> GraphPoints(int graph, int xbar, int ybar, COLORREF background) {
  return {
      {graph, "graph background", InTopLeftCell, [=](int, int, POINT) { return background; }},
      {graph, "plot frame", OnLeftFrame, [](int, int, POINT) { return RGB(0, 0, 0); }},
      {xbar, "input bar, left end", [](int, int h) { return POINT{2, h / 2}; }, [](int, int, POINT) { return Grey(255); }},
      {xbar, "input bar, right end", [](int w, int h) { return POINT{w - 3, h / 2}; },
       [](int, int, POINT) { return Grey(3); }},
      {ybar, "output bar, top", [](int w, int) { return POINT{w / 2, 2}; }, [](int, int, POINT) { return Grey(0); }},
      {ybar, "output bar, bottom", [](int w, int h) { return POINT{w / 2, h - 3}; },
       [](int, int, POINT) { return Grey(252); }},
  };
}

// The identity curve's point at input 128 of a tone graph, in `colour`.
Expected ToneCurvePoint(COLORREF colour) {
  return {IDC_TONE_GRAPH, "curve at input 128",
          [](int w, int h) { return POINT{128 * (w - 23) / 255 + 10, (h - 23) - (h - 23) * 128 / 255 + 10}; },
          [=](int, int, POINT) { return colour; }};
}

// The hue field's colour at a point of a field of client size w x h
// (inner size w - 2 by h - 2): column n of 120, row s of 64 from below.
COLORREF HueAt(int w, int h, POINT p) {
  auto ramp = [](int a) { return a <= 19 ? 12 * a : a <= 60 ? 255 : a <= 80 ? 960 - 12 * a : 0; };
  const int iw = w - 2, ih = h - 2;
  int n = 0, s = 0;
  while (n < 119 && (n + 1) * iw / 120 <= p.x) ++n;
  while (s < 63 && ih - (s + 1) * ih / 64 > p.y) ++s;
  int c[3] = {ramp((n + 40) % 120), ramp(n), ramp((n + 80) % 120)};
  for (int &v : c) v = (v - 127) * s / 64 + 127;
  return RGB(c[0], c[1], c[2]);
}

std::vector<Expected> HuePoints(int field) {
  return {
      {field, "hue field, upper left", [](int w, int h) { return POINT{w / 5, h / 6}; }, HueAt},
      {field, "hue field, lower right", [](int w, int h) { return POINT{w * 4 / 5, h * 5 / 6}; }, HueAt},
  };
}

std::vector<Expected> BlackStripPoints(int strip) {
  return {
      {strip, "black strip, left end", [](int, int h) { return POINT{0, h / 2}; }, [](int, int, POINT) { return Grey(255); }},
      {strip, "black strip, right end", [](int w, int h) { return POINT{w - 3, h / 2}; },
       [](int, int, POINT) { return Grey(5); }},
  };
}

// Opens a dialog, lets it paint as the user's screen does and checks what
// its drawn controls show; `prepare` runs first (a page chosen).
void ExpectDrawn(const char *name, std::function<int()> open, std::vector<Expected> expected,
                 std::function<void(HWND)> prepare = nullptr) {
  SCOPED_TRACE(name);
  std::string missing = "the dialog did not come up";
  dialog_driver::Run(
      [&](HWND dialog) {
        if (prepare) prepare(dialog);
        missing = WaitForPicture(dialog, expected);
        SavePicture(dialog, name);
        dialog_driver::Press(dialog, IDCANCEL);
      },
      open);
  EXPECT_EQ("", missing) << "what the user sees of the dialog is not its picture";
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    snprintf(folder_, sizeof folder_, "%s\\", dir_.path().c_str());
  }
  TempDir dir_;
  char folder_[MAX_PATH];
};

TEST_F(ScreenTest, ToneEditorsShowGraphCurveAndBarsOnTheirFirstPaint) {
  struct Case {
    const char *name;
    int (*dialog)(HWND, char *);
    COLORREF lastChannel;  // the channel drawn last lies over the others
  };
  const Case cases[] = {
      {"bkc", jPFToneBkcCurveDlg, RGB(0, 0, 0)},
      {"tnc", jPFToneCmykToneCurveDlg, RGB(0, 0, 0)},
      {"dcc", jPFToneDccDlg, RGB(200, 0, 0)},
  };
  for (const Case &c : cases) {
    std::vector<Expected> expected = GraphPoints(IDC_TONE_GRAPH, IDC_TONE_XBAR, IDC_TONE_YBAR, Grey(255));
    expected.push_back(ToneCurvePoint(c.lastChannel));
    char path[MAX_PATH];
    strcpy(path, folder_);
    ExpectDrawn(c.name, [&] { return c.dialog(NULL, path); }, expected);
  }
}

TEST_F(ScreenTest, ProfileEditorShowsItsTonePageAndColourPageOnTheirFirstPaint) {
  std::vector<Expected> tone = GraphPoints(IDC_TONE_GRAPH, IDC_TONE_XBAR, IDC_TONE_YBAR, Grey(250));
  tone.push_back(ToneCurvePoint(RGB(0, 0, 0)));
  char path[MAX_PATH];
  strcpy(path, folder_);
  ExpectDrawn("profile_tone", [&] { return jPFCmykProfileDlg(NULL, path); }, tone);

  std::vector<Expected> cube = HuePoints(IDC_CUBE_FIELD);
  for (const Expected &e : BlackStripPoints(IDC_CUBE_BLACK)) cube.push_back(e);
  strcpy(path, folder_);
  ExpectDrawn("profile_cube", [&] { return jPFCmykProfileDlg(NULL, path); }, cube, [](HWND dialog) {
    HWND tabs = GetDlgItem(dialog, IDC_PF_TABS);
    TabCtrl_SetCurSel(tabs, 1);
    NMHDR head = {tabs, IDC_PF_TABS, (UINT)TCN_SELCHANGE};
    SendMessageA(dialog, WM_NOTIFY, IDC_PF_TABS, (LPARAM)&head);
  });
}

TEST_F(ScreenTest, CalibrationEditorShowsGraphCurvesAndBarsOnItsFirstPaint) {
  CalibCurveSet *set = jPFCalibCreateCurve(4, 100, 100);
  ASSERT_NE(nullptr, set);
  strcpy(set->description, "Printer");
  const COLORREF colours[4] = {RGB(0, 160, 160), RGB(200, 0, 200), RGB(170, 170, 0), RGB(0, 0, 0)};
  for (int ch = 0; ch < 4; ++ch) {
    set->channels[ch].colour = colours[ch];
    jPFCalibSetToneValue(set, ch, 50.0f, 40.0f + 5 * ch);
  }
  std::vector<Expected> expected = GraphPoints(IDC_CAL_GRAPH, IDC_CAL_XBAR, IDC_CAL_YBAR, Grey(255));
  // The black channel's control point at (50, 55), drawn last.
  expected.push_back({IDC_CAL_GRAPH, "control point (50, 55)",
                      [](int w, int h) {
                        return POINT{(int)(50.0f * (w - 23) / 100 + 10), (int)((h - 23) - 55.0f * (h - 23) / 100 + 10)};
                      },
                      [](int, int, POINT) { return RGB(0, 0, 0); }});
  ExpectDrawn("calib", [&] { return jPFCalibEditCurveDlg(NULL, set); }, expected);
  jPFCalibReleaseCurve(set);
}

TEST_F(ScreenTest, ColourPickShowsFieldStripsAndSwatchOnItsFirstPaint) {
  // C 0x20, M 0xA0, Y 0x40, K 0x10: the swatch shows 255 - K - C, ...
  std::vector<Expected> expected = HuePoints(IDC_PICK_HUE);
  for (const Expected &e : BlackStripPoints(IDC_PICK_BLACK)) expected.push_back(e);
  expected.push_back({IDC_PICK_LIGHT, "lightness strip, top", [](int w, int) { return POINT{w / 2, 0}; },
                      [](int, int, POINT) { return Grey(255); }});
  expected.push_back({IDC_PICK_LIGHT, "lightness strip, bottom", [](int w, int h) { return POINT{w / 2, h - 3}; },
                      [](int, int, POINT) { return Grey(0); }});
  expected.push_back({IDC_PICK_SWATCH, "swatch", [](int w, int h) { return POINT{w / 2, h / 2}; },
                      [](int, int, POINT) { return RGB(207, 79, 175); }});
  ExpectDrawn("pick", [] { return (int)jColorPickDlg(NULL, 0x20A04010u); }, expected);
}

TEST_F(ScreenTest, DeviceLinkDialogShowsThePaperColourOnItsFirstPaint) {
  LinkBuildParams p;
  ASSERT_EQ(1, jCmsInitCms(&p));
  p.paperMode = 2;
  p.paperColor[0] = 40, p.paperColor[2] = 60;
  std::vector<Expected> expected = {{IDC_LINK_SWATCH, "paper colour", [](int w, int h) { return POINT{w / 2, h / 2}; },
                                     [](int, int, POINT) { return RGB(215, 255, 195); }}};
  ExpectDrawn("link", [&] { return jCmsDeviceLinkDlg(NULL, &p); }, expected);
}

}  // namespace
