// Helpers shared by Base's tests: a look at a store's lines, stores made
// from lines, private copies of Base.dll and a canvas to draw on. Folders,
// files and leak checks come from the suite's test library.
#ifndef BASE_TEST_UTIL_H
#define BASE_TEST_UTIL_H

#include <windows.h>
#include <stdint.h>
#include <string>
#include <vector>
#include "../regs_internal.h"
#include "suite_testing.h"

// The store's lines, in order.
inline std::vector<std::string> Lines(HREGS store) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < store->lineCount; ++i) out.push_back(store->lines[i]);
  return out;
}

// The lines joined by CR LF, each followed by one, as a plain file holds them.
inline std::string Plain(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &l : lines) out += l + "\r\n";
  return out;
}

// A store opened on a fresh file holding the given lines.
inline HREGS StoreWithLines(const std::vector<std::string> &lines) {
  static TempDir dir;
  static LONG serial = 0;
  std::string path = dir / ("store" + std::to_string(InterlockedIncrement(&serial)) + ".rgs");
  if (!lines.empty()) WriteBytes(path, Plain(lines));
  return jRegsOpen(path.c_str());
}

// A copy of Base.dll in a staged folder of its own, loaded after the given
// files were put beside it.
class BaseCopy : public StagedFolder {
 public:
  explicit BaseCopy(const std::vector<std::pair<std::string, std::string>> &files) {
    for (const auto &f : files) Write(f.first, f.second);
    if (Stage("Base.dll")) module_ = Load("Base.dll");
  }
  HMODULE module() const { return module_; }
  template <class F>
  F *Get(const char *name) const {
    return StagedFolder::Get<F>(module_, name);
  }
  std::string Resource(const char *name) const {
    HRSRC info = FindResourceA(module_, name, MAKEINTRESOURCEA(23));
    if (!info) return "";
    const char *bytes = (const char *)LockResource(LoadResource(module_, info));
    return std::string(bytes, SizeofResource(module_, info));
  }

 private:
  HMODULE module_ = NULL;
};

// A white 32-bit canvas selected into a memory device context.
class Canvas : public MemoryCanvas {
 public:
  Canvas(int w, int h) : MemoryCanvas(w, h, RGB(255, 255, 255)) {}
  COLORREF at(int x, int y) const { return At(x, y); }
};

#endif
