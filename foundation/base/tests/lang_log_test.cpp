// OEM texts, language tables, the event log and the universal log.
// Start-up behaviour is checked on private copies of Base.dll, each loaded
// from its own folder with its own Base.oem and event log file.
#include <gtest/gtest.h>
#include <thread>
#include "base.h"
#include "test_util.h"

namespace {

TEST(Oem, SlotsFromBaseOem) {
  struct Case {
    const char *name;
    std::string file;
    std::vector<std::string> slots;
  } cases[] = {
      {"missing", "", {"", "", ""}},
      {"edition, empty line, english", "EDITION\r\n\r\nenglish\r\n", {"EDITION", "english", ""}},
      {"trailing blank kept", "E\r\nenglish \r\n", {"E", "english ", ""}},
      {"long line cut", "E\r\n" + std::string(70, 'x') + "\r\nnext\r\n", {"E", std::string(63, 'x'), "next"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BaseCopy base(c.file.empty() ? std::vector<std::pair<std::string, std::string>>{}
                                 : std::vector<std::pair<std::string, std::string>>{{"Base.oem", c.file}});
    ASSERT_NE(base.module(), nullptr);
    auto oem = base.Get<const char *(int)>("jOemText");
    for (size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(oem((int)i), c.slots[i]) << "slot " << i;
  }
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "L" + std::to_string(i) + "\r\n";
  BaseCopy base({{"Base.oem", twelve}});
  auto oem = base.Get<const char *(int)>("jOemText");
  EXPECT_STREQ(oem(9), "L9");
  EXPECT_EQ(oem(10), nullptr);
  EXPECT_EQ(oem(-1), nullptr);
}

TEST(Lang, BaseTablesConvertInEveryLanguage) {
  BaseCopy base({});
  std::string japanese = base.Resource("TEXT_JAPANESE");
  ASSERT_FALSE(japanese.empty());
  struct Case {
    const char *resource, *language;
    std::vector<std::pair<std::string, std::string>> texts;
  } cases[] = {
      {"TEXT_ENGLISH", "english",
       {{"名前", "name"}, {"接続中...", "Connecting..."}, {"REGEDITDLG", "REGEDITDLG_ENG"},
        {"\n必要なﾌｫﾙﾀﾞを選択してください", "\nSelect a Target Folder."}, {"not in the table", "not in the table"}}},
      {"TEXT_CHINESE", "chinese", {{"名前", "\xC3\xFB\xB3\xC6"}, {"ｱｸﾃｨﾌﾞ", "\xB6\xAF\xD7\xF7"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.language);
    std::string target = base.Resource(c.resource);
    LangTable *table = jRegsLangLoad(japanese.c_str(), target.c_str());
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(jRegsLangGetDstLanguage(table), c.language);
    for (const auto &t : c.texts) EXPECT_EQ(jRegsLangConv(table, t.first.c_str()), t.second) << t.second;
    jRegsLangRelease(table);
  }
  const char *text = "名前";
  EXPECT_EQ(jRegsLangConv(nullptr, text), text);
  EXPECT_STREQ(jRegsLangGetDstLanguage(nullptr), "japanese");
  EXPECT_EQ(jRegsLangLoad(nullptr, japanese.c_str()), nullptr);
  EXPECT_EQ(jRegsLangLoad(japanese.c_str(), nullptr), nullptr);
}

TEST(Lang, EscapesMissingKeysAndDoubleByteBackslashes) {
  // 表 has the trail byte 0x5C: "表n" must not become a line feed.
  const char japanese[] =
      "<japanese>\r\n    k(1) = 甲\\'乙\\t\\\\\r\n    k(2) = 只\r\n    k(3) = 表n\r\n    k(4) = 一\r\n"
      "    k(5) = 一\r\n</japanese>\r\n\r\n";
  const char english[] = "<english>\r\n    k(1) = A\\'B\r\n    k(3) = T\r\n    k(4) = first\r\n    k(5) = second\r\n"
                         "</english>\r\n\r\n";
  LangTable *table = jRegsLangLoad(japanese, english);
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(jRegsLangConv(table, "甲,乙\t\\"), "A,B");
  const char *missing = "只";
  EXPECT_EQ(jRegsLangConv(table, missing), missing) << "a key missing from the target gives the text back";
  EXPECT_STREQ(jRegsLangConv(table, "表n"), "T");
  EXPECT_STREQ(jRegsLangConv(table, "一"), "first") << "the first key of a text wins";
  jRegsLangRelease(table);
  jRegsLangRelease(nullptr);
}

TEST(EventLog, StoresAndReadsEntries) {
  ASSERT_EQ(jRegsLogClear(), 1);
  ASSERT_EQ(jRegsLogSetText(7, "A", "B"), 1);
  char value[REGS_VALUE_BUFFER];
  ASSERT_EQ(jRegsGetKey(REGS_EVENT_LOG, "LOG_00000", value), 1);
  EXPECT_EQ(std::string(value).substr(19), ",7,A,B");
  char stamp[REGS_VALUE_BUFFER], t1[REGS_VALUE_BUFFER], t2[REGS_VALUE_BUFFER];
  int32_t number = 0;
  ASSERT_EQ(jRegsLogGetText(0, stamp, &number, t1, t2), 1);
  EXPECT_EQ(strlen(stamp), 19u);
  EXPECT_EQ(stamp[10], '_');
  EXPECT_EQ(number, 7);
  EXPECT_STREQ(t1, "A");
  EXPECT_STREQ(t2, "B");
  // Texts holding commas, percent signs and line breaks come back whole.
  ASSERT_EQ(jRegsLogSetText(-3, "a,b%2C", "line\r\nnext,"), 1);
  ASSERT_EQ(jRegsLogGetText(1, NULL, &number, t1, t2), 1);
  EXPECT_EQ(number, -3);
  EXPECT_STREQ(t1, "a,b%2C");
  EXPECT_STREQ(t2, "line\r\nnext,");
  EXPECT_EQ(jRegsLogGetText(2, stamp, &number, t1, t2), 0);
  EXPECT_STREQ(stamp, "");
  ASSERT_EQ(jRegsLogClear(), 1);
  EXPECT_EQ(jRegsLogGetText(0, stamp, NULL, NULL, NULL), 0);
}

// A new process goes on after the newest stored entry, also across the wrap
// from LOG_99999 to LOG_00000, and replaces an old entry in its place.
TEST(EventLog, CounterResumesAfterTheNewestEntry) {
  auto file = [](const std::vector<std::pair<int, const char *>> &entries) {
    std::string text = "<_BASE_EVENT_LOG_>\r\n";
    for (const auto &e : entries) {
      char line[128];
      snprintf(line, sizeof line, "    LOG_%05d = %s,0,x,y\r\n", e.first, e.second);
      text += line;
    }
    return text + "</_BASE_EVENT_LOG_>\r\n";
  };
  struct Case {
    const char *name;
    std::string file;
    const char *next;
  } cases[] = {
      {"none", "", "LOG_00000"},
      {"in order", file({{0, "2026-01-01_10:00:00"}, {1, "2026-01-01_10:00:01"}, {2, "2026-01-01_10:00:01"}}),
       "LOG_00003"},
      {"wrapped", file({{0, "2026-01-02_09:00:00"}, {1, "2026-01-02_09:00:00"}, {2, "2026-01-01_10:00:00"},
                        {99999, "2026-01-02_09:00:00"}}),
       "LOG_00002"},
      {"wrapped at the end", file({{0, "2026-01-01_10:00:00"}, {99998, "2026-01-02_09:00:00"},
                                   {99999, "2026-01-02_09:00:00"}}),
       "LOG_00000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BaseCopy base(c.file.empty() ? std::vector<std::pair<std::string, std::string>>{}
                                 : std::vector<std::pair<std::string, std::string>>{{"_BASE_EVENT_LOG_.rgs", c.file}});
    ASSERT_NE(base.module(), nullptr);
    auto setText = base.Get<int(int32_t, const char *, const char *)>("jRegsLogSetText");
    auto getKey = base.Get<int(HREGS, const char *, char *)>("jRegsGetKey");
    auto enumKey = base.Get<int(HREGS, char *)>("jRegsEnumKey");
    auto flush = base.Get<int(HREGS)>("jRegsFlush");
    int before = enumKey(REGS_EVENT_LOG, NULL);
    char value[REGS_VALUE_BUFFER];
    bool replaced = getKey(REGS_EVENT_LOG, c.next, value) == 1;
    ASSERT_EQ(setText(1, "new", "entry"), 1);
    ASSERT_EQ(getKey(REGS_EVENT_LOG, c.next, value), 1);
    EXPECT_NE(strstr(value, ",1,new,entry"), nullptr);
    EXPECT_EQ(enumKey(REGS_EVENT_LOG, NULL), before + (replaced ? 0 : 1));
    ASSERT_EQ(flush(REGS_EVENT_LOG), 1);
    EXPECT_NE(ReadBytes(base / "_BASE_EVENT_LOG_.rgs").find(value), std::string::npos);
  }
}

std::vector<std::string> FileLines(const std::string &path) {
  std::string bytes = ReadBytes(path);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

TEST(UnivLog, EntriesFromManyThreads) {
  TempDir dir;
  UnivLogCode code;
  ASSERT_NE(jUnivLogGenerateCode((dir / "log").c_str(), "process", &code), 0);
  UnivLogCode copy = code;  // the code identifies the log by value
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&copy, t] {
      for (int i = 0; i < 200; ++i)
        EXPECT_NE(jUnivLogAddStringIndirect(&copy, "WARN", ("T" + std::to_string(t) + "\tmessage").c_str()), 0);
    });
  for (std::thread &t : threads) t.join();
  EXPECT_NE(jUnivLogAddStringIndirect(&code, NULL, "raw text\twith tab"), 0);
  std::vector<std::string> lines = FileLines(dir / "log\\process00.log");
  ASSERT_EQ(lines.size(), 1601u);
  for (size_t i = 0; i < 1600; ++i) {
    const std::string &l = lines[i];
    ASSERT_EQ(l.size(), 23 + strlen("\tWARN\tT0\tmessage")) << l;
    EXPECT_EQ(l.substr(23, 7), "\tWARN\tT");
    EXPECT_EQ(l.substr(l.size() - 8), "\tmessage");
  }
  EXPECT_EQ(lines[1600].substr(23), "\t\traw text\twith tab");
  EXPECT_NE(jUnivLogReleaseCode(&code), 0);
  EXPECT_EQ(jUnivLogAddStringIndirect(&code, "INFO", "after release"), 0);
  EXPECT_EQ(jUnivLogAddStringIndirect(nullptr, "INFO", "x"), 0);
  EXPECT_EQ(jUnivLogGenerateCode((dir / "log").c_str(), "..\\escape", &code), 0);
}

// The file written is "<name>00.log"; one past 8 MiB becomes "<name>01.log",
// replacing the one before, and a fresh "<name>00.log" begins.
TEST(UnivLog, FilesAreNumberedAndTheFullOneMovesOn) {
  TempDir dir;
  std::string folder = dir / "log";
  UnivLogCode code;
  ASSERT_NE(jUnivLogGenerateCode(folder.c_str(), "process", &code), 0);
  ASSERT_NE(jUnivLogAddStringIndirect(&code, "INFO", "tag\tfirst"), 0);
  EXPECT_EQ(FileLines(folder + "\\process00.log").size(), 1u);
  EXPECT_EQ(GetFileAttributesA((folder + "\\process.log").c_str()), INVALID_FILE_ATTRIBUTES);
  WriteBytes(folder + "\\process01.log", "older");
  {
    HANDLE f = CreateFileA((folder + "\\process00.log").c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 8 << 20;
    ASSERT_TRUE(SetFilePointerEx(f, size, NULL, FILE_BEGIN) && SetEndOfFile(f));
    CloseHandle(f);
  }
  ASSERT_NE(jUnivLogAddStringIndirect(&code, "INFO", "tag\tsecond"), 0);
  std::vector<std::string> lines = FileLines(folder + "\\process00.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(23), "\tINFO\ttag\tsecond");
  WIN32_FILE_ATTRIBUTE_DATA previous;
  ASSERT_TRUE(GetFileAttributesExA((folder + "\\process01.log").c_str(), GetFileExInfoStandard, &previous));
  EXPECT_EQ(previous.nFileSizeLow, 8u << 20);
  jUnivLogReleaseCode(&code);
}

TEST(UnivLog, LongFolderPath) {
  TempDir dir;
  std::string folder = dir / std::string(120, 'f');
  UnivLogCode code;
  ASSERT_NE(jUnivLogGenerateCode(folder.c_str(), "process", &code), 0);
  EXPECT_NE(jUnivLogAddStringIndirect(&code, "INFO", "tag\ttext"), 0);
  EXPECT_EQ(FileLines(folder + "\\process00.log").size(), 1u);
  jUnivLogReleaseCode(&code);
}

}  // namespace
