// Shared by the PNG plug-in tests: the plug-in, the data folder and the
// pixels of the source pictures the PNG files were made from.
#ifndef PNG_TEST_UTIL_H
#define PNG_TEST_UTIL_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base.h"
#include "plugin_support.h"
#include "plugin_test_util.h"

inline std::string DataPath(const char *name) { return std::string("testdata\\png\\") + name; }

// The samples of a plain-text PPM, PGM or PBM (P1, P2, P3).
struct Netpbm {
  int width = 0, height = 0, channels = 0;
  std::vector<int> samples;
};

inline Netpbm ReadNetpbm(const std::string &path) {
  Netpbm p;
  std::ifstream in(path);
  std::string magic;
  in >> magic >> p.width >> p.height;
  int max = 1;
  if (magic != "P1") in >> max;
  p.channels = magic == "P3" ? 3 : 1;
  int v;
  while (in >> v) p.samples.push_back(v);
  return p;
}

// The expected rows read back: RGB, or RGBA with the given alpha.
inline std::vector<uint8_t> AsRgb(const Netpbm &p, bool bilevel = false) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < p.samples.size(); i += p.channels) {
    for (int c = 0; c < 3; ++c) {
      int v = p.samples[i + (p.channels == 3 ? c : 0)];
      out.push_back((uint8_t)(bilevel ? (v ? 0 : 255) : v));
    }
  }
  return out;
}

inline std::vector<uint8_t> WithAlpha(const std::vector<uint8_t> &rgb, std::vector<uint8_t> alpha) {
  std::vector<uint8_t> out;
  for (size_t i = 0, p = 0; i < rgb.size(); i += 3, ++p) {
    out.insert(out.end(), rgb.begin() + i, rgb.begin() + i + 3);
    out.push_back(alpha[p % alpha.size()]);
  }
  return out;
}

// The plug-in's own settings file, emptied before and after each test.
class PngTest : public ::testing::Test {
 protected:
  PluginLib lib{"Pixorb_Png.dll"};
  std::string settings;
  void SetUp() override {
    ASSERT_TRUE(lib.module);
    char path[MAX_PATH];
    GetModuleFileNameA(lib.module, path, MAX_PATH);
    settings = path;
    settings.replace(settings.size() - 4, 4, ".rgs");
    DeleteFileA(settings.c_str());
  }
  void TearDown() override { DeleteFileA(settings.c_str()); }

  void WriteSettings(int mode, int filter) {
    HREGS store = jRegsOpen(settings.c_str());
    ASSERT_TRUE(store);
    jRegsOpenDirectory(store, "\\IMGSAVER_PNG");
    jRegsSetKey(store, "COMP_MODE", std::to_string(mode).c_str());
    jRegsSetKey(store, "COMP_FILTER", std::to_string(filter).c_str());
    ASSERT_EQ(1, jRegsFlush(store));
    jRegsClose(store);
  }
};

#endif
