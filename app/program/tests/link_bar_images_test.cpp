// The web-link bar with the program's own bitmaps NETLINK and NETLINK_HOT:
// one 14 x 14 image in each list, its black background left out.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "net_link_bar.h"
#include "suite_testing.h"

namespace {

// The list's image drawn on white with its mask.
void DrawOnWhite(HIMAGELIST list, MemoryCanvas *canvas) {
  canvas->Fill(RGB(255, 255, 255));
  ImageList_Draw(list, 0, canvas->dc(), 0, 0, ILD_TRANSPARENT);
}

TEST(LinkBarImages, NormalAndHotGlobesWithoutTheirBlackGround) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "Net.add", "Home,http://localhost/\r\n"));
  HWND menuBar = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 800, 24, NULL, NULL, GetModuleHandleA(NULL), NULL);
  ASSERT_TRUE(menuBar);
  HWND bar = NetLinkBarCreate(menuBar, (dir / "Net.add").c_str());
  ASSERT_TRUE(bar);
  EXPECT_TRUE(WaitFor([&] {
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    return NetLinkBarGetLink(bar, 0, NULL) == 1;
  }));
  HWND toolbar = GetDlgItem(bar, IDC_NETLINK_TOOLBAR);
  HIMAGELIST normal = (HIMAGELIST)SendMessageA(toolbar, TB_GETIMAGELIST, 0, 0);
  HIMAGELIST hot = (HIMAGELIST)SendMessageA(toolbar, TB_GETHOTIMAGELIST, 0, 0);
  ASSERT_TRUE(normal && hot);
  MemoryCanvas a(14, 14), b(14, 14);
  for (HIMAGELIST list : {normal, hot}) {
    EXPECT_EQ(1, ImageList_GetImageCount(list));
    int w = 0, h = 0;
    ImageList_GetIconSize(list, &w, &h);
    EXPECT_EQ(14, w);
    EXPECT_EQ(14, h);
  }
  DrawOnWhite(normal, &a);
  DrawOnWhite(hot, &b);
  for (const MemoryCanvas *c : {&a, &b}) {
    // The corners are the ground, left out; the globe covers the middle.
    for (POINT p : {POINT{0, 0}, POINT{13, 0}, POINT{0, 13}, POINT{13, 13}})
      EXPECT_EQ(RGB(255, 255, 255), c->At(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_LT(c->Count(RGB(255, 255, 255)), 14 * 14 / 3);
    EXPECT_EQ(0, c->Count(RGB(0, 0, 0)));
  }
  EXPECT_FALSE(a.SameAs(b));
  DestroyWindow(bar);
  DestroyWindow(menuBar);
}

}  // namespace
