// The print dialog's preview on a real screen (Xvfb, Wine's X11 driver):
// what a person sees of an imposition without a thumbnail and of the
// vertical ruler's labels, read back from the screen after the dialog has
// painted itself. Run by the dorvask_screen_tests entry only.
#include "dorvask.h"
#include "device.h"
#include "glimpet.h"
#include "print_dialog_internal.h"
#include "preview_test_util.h"
#include "dialog_driver.h"
#include "dialog_layout.h"
#include "suite_testing.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <string>

namespace {

const COLORREF kSheet = RGB(0xEE, 0xEE, 0xEE), kBackground = RGB(0x66, 0x66, 0x66);

// An imposition of four 100 x 50 mm copies in a row on a 600 x 400 mm
// sheet: 10 mm margins and spacing.
Layout Imposition() {
  Layout l = NewLayout();
  PrintLayoutParam *p = l.get();
  p->TYPE = LAYOUT_PAGINATION;
  p->DISX = p->DISY = 10;
  p->OFS_LEFT = p->OFS_RIGHT = p->OFS_TOP = p->OFS_BOTTOM = 10;
  p->NUM = 4;
  return l;
}

// Lets the dialog paint itself as it does for a person; nothing is redrawn
// on purpose.
void LetItPaint() {
  WaitFor([] { return false; }, 600);
}

// The preview's client area as the screen shows it.
class Shown {
 public:
  explicit Shown(HWND preview) : preview_(preview) {
    GetClientRect(preview, &client_);
    canvas_.reset(new Canvas(client_.right, client_.bottom));
    POINT origin = {0, 0};
    ClientToScreen(preview, &origin);
    HDC screen = GetDC(NULL);
    BitBlt(canvas_->dc(), 0, 0, client_.right, client_.bottom, screen, origin.x, origin.y, SRCCOPY);
    ReleaseDC(NULL, screen);
  }
  // The pixel of a model point.
  COLORREF At(float x, float y) const {
    RECT r;
    float sx, sy, scx, scy;
    jPreviewGetScopingRect(preview_, &r);
    jPreviewGetScope(preview_, &sx, &sy, &scx, &scy);
    return canvas_->At(r.left + (int)lroundf((x - sx) * scx), r.bottom - (int)lroundf((y - sy) * scy));
  }
  const Canvas &canvas() const { return *canvas_; }

 private:
  HWND preview_;
  RECT client_;
  std::unique_ptr<Canvas> canvas_;
};

bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128; }

// Dark pixels of a text drawn whole, black on white, in the rulers' label
// font (the preview's: Tahoma, 12 pixels high).
int InkOf(const char *text) {
  Canvas canvas(100, 40);
  RECT all = {0, 0, 100, 40};
  FillRect(canvas.dc(), &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  HFONT font = CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  SetBkMode(canvas.dc(), TRANSPARENT);
  SetTextColor(canvas.dc(), RGB(0, 0, 0));
  TextOutA(canvas.dc(), 10, 10, text, (int)strlen(text));
  SelectObject(canvas.dc(), old);
  DeleteObject(font);
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) ink += Dark(canvas.At(x, y));
  return ink;
}

class PrintDialogScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = ProgramFolder() + "\\dorvask_test_plugins";
    ASSERT_EQ(2, jPdeviceGetDirMachineEx(folder.c_str(), machines_, 4));
    current_ = machines_[0];
  }
  int Run(const char *thumbnail, std::function<void(HWND)> script) {
    return dialog_driver::Run(std::move(script), [&] {
      return jDorvask(NULL, thumbnail, 17, 2, machines_, &current_, layout_.get());
    });
  }

  TempDir dir_;
  MachineEntry machines_[4] = {};
  MachineEntry current_ = {};
  Layout layout_ = Imposition();
};

TEST_F(PrintDialogScreenTest, ImpositionWithoutAThumbnailShowsEveryCopy) {
  const std::string missing = dir_ / "no such thumbnail.bmp";
  for (const char *thumbnail : {"", missing.c_str()}) {
    SCOPED_TRACE(std::string("thumbnail \"") + thumbnail + "\"");
    Run(thumbnail, [](HWND dialog) {
      LetItPaint();
      Shown shown(StateOf(dialog)->preview);
      EXPECT_EQ(kBackground, shown.At(300, 20)) << "above the sheet";
      // The copies lie at x 10 + 110 k .. 110 + 110 k, y -10 .. -60.
      for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        COLORREF c = shown.At(60.0f + 110 * k, -35);
        EXPECT_NE(kSheet, c) << "copy " << k << " is not shown";
        EXPECT_NE(kBackground, c);
        EXPECT_EQ(kSheet, shown.At(115.0f + 110 * k, -35)) << "the spacing after copy " << k;
      }
      EXPECT_EQ(kSheet, shown.At(60, -200)) << "below the copies";
      dialog_driver::Press(dialog, IDCANCEL);
    });
  }
}

// The sheet's bottom edge, fitted with the margin of 10 pixels, lies close
// to the ruler's end: its label "1m" is still shown whole.
TEST_F(PrintDialogScreenTest, VerticalRulerLabelAtTheRulersEndIsWhole) {
  layout_->SW = 300;
  layout_->SH = 1000;
  Run("", [](HWND dialog) {
    LetItPaint();
    HWND preview = StateOf(dialog)->preview;
    Shown shown(preview);
    RECT area;
    float sx, sy, scx, scy;
    ASSERT_TRUE(jPreviewGetScopingRect(preview, &area));
    ASSERT_TRUE(jPreviewGetScope(preview, &sx, &sy, &scx, &scy));
    ASSERT_GT(scy, 0.04f);
    ASSERT_LT(scy, 0.4f) << "a tick every 100 mm, a label every 1000 mm";
    // The vertical ruler: left of the area, as high as it.
    RECT ruler = {0, area.top, area.left, area.bottom};
    int tick = ruler.bottom - (int)((-1000.0f - sy) * scy);
    ASSERT_LT(ruler.bottom - tick, 14) << "the 1m tick lies near the ruler's end";
    ASSERT_GT(tick - 40, ruler.top);
    // The label's ink near its tick, ticks and border left out: the other
    // ticks lie more than 20 pixels away.
    int ink = 0;
    for (int y = tick - 20; y < ruler.bottom - 1; ++y) {
      if (y == tick) continue;
      for (int x = ruler.left + 1; x < ruler.right - 1; ++x) ink += Dark(shown.canvas().At(x, y));
    }
    int whole = InkOf("1m");
    ASSERT_GT(whole, 10);
    EXPECT_GE(ink, whole * 9 / 10) << "the label is cut: " << ink << " of " << whole << " pixels";
    EXPECT_LE(ink, whole * 11 / 10);
    dialog_driver::Press(dialog, IDCANCEL);
  });
}

}  // namespace
