// The routines every plug-in carries: bits per pixel, the buffer search,
// file-type matching and the language of the type names.
#include <gtest/gtest.h>

#include "plugin_support.h"

namespace {

// Codes outside the known colour spaces, negative ones included, must give 0; RenderRaster relies
// on that to refuse a source.
TEST(ColorSpaceBits, EveryCode) {
  struct { int code, bits; } cases[] = {
      {IMGCS_BILEVEL, 1}, {IMGCS_GRAY, 8}, {IMGCS_RGB, 24}, {IMGCS_BGR, 24}, {IMGCS_RGBA, 32},
      {IMGCS_CMYK, 32},   {IMGCS_BGRA, 32}, {0, 0},       {3, 0},          {14, 0}, {-1, 0}, {255, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.bits, ColorSpaceBits(c.code));
  }
}

TEST(FindTextInBuffer, BytewiseWithNuls) {
  const char buffer[] = "%%BoundingBox\0 0 0 /MediaBox [0 0 595 842]";
  // sizeof counts past the embedded NUL, where strlen would stop at 13; the - 1 drops only the
  // literal's own terminator.
  const int length = sizeof(buffer) - 1;
  struct { int length; const char *text; int expected; } cases[] = {
      {length, "/MediaBox", 19},
      {length, "%%Bounding", 0},
      {length, " 0 0", 14},           // found behind the NUL
      {length, "842]", length - 4},
      {length - 1, "842]", -1},       // past the given length
      {length, "/Mediabox", -1},      // case matters
      {3, "%%Bo", -1},                // longer than the length
      {0, "%", -1},
  };
  // Each case passes its own length, so the same buffer also tests a match cut off by one byte and
  // an empty search range.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.expected, FindTextInBuffer(buffer, c.length, c.text));
  }
  EXPECT_EQ(-1, FindTextInBuffer(NULL, 4, "a"));
  EXPECT_EQ(-1, FindTextInBuffer(buffer, length, NULL));
}

TEST(PluginPathMatches, ExtensionsAgainstFilters) {
  // The empty braces zero both records, so the fields not set below are empty strings.
  FileTypeRecord types[2] = {};
  strcpy(types[0].FILTER, "*.eps;*.ps");
  strcpy(types[1].FILTER, "*.tar.gz");
  // The expected value is a yes or no, not the index of the type. Only the last extension counts:
  // a.gz matches the *.tar.gz filter while a.tar does not, and a dot in a folder name is no
  // extension.
  struct { const char *path; int expected; } cases[] = {
      {"a.eps", 1}, {"a.EPS", 1}, {"C:\\x\\a.Ps", 1}, {"a.gz", 1}, {"a.tar.gz", 1},
      {"a.tar", 0}, {"a", 0}, {"a.", 0}, {"a.e", 0}, {"a.epsx", 0}, {"folder.eps\\a", 0},
      // Trail bytes of double-byte names may be a backslash or a dot.
      {"\x95\x5c.eps", 1}, {"\x83\x5c\\a", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.expected, PluginPathMatches(types, 2, c.path));
  }
  EXPECT_EQ(0, PluginPathMatches(types, 2, NULL));
  EXPECT_EQ(0, PluginPathMatches(NULL, 2, "a.eps"));
}

TEST(PluginModule, TypeRecordsAndSettingsFile) {
  const PluginTypeDef defs[] = {{"PNGﾌｧｲﾙ", "(*.png)", "*.png"}};
  PluginModule plugin;
  // The module is the test program itself, so the path, folder and settings names checked below
  // derive from its own file name.
  ASSERT_TRUE(PluginModuleStart(&plugin, GetModuleHandleA(NULL), defs, 1));
  EXPECT_EQ(1, plugin.typeCount);
  // The test program carries no language resources: names stay Japanese.
  EXPECT_STREQ("PNGﾌｧｲﾙ", plugin.types[0].NAME);
  EXPECT_STREQ(plugin.path, plugin.types[0].DLL);
  EXPECT_NE(nullptr, strstr(plugin.settings, "plugin_common_tests.rgs"));
  // The lengths add up only if the folder lacks its trailing backslash: folder, one separator and
  // the file name make the whole path.
  EXPECT_EQ(strlen(plugin.folder) + 1 + strlen("plugin_common_tests.exe"), strlen(plugin.path));
  PluginModuleEnd(&plugin);
}

TEST(PluginInstance, PathInTheHead) {
  // The extra 16 bytes stand for the fields a plug-in keeps behind the head. The block belongs to
  // the caller, who frees it with jMemFree.
  ImageInstanceHeader *head = PluginInstanceCreate(sizeof(ImageInstanceHeader) + 16, "C:\\a.png");
  ASSERT_TRUE(head);
  EXPECT_STREQ("C:\\a.png", head->path);
  EXPECT_EQ(0, head->width);
  jMemFree(head);
  // 260 characters leave no room for the NUL in the head's path field, so creation must refuse the
  // path rather than shorten it.
  std::string tooLong(260, 'a');
  EXPECT_EQ(nullptr, PluginInstanceCreate(sizeof(ImageInstanceHeader), tooLong.c_str()));
  EXPECT_EQ(nullptr, PluginInstanceCreate(sizeof(ImageInstanceHeader), NULL));
}

}  // namespace
