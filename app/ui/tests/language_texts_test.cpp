// The print server's language tables: what the English table turns the
// Japanese texts into, the texts it leaves as they are, and the table
// entries that name the captions.
#include <gtest/gtest.h>

#include <string>

#include "app_context.h"
#include "app_helpers.h"
#include "job_record.h"
#include "suite_testing.h"

namespace {

class LanguageTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    context = AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (dir / "Trnw6.exe").c_str());
    ASSERT_TRUE(context);
  }
  void TearDown() override { AppContextDestroy(context); }

  TempDir dir;
  AppContext *context = nullptr;
};

struct TextCase {
  const char *japanese;
  const char *english;  // the same text: shown unchanged in every language
};

const TextCase kTexts[] = {
    // Job states of the waiting list.
    {"待機中", "Waiting"},
    {"印刷待ち", "Wait"},
    {"印刷中", "Printing"},
    {"印刷済み", "Printed"},
    {"エラー", "Error"},
    {"プレRIP待ち", "プレRIP待ち"},
    {"プレRIP中", "プレRIP中"},
    {"プレRIP済み", "プレRIP済み"},
    // Column headers of the job lists.
    {"サムネイル", "サムネイル"},
    {"CS", "CS"},
    {"グループ名", "グループ名"},
    {"ファイル", "File"},
    {"タイトル", "Title"},
    {"ID", "ID"},
    {"印刷状況", "Printing status"},
    {"実寸 (mm)", "Size (mm)"},
    {"データ量", "Data size"},
    {"部数", "部数"},
    {"プリンタ", "Printer"},
    {"デバイス", "Device"},
    {"ポート", "Port"},
    {"取込日時", "Imported date"},
    {"全てを表示", "Show all"},
    // New job's title, the print's progress text, the job panel's title.
    {"[無題]", "[No title]"},
    {"出力開始", "Print start"},
    {"ジョブ情報", "Job Infomation"},
};

TEST_F(LanguageTexts, EnglishTableTurnsTheTextsItHasAndLeavesTheOthers) {
  ASSERT_EQ(1, AppContextUseLanguage(context, "english"));
  for (const TextCase &c : kTexts) {
    SCOPED_TRACE(c.japanese);
    EXPECT_STREQ(c.english, AppLangConv(c.japanese));
  }
}

TEST_F(LanguageTexts, JapaneseShowsEveryTextAsWritten) {
  ASSERT_EQ(1, AppContextUseLanguage(context, "japanese"));
  for (const TextCase &c : kTexts) {
    SCOPED_TRACE(c.japanese);
    EXPECT_STREQ(c.japanese, AppLangConv(c.japanese));
  }
}

TEST_F(LanguageTexts, NewJobTitleFollowsTheLanguage) {
  for (const char *language : {"english", "japanese"}) {
    SCOPED_TRACE(language);
    ASSERT_EQ(1, AppContextUseLanguage(context, language));
    JobRecord *job = JobRecordCreate();
    ASSERT_TRUE(job);
    EXPECT_STREQ(*language == 'e' ? "[No title]" : "[無題]", job->layout.TITLE);
    JobRecordDestroy(job);
  }
}

std::string Resource(const char *name) {
  HRSRC found = FindResourceA(NULL, name, MAKEINTRESOURCEA(23));
  HGLOBAL loaded = found ? LoadResource(NULL, found) : NULL;
  const char *data = loaded ? (const char *)LockResource(loaded) : nullptr;
  return data ? std::string(data, SizeofResource(NULL, found)) : std::string();
}

TEST_F(LanguageTexts, CaptionsAreEntriesOfBothTables) {
  const char *lines[] = {"    LIST00084 = Feldmoor Tarnwick 6\r\n", "    LIST00085 = Quenby Tarnwick 6\r\n",
                         "    LIST00086 = Tarnwick 6\r\n"};
  for (const char *name : {"TEXT_JAPANESE", "TEXT_ENGLISH"}) {
    SCOPED_TRACE(name);
    const std::string text = Resource(name);
    ASSERT_FALSE(text.empty());
    for (const char *line : lines) EXPECT_NE(std::string::npos, text.find(line)) << line;
  }
}

}  // namespace
