// The device manager's rules: splitting, number lists, the device-name
// rule, the per-device files and the command line.
#include <string>
#include <vector>

#include "command_args.h"
#include "fleetbook_internal.h"
#include "suite_testing.h"

namespace {

TEST(TextSplit, CutsAtRunsOfDelimitersAndCountsAtMostMaxMinusOne) {
  struct Case {
    const char *text;
    const char *delimiters;
    int max;
    std::vector<std::string> parts;
  } cases[] = {
      {"3,5", ",", 50, {"3", "5"}},
      {",,3,,5,", ",", 50, {"3", "5"}},
      {"", ",", 50, {}},
      {"1:2:3:4", ":", 20, {"1", "2", "3", "4"}},
      {"1:2:3:4", ":", 3, {"1", "2"}},
      // A trail byte 0x5C ("表" is 0x95 0x5C) is no delimiter.
      {"\x95\x5C\\x", "\\", 10, {"\x95\x5C", "x"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    char *parts[64] = {};
    int n = TextSplit(c.delimiters, parts, c.max, &text[0]);
    ASSERT_EQ((int)c.parts.size(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(c.parts[(size_t)i], parts[i]);
  }
  EXPECT_EQ(0, TextSplit(",", NULL, 5, NULL));
}

TEST(NumberListContains, ReadsEachItemAsANumber) {
  struct Case {
    const char *text;
    int number;
    int expected;
  } cases[] = {
      {"3,5", 5, 1}, {"3,5", 3, 1}, {"3,5", 4, 0}, {"", 0, 0}, {"0", 0, 1},
      {" 7 ,8", 7, 1}, {"12", 1, 0}, {"x", 0, 1},  // atoi reads "x" as 0
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.number));
    EXPECT_EQ(c.expected, NumberListContains(c.text, c.number));
  }
  EXPECT_EQ(0, NumberListContains(NULL, 0));
}

TEST(DeviceNameValid, AppliesTheNameRule) {
  TempDir folder;
  struct Case {
    const char *name;
    int expected;
  } cases[] = {
      {"Laser", 1},  {"com1", 0}, {"LPT9", 0},  {"COM10", 1}, {"COM0", 1},  {"con", 0},   {"Nul", 0},
      {"AUXX", 1},   {" a", 0},   {".a", 0},    {"_a", 0},    {"a b", 1},   {"a/b", 0},   {"a,b", 0},
      {"a;b", 0},    {"a*b", 0},  {"a?b", 0},   {"a\"b", 0},  {"a<b", 0},   {"a>b", 0},   {"a|b", 0},
      {"a=b", 0},    {"a:b", 0},  {"a\\b", 0},  {"", 0},
      {"\x95\x5C\x8E\xA6", 1},  // "表示": a trail byte 0x5C is no backslash
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, DeviceNameValid(folder.path().c_str(), c.name));
  }
  // The trial file is removed again; an existing one is left as it was.
  EXPECT_EQ(std::vector<std::string>{}, FolderNames(folder.path()));
  ASSERT_TRUE(WriteBytes(folder / "_Kept.rgs", "old"));
  EXPECT_EQ(1, DeviceNameValid(folder.path().c_str(), "Kept"));
  EXPECT_EQ("old", ReadBytes(folder / "_Kept.rgs"));
  // A folder that cannot take the file refuses every name.
  EXPECT_EQ(0, DeviceNameValid((folder / "missing").c_str(), "Laser"));
  EXPECT_EQ(0, DeviceNameValid(NULL, "Laser"));
}

TEST(DeviceFilesDelete, RemovesOnlyFilesWithExactlyThatBaseName) {
  TempDir folder;
  for (const char *name : {"_Laser.rgs", "_laser.bak", "_Laser.x.rgs", "_LaserJet.rgs", "Laser.rgs", "_Other.rgs"})
    ASSERT_TRUE(WriteBytes(folder / name, "x"));
  CreateDirectoryA((folder / "_Laser.dir").c_str(), NULL);
  DeviceFilesDelete(folder.path().c_str(), "LASER");
  EXPECT_EQ((std::vector<std::string>{"Laser.rgs", "_Laser.dir", "_Laser.x.rgs", "_LaserJet.rgs", "_Other.rgs"}),
            FolderNames(folder.path()));
  DeviceFilesDelete(NULL, "x");
  DeviceFilesDelete(folder.path().c_str(), NULL);
}

TEST(FleetbookArguments, CountThenTriplesOnlyTheFirstSelects) {
  struct Case {
    const char *line;
    int triples;
    int vendor, product, edition;
  } cases[] = {
      {"Fleetbook.exe", 0, 0, 0, 0},
      {"Fleetbook.exe 1", 0, 0, 0, 0},
      {"Fleetbook.exe 1 5:7:2", 1, 5, 7, 2},
      {"Fleetbook.exe 2 5:7:2 6:8:3", 2, 5, 7, 2},
      {"Fleetbook.exe 1 5:7:2 6:8:3", 1, 5, 7, 2},
      {"Fleetbook.exe 0 5:7:2", 0, 0, 0, 0},
      {"Fleetbook.exe -1 5:7:2", 0, 0, 0, 0},
      {"Fleetbook.exe 2 5:7 6:8:3", 1, 6, 8, 3},
      {"Fleetbook.exe 1 \"5 : 7 : 2\"", 1, 5, 7, 2},
      {"Fleetbook.exe 1 5:7:2:9", 1, 5, 7, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = SplitCommandLine(c.line);
    args.erase(args.begin());
    std::vector<FleetbookTriple> triples = FleetbookParseArguments(args);
    EXPECT_EQ(c.triples, (int)triples.size());
    FleetbookSelection selection;
    FleetbookSelectionInit(&selection, "C:\\prog", triples);
    EXPECT_EQ(c.vendor, selection.vendor);
    EXPECT_EQ(c.product, selection.product);
    EXPECT_EQ(c.edition, selection.edition);
    EXPECT_STREQ("C:\\prog\\ini\\mcn_edition.rgs", selection.cataloguePath);
    EXPECT_STREQ("C:\\prog\\Printer", selection.deviceFolder);
    EXPECT_STREQ("C:\\prog\\Printer\\printers.rgs", selection.deviceListPath);
  }
}

TEST(DeviceDirectoryName, UpperCaseSparesDoubleByteCharacters) {
  EXPECT_EQ("LASER 1", DeviceDirectoryName("Laser 1"));
  // "ヂ" (0x83 0x61) keeps its trail byte, which reads as 'a'.
  EXPECT_EQ("\x83\x61X", DeviceDirectoryName("\x83\x61x"));
}

}  // namespace
