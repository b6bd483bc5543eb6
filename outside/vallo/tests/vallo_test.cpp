// The target-table reader: opening, the plain table, nodes from the file
// and broken files.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>

#include "vallo.h"

namespace {

std::string TempFile(const char *name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  return std::string(folder) + "vallo_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

bool Write(const std::string &path, const std::string &text) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  BOOL ok = WriteFile(h, text.data(), (DWORD)text.size(), &n, NULL);
  CloseHandle(h);
  return ok && n == text.size();
}

void Convert(int c, int m, int y, int k, uint8_t *rgb) {
  uint8_t v[4] = {(uint8_t)c, (uint8_t)m, (uint8_t)y, (uint8_t)k};
  ASSERT_EQ(ConvertToRgb(&v[0], &v[1], &v[2], &v[3], rgb), 1);
}

class ValloTest : public ::testing::Test {
 protected:
  void TearDown() override {
    LutClose();
    DeleteFileA(path_.c_str());
  }
  std::string path_ = TempFile("target.ffp");
};

TEST_F(ValloTest, NodesFromTheFileOverThePlainTable) {
  ASSERT_TRUE(Write(path_,
                    "TITLE=Press proof\r\n#begindata\r\n"
                    "0\t0\t0\t0\t250\t251\t252\r\n"
                    "255,0,0,0, 10,200,240\r\n"
                    "300 0 0 0 1 1 1\r\n"));  // outside the grid: ignored
  ASSERT_EQ(LutOpen(path_.c_str()), VALLO_OK);
  char title[64];
  EXPECT_EQ(GetLutInfo(title, sizeof title), 17);
  EXPECT_STREQ(title, "Press proof");
  uint8_t rgb[3];
  struct Case {
    int c, m, y, k, r, g, b;
  } cases[] = {
      {0, 0, 0, 0, 250, 251, 252},
      {255, 0, 0, 0, 10, 200, 240},
      {0, 0, 0, 255, 0, 0, 0},      // plain node
      {0, 128, 0, 0, 255, 127, 255},  // plain: (255 - 128) x 255 / 255
  };
  for (const Case &t : cases) {
    SCOPED_TRACE(testing::Message() << t.c << "," << t.m << "," << t.y << "," << t.k);
    Convert(t.c, t.m, t.y, t.k, rgb);
    EXPECT_EQ(rgb[0], t.r);
    EXPECT_EQ(rgb[1], t.g);
    EXPECT_EQ(rgb[2], t.b);
  }
  // Half-way between the first two cells of C interpolates.
  Convert(8, 0, 0, 0, rgb);
  EXPECT_EQ(rgb[0], (250 * 8 + 239 * 8) / 16);
}

// A title is cut at whole characters: the trail byte of 表 (0x95 0x5C) is a
// backslash, and a lead byte left alone at the end would swallow the NUL.
TEST_F(ValloTest, TitlesAreCutAtWholeCharacters) {
  std::string longTitle = "xx";
  for (int i = 0; i < 40; ++i) longTitle += "表";
  ASSERT_TRUE(Write(path_, "TITLE=" + longTitle + "\r\n#begindata\r\n"));
  ASSERT_EQ(LutOpen(path_.c_str()), VALLO_OK);
  char title[80];
  ASSERT_EQ(GetLutInfo(title, sizeof title), 17);
  EXPECT_EQ(std::string(title), longTitle.substr(0, 62));   // the table keeps 63 bytes at most
  struct Case {
    int size;
    const char *expected;
  } cases[] = {{1, ""}, {2, "x"}, {3, "xx"}, {4, "xx"}, {5, "xx表"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    memset(title, '?', sizeof title);
    ASSERT_EQ(GetLutInfo(title, c.size), 17);
    EXPECT_STREQ(title, c.expected);
  }
}

TEST_F(ValloTest, FailuresLeaveNoTableOpen) {
  EXPECT_EQ(LutOpen(NULL), VALLO_NO_FILE);
  EXPECT_EQ(LutOpen(TempFile("missing.ffp").c_str()), VALLO_NO_FILE);
  ASSERT_TRUE(Write(path_, "no data here\r\n0 0 0 0 1 2 3\r\n"));
  EXPECT_EQ(LutOpen(path_.c_str()), VALLO_NOT_TABLE);
  EXPECT_EQ(GetLutInfo(NULL, 0), 0);
  uint8_t v = 0, rgb[3];
  EXPECT_EQ(ConvertToRgb(&v, &v, &v, &v, rgb), 0);
  ASSERT_TRUE(Write(path_, "#begindata\r\n"));
  ASSERT_EQ(LutOpen(path_.c_str()), VALLO_OK);
  EXPECT_EQ(ConvertToRgb(&v, NULL, &v, &v, rgb), 0);
}

}  // namespace
