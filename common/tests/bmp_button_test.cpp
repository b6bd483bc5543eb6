/*
 * Exercises a bitmap button: its creation, the window region left by the mask colour, its states,
 * mouse handling, image ownership and the cutting of pictures. The main fixture gives each look
 * its own colour, so one pixel printed into a memory canvas tells which image the button shows.
 * Mouse messages are sent straight to the button, while the parent's procedure records what comes
 * back in the global gLog, which SetUp clears. Tests wait or pump messages before they judge that
 * log. A derived fixture loads the images from resources to check that the button frees them.
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "bmp_button.h"
#include "dib_section.h"
#include "scoped_handle.h"
#include "suite_testing.h"

namespace {

const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kNavy = RGB(0, 0, 128);
const COLORREF kGray = RGB(128, 128, 128);
const UINT kId = 4711;

// Turns a COLORREF into a pixel of a 32-bit bitmap, where blue is the low byte: kNavy is 0x800000
// as a COLORREF and 0x000080 as a pixel.
uint32_t Bgrx(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// A 32-bit picture of one colour with some pixels of another.
HBITMAP Picture(int width, int height, COLORREF fill, std::vector<POINT> spots = {}, COLORREF spot = kYellow) {
  uint32_t *bits = nullptr;
  HBITMAP bitmap = CreateDib32(NULL, width, height, &bits);
  if (!bitmap) return NULL;
  for (int i = 0; i < width * height; ++i) bits[i] = Bgrx(fill);
  // Spots are not checked against the size and must lie inside the picture. In a 6x4 picture the
  // spot (5, 3) is index 3 * 6 + 5 = 23, the last pixel.
  for (POINT p : spots) bits[p.y * width + p.x] = Bgrx(spot);
  return bitmap;
}

// The count covers the whole process, so it only means something as a difference between two
// moments of a test.
int GdiObjects() { return (int)GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

// The parent: records the commands and forwarded mouse moves it gets.
struct ParentLog {
  // The wParam and lParam of each WM_COMMAND, in the order of arrival.
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  int mouseMoves = 0;
  int ncMouseMoves = 0;
} gLog;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gLog.commands.push_back({wParam, lParam});
  if (message == WM_MOUSEMOVE) ++gLog.mouseMoves;
  if (message == WM_NCMOUSEMOVE) ++gLog.ncMouseMoves;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Counts the paints of a button, then hands each message on.
int gPaints = 0;
// CountingProc calls through this pointer, so it has to be set before the next message reaches a
// button that was given CountingProc.
WNDPROC gButtonProc = nullptr;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) ++gPaints;
  return CallWindowProcA(gButtonProc, window, message, wParam, lParam);
}

// Drains this thread's queue.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

class BmpButton : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "BmpButtonTestParent";
    // From the second test in a process on, this fails because the class exists already. The
    // window is then made from the first registration, so the result is not looked at.
    RegisterClassA(&wc);
    parent_ = CreateWindowExA(0, wc.lpszClassName, "parent", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 200, 120, NULL, NULL,
                              wc.hInstance, NULL);
    ASSERT_TRUE(parent_);
    // A child counts as visible only while its parent is, and the repaint test needs real paints,
    // so the parent is shown, without taking the focus.
    ShowWindow(parent_, SW_SHOWNOACTIVATE);
    // Cleared after the window is made and shown, so messages from that do not count.
    gLog = ParentLog();
    // In slot order: normal red, hover green, pressed navy, disabled gray. Each has yellow pixels
    // in two opposite corners, which the default mask colour of Make turns into holes.
    for (COLORREF c : {kRed, kGreen, kNavy, kGray}) looks_.emplace_back(Picture(6, 4, c, {{0, 0}, {5, 3}}));
  }
  void TearDown() override {
    // This takes down any button a failed test left behind. The pictures in looks_ go later, with
    // the fixture, so no button outlives them.
    if (parent_) DestroyWindow(parent_);
    // Empties the queue, so nothing left over from this test is dispatched in the next one.
    Pump();
  }
  HWND Make(DWORD maskWord = kYellow, DWORD options = 0) {
    return BmpButtonCreate(parent_, kId, 10, 20, looks_[0].get(), looks_[1].get(), looks_[2].get(),
                           looks_[3].get(), maskWord, options);
  }
  // The colour the button draws at (x, y) of a memory canvas.
  static COLORREF Drawn(HWND button, int x = 2, int y = 2) {
    // White is the colour of none of the looks, so a white result means that the button painted
    // nothing there. The default point (2, 2) is clear of the yellow corners.
    MemoryCanvas canvas(6, 4, RGB(255, 255, 255));
    SendMessageA(button, WM_PRINTCLIENT, (WPARAM)canvas.dc(), PRF_CLIENT);
    return canvas.At(x, y);
  }
  // "x,y widthxheight" of the button in the parent's client area.
  std::string PlaceInParent(HWND button) const {
    RECT r;
    GetWindowRect(button, &r);
    // The rectangle is passed as two points, its top-left and bottom-right corners.
    MapWindowPoints(NULL, parent_, (POINT *)&r, 2);
    char text[64];
    wsprintfA(text, "%d,%d %dx%d", (int)r.left, (int)r.top, (int)(r.right - r.left), (int)(r.bottom - r.top));
    return text;
  }
  static bool InRegion(HWND button, int x, int y) {
    // GetWindowRgn copies into a region that must exist already, so an empty one is made first. A
    // window without a region gives ERROR and is reported as false, not as covering everything.
    ScopedGdi<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
    if (GetWindowRgn(button, rgn.get()) == ERROR) return false;
    return PtInRegion(rgn.get(), x, y) != 0;
  }

  HWND parent_ = NULL;
  // The index is the button's image slot, 0 for normal to 3 for disabled. The fixture owns these
  // bitmaps, not the button.
  std::vector<ScopedGdi<HBITMAP>> looks_;
};

TEST_F(BmpButton, CreatesWithFourImagesAtItsSize) {
  HWND button = Make();
  ASSERT_TRUE(button);
  EXPECT_EQ(parent_, GetParent(button));
  EXPECT_EQ((LONG_PTR)kId, GetWindowLongPtrA(button, GWLP_ID));
  EXPECT_TRUE(IsWindowVisible(button));
  EXPECT_EQ("10,20 6x4", PlaceInParent(button));
  // The button keeps its state in a window property; the test reads it there to see fields that
  // have no getter.
  const BmpButtonState *s = (const BmpButtonState *)GetPropA(button, BMPBTN_DATA_PROP);
  ASSERT_TRUE(s);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(looks_[i].get(), s->images[i]) << i;
  EXPECT_EQ(kYellow, s->maskColor);
  // The images came in as handles, so the button must not free them; the loop after the
  // destruction checks that it did not.
  EXPECT_EQ(0, s->ownsImages);
  EXPECT_EQ(kRed, Drawn(button));
  EXPECT_EQ(BMPBTN_NORMAL, BmpButtonGetState(button));
  EXPECT_EQ(1, BmpButtonDestroy(button));
  EXPECT_FALSE(IsWindow(button));
  // The caller's images stay.
  for (auto &look : looks_) EXPECT_EQ((DWORD)OBJ_BITMAP, GetObjectType(look.get()));
}

TEST_F(BmpButton, RegionLeavesOutTheMaskColour) {
  // Mask pixels in the first column, inside a row and in the bottom-right
  // corner: the bottom row is scanned too.
  ScopedGdi<HBITMAP> picture(Picture(6, 4, kRed, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {3, 1}, {5, 3}}));
  struct Case {
    DWORD maskWord;
    COLORREF leftOut;
  } cases[] = {
      {kYellow, kYellow},
      {BMPBTN_MASK_TOPLEFT | 0x123456, kYellow},  // the top-left pixel's colour wins
      {kRed, kRed},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.maskWord);
    // Only the normal image is given; the region has to come from it alone.
    HWND button = BmpButtonCreate(parent_, kId, 0, 0, picture.get(), NULL, NULL, NULL, c.maskWord, 0);
    ASSERT_TRUE(button);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        bool yellow = x == 0 || (x == 3 && y == 1) || (x == 5 && y == 3);
        // With yellow left out, the region is exactly the red pixels; with red left out, it is the
        // yellow ones.
        bool expected = c.leftOut == kYellow ? !yellow : yellow;
        EXPECT_EQ(expected, InRegion(button, x, y)) << x << "," << y;
      }
    // The picture is 6x4, so (6, 0) and (0, 4) are the first points beyond its right and bottom
    // edges.
    EXPECT_FALSE(InRegion(button, 6, 0));
    EXPECT_FALSE(InRegion(button, 0, 4));
    BmpButtonDestroy(button);
  }
}

TEST_F(BmpButton, MaskColourAndNormalImageRemakeTheRegion) {
  HWND button = Make();
  ASSERT_TRUE(button);
  EXPECT_FALSE(InRegion(button, 0, 0));
  EXPECT_TRUE(InRegion(button, 1, 0));
  // A mask colour that is nowhere: the whole picture.
  EXPECT_EQ(1, BmpButtonSetMaskColor(button, 0xFF000000 | RGB(1, 2, 3)));
  // The high byte of the value passed in is dropped: 0xFF030201 is kept as 0x030201.
  EXPECT_EQ(RGB(1, 2, 3), ((const BmpButtonState *)GetPropA(button, BMPBTN_DATA_PROP))->maskColor);
  EXPECT_TRUE(InRegion(button, 0, 0));
  // A picture of the mask colour only: an empty region.
  ScopedGdi<HBITMAP> blank(Picture(3, 2, RGB(1, 2, 3)));
  EXPECT_EQ(1, BmpButtonSetImage(button, BMPBTN_IMAGE_NORMAL, blank.get()));
  ScopedGdi<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
  // NULLREGION is an empty region, unlike ERROR, which would mean that the window has none.
  EXPECT_EQ(NULLREGION, GetWindowRgn(button, rgn.get()));
  // A larger normal image after a move: the new size at the new place.
  MoveWindow(button, 30, 40, 6, 4, TRUE);
  ScopedGdi<HBITMAP> large(Picture(9, 7, kRed));
  EXPECT_EQ(1, BmpButtonSetImage(button, BMPBTN_IMAGE_NORMAL, large.get()));
  // The size follows the new picture, while the place stays where MoveWindow put the button, not
  // where it was created.
  EXPECT_EQ("30,40 9x7", PlaceInParent(button));
  // The last pixel of the 9x7 picture; it is in the region only if that was remade for the new
  // size.
  EXPECT_TRUE(InRegion(button, 8, 6));
  BmpButtonDestroy(button);
}

TEST_F(BmpButton, RefusesWhatIsNotABitmap) {
  HWND button = Make();
  ASSERT_TRUE(button);
  ScopedGdi<HBRUSH> brush(CreateSolidBrush(kRed));
  // Slot 0 refuses a missing or foreign image and keeps its own.
  EXPECT_EQ(0, BmpButtonSetImage(button, 0, NULL));
  // The brush is a valid GDI object of the wrong type, so a check for NULL alone would let it
  // through.
  EXPECT_EQ(0, BmpButtonSetImage(button, 0, (HBITMAP)brush.get()));
  // The slots run from 0 to 3; 4 and -1 are the nearest values outside.
  EXPECT_EQ(0, BmpButtonSetImage(button, 4, looks_[1].get()));
  EXPECT_EQ(0, BmpButtonSetImage(button, -1, looks_[1].get()));
  const BmpButtonState *s = (const BmpButtonState *)GetPropA(button, BMPBTN_DATA_PROP);
  EXPECT_EQ(looks_[0].get(), s->images[0]);
  // The corner is still a hole, so the refused calls left the region alone too.
  EXPECT_FALSE(InRegion(button, 0, 0));
  EXPECT_TRUE(InRegion(button, 1, 0));
  // An empty hover slot paints nothing.
  EXPECT_EQ(1, BmpButtonSetImage(button, BMPBTN_IMAGE_HOVER, NULL));
  // The move brings up the hover look, whose slot is now empty, so the canvas keeps its white.
  SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(RGB(255, 255, 255), Drawn(button));
  BmpButtonDestroy(button);

  // Creation refuses a missing parent or normal image.
  EXPECT_EQ(NULL, BmpButtonCreate(NULL, kId, 0, 0, looks_[0].get(), NULL, NULL, NULL, 0, 0));
  EXPECT_EQ(NULL, BmpButtonCreate((HWND)(LONG_PTR)0x1234, kId, 0, 0, looks_[0].get(), NULL, NULL, NULL, 0, 0));
  EXPECT_EQ(NULL, BmpButtonCreate(parent_, kId, 0, 0, NULL, NULL, NULL, NULL, 0, 0));
  EXPECT_EQ(NULL, BmpButtonCreate(parent_, kId, 0, 0, (HBITMAP)brush.get(), NULL, NULL, NULL, 0, 0));
  // The refused calls must not leave a half-made child window in the parent.
  EXPECT_EQ(NULL, GetWindow(parent_, GW_CHILD));
}

// Covers both no window and a window that is not a button. The state calls answer -1 and the
// setters 0, while the destroy call answers 1 although it does nothing.
TEST_F(BmpButton, CallsOnOtherWindowsChangeNothing) {
  for (HWND window : {(HWND)NULL, parent_}) {
    SCOPED_TRACE(window == NULL ? "NULL" : "parent");
    EXPECT_EQ(-1, BmpButtonGetState(window));
    EXPECT_EQ(-1, BmpButtonSetState(window, 2, 1));
    EXPECT_EQ(0, BmpButtonSetImage(window, 0, looks_[0].get()));
    EXPECT_EQ(0, BmpButtonSetMaskColor(window, kRed));
    EXPECT_EQ(1, BmpButtonDestroy(window));
  }
  EXPECT_TRUE(IsWindow(parent_));  // not a button: not destroyed
}

TEST_F(BmpButton, StateGetSetRepaints) {
  HWND button = Make();
  ASSERT_TRUE(button);
  gButtonProc = (WNDPROC)SetWindowLongPtrA(button, GWLP_WNDPROC, (LONG_PTR)CountingProc);
  ASSERT_TRUE(gButtonProc);
  // Paints still due from the creation are let through first, so that the count below belongs to
  // the state change.
  Pump();
  gPaints = 0;
  // The call returns the state before the change, here still normal, and a last argument of 1 asks
  // for the repaint.
  EXPECT_EQ(BMPBTN_NORMAL, BmpButtonSetState(button, BMPBTN_LATCHED, 1));
  EXPECT_GE(gPaints, 1);  // at once, before any message is pumped
  EXPECT_EQ(BMPBTN_LATCHED, BmpButtonGetState(button));
  EXPECT_EQ(kNavy, Drawn(button));  // latched shows the pressed image
  gPaints = 0;
  // A state outside the valid range makes the call a plain query: it returns the current state and
  // changes nothing.
  EXPECT_EQ(BMPBTN_LATCHED, BmpButtonSetState(button, -1, 0));  // keeps it
  EXPECT_EQ(BMPBTN_LATCHED, BmpButtonSetState(button, 7, 0));   // out of range: keeps it
  EXPECT_EQ(BMPBTN_LATCHED, BmpButtonGetState(button));
  EXPECT_EQ(0, gPaints);
  struct Case {
    int state;
    COLORREF drawn;
  } cases[] = {{BMPBTN_NORMAL, kRed}, {BMPBTN_PRESSED, kNavy}, {BMPBTN_LATCHED, kNavy}, {BMPBTN_DISABLED, kGray}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.state);
    // Pressed and latched share the pressed image, so the colour alone cannot tell them apart; the
    // state is checked as well.
    BmpButtonSetState(button, c.state, 1);
    EXPECT_EQ(c.state, BmpButtonGetState(button));
    EXPECT_EQ(c.drawn, Drawn(button));
  }
  BmpButtonDestroy(button);
}

TEST_F(BmpButton, HoverPressAndClick) {
  HWND button = Make();
  ASSERT_TRUE(button);
  SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  // The hover look is not a state of its own: after the click BmpButtonGetState gives normal,
  // although the pointer is still over the button.
  EXPECT_EQ(kGreen, Drawn(button));  // hover look
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(BMPBTN_PRESSED, BmpButtonGetState(button));
  EXPECT_EQ(kNavy, Drawn(button));
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(BMPBTN_NORMAL, BmpButtonGetState(button));
  // The command need not be there when the button-up message returns, so the test pumps messages
  // until it arrives.
  ASSERT_TRUE(WaitFor([] { return !gLog.commands.empty(); }));
  EXPECT_EQ((WPARAM)kId, gLog.commands[0].first);
  // The lParam is 0, whereas the standard controls put their window handle there.
  EXPECT_EQ(0, gLog.commands[0].second);
  SendMessageA(button, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(kRed, Drawn(button));
  EXPECT_EQ(0, gLog.mouseMoves);  // not forwarded without the option
  // Lets any further command through, so that the count below shows one click giving exactly one.
  Pump();
  EXPECT_EQ(1u, gLog.commands.size());
  BmpButtonDestroy(button);
}

TEST_F(BmpButton, LeavingWhilePressedIsNoClick) {
  HWND button = Make();
  ASSERT_TRUE(button);
  SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  // Leaving ends the press, so the release that follows has nothing to complete.
  SendMessageA(button, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(BMPBTN_NORMAL, BmpButtonGetState(button));
  EXPECT_EQ(kRed, Drawn(button));
  // The point (50, 50) lies outside the 6x4 button, as when the pointer is let go elsewhere.
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
  // A command still waiting in the queue would not be in the log yet, so the queue is drained
  // before the log is said to be empty.
  Pump();
  EXPECT_TRUE(gLog.commands.empty());
  BmpButtonDestroy(button);
}

TEST_F(BmpButton, LatchedClickIsReportedAndStays) {
  HWND button = Make();
  ASSERT_TRUE(button);
  // Set without a repaint; only the state matters to this test.
  BmpButtonSetState(button, BMPBTN_LATCHED, 0);
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  ASSERT_TRUE(WaitFor([] { return !gLog.commands.empty(); }));
  EXPECT_EQ((WPARAM)kId, gLog.commands[0].first);
  // An ordinary press ends in the normal state; a latched button reports the click but is not
  // released by it.
  EXPECT_EQ(BMPBTN_LATCHED, BmpButtonGetState(button));
  BmpButtonDestroy(button);
}

TEST_F(BmpButton, DisabledShowsItsLookAndIgnoresClicks) {
  HWND button = Make();
  ASSERT_TRUE(button);
  BmpButtonSetState(button, BMPBTN_DISABLED, 1);
  EXPECT_EQ(kGray, Drawn(button));
  SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  // The move must not bring up the hover look while the button is disabled.
  EXPECT_EQ(kGray, Drawn(button));
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(BMPBTN_DISABLED, BmpButtonGetState(button));
  Pump();
  EXPECT_TRUE(gLog.commands.empty());
  BmpButtonDestroy(button);
}

TEST_F(BmpButton, ForwardsMouseMovesToTheParent) {
  HWND button = Make(kYellow, BMPBTN_FORWARD_MOUSE);
  ASSERT_TRUE(button);
  SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(3, 2));
  SendMessageA(button, WM_MOUSELEAVE, 0, 0);
  // Two moves were sent, and the leaving is passed on as a WM_NCMOUSEMOVE. The counts are lower
  // bounds, since the visible parent can also get moves of the real pointer.
  EXPECT_TRUE(WaitFor([] { return gLog.mouseMoves >= 2 && gLog.ncMouseMoves >= 1; }));
  BmpButtonDestroy(button);
}

TEST(BmpButtonCut, CutsAndClipsToTheSource) {
  uint32_t *bits = nullptr;
  ScopedGdi<HBITMAP> source(CreateDib32(NULL, 6, 4, &bits));
  ASSERT_TRUE(source);
  // Each of the 24 pixels gets its own gray, from 0 to 230 in steps of 10, so a pixel taken from
  // the wrong place shows.
  for (int i = 0; i < 24; ++i) bits[i] = 0x010101u * (uint32_t)(i * 10);
  struct Case {
    int x, y, width, height;
    // The size expected after clipping: a cut of 100x100 from (2, 1) of the 6x4 source keeps 6 - 2
    // = 4 columns and 4 - 1 = 3 rows.
    int cutWidth, cutHeight;
  } cases[] = {
      {0, 0, 6, 4, 6, 4}, {2, 1, 3, 2, 3, 2}, {2, 1, 100, 100, 4, 3}, {5, 3, 1, 1, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    ScopedGdi<HBITMAP> cut(BmpButtonCutImage(source.get(), c.x, c.y, c.width, c.height));
    ASSERT_TRUE(cut);
    DIBSECTION ds;
    // GetObject fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns the
    // smaller size of a BITMAP.
    ASSERT_EQ((int)sizeof ds, GetObjectA(cut.get(), sizeof ds, &ds));  // a DIB section
    EXPECT_EQ(c.cutWidth, ds.dsBm.bmWidth);
    EXPECT_EQ(c.cutHeight, ds.dsBm.bmHeight);
    EXPECT_EQ(32, ds.dsBm.bmBitsPixel);
    EXPECT_EQ(1, ds.dsBm.bmPlanes);
    MemoryCanvas canvas(c.cutWidth, c.cutHeight);
    ScopedMemoryDC dc(CreateCompatibleDC(NULL));
    {
      ScopedSelect keep(dc.get(), cut.get());
      BitBlt(canvas.dc(), 0, 0, c.cutWidth, c.cutHeight, dc.get(), 0, 0, SRCCOPY);
    }
    for (int y = 0; y < c.cutHeight; ++y)
      for (int x = 0; x < c.cutWidth; ++x) {
        // The gray of the source pixel behind (x, y): for the cut at (2, 1), pixel (0, 0) is index
        // 1 * 6 + 2 = 8, so 80.
        int v = ((c.y + y) * 6 + c.x + x) * 10;
        EXPECT_EQ(RGB(v, v, v), canvas.At(x, y)) << x << "," << y;
      }
  }
}

TEST(BmpButtonCut, KeepsTheSourceDepth) {
  // A 1-bit device bitmap: white left half, black right half.
  const BYTE rows[4][2] = {{0xF0, 0}, {0xF0, 0}, {0xF0, 0}, {0xF0, 0}};
  // Rows of CreateBitmap are padded to 16 bits, hence two bytes for 8 pixels. 0xF0 sets the four
  // leftmost bits, which are white.
  ScopedGdi<HBITMAP> mono(CreateBitmap(8, 4, 1, 1, rows));
  ASSERT_TRUE(mono);
  // Takes columns 2 to 5, two on each side of the border, so the result is two white columns and
  // then two black ones.
  ScopedGdi<HBITMAP> cut(BmpButtonCutImage(mono.get(), 2, 1, 4, 2));
  ASSERT_TRUE(cut);
  DIBSECTION ds;
  ASSERT_EQ((int)sizeof ds, GetObjectA(cut.get(), sizeof ds, &ds));
  EXPECT_EQ(1, ds.dsBm.bmBitsPixel);
  EXPECT_EQ(4, ds.dsBm.bmWidth);
  // Red is neither of the two colours of the picture, so a pixel that was not copied would show.
  MemoryCanvas canvas(4, 2, kRed);
  ScopedMemoryDC dc(CreateCompatibleDC(NULL));
  {
    ScopedSelect keep(dc.get(), cut.get());
    BitBlt(canvas.dc(), 0, 0, 4, 2, dc.get(), 0, 0, SRCCOPY);
  }
  EXPECT_EQ(RGB(255, 255, 255), canvas.At(0, 0));
  EXPECT_EQ(RGB(255, 255, 255), canvas.At(1, 1));
  EXPECT_EQ(RGB(0, 0, 0), canvas.At(2, 0));
  EXPECT_EQ(RGB(0, 0, 0), canvas.At(3, 1));
}

TEST(BmpButtonCut, RefusesOutside) {
  uint32_t *bits = nullptr;
  ScopedGdi<HBITMAP> source(CreateDib32(NULL, 6, 4, &bits));
  ScopedGdi<HBRUSH> brush(CreateSolidBrush(kRed));
  // A corner outside the source is refused even when part of the rectangle would overlap it, as at
  // (-1, 0) with 2x2. Only a size reaching too far is clipped.
  struct Case {
    HBITMAP bitmap;
    int x, y, width, height;
  } cases[] = {
      {source.get(), 6, 0, 1, 1},  {source.get(), 0, 4, 1, 1}, {source.get(), -1, 0, 2, 2},
      {source.get(), 0, -1, 2, 2}, {source.get(), 0, 0, 0, 2}, {source.get(), 0, 0, 2, -1},
      {NULL, 0, 0, 1, 1},          {(HBITMAP)brush.get(), 0, 0, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    EXPECT_EQ(NULL, BmpButtonCutImage(c.bitmap, c.x, c.y, c.width, c.height));
  }
}

class BmpButtonOwned : public BmpButton {
 protected:
  HWND MakeFromResources(const char *disabled = "LOOK_DISABLED") {
    // With BMPBTN_FROM_RESOURCES the image arguments carry resource names instead of handles,
    // hence the casts from strings.
    return BmpButtonCreate(parent_, kId, 0, 0, (HBITMAP) "LOOK_NORMAL", (HBITMAP) "LOOK_HOVER",
                           (HBITMAP) "LOOK_PRESSED", (HBITMAP)disabled,
                           BMPBTN_FROM_RESOURCES | BMPBTN_MASK_TOPLEFT, 0);
  }
  std::vector<HBITMAP> Images(HWND button) {
    const BmpButtonState *s = (const BmpButtonState *)GetPropA(button, BMPBTN_DATA_PROP);
    // A copy of the handles, so that they can still be checked after the button and its state are
    // gone.
    return s ? std::vector<HBITMAP>(s->images, s->images + 4) : std::vector<HBITMAP>();
  }
};

TEST_F(BmpButtonOwned, DestroyFreesTheImagesItLoaded) {
  int before = GdiObjects();
  HWND button = MakeFromResources();
  ASSERT_TRUE(button);
  std::vector<HBITMAP> images = Images(button);
  ASSERT_EQ(4u, images.size());
  for (HBITMAP image : images) EXPECT_EQ((DWORD)OBJ_BITMAP, GetObjectType(image));
  EXPECT_EQ(1, ((const BmpButtonState *)GetPropA(button, BMPBTN_DATA_PROP))->ownsImages);
  // The top-left (yellow) pixel is the mask colour.
  EXPECT_FALSE(InRegion(button, 0, 0));
  EXPECT_TRUE(InRegion(button, 1, 0));
  EXPECT_TRUE(InRegion(button, 3, 2));
  EXPECT_EQ(kRed, Drawn(button, 1, 1));
  if (before) {  // 0 where the system does not count
    // Four images at the least; the button may hold other GDI objects, such as its region, so the
    // count is no exact match.
    EXPECT_GE(GdiObjects(), before + 4);
  }
  // An image of the caller's set later stays the caller's.
  EXPECT_EQ(1, BmpButtonSetImage(button, BMPBTN_IMAGE_HOVER, looks_[1].get()));
  EXPECT_EQ(1, BmpButtonDestroy(button));
  EXPECT_FALSE(IsWindow(button));
  // GetObjectType gives 0 for a handle that no longer names an object.
  for (HBITMAP image : images) EXPECT_EQ(0u, GetObjectType(image));
  EXPECT_EQ((DWORD)OBJ_BITMAP, GetObjectType(looks_[1].get()));
  if (before) {  // 0 where the system does not count
    EXPECT_EQ(before, GdiObjects());
  }
}

TEST_F(BmpButtonOwned, ParentTakingItDownFreesThemToo) {
  int before = GdiObjects();
  HWND button = MakeFromResources();
  ASSERT_TRUE(button);
  std::vector<HBITMAP> images = Images(button);
  // The button goes down here as a child, without BmpButtonDestroy, so the freeing has to hang on
  // the window's own destruction.
  DestroyWindow(parent_);
  // Keeps TearDown from destroying the parent a second time.
  parent_ = NULL;
  for (HBITMAP image : images) EXPECT_EQ(0u, GetObjectType(image));
  if (before) {  // 0 where the system does not count
    EXPECT_EQ(before, GdiObjects());
  }
}

TEST_F(BmpButtonOwned, MissingResourceLeavesNothingBehind) {
  int before = GdiObjects();
  // The other three names do exist, so whatever was loaded of them has to be freed when the
  // creation gives up.
  EXPECT_EQ(NULL, MakeFromResources("NO_SUCH_LOOK"));
  EXPECT_EQ(NULL, GetWindow(parent_, GW_CHILD));
  if (before) {  // 0 where the system does not count
    EXPECT_EQ(before, GdiObjects());
  }
}

}  // namespace
