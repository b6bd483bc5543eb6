/*
 * Exercises colour maps through the public jPigmara calls alone: a map is opened, filled from
 * text, then searched, transferred, copied or written back. Four of the tests load the same
 * two-entry text, and MapHolder closes the map when a test ends. The expected results are exact,
 * down to the bytes of the written text, and refused input must leave the entries in place.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "pigmara.h"

namespace {

// Must match the writer's output byte for byte, with its indents, CRLF ends and key order, because
// the round trip compares the two. The two name lines agree with the names MapHolder opens with,
// since reading does not take them from the text.
const char kTwoColours[] =
    "<PIGMARA>\r\n"
    "    COMPONENT = 3\r\n"
    "    OUTPUT = 4\r\n"
    "    SCALE = 255\r\n"
    "    COMPONENT_NAME = R,G,B\r\n"
    "    OUTPUT_NAME = C,M,Y,K/W\r\n"
    "    <COLOR_0000>\r\n"
    "        NAME = Red\r\n"
    "        INPUT = 255,0,0\r\n"
    "        VALUE = 0,255,255,0\r\n"
    "    </COLOR_0000>\r\n"
    "    <COLOR_0001>\r\n"
    "        NAME = Gold\r\n"
    "        INPUT = 200,160,0\r\n"
    "        VALUE = 51,102,255,0\r\n"
    "    </COLOR_0001>\r\n"
    "</PIGMARA>\r\n";

struct MapHolder {
  HPIGMARA map;
  MapHolder(int components = 3) : map(jPigmaraOpen(components, 4, 255, components == 3 ? "R,G,B" : "C,M,Y,K", "C,M,Y,K/W")) {}
  // Runs also when an ASSERT leaves the test early; closing a map that failed to open just returns
  // 0.
  ~MapHolder() { jPigmaraClose(map); }
};

TEST(Pigmara, TextRoundTripsAndStartsWithTheDirectory) {
  MapHolder a;
  ASSERT_NE(nullptr, a.map);
  // sizeof counts the terminating NUL too, and the reader stops there.
  ASSERT_EQ(1, jPigmaraReadBuffer(a.map, kTwoColours, (int32_t)sizeof kTwoColours, 0));
  EXPECT_EQ(2, jPigmaraGetNum(a.map));
  int32_t length = jPigmaraWriteBuffer(a.map, nullptr, 0);
  std::string text((size_t)length + 1, '\0');
  ASSERT_EQ(length, jPigmaraWriteBuffer(a.map, &text[0], 0));
  text.resize((size_t)length);
  EXPECT_EQ(kTwoColours, text);
  EXPECT_EQ(0u, text.find("<PIGMARA>\r\n"));
}

TEST(Pigmara, SearchAndTransferOnThePreparedScale) {
  MapHolder a;
  ASSERT_EQ(1, jPigmaraReadBuffer(a.map, kTwoColours, (int32_t)sizeof kTwoColours, 0));
  const uint8_t gold[3] = {200, 160, 0}, miss[3] = {200, 160, 1};
  EXPECT_EQ(1, jPigmaraSearch(a.map, gold));
  // One step away in a single component is a miss: the search is exact and looks for no nearest
  // colour.
  EXPECT_EQ(-1, jPigmaraSearch(a.map, miss));
  int16_t v[4];
  ASSERT_EQ(1, jPigmaraTransfer(a.map, 1, v));
  EXPECT_EQ(51, v[0]);
  ASSERT_EQ(1, jPigmaraPrepare(a.map, 4080));
  ASSERT_EQ(1, jPigmaraTransfer(a.map, 1, v));
  // 4080 is 16 times 255, so each stored value grows 16 times: 51 to 816, 102 to 1632 and 255 to
  // 4080.
  EXPECT_EQ(816, v[0]);
  EXPECT_EQ(1632, v[1]);
  EXPECT_EQ(4080, v[2]);
  EXPECT_EQ(0, v[3]);
  // Two entries have positions 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(0, jPigmaraTransfer(a.map, 2, v));
  EXPECT_EQ(0, jPigmaraTransfer(a.map, -1, v));
}

TEST(Pigmara, DuplicateIsIndependent) {
  MapHolder a;
  ASSERT_EQ(1, jPigmaraReadBuffer(a.map, kTwoColours, (int32_t)sizeof kTwoColours, 0));
  HPIGMARA copy = jPigmaraDuplicate(a.map);
  ASSERT_NE(nullptr, copy);
  const char empty[] = "<PIGMARA>\r\n    COMPONENT = 3\r\n    OUTPUT = 4\r\n    SCALE = 255\r\n</PIGMARA>\r\n";
  // A text with headers only is valid and empties the map, while the copy must keep its two
  // entries.
  ASSERT_EQ(1, jPigmaraReadBuffer(a.map, empty, (int32_t)sizeof empty, 0));
  EXPECT_EQ(0, jPigmaraGetNum(a.map));
  EXPECT_EQ(2, jPigmaraGetNum(copy));
  jPigmaraClose(copy);
}

TEST(Pigmara, BrokenTextsLeaveTheMapAsItWas) {
  // In order: no text, another root, a component count unlike the map's, an input above 255, three
  // values for four outputs, an entry without VALUE or closing tag, and a missing end tag.
  const char *broken[] = {
      "",
      "<OTHER>\r\n</OTHER>\r\n",
      "<PIGMARA>\r\n    COMPONENT = 4\r\n    OUTPUT = 4\r\n    SCALE = 255\r\n</PIGMARA>\r\n",
      "<PIGMARA>\r\n    COMPONENT = 3\r\n    OUTPUT = 4\r\n    SCALE = 255\r\n    <COLOR_0000>\r\n"
      "        INPUT = 256,0,0\r\n        VALUE = 0,0,0,0\r\n    </COLOR_0000>\r\n</PIGMARA>\r\n",
      "<PIGMARA>\r\n    COMPONENT = 3\r\n    OUTPUT = 4\r\n    SCALE = 255\r\n    <COLOR_0000>\r\n"
      "        INPUT = 1,2,3\r\n        VALUE = 0,0,0\r\n    </COLOR_0000>\r\n</PIGMARA>\r\n",
      "<PIGMARA>\r\n    COMPONENT = 3\r\n    OUTPUT = 4\r\n    SCALE = 255\r\n    <COLOR_0000>\r\n"
      "        INPUT = 1,2,3\r\n</PIGMARA>\r\n",
      "<PIGMARA>\r\n    COMPONENT = 3\r\n",
  };
  MapHolder a;
  ASSERT_EQ(1, jPigmaraReadBuffer(a.map, kTwoColours, (int32_t)sizeof kTwoColours, 0));
  for (const char *text : broken) {
    SCOPED_TRACE(text);
    EXPECT_EQ(0, jPigmaraReadBuffer(a.map, text, (int32_t)strlen(text), 0));
    // The count is checked after every text, so an entry left behind by a failed read would show
    // at the text that caused it.
    EXPECT_EQ(2, jPigmaraGetNum(a.map));
  }
  // A text cut by its length is read only that far.
  EXPECT_EQ(0, jPigmaraReadBuffer(a.map, kTwoColours, 40, 0));
}

TEST(Pigmara, CmykMapsTakeFourByteKeys) {
  MapHolder a(4);
  const char text[] =
      "<PIGMARA>\r\n    COMPONENT = 4\r\n    OUTPUT = 4\r\n    SCALE = 255\r\n    <COLOR_0000>\r\n"
      "        NAME = x\r\n        INPUT = 0,0,0,10\r\n        VALUE = 0,0,0,255\r\n    </COLOR_0000>\r\n"
      "</PIGMARA>\r\n";
  ASSERT_EQ(1, jPigmaraReadBuffer(a.map, text, (int32_t)sizeof text, 0));
  // Only the last byte is set, so the key packs to 10; if the fourth component were ignored it
  // would pack to 0.
  const uint8_t key[4] = {0, 0, 0, 10};
  EXPECT_EQ(0, jPigmaraSearch(a.map, key));
}

TEST(Pigmara, BadArguments) {
  EXPECT_EQ(nullptr, jPigmaraOpen(2, 4, 255, "a", "b"));
  EXPECT_EQ(nullptr, jPigmaraOpen(3, 5, 255, "a", "b"));
  EXPECT_EQ(nullptr, jPigmaraOpen(3, 4, 0, "a", "b"));
  EXPECT_EQ(nullptr, jPigmaraOpen(3, 4, 255, nullptr, "b"));
  EXPECT_EQ(0, jPigmaraClose(nullptr));
  // Count, search and write report failure as -1 because 0 is a valid count or position; close
  // uses 0.
  EXPECT_EQ(-1, jPigmaraGetNum(nullptr));
  EXPECT_EQ(-1, jPigmaraSearch(nullptr, nullptr));
  EXPECT_EQ(-1, jPigmaraWriteBuffer(nullptr, nullptr, 0));
  EXPECT_EQ(nullptr, jPigmaraDuplicate(nullptr));
}

}  // namespace
