// The tool's settings file, its exit work and its command line.
#include <algorithm>
#include <string>
#include <vector>

#include "quorvel_test_util.h"
#include "suite_testing.h"

namespace {

std::string StoredKey(const std::string &path, const char *key) {
  HREGS store = jRegsOpen(path.c_str());
  char value[REGS_VALUE_BUFFER] = "<none>";
  if (!jRegsOpenDirectory(store, "\\QUORVEL") || !jRegsGetKey(store, key, value)) strcpy(value, "<none>");
  jRegsClose(store);
  return value;
}

// The whole file written anew from the settings in memory.
std::string WholeFile(const SeparatorSettings &s) {
  std::string text = "<QUORVEL>\r\n";
  // Keys, order and value texts come from SeparatorSettingsKeys, so a comparison with this text
  // proves the layout of the file but not how a value is formatted.
  for (const auto &key : SeparatorSettingsKeys(&s)) text += "    " + key.first + " = " + key.second + "\r\n";
  return text + "</QUORVEL>\r\n";
}

// The default paths are worked out from the program's path: its folder becomes the base, and the
// settings file takes the program's name with .rgs in place of .exe.
TEST(QuorvelSettings, DefaultsFollowTheProgramFolder) {
  SeparatorSettings s;
  SeparatorSettingsInit(&s, "C:\\Tools\\Quorvel.exe");
  EXPECT_STREQ("C:\\Tools", s.programFolder);
  EXPECT_STREQ("C:\\Tools\\Quorvel.rgs", s.settingsPath);
  EXPECT_STREQ("C:\\Tools\\help\\index.html", s.helpPath);
  EXPECT_STREQ("C:\\Tools\\tc", s.toneCurveFolder);
  EXPECT_STREQ("C:\\Tools\\ScrnFolder", s.separationFolder);
  EXPECT_STREQ("C:\\Tools", s.sendFolder);
  EXPECT_EQ(1, s.deleteFiles);
  EXPECT_EQ(1, s.sendEnd);
  EXPECT_EQ(1440, s.screening.resolution);
  EXPECT_EQ(90, s.screening.lines);
  EXPECT_EQ(1, s.screening.bits);
  EXPECT_FLOAT_EQ(75.0f, s.screening.angles[3]);
  EXPECT_EQ(800, s.winRight);
}

TEST(QuorvelSettings, ReadsTheStoredValues) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "Quorvel.rgs",
                         "<QUORVEL>\r\n"
                         "    IMAGE_PATH = C:\\img\\a b.tif\r\n"
                         "    SEND_FOLDER = @Hot\r\n"
                         "    SEND_END = 0\r\n"
                         "    SCRNDPI = 720\r\n"
                         "    SCRNANGLE2 = 22.50\r\n"
                         "    WIN_LEFT = 10\r\n"
                         "    WIN_RIGHT = 710\r\n"
                         "</QUORVEL>\r\n"));
  SeparatorSettings s;
  TestSettings(&s, dir.path());
  EXPECT_EQ(1, SeparatorSettingsLoad(&s));
  EXPECT_STREQ("C:\\img\\a b.tif", s.imagePath);
  // The leading "@" is resolved against the temporary directory: "@Hot" becomes the folder Hot
  // inside it.
  EXPECT_EQ(dir / "Hot", s.sendFolder);
  EXPECT_EQ(0, s.sendEnd);
  EXPECT_EQ(720, s.screening.resolution);
  // The stored angles count from 1 and the array from 0, so SCRNANGLE2 lands in angles[1].
  EXPECT_FLOAT_EQ(22.5f, s.screening.angles[1]);
  EXPECT_EQ(10, s.winLeft);
  EXPECT_EQ(710, s.winRight);
  EXPECT_EQ(90, s.screening.lines);  // absent: the default
}

TEST(QuorvelSettings, AFreshFileHoldsEveryKeyInOrder) {
  TempDir dir;
  SeparatorSettings s;
  TestSettings(&s, dir.path());
  SeparatorSettingsLoad(&s);
  s.winLeft = 5, s.winTop = 6, s.winRight = 705, s.winBottom = 506;
  ASSERT_EQ(1, SeparatorSettingsSave(&s));
  const std::string expected = WholeFile(s);
  EXPECT_EQ(expected, ReadBytes(dir / "Quorvel.rgs"));
  // The expected text is built from the settings' own key list, so this literal is what pins the
  // two decimals of a stored angle.
  EXPECT_NE(std::string::npos, expected.find("SCRNANGLE1 = 15.00\r\n"));
  // The window comes back with the same size.
  SeparatorSettings again;
  TestSettings(&again, dir.path());
  SeparatorSettingsLoad(&again);
  // Only the size is compared: 705 - 5 = 700 wide and 506 - 6 = 500 high.
  EXPECT_EQ(700, again.winRight - again.winLeft);
  EXPECT_EQ(500, again.winBottom - again.winTop);
}

TEST(QuorvelSettings, SavingWritesTheWholeFileFromTheSettings) {
  TempDir dir;
  const std::string path = dir / "Quorvel.rgs";
  ASSERT_TRUE(WriteBytes(path, "<OTHER>\r\n    KEY = 1\r\n</OTHER>\r\n"
                               "<QUORVEL>\r\n    SEND_FOLDER = @Hot\r\n    EXTRA = old\r\n    SCRNDPI = 720\r\n"
                               "</QUORVEL>\r\n"));
  SeparatorSettings s;
  TestSettings(&s, dir.path());
  SeparatorSettingsLoad(&s);
  // The "@" folder is written expanded, and only the table's keys stay.
  ASSERT_EQ(1, SeparatorSettingsSave(&s));
  // Equality of the whole file also shows that the OTHER section and the EXTRA key are gone.
  EXPECT_EQ(WholeFile(s), ReadBytes(path));
  EXPECT_EQ(dir / "Hot", StoredKey(path, "SEND_FOLDER"));
  // The print server resets the link while the tool runs: the tool's own
  // folder replaces it at exit.
  HREGS server = jRegsOpen(path.c_str());
  // A second handle changes the key and flushes it to disk, while s still holds the expanded Hot
  // folder in memory.
  jRegsOpenDirectory(server, "\\QUORVEL");
  jRegsSetKey(server, "SEND_FOLDER", "C:\\hot");
  ASSERT_EQ(1, jRegsFlash(server));
  jRegsClose(server);
  s.screening.resolution = 1200;
  ASSERT_EQ(1, SeparatorSettingsSave(&s));
  EXPECT_EQ(WholeFile(s), ReadBytes(path));
  EXPECT_EQ(dir / "Hot", StoredKey(path, "SEND_FOLDER"));
  EXPECT_EQ("1200", StoredKey(path, "SCRNDPI"));
  EXPECT_EQ("<none>", StoredKey(path, "EXTRA"));
  // A send folder the tool itself changed is written as held.
  strcpy(s.sendFolder, "C:\\mine");
  ASSERT_EQ(1, SeparatorSettingsSave(&s));
  EXPECT_EQ(WholeFile(s), ReadBytes(path));
  EXPECT_EQ("C:\\mine", StoredKey(path, "SEND_FOLDER"));
}

TEST(QuorvelSettings, ExitEmptiesOnlyThePlatesTheRunWrote) {
  struct Case {
    int deleteFiles;
    std::vector<std::string> left;
  } cases[] = {
      {1, {"keep.txt", "other._C.tif", "sub"}},
      {0, {"keep.txt", "other._C.tif", "photo._C.tif", "photo._K.tif", "sub"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.deleteFiles);
    TempDir dir;
    SeparatorSettings s;
    TestSettings(&s, dir.path());
    strcpy(s.separationFolder, dir.path().c_str());
    CreateDirectoryA((dir / "sub").c_str(), NULL);
    for (const char *name : {"keep.txt", "other._C.tif", "photo._C.tif", "photo._K.tif"})
      ASSERT_TRUE(WriteBytes(dir / name, "x"));
    // This list decides what is removed, not the file name: other._C.tif looks like a plate but is
    // not listed, so it stays in both cases.
    s.writtenPlates = {dir / "photo._C.tif", dir / "photo._K.tif"};
    s.deleteFiles = c.deleteFiles;
    SeparatorSettingsExit(&s);
    std::vector<std::string> left = FolderNames(dir.path());
    // The settings file lives in the same folder and is not part of this check. The erase does
    // nothing when the name is absent.
    left.erase(std::remove(left.begin(), left.end(), "Quorvel.rgs"), left.end());
    EXPECT_EQ(c.left, left);
  }
}

// Index -1 asks for the number of arguments, without the program name. An index from 0 copies one
// argument without its quotes and returns its length, and an index past the last returns -1.
TEST(ToolArgument, SplitsAtBlanksWithQuotedArguments) {
  struct Case {
    const char *line;
    std::vector<std::string> args;
  } cases[] = {
      {"Quorvel.exe", {}},
      {"\"C:\\a b\\Quorvel.exe\" C:\\x.tif", {"C:\\x.tif"}},
      {"Quorvel.exe \"C:\\my pics\\a.tif\"  second", {"C:\\my pics\\a.tif", "second"}},
      {"Quorvel.exe \"unterminated arg", {"unterminated arg"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ((int)c.args.size(), ToolArgumentOf(c.line, -1, NULL, 0));
    for (size_t i = 0; i < c.args.size(); ++i) {
      // Emptied for each argument, so text left from the one before cannot pass the comparison.
      char out[MAX_PATH] = "";
      EXPECT_EQ((int)c.args[i].size(), ToolArgumentOf(c.line, (int)i, out, sizeof out));
      EXPECT_EQ(c.args[i], out);
    }
    EXPECT_EQ(-1, ToolArgumentOf(c.line, (int)c.args.size(), NULL, 0));
  }
}

}  // namespace
