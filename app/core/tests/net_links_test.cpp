// Net.add: the links of the web-link bar.
#include <gtest/gtest.h>

#include <string>

#include "net_links.h"
#include "suite_testing.h"

namespace {

// The first comma ends the caption, and a second comma or a ";" ends the address. Spaces before
// the ";" stay in the address, and a line without a comma is all caption.
TEST(NetLinkParseLine, SplitsCaptionAndAddressWithoutTheComment) {
  struct Case {
    const char *line, *caption, *address;
  } cases[] = {
      {"Maker,https://example.com/", "Maker", "https://example.com/"},
      {"Maker,https://example.com/  ; the maker", "Maker", "https://example.com/  "},
      {"Maker,https://a/,ignored,too", "Maker", "https://a/"},
      {"no comma", "no comma", ""},
      {"; only a comment", "", ""},
      {",address only", "", "address only"},
      // A trail byte ";" (0x3B does not occur) or "," never splits: "ソ" is 0x83 0x5C.
      {"ソフト,http://x/", "ソフト", "http://x/"},
      {"表示;x", "表示", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    NetLinkEntry link;
    // The result is 1 even for a line that holds just a comment; such a line gives an entry with
    // two empty fields.
    ASSERT_EQ(NetLinkParseLine(c.line, &link), 1);
    EXPECT_STREQ(link.caption, c.caption);
    EXPECT_STREQ(link.address, c.address);
  }
}

TEST(NetLinkParseLine, CutsLongFieldsToTheirSizes) {
  NetLinkEntry link;
  std::string line = std::string(80, 'c') + "," + std::string(300, 'a');
  ASSERT_EQ(NetLinkParseLine(line.c_str(), &link), 1);
  EXPECT_EQ(std::string(link.caption), std::string(63, 'c'));
  EXPECT_EQ(std::string(link.address), std::string(255, 'a'));
  // A double-byte caption is cut before a whole character.
  std::string wide;
  // 40 characters of two bytes make 80 bytes. The caption holds 63 besides its terminator, so 31
  // whole characters fit, 62 bytes, and the 32nd would be split.
  for (int i = 0; i < 40; ++i) wide += "表";
  ASSERT_EQ(NetLinkParseLine((wide + ",x").c_str(), &link), 1);
  EXPECT_EQ(strlen(link.caption), 62u);
}

class NetLinksFile : public ::testing::Test {
 protected:
  std::string Write(const std::string &text) {
    const std::string path = dir / "Net.add";
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this method
    // returns the path.
    EXPECT_TRUE(WriteBytes(path, text));
    return path;
  }
  static std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "Link " + std::to_string(i) + ",http://host/" + std::to_string(i) + "\r\n";
    return text;
  }
  TempDir dir;
};

// Reading stops at ten links however many follow, so the array of NET_LINK_MAX entries is not
// overrun. Blank lines are skipped without counting, and a bare LF ends a line as CR LF does.
TEST_F(NetLinksFile, ReadsTheFirstTenLinks) {
  struct Case {
    std::string text;
    int count;
    const char *last;
  } cases[] = {
      {Lines(10), 10, "http://host/9"},
      {Lines(11), 10, "http://host/9"},
      {Lines(12), 10, "http://host/9"},
      {Lines(3), 3, "http://host/2"},
      {"\r\n\r\nA,a\n\nB,b\r\n", 2, "b"},
      {"", 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    NetLinkEntry links[NET_LINK_MAX] = {};
    ASSERT_EQ(NetLinksRead(Write(c.text).c_str(), links), c.count);
    // With no links there is no last entry, and the index would be -1.
    if (c.count) {
      EXPECT_STREQ(links[c.count - 1].address, c.last);
    }
  }
}

TEST_F(NetLinksFile, MalformedLinesStillCount) {
  // The 402-byte line is read as 299 bytes and then the remaining 103, so the five lines give six
  // entries and "Good" lands at index 5.
  const std::string text = "no comma here\r\n; only a comment\r\n" + std::string(400, 'x') + ",y\r\n" +
                           std::string("\x01\x02,bin\r\n") + "Good,http://good/\r\n";
  NetLinkEntry links[NET_LINK_MAX] = {};
  // A line longer than 299 bytes is read as two.
  ASSERT_EQ(NetLinksRead(Write(text).c_str(), links), 6);
  EXPECT_STREQ(links[0].caption, "no comma here");
  EXPECT_STREQ(links[0].address, "");
  EXPECT_STREQ(links[1].caption, "");
  EXPECT_EQ(strlen(links[2].caption), 63u);
  EXPECT_STREQ(links[5].caption, "Good");
  EXPECT_STREQ(links[5].address, "http://good/");
  // A missing file and a NULL path both give -1, while an empty file gives 0, so a caller can tell
  // "no links" from "not read".
  EXPECT_EQ(NetLinksRead((dir / "missing.add").c_str(), links), -1);
  EXPECT_EQ(NetLinksRead(NULL, links), -1);
}

}  // namespace
