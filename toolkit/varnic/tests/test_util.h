// Helpers shared by Varnic's tests: the sample design and pixels of a
// memory picture (the program folder, waits and leak counts come from
// suite_testing.h).
#ifndef VARNIC_TEST_UTIL_H
#define VARNIC_TEST_UTIL_H

#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include "varnic.h"
#include "suite_testing.h"

inline std::string SampleDesignFolder() { return ProgramFolder() + "\\varnic_design"; }

// The sample design store with REF_DIR pointing at its images; kinds listed
// in without are removed.
inline HREGS OpenSampleDesign() {
  std::string folder = SampleDesignFolder();
  HREGS store = jRegsOpen((folder + "\\Design.rgs").c_str());
  if (!store) return NULL;
  // A scratch copy: the file itself is never written.
  HREGS copy = jRegsOpen("@vtest_scratch");
  jRegsClear(copy);
  jRegsCopyRegs(copy, store);
  jRegsClose(store);
  for (const char *kind : {"\\WINDOW_DESIGN", "\\MENUBAR_DESIGN", "\\TABCTRL_DESIGN",
                           "\\STATUS_DESIGN", "\\TOOLBAR_DESIGN"}) {
    jRegsOpenDirectory(copy, kind);
    jRegsSetKey(copy, "REF_DIR", folder.c_str());
  }
  jRegsOpenDirectory(copy, "\\");
  return copy;
}

inline void SetDesignKey(HREGS store, const char *directory, const char *key, const char *value) {
  jRegsOpenDirectory(store, directory);
  jRegsSetKey(store, key, value);
  jRegsOpenDirectory(store, "\\");
}

// A 32-bit top-down memory picture whose pixels the tests read.
class Picture {
 public:
  Picture(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(NULL);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, (void **)&bits_, NULL, 0);
    old_ = SelectObject(dc_, bitmap_);
    Fill(RGB(1, 2, 3));
  }
  ~Picture() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  void Fill(COLORREF color) {
    GdiFlush();
    for (int i = 0; i < width_ * height_; ++i)
      bits_[i] = GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
  }
  COLORREF At(int x, int y) const {
    GdiFlush();
    uint32_t p = bits_[y * width_ + x];
    return RGB((p >> 16) & 255, (p >> 8) & 255, p & 255);
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t *bits_ = nullptr;
};


// Dispatches what the thread's queue holds.
inline void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

#endif
