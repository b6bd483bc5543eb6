// Environment settings: start in a fresh program folder, after an earlier
// run and with a damaged settings file; the protected pass phrase; saves
// that fail.
#include <windows.h>
#include <wincrypt.h>
#include <gtest/gtest.h>

#include <string>

#include "app_context.h"
#include "settings_file.h"
#include "suite_testing.h"

namespace {

std::string RegistryHotFolder() {
  // The initialiser zeroes the whole buffer: a REG_SZ value may be stored without its terminator,
  // and a shorter text then still ends properly.
  char value[MAX_PATH] = "";
  DWORD size = sizeof value, type = 0;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, ENV_REGISTRY_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<none>";
  LONG r = RegQueryValueExA(key, ENV_REGISTRY_HOTFOLDER, NULL, &type, (BYTE *)value, &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS && type == REG_SZ ? value : "<none>";
}

// Opens the settings file afresh, so the tests see what a save put on disk and not what is in
// memory. The folder is a path from the top, such as "\\ENV\\RIP" for the RIP block inside ENV.
// "<missing>" keeps an absent key apart from one that is present but empty, which gives "".
std::string KeyOf(const std::string &path, const char *folder, const char *key) {
  HREGS s = jRegsOpen(path.c_str());
  char value[REGS_VALUE_BUFFER] = "<missing>";
  // The key is looked up only once its folder is open. Setting the marker again makes the result
  // independent of what a failed lookup leaves in the buffer.
  if (!jRegsOpenDirectory(s, folder) || !jRegsGetKey(s, key, value)) strcpy(value, "<missing>");
  jRegsClose(s);
  return value;
}

// gtest builds a new fixture for each test, so no test sees the settings file of another. TearDown
// runs before the members are destroyed, which means the temporary folder outlives the context
// made for it.
class EnvSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program path is just a name in the temporary folder; the fixture puts no such file
    // there.
    context = AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (dir / "Trnw6.exe").c_str());
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use the
    // context without checking it.
    ASSERT_TRUE(context);
    AppContextSetupLanguage(context);
    path = context->settingsPath;
  }
  void TearDown() override { AppContextDestroy(context); }

  // The start of the print server: defaults, then the file over them.
  int Start(EnvSettings *env, EnvLoadReport *report) {
    // The defaults must go in first, because the load replaces just what the file holds: with
    // DPI_X = 720 and no DPI_Y, dpiY stays at 360. The result is the load's own: 0 for a missing
    // or damaged file in these tests, 1 for one with a HOTDIR key. The report may be NULL.
    EnvSettingsInit(env, context);
    return EnvSettingsLoadEx(path.c_str(), env, report);
  }

  TempDir dir;
  AppContext *context = NULL;
  std::string path;
};

// Takes the settings through a full round: defaults without a file, a save, and a second start
// that must read back the same record.
TEST_F(EnvSettingsTest, FreshProgramFolderWritesTheDefaults) {
  EnvSettings env;
  EnvLoadReport report;
  EXPECT_EQ(0, Start(&env, &report));
  EXPECT_EQ(ENV_FILE_MISSING, report.fileState);
  EXPECT_EQ(dir / "HotFolder", env.hotFolder);
  EXPECT_TRUE(Exists(dir / "HotFolder"));
  EXPECT_EQ(dir / "HotFolder", RegistryHotFolder());
  EXPECT_EQ(2, env.urgeNewSetup);
  EXPECT_EQ(360, env.rip.dpiX);
  EXPECT_EQ(1, env.rip.csGuess);
  EXPECT_STREQ("version 6.00.00", env.version);

  ASSERT_EQ(1, EnvSettingsSave(path.c_str(), &env));
  EXPECT_EQ("80", KeyOf(path, "\\ENV", "SIZE_THUMBNAIL"));
  EXPECT_EQ("1", KeyOf(path, "\\ENV\\RIP", "CS_GUESS"));
  // Lengths are written with two decimals, so the default width of zero appears as "0.00".
  EXPECT_EQ("0.00", KeyOf(path, "\\ENV\\PAPERSIZE", "WPARA"));
  // An empty phrase is stored as an empty value, without the "DP1:" mark that a protected one
  // carries.
  EXPECT_EQ("", KeyOf(path, "\\FTP_CONNECT_INFO", "FTP_PHRASE"));
  EXPECT_EQ(SETTINGS_FILE_WHOLE, SettingsFileCheck(path.c_str()));

  EnvSettings again;
  // The same start that gave 0 without a file gives 1 now that the save has written one.
  EXPECT_EQ(1, Start(&again, &report));
  EXPECT_EQ(ENV_FILE_READ, report.fileState);
  // This compares raw bytes, so padding and the bytes behind a string's terminator count too. Init
  // and load must leave them the same in both records, and a field the file does not carry must
  // still hold its default.
  EXPECT_EQ(0, memcmp(&env, &again, sizeof env));
}

// The file sets some keys and leaves others out, so one load shows values taken over, defaults
// kept and unusable values handled.
TEST_F(EnvSettingsTest, SettingsOfAnEarlierRun) {
  // "ア" at bytes 31-32 of the user ID: the cut drops it whole.
  std::string longId = std::string(30, 'u') + "\x83\x41" + "zz";
  ASSERT_TRUE(WriteBytes(path,
                         "<ENV>\r\n"
                         "    HOTDIR = \r\n"
                         "    MAIN_X = 100\r\n"
                         "    MAIN_W = 800\r\n"
                         "    ALERT_HOT = 0\r\n"
                         "    URGE_NEWSET = 0\r\n"
                         "    SIZE_THUMBNAIL = abc\r\n"
                         "    LOGINUSER_ID = " + longId + "\r\n"
                         "    OWN_KEY = kept\r\n"
                         "    <PAPERSIZE>\r\n"
                         "        USE_WPARA = 1\r\n"
                         "        WPARA = 210.5\r\n"
                         "    </PAPERSIZE>\r\n"
                         "    <RIP>\r\n"
                         "        DPI_X = 720\r\n"
                         "    </RIP>\r\n"
                         "</ENV>\r\n"));
  EnvSettings env;
  EnvLoadReport report;
  EXPECT_EQ(1, Start(&env, &report));  // HOTDIR present, though empty
  EXPECT_EQ(ENV_FILE_READ, report.fileState);
  // An empty HOTDIR falls back to the default path.
  EXPECT_EQ(dir / "HotFolder", env.hotFolder);
  EXPECT_FALSE(Exists(dir / "HotFolder"));  // not made when the file names the hot folder
  EXPECT_EQ(100, env.mainWindow.left);
  // The file holds position and width, the record holds edges: 100 + 800 gives a right edge of
  // 900, and the save turns it back into a width of 800.
  EXPECT_EQ(900, env.mainWindow.right);
  EXPECT_EQ(0, env.alertHot);
  // The default is 2, so 0 can only have come from the file.
  EXPECT_EQ(0, env.urgeNewSetup);
  // Text that is no number reads as 0 and does not bring back the default of 80.
  EXPECT_EQ(0, env.thumbnailSize);
  // The file gives 34 bytes: 30 times 'u', the pair 83 41 and "zz". A cut between 83 and 41 would
  // leave a lead byte that takes the next byte for its second half, so the ID ends after the 30
  // letters.
  EXPECT_EQ(std::string(30, 'u'), env.loginUser.id);
  EXPECT_FLOAT_EQ(210.5f, env.paper.width);
  EXPECT_EQ(720, env.rip.dpiX);
  EXPECT_EQ(360, env.rip.dpiY);

  ASSERT_EQ(1, EnvSettingsSave(path.c_str(), &env));
  EXPECT_EQ("800", KeyOf(path, "\\ENV", "MAIN_W"));
  EXPECT_EQ("210.50", KeyOf(path, "\\ENV\\PAPERSIZE", "WPARA"));
  // The save has to carry over keys that were in the file before, and not write it anew from the
  // record alone.
  EXPECT_EQ("kept", KeyOf(path, "\\ENV", "OWN_KEY"));
}

// A message log on a feed, for what a start reports.
struct LogFixture {
  // The log writes to the feed and uses the context's lock, so the feed is made first and the
  // context must outlive this object.
  explicit LogFixture(AppContext *c, const std::string &folder) {
    feed = LogPanelFeedCreate(NULL, 0, 100);
    log = MessageLogCreate((folder + "\\message.log").c_str(), feed, LogPanelFeedAddLine, LogPanelFeedGetText,
                           &c->logLock);
    // Clearing comes before the fields are set; done later, it would wipe the log pointer and the
    // generated code.
    memset(&handler, 0, sizeof handler);
    handler.messageLog = log;
    jUnivLogGenerateCode(folder.c_str(), "process", &handler.code);
    strcpy(handler.tag, "admin");
  }
  // Releases in the reverse order of building: the log was given the feed, so the log goes first.
  ~LogFixture() {
    jUnivLogReleaseCode(&handler.code);
    MessageLogFree(log);
    LogPanelFeedFree(feed);
  }
  LogPanelFeed *feed;
  MessageLog *log;
  LogHandlerContext handler;
};

// There is a zero byte in the middle, so the length must come from sizeof, less one for the
// literal's own terminator. A string built from the pointer alone would stop after the \xff byte.
const char kBinary[] = "<ENV>\r\n\x01\x02\xff\x00garbage\r\n</ENV>\r\n";

// After an update the start finds the earlier version in the file once:
// the check records the program's version, the save stores it, and the
// next start finds no change.
TEST_F(EnvSettingsTest, VersionChangeIsSeenOnceAfterAnUpdate) {
  ASSERT_TRUE(WriteBytes(path, "<ENV>\r\n    VERSION = version 5.10.00\r\n</ENV>\r\n"));

  EnvSettings env;
  Start(&env, NULL);
  EXPECT_STREQ("version 5.10.00", env.version);
  // The result 1 means the version differed, and the call has already replaced it in the record.
  // It reaches the file only with the save below.
  EXPECT_EQ(1, EnvSettingsVersionUpdate(&env, context->versionText));
  EXPECT_STREQ("version 6.00.00", env.version);
  ASSERT_EQ(1, EnvSettingsSave(path.c_str(), &env));
  EXPECT_EQ("version 6.00.00", KeyOf(path, "\\ENV", "VERSION"));

  EnvSettings next;
  Start(&next, NULL);
  EXPECT_EQ(0, EnvSettingsVersionUpdate(&next, context->versionText));

  // A version text longer than the field compares as the field keeps it.
  const std::string longVersion(40, 'v');
  // The 40 letters are cut to fit the field. If the second call compared the full text with the
  // cut one, it would report a change again each time.
  EXPECT_EQ(1, EnvSettingsVersionUpdate(&next, longVersion.c_str()));
  EXPECT_EQ(0, EnvSettingsVersionUpdate(&next, longVersion.c_str()));
  // A missing record or a missing version text counts as no change.
  EXPECT_EQ(0, EnvSettingsVersionUpdate(NULL, "x"));
  EXPECT_EQ(0, EnvSettingsVersionUpdate(&next, NULL));
}

// Each kind of damage must give the same outcome: defaults in the record, the file moved to the
// name in the report with its bytes intact, a log line with that name, and a path free for a new
// save.
TEST_F(EnvSettingsTest, DamagedSettingsAreKeptAsideAndReported) {
  const std::string cases[] = {
      "<ENV>\r\n    SIZE_THUMBNAIL = 40\r\n",                       // cut short: never closed
      "<ENV>\r\n    SIZE_THUMBNAIL = 40\r\n</RIP>\r\n",             // wrong closing bracket
      std::string(kBinary, sizeof kBinary - 1),                     // binary bytes
      "just some text\r\n",                                         // neither key nor directory
  };
  for (const std::string &bytes : cases) {
    SCOPED_TRACE(bytes);
    ASSERT_TRUE(WriteBytes(path, bytes));
    EnvSettings env;
    EnvLoadReport report;
    EXPECT_EQ(0, Start(&env, &report));
    EXPECT_EQ(ENV_FILE_DAMAGED, report.fileState);
    // Two of the cases hold SIZE_THUMBNAIL = 40, so 80 shows that nothing read before the damage
    // was found stays in the record.
    EXPECT_EQ(80, env.thumbnailSize);  // defaults
    EXPECT_FALSE(Exists(path));
    // The checks and the delete below use this name, so the test stops here if it is empty.
    ASSERT_TRUE(report.keptAside[0]);
    EXPECT_EQ(bytes, ReadBytes(report.keptAside));  // nothing lost

    {
      // The inner scope ends the log before its file is read and deleted.
      LogFixture log(context, dir.path());
      EXPECT_EQ(1, EnvLoadReportLog(&report, path.c_str(), &log.handler));
    }
    std::string logged = ReadBytes(dir / "message.log");
    EXPECT_NE(std::string::npos, logged.find(report.keptAside)) << logged;
    // The kept copy and the log go before the next case. If a name were used again, an old log
    // would contain it even when the new round had logged nothing.
    DeleteFileA(report.keptAside);
    DeleteFileA((dir / "message.log").c_str());

    ASSERT_EQ(1, EnvSettingsSave(path.c_str(), &env));
    EXPECT_EQ(SETTINGS_FILE_WHOLE, SettingsFileCheck(path.c_str()));
    DeleteFileA(path.c_str());
  }
}

// These forms must not be taken for damage: an empty file, a key without a value, a status behind
// the folder's bracket, a key outside any folder and lines ending in a bare \n.
TEST_F(EnvSettingsTest, WholeFilesPassTheCheck) {
  const std::string cases[] = {
      "",
      "<A>\r\n    K = v\r\n    E =\r\n    <B>:STATUS = 1\r\n    </B>\r\n</A>\r\n",
      "TOP = 1\n<X>\n</X>\n",
  };
  for (const std::string &bytes : cases) {
    SCOPED_TRACE(bytes);
    ASSERT_TRUE(WriteBytes(path, bytes));
    EXPECT_EQ(SETTINGS_FILE_WHOLE, SettingsFileCheck(path.c_str()));
  }
  EXPECT_EQ(SETTINGS_FILE_MISSING, SettingsFileCheck((dir / "none.rgs").c_str()));
}

TEST_F(EnvSettingsTest, PassPhraseIsNeverStoredInClear) {
  EnvSettings env;
  Start(&env, NULL);
  strcpy(env.ftp.host, "ftp.example");
  strcpy(env.ftp.account, "print");
  strcpy(env.ftp.phrase, "open-sesame-42");
  ASSERT_EQ(1, EnvSettingsSave(path.c_str(), &env));
  std::string file = ReadBytes(path);
  EXPECT_EQ(std::string::npos, file.find("open-sesame-42"));
  // The digits spell the first 11 of the phrase's 14 characters, two digits to a character.
  EXPECT_EQ(std::string::npos, file.find("6F70656E2D736573616D65"));  // nor as plain hexadecimal
  std::string stored = KeyOf(path, "\\FTP_CONNECT_INFO", "FTP_PHRASE");
  // Position 0 means the value starts with the mark of the protected form.
  EXPECT_EQ(0u, stored.find("DP1:"));

  EnvSettings again;
  EnvLoadReport report;
  Start(&again, &report);
  EXPECT_STREQ("open-sesame-42", again.ftp.phrase);
  EXPECT_STREQ("ftp.example", again.ftp.host);
  EXPECT_EQ(0, report.phraseUnreadable);
}

// The protected form of a text under other entropy: what another user's or
// another program's protection looks like to this one.
std::string ForeignBlob(const char *text) {
  // The entropy is the five letters without a terminator. Windows opens a blob only with the
  // entropy it was made with, so the program's own reading must fail on this one. The flag makes
  // the call fail where it would otherwise ask the user.
  DATA_BLOB in{(DWORD)strlen(text), (BYTE *)text}, entropy{5, (BYTE *)"other"}, out{0, NULL};
  if (!CryptProtectData(&in, NULL, &entropy, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &out)) return "";
  std::string hex = "DP1:";
  char b[3];
  // Each byte becomes two capital hexadecimal digits, with a leading zero where needed: 10 gives
  // "0A".
  for (DWORD i = 0; i < out.cbData; ++i) {
    sprintf(b, "%02X", out.pbData[i]);
    hex += b;
  }
  // CryptProtectData allocates the output, and the caller has to release it with LocalFree.
  LocalFree(out.pbData);
  return hex;
}

TEST_F(EnvSettingsTest, UnreadablePassPhraseReadsEmptyNeverRaw) {
  char good[1024];
  ASSERT_EQ(1, PassPhraseProtect("swordfish", good, sizeof good));
  std::string tampered = good;
  // Swaps one digit for another valid one, the low digit of the last byte but one. Length and
  // digits stay well formed, so the damage can show only when the blob is opened.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == '0' ? '1' : '0';
  std::string foreign = ForeignBlob("swordfish");
  ASSERT_FALSE(foreign.empty());
  // In order: clear text without the mark, the mark alone, an odd number of digits, letters that
  // are not hexadecimal, a changed blob and a blob under other entropy.
  const std::string values[] = {"swordfish", "DP1:", "DP1:ABC", "DP1:ZZ", tampered, foreign};
  for (const std::string &value : values) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(WriteBytes(path, "<FTP_CONNECT_INFO>\r\n    FTP_DOMAIN = host\r\n    FTP_PHRASE = " + value +
                                     "\r\n</FTP_CONNECT_INFO>\r\n"));
    EnvSettings env;
    EnvLoadReport report;
    Start(&env, &report);
    EXPECT_STREQ("", env.ftp.phrase);
    EXPECT_EQ(1, report.phraseUnreadable);
    // The bad phrase costs just itself; its neighbour in the same folder is still read.
    EXPECT_STREQ("host", env.ftp.host);

    LogFixture log(context, dir.path());
    EXPECT_EQ(1, EnvLoadReportLog(&report, path.c_str(), &log.handler));
    char shown[4096];
    LogPanelFeedGetText(log.feed, shown);
    // In the first case the file holds the phrase in clear, so a message quoting the raw value
    // would show it in the log.
    EXPECT_EQ(std::string::npos, std::string(shown).find("swordfish"));
  }
}

TEST_F(EnvSettingsTest, FailedSaveIsReportedAndLeavesTheFile) {
  EnvSettings env;
  Start(&env, NULL);
  ASSERT_EQ(1, EnvSettingsSave(path.c_str(), &env));
  std::string before = ReadBytes(path);
  env.thumbnailSize = 45;
  // Held open by another program: neither read nor replaced.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  // The handle shares nothing, so while it is open other attempts to open the file fail.
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_EQ(0, EnvSettingsSave(path.c_str(), &env));
  // The handle must be closed first, or ReadBytes could not open the file either.
  CloseHandle(held);
  EXPECT_EQ(before, ReadBytes(path));
  EXPECT_EQ(0, EnvSettingsSave((dir / "no\\such\\Trnw6.rgs").c_str(), &env));
  // The failed saves leave the record usable: the same call works once the file is free, and the
  // changed 45 arrives.
  EXPECT_EQ(1, EnvSettingsSave(path.c_str(), &env));
  EXPECT_EQ("45", KeyOf(path, "\\ENV", "SIZE_THUMBNAIL"));
}

TEST_F(EnvSettingsTest, RefusedProfilesAreCleared) {
  EnvSettings env;
  Start(&env, NULL);
  strcpy(env.profiles.rgbPath, (dir / "missing_rgb.icc").c_str());
  strcpy(env.profiles.cmykPath, (dir / "missing_cmyk.icc").c_str());
  env.profiles.intent = 2;
  // Neither profile file exists. That is no failure of the setup, which returns 1, but both paths
  // are emptied and the intent goes back from 2 to 0.
  EXPECT_EQ(1, ColorProfileSetup(&env));
  EXPECT_STREQ("", env.profiles.rgbPath);
  EXPECT_STREQ("", env.profiles.cmykPath);
  EXPECT_EQ(0, env.profiles.intent);
  EXPECT_EQ(0, ColorProfileSetup(NULL));
}

}  // namespace
