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
#include "window_composition.h"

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

// Whether the system composites layered windows, as the toolkit asks it:
// only then do frames cast a shadow.
inline bool SystemComposites() { return WindowsComposited() != 0; }

// A 32-bit top-down memory picture whose pixels the tests read.
class Picture : public MemoryCanvas {
 public:
  Picture(int width, int height) : MemoryCanvas(width, height, RGB(1, 2, 3)) {}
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
