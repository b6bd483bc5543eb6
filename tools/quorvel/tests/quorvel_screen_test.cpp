// The separation tool on a real screen (Xvfb, Wine's X11 driver), as a
// person sees it without any forced redraw: the send dialog shows the
// plate names whole, underscore included, in Japanese and English, and the
// View menu marks the plate view shown.
#include <windows.h>
#include <string.h>

#include <string>

#include "dialog_driver.h"
#include "lang_module.h"
#include "quorvel_rc.h"
#include "quorvel_test_util.h"
#include "quorvel_window.h"
#include "screen_pixels.h"
#include "suite_testing.h"

namespace {

using screen_pixels::Picture;

const int kLabels[4] = {IDC_SEND_LABEL_C, IDC_SEND_LABEL_M, IDC_SEND_LABEL_Y, IDC_SEND_LABEL_K};

std::string SizeOf(const RECT &r) {
  return std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top);
}

// Each label shows its whole name: its dark pixels on the screen span as
// much as the name drawn unclipped in the label's font, and are more than
// those of the name with its underscores drawn as blanks.
void ExpectSendLabelsWhole(const char *language) {
  SCOPED_TRACE(language);
  TempDir dir;
  SeparatorSettings settings;
  TestSettings(&settings, dir.path());
  char paths[4][MAX_PATH] = {};
  for (int i : {0, 1, 3}) strcpy(paths[i], PlatePath(dir.path().c_str(), "photo.tif", i).c_str());
  std::vector<std::string> problems;
  int labels = 0;
  dialog_driver::Run(
      [&](HWND dialog) {
        screen_pixels::Settle();
        screen_pixels::SaveForLooking(dialog, std::string("quorvel_send_") + language);
        for (int id : kLabels) {
          HWND label = GetDlgItem(dialog, id);
          const std::string text = dialog_driver::Text(label);
          if (text.empty()) continue;
          ++labels;
          RECT client;
          GetClientRect(label, &client);
          const HFONT font = (HFONT)SendMessageA(label, WM_GETFONT, 0, 0);
          std::string blanks = text;
          for (char &c : blanks)
            if (c == '_') c = ' ';
          const screen_pixels::Ink seen = screen_pixels::InkOf(Picture(screen_pixels::OnScreen(label, client)));
          const screen_pixels::Ink whole = screen_pixels::TextInk(font, text, DT_LEFT | DT_SINGLELINE);
          const screen_pixels::Ink blank = screen_pixels::TextInk(font, blanks, DT_LEFT | DT_SINGLELINE);
          if (seen.box.bottom - seen.box.top != whole.box.bottom - whole.box.top ||
              seen.box.right - seen.box.left < whole.box.right - whole.box.left - 1 || seen.pixels <= blank.pixels)
            problems.push_back(text + ": " + SizeOf(seen.box) + ", " + std::to_string(seen.pixels) + " pixels shown of " +
                               SizeOf(whole.box) + ", " + std::to_string(whole.pixels) + " (" +
                               std::to_string(blank.pixels) + " without underscores)");
        }
        dialog_driver::Press(dialog, IDCANCEL);
      },
      [&] { return SendDialog(NULL, &settings, paths); });
  EXPECT_EQ(labels, 3);
  EXPECT_EQ(problems, std::vector<std::string>());
}

TEST(QuorvelScreen, SendDialogShowsThePlateNamesWhole) {
  ExpectSendLabelsWhole("japanese");
  gQuorvelLang = LangLoadModuleTableFor(GetModuleHandleA(NULL), "english", "TEXT_ENGLISH");
  ASSERT_NE(nullptr, gQuorvelLang);
  ExpectSendLabelsWhole("english");
  jRegsLangRelease(gQuorvelLang);
  gQuorvelLang = NULL;
}

// What the open View menu shows in the icon place of the plate views.
struct MenuLook {
  HMENU view;
  int first;  // position of the composite view
  bool marked[5];
  RECT places[5];
  bool opened;
  int ticks;
};
MenuLook *gMenuLook = NULL;  // test thread only

bool DarkIn(const RECT &place) { return !IsRectEmpty(&place) && screen_pixels::InkOf(Picture(place)).pixels > 0; }

// Runs in the menu's own loop once the menu is up: looks, then closes it.
void CALLBACK LookAtMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  MenuLook *l = gMenuLook;
  if (!l || l->opened) return;
  RECT item;
  if (!GetMenuItemRect(NULL, l->view, (UINT)l->first, &item) || IsRectEmpty(&item)) {
    if (++l->ticks > 200) EndMenu();
    return;
  }
  KillTimer(NULL, timer);
  screen_pixels::Settle(200);
  screen_pixels::SaveForLooking(NULL, "quorvel_view_menu");
  for (int i = 0; i < 5; ++i) {
    GetMenuItemRect(NULL, l->view, (UINT)(l->first + i), &item);
    // The icon place: 16 x 15 pixels from 3, 1 of the item.
    l->places[i] = RECT{item.left + 3, item.top + 1, item.left + 19, item.top + 16};
    l->marked[i] = DarkIn(l->places[i]);
  }
  l->opened = true;
  EndMenu();
}

// The View menu opened with its key (Alt+V) after a separation: the item
// of the plate view shown carries a mark in its icon place, the others
// none.
TEST(QuorvelScreen, ViewMenuMarksThePlateViewShown) {
  TempDir dir;
  const std::string source = dir / "grey.tif";
  ASSERT_TRUE(WriteTiff(source, FlatImage(30, 20, IMGCS_GRAY, {128})));
  HWND window = QuorvelWindowCreate(GetModuleHandleA(NULL), source.c_str(), false);
  ASSERT_NE((HWND)NULL, window);
  QuorvelWindow *w = QuorvelWindowOf(window);
  ShowWindow(window, SW_SHOW);
  ASSERT_TRUE(WaitFor([&] { return w->image.status == 1; }));
  strcpy(w->settings.separationFolder, (dir / "plates").c_str());
  w->settings.deleteFiles = 1;
  dialog_driver::Run(
      [](HWND d) {
        SetDlgItemTextA(d, IDC_SCRN_DPI, "360");
        SetDlgItemTextA(d, IDC_SCRN_LINES, "45");
        dialog_driver::Press(d, IDOK);
      },
      [&] { return SendMessageA(window, WM_COMMAND, IDM_SEPARATE, 0); });
  ASSERT_EQ(4, w->image.count);
  SendMessageA(window, WM_COMMAND, IDM_PLATE_K, 0);
  ASSERT_EQ(1, w->image.status);
  screen_pixels::Settle();

  HMENU view = GetSubMenu(GetMenu(window), 2);
  ASSERT_NE((HMENU)NULL, view);
  // Menu positions of the composite and the four plates.
  int first = -1;
  for (int i = 0; i < GetMenuItemCount(view); ++i)
    if (GetMenuItemID(view, i) == IDM_PLATES_ALL) first = i;
  ASSERT_GE(first, 0);
  MenuLook look = {view, first, {}, {}, false, 0};
  gMenuLook = &look;
  UINT_PTR timer = SetTimer(NULL, 0, 50, LookAtMenu);
  PostMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 'v');
  WaitFor([&] { return look.opened; }, 15000);
  KillTimer(NULL, timer);
  gMenuLook = NULL;
  ASSERT_TRUE(look.opened);
  const char *names[5] = {"CMYK", "C", "M", "Y", "K"};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(look.marked[i], i == 4) << names[i] << " at " << look.places[i].left << ", " << look.places[i].top;
  DestroyWindow(window);
  screen_pixels::Settle(60);
}

}  // namespace
