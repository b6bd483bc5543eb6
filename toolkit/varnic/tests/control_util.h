// Helpers of the control tests: a parent window that records what its
// controls send, a scratch design store and solid-colour bitmap files.
#ifndef VARNIC_CONTROL_UTIL_H
#define VARNIC_CONTROL_UTIL_H

#include "test_util.h"
#include <commctrl.h>
#include <functional>
#include <vector>
#include "window_layer.h"

// The notices are copied by value because the structure behind lParam is valid only while the
// message is handled. Handles and pointers inside the copies may be stale once a test reads them.
struct ParentLog {
  std::vector<UINT> notices;     // WM_NOTIFY codes
  std::vector<WPARAM> commands;  // WM_COMMAND wParams
  std::vector<LPARAM> commandSenders;
  std::vector<NMCUSTOMDRAW> draws;  // NM_CUSTOMDRAW notices
  std::vector<DRAWITEMSTRUCT> drawItems;
  std::vector<NMTOOLBARA> dropDowns;
  // While this is empty the parent answers 0, which for NM_CUSTOMDRAW means default drawing.
  std::function<LRESULT(NMHDR *)> answer;  // result of a WM_NOTIFY
  void Clear() {
    notices.clear();
    commands.clear();
    commandSenders.clear();
    draws.clear();
    drawItems.clear();
    dropDowns.clear();
    // Dropping the function also keeps a lambda that captured a finished test's locals from being
    // called later.
    answer = nullptr;
  }
};

inline ParentLog &Log() {
  // One log for the whole process, shared by the window procedure and the tests; two parent
  // windows would write into the same lists.
  static ParentLog log;
  return log;
}

inline LRESULT CALLBACK ControlParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ParentLog &log = Log();
  switch (message) {
    case WM_NOTIFY: {
      NMHDR *header = (NMHDR *)lParam;
      log.notices.push_back(header->code);
      // Controls may send a longer structure that starts with NMCUSTOMDRAW; the copy keeps this
      // common part.
      if (header->code == NM_CUSTOMDRAW) log.draws.push_back(*(NMCUSTOMDRAW *)lParam);
      if (header->code == TBN_DROPDOWN) log.dropDowns.push_back(*(NMTOOLBARA *)lParam);
      return log.answer ? log.answer(header) : 0;
    }
    case WM_COMMAND:
      // The low word is the control or menu id, the high word the notification code.
      log.commands.push_back(wParam);
      log.commandSenders.push_back(lParam);
      return 0;
    case WM_DRAWITEM:
      log.drawItems.push_back(*(DRAWITEMSTRUCT *)lParam);
      // Non-zero tells the sender that the item was drawn.
      return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A parent window, a scratch design store and a leak check.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowClassInfo parent;
    parent.name = "VarnicControlParent";
    parent.proc = ControlParentProc;
    parent.style = 0;
    parent.noCursor = true;
    // The result is not looked at; a class that is missing shows up as a failed window creation
    // below.
    WindowRegisterClass(GetModuleHandleA(NULL), parent);
    Log().Clear();
    // Counted before the parent and the store exist, so blocks they allocate must be released
    // again in TearDown.
    live_ = LiveMemBlocks();
    parent_ = CreateWindowExA(0, "VarnicControlParent", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 700,
                              400, NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_NE(nullptr, parent_);
    design_ = jRegsOpen("@vtest_controls");
    ASSERT_NE(nullptr, design_);
    jRegsClear(design_);
  }
  void TearDown() override {
    // Destroying the parent takes its child controls with it. The store is closed after that and
    // the blocks are counted last, when nothing of the test should be left.
    DestroyWindow(parent_);
    Pump();
    jRegsClear(design_);
    jRegsClose(design_);
    Log().Clear();
    EXPECT_EQ(live_, LiveMemBlocks()) << "blocks left behind";
  }
  static std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
  }
  HWND parent_ = NULL;
  HREGS design_ = NULL;
  unsigned long live_ = 0;
};

// Width and height of a single-line text in the control's font.
inline RECT TextBox(HWND control, const char *text) {
  HFONT font = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
  HDC dc = GetDC(control);
  // WM_GETFONT answers NULL for a control that uses the system font. SelectObject then fails and
  // the DC keeps its default, which is that same font.
  HGDIOBJ old = SelectObject(dc, font);
  RECT r = {0, 0, 0, 0};
  // DT_CALCRECT measures and draws nothing. Without DT_NOPREFIX an "&" counts as a mnemonic mark
  // and adds no width.
  DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return r;
}

// A device-dependent bitmap of width x height, filled by fill(dc).
inline HBITMAP MakeBitmap(int width, int height, const std::function<void(HDC)> &fill) {
  HDC screen = GetDC(NULL);
  // Made from the screen DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
  // with it would be monochrome too.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  fill(dc);
  // The bitmap must leave the DC before it is returned, as it can be selected into one DC at a
  // time. The caller owns it.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(NULL, screen);
  return bitmap;
}

// A 24-bit bitmap file whose pixel (x, y) is pixel(x, y).
inline void WriteBmpPixels(const std::string &path, int width, int height,
                           const std::function<COLORREF(int, int)> &pixel) {
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  int rowSize = (width * 3 + 3) & ~3;
  // 54 bytes are the 14 byte file header and the 40 byte info header. The zero fill also supplies
  // the fields not written below (no compression, no palette) and the row padding.
  std::vector<unsigned char> file(54 + rowSize * height, 0);
  // Copied with memcpy because offsets such as 2 and 10 are not aligned for a 32-bit store.
  auto put32 = [&](int at, uint32_t v) { memcpy(&file[at], &v, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, (uint32_t)file.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      COLORREF color = pixel(x, height - 1 - y);  // rows are stored bottom-up
      unsigned char *p = &file[54 + y * rowSize + x * 3];
      // The file stores blue first, the reverse of the order in a COLORREF.
      p[0] = GetBValue(color);
      p[1] = GetGValue(color);
      p[2] = GetRValue(color);
    }
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  DWORD written = 0;
  WriteFile(h, file.data(), (DWORD)file.size(), &written, NULL);
  CloseHandle(h);
}

// A 24-bit bitmap file of one colour.
inline void WriteBmp(const std::string &path, int width, int height, COLORREF color) {
  WriteBmpPixels(path, width, height, [color](int, int) { return color; });
}

#endif
