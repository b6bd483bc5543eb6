// The web-link bar over a menu bar: its buttons from Net.add, its width,
// and a click that opens the link.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "dialog_driver.h"
#include "net_link_bar.h"
#include "views_fixture.h"

namespace {

class NetLinkBar : public ViewsFixture {
 protected:
  void SetUp() override {
    ViewsFixture::SetUp();
    menuBar = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1000, 24, main, NULL,
                            GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(menuBar);
  }
  // Writes the text to Net.add and creates the bar over it. The buttons need not be there when the
  // create call returns, so the helper pumps messages until Loaded accepts the bar; a test that
  // read them sooner could find none.
  HWND Bar(const std::string &text) {
    const std::string path = dir / "Net.add";
    EXPECT_TRUE(WriteBytes(path, text));
    HWND bar = NetLinkBarCreate(menuBar, path.c_str());
    EXPECT_TRUE(bar);
    EXPECT_TRUE(WaitFor([&] {
      dialog_driver::Pump();
      return Loaded(bar);
    }));
    return bar;
  }
  // The bar has filled its buttons (or found none).
  static bool Loaded(HWND bar) {
    HWND toolbar = GetDlgItem(bar, IDC_NETLINK_TOOLBAR);
    // A count of 0 ends the wait too, so an empty file does not run into the time limit. Only a
    // negative answer, or a toolbar that does not exist yet, means keep waiting.
    return toolbar && NetLinkBarGetLink(bar, 0, NULL) >= 0;
  }
  static std::string Caption(HWND bar, int i) {
    char text[128] = "";
    // The message takes a command identifier, not an index, hence IDM_NETLINK_FIRST + i. It
    // carries no buffer size, so text must be larger than the longest caption.
    SendMessageA(GetDlgItem(bar, IDC_NETLINK_TOOLBAR), TB_GETBUTTONTEXTA, IDM_NETLINK_FIRST + i, (LPARAM)text);
    return text;
  }
  static std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "Link " + std::to_string(i) + ",http://host/" + std::to_string(i) + "\r\n";
    return text;
  }
  HWND menuBar = NULL;
};

TEST_F(NetLinkBar, ShowsTheFirstTenLinks) {
  // Eleven lines still give ten buttons, which pins the limit from above; ten lines show that the
  // limit itself is allowed.
  struct Case {
    std::string text;
    int buttons;
  } cases[] = {{Lines(10), 10}, {Lines(11), 10}, {Lines(2), 2}, {"", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.buttons);
    HWND bar = Bar(c.text);
    HWND toolbar = GetDlgItem(bar, IDC_NETLINK_TOOLBAR);
    EXPECT_EQ(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0), c.buttons);
    EXPECT_EQ(NetLinkBarGetLink(bar, 0, NULL), c.buttons);
    if (c.buttons) {
      EXPECT_EQ(Caption(bar, 0), "Link 0");
      EXPECT_EQ(Caption(bar, c.buttons - 1), "Link " + std::to_string(c.buttons - 1));
      // The width covers every button.
      RECT first, last;
      SendMessageA(toolbar, TB_GETITEMRECT, 0, (LPARAM)&first);
      SendMessageA(toolbar, TB_GETITEMRECT, c.buttons - 1, (LPARAM)&last);
      EXPECT_EQ(SendMessageA(bar, WM_NETLINK_GETWIDTH, 0, 0), last.right - first.left);
    } else {
      EXPECT_EQ(SendMessageA(bar, WM_NETLINK_GETWIDTH, 0, 0), 0);
    }
    DestroyWindow(bar);
  }
}

TEST_F(NetLinkBar, MalformedLinesGiveButtonsThatDoNoHarm) {
  // Each of the four lines becomes a button: one with a caption only, one with an empty caption
  // for the comment, one whose 80 characters are cut to 63, and one empty on both sides of its
  // comma.
  HWND bar = Bar("no comma\r\n; comment only\r\n" + std::string(80, 'c') + ",http://x/\r\n,\r\n");
  EXPECT_EQ(NetLinkBarGetLink(bar, 0, NULL), 4);
  EXPECT_EQ(Caption(bar, 0), "no comma");
  EXPECT_EQ(Caption(bar, 1), "");
  EXPECT_EQ(Caption(bar, 2), std::string(63, 'c'));
  // Buttons without an address open nothing and the bar stays.
  SendMessageA(bar, WM_COMMAND, IDM_NETLINK_FIRST, 0);
  SendMessageA(bar, WM_COMMAND, IDM_NETLINK_FIRST + 3, 0);
  // Only four buttons exist, so this command has no link behind it.
  SendMessageA(bar, WM_COMMAND, IDM_NETLINK_FIRST + 9, 0);
  EXPECT_TRUE(IsWindow(bar));
  SendMessageA(bar, WM_NETLINK_SETBKCOLOR, RGB(1, 2, 3), RGB(4, 5, 6));
  SendMessageA(bar, WM_NETLINK_SETTEXTCOLOR, RGB(7, 8, 9), RGB(10, 11, 12));
  UpdateWindow(bar);
  DestroyWindow(bar);
}

TEST_F(NetLinkBar, AClickOpensTheLink) {
  // The space in the name checks that the address reaches the system as one path.
  const std::string program = dir / "link target.exe";
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\companion_probe.exe").c_str(), program.c_str(), FALSE));
  HWND bar = Bar("Site,http://unused/\r\nTool," + program + "\r\n");
  NetLinkEntry link;
  // The call returns the count of links, here 2, and fills the entry for index 1.
  ASSERT_EQ(NetLinkBarGetLink(bar, 1, &link), 2);
  EXPECT_EQ(std::string(link.address), program);
  SendMessageA(bar, WM_COMMAND, IDM_NETLINK_FIRST + 1, 0);
  EXPECT_TRUE(WaitFor([&] { return Exists(program + ".args"); }));
  DestroyWindow(bar);
}

// Skips Bar() because that waits for the buttons. Destroying the window straight after creating it
// lets the teardown meet a load still under way, and five rounds vary the timing.
TEST_F(NetLinkBar, GoesWhileItsWorkerReads) {
  for (int i = 0; i < 5; ++i) {
    const std::string path = dir / "Net.add";
    ASSERT_TRUE(WriteBytes(path, Lines(10)));
    HWND bar = NetLinkBarCreate(menuBar, path.c_str());
    ASSERT_TRUE(bar);
    DestroyWindow(bar);
  }
  EXPECT_EQ(NetLinkBarCreate(NULL, "x"), (HWND)NULL);
  EXPECT_EQ(NetLinkBarGetLink(NULL, 0, NULL), -1);
}

}  // namespace
