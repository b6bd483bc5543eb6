// A layout canvas in a shown host window that records what the canvas
// reports, with model-to-pixel helpers for posting mouse messages.
#ifndef CANVAS_FIXTURE_H
#define CANVAS_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "host_window.h"
#include "nest_canvas.h"
#include "suite_testing.h"

// Puts a new canvas into a visible host window for each test and collects what it reports in a
// list the test can read. Input is posted as mouse messages, and the reports reach the host's
// window procedure while the test waits for them. Model points become pixels through the scope
// rectangle last read by Paint, so a test paints after changing the view and before it posts.
struct Report {
  UINT message;
  LPARAM lParam;
  int record;
};

class CanvasTest : public ::testing::Test {
 protected:
  // Static because a window procedure has no fixture to reach; one vector serves all tests, so
  // SetUp empties it.
  static std::vector<Report> &Reports() {
    static std::vector<Report> reports;
    return reports;
  }
  static LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == NWM_CANVAS_CHANGED || m == NWM_SELECTION_CHANGED) {
      // The undo flag is read while the canvas is still reporting, since it can be back at 0 when
      // the test looks.
      Reports().push_back({m, lp, CanvasUndoFlagGet()});
      return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
  }

  // Model (0, 0) is the sheet's top-left; 2 pixels a millimetre.
  static constexpr float kScale = 2;
  static constexpr float kStartX = -20, kStartY = -320;

  void SetUp() override {
    Reports().clear();
    // Counted before the windows exist, so that the comparison in TearDown covers the canvas's
    // whole life.
    blocks_ = LiveMemBlocks();
    host_ = CreateHostWindow("NestCanvasHost", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 800, HostProc, "host");
    ASSERT_NE(host_, nullptr);
    canvas_ = CanvasCreate(0, WS_CHILD | WS_VISIBLE, host_, 100, GetModuleHandleA(NULL), NULL);
    ASSERT_NE(canvas_, nullptr);
    MoveWindow(canvas_, 0, 0, 560, 720, TRUE);
    jPreviewSetDomain(canvas_, 0, -297, 210, 0);
    jPreviewSetScope(canvas_, kStartX, kStartY, kScale, kScale);
    CanvasWorkAreaSet(canvas_, 0, -297, 210, 0);
    // Guides the staged settings file may hold from another test go.
    jPreviewClearXGuide(canvas_);
    jPreviewClearYGuide(canvas_);
    Paint();
  }
  void TearDown() override {
    if (canvas_) CanvasDestroy(canvas_);
    if (host_) DestroyWindow(host_);
    for (HBITMAP b : bitmaps_) DeleteObject(b);
    EXPECT_EQ(LiveMemBlocks(), blocks_) << "blocks left by the canvas";
  }

  void Paint() {
    InvalidateRect(canvas_, NULL, FALSE);
    UpdateWindow(canvas_);
    jPreviewGetScopingRect(canvas_, &scope_);
  }

  // An upright bitmap on the model box (x, y)-(x + w, y + h), y up.
  int Add(float x, float y, float w, float h) {
    HBITMAP b = CreateBitmap(4, 4, 1, 32, NULL);
    bitmaps_.push_back(b);
    BitmapAlign a = {};
    // Add(20, -100, 80, 60) gives top left (20, -40), top right (100, -40) and bottom left (20,
    // -100).
    a.p0x = x;
    a.p0y = y + h;
    a.p1x = x + w;
    a.p1y = y + h;
    a.p2x = x;
    a.p2y = y;
    a.repeatCount = 1;
    return jPreviewAppendBitmap(canvas_, b, &a);
  }
  BitmapAlign Align(int i) {
    BitmapAlign a = {};
    EXPECT_EQ(jPreviewGetBitmapAlign(canvas_, i, &a), 1);
    return a;
  }
  // The bounding box x0, y0, x1, y1 of a bitmap.
  std::vector<float> Box(int i) {
    BitmapAlign a = Align(i);
    // Three corners are enough while the sides lie along the axes, as after quarter turns and
    // mirroring.
    float xs[3] = {a.p0x, a.p1x, a.p2x}, ys[3] = {a.p0y, a.p1y, a.p2y};
    float x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
    for (int k = 1; k < 3; ++k) {
      x0 = xs[k] < x0 ? xs[k] : x0;
      x1 = xs[k] > x1 ? xs[k] : x1;
      y0 = ys[k] < y0 ? ys[k] : y0;
      y1 = ys[k] > y1 ? ys[k] : y1;
    }
    return {x0, y0, x1, y1};
  }

  LPARAM At(float x, float y) {
    int px = scope_.left + (int)lroundf((x - kStartX) * kScale);
    // Pixels count downwards, the model upwards: y -55 lies (-55 + 320) * 2 = 530 pixels above the
    // scope's bottom.
    int py = scope_.bottom - (int)lroundf((y - kStartY) * kScale);
    return MAKELPARAM(px, py);
  }
  void Post(UINT message, WPARAM keys, LPARAM where) { PostMessageA(canvas_, message, keys, where); }
  // Press, steps and release, each posted; waits for the release's report.
  void Drag(float x0, float y0, float x1, float y1, WPARAM keys = 0, int steps = 3) {
    size_t before = ChangeCount();
    Post(WM_LBUTTONDOWN, MK_LBUTTON | keys, At(x0, y0));
    for (int s = 1; s <= steps; ++s)
      Post(WM_MOUSEMOVE, MK_LBUTTON | keys, At(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps));
    Post(WM_LBUTTONUP, keys, At(x1, y1));
    // A failure here leaves only Drag; the calling test goes on.
    ASSERT_TRUE(WaitFor([&] { return ChangeCount() > before; }));
  }
  void Click(float x, float y, WPARAM keys = 0) { Drag(x, y, x, y, keys, 0); }
  size_t ChangeCount() {
    size_t n = 0;
    for (const Report &r : Reports()) n += r.message == NWM_CANVAS_CHANGED ? 1 : 0;
    return n;
  }
  // The pointer leads into the vector, so it holds only until the next report is added.
  const Report *LastChange() {
    for (size_t i = Reports().size(); i-- > 0;)
      if (Reports()[i].message == NWM_CANVAS_CHANGED) return &Reports()[i];
    return nullptr;
  }

  HWND host_ = NULL, canvas_ = NULL;
  unsigned long blocks_ = 0;
  RECT scope_ = {};
  std::vector<HBITMAP> bitmaps_;
};

#endif
