// The plain-name check that every name read from a file or a server passes
// before it becomes part of a path, and the bounded double-byte copy.
#include <gtest/gtest.h>

#include <string>

#include "text_field.h"

namespace {

TEST(IsPlainFileName, RefusesSeparatorsDotsAndDeviceNames) {
  struct Case {
    const char *name;
    int plain;
  } cases[] = {
      {"STRG_0001", 1},
      {"list.rgs", 1},
      {"console.txt", 1},     // a device name only as the whole stem
      {"comma", 1},
      {"COM0", 1},
      {"COM10", 1},
      {"auxiliary", 1},
      {".hidden", 1},
      {"\x95\x5c.txt", 1},    // a double-byte character whose trail byte is "\"
      {"", 0},
      {".", 0},
      {"..", 0},
      {"a\\b", 0},
      {"a/b", 0},
      {"C:", 0},
      {"con", 0},
      {"CON", 0},
      {"aux.txt", 0},
      {"Nul.tar.gz", 0},
      {"prn ", 0},
      {"com1", 0},
      {"LPT9.log", 0},
      {"COM3 .x", 0},
      {"conin$", 0},
      {"CONOUT$.txt", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPlainFileName(c.name), c.plain);
  }
  EXPECT_EQ(IsPlainFileName(NULL), 0);
}

TEST(CopyTextField, CutsWithoutSplittingADoubleByteCharacter) {
  char field[4];
  EXPECT_EQ(CopyTextField(field, sizeof field, "ab\x82\xa0"), 0);  // "ab" + one double-byte character
  EXPECT_EQ(std::string(field), "ab");
  EXPECT_EQ(CopyTextField(field, sizeof field, "\x82\xa0" "c"), 1);
  EXPECT_EQ(std::string(field), "\x82\xa0" "c");
}

}  // namespace
