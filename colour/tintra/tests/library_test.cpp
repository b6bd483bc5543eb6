// The library's start-up services: the profile folder named in Tintra.ini,
// the language table and the cross-process file lock.
#include <string.h>

#include <thread>

#include "test_util.h"
#include "tintra_internal.h"

namespace {

class LibraryTest : public MemLeakCheck {
 protected:
  TempDir dir_;
};

std::string Resolve(const std::string &library, const char *value) {
  char folder[MAX_PATH];
  TintraResolveProfileFolder(library.c_str(), value, folder);
  return folder;
}

TEST_F(LibraryTest, ProfileFolderValues) {
  const std::string lib = dir_.path();
  char parent[MAX_PATH];
  jFilesSplitPath(lib.c_str(), parent, NULL);
  struct Case {
    const char *value;
    std::string expected;
  };
  const Case cases[] = {
      {"@profiles", lib + "\\profiles"},
      {"@", lib},
      {".", lib},
      {".\\icc\\cmyk", lib + "\\icc\\cmyk"},
      {"..\\shared", std::string(parent) + "\\shared"},
      {"C:\\colour\\icc", "C:\\colour\\icc"},
      {"\\\\server\\icc", "\\\\server\\icc"},
      {"", lib},
      // A trail byte of 0x5C at the end is no separator.
      {"@表", lib + "\\表"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Resolve(lib, c.value), c.expected);
  }
}

TEST_F(LibraryTest, ProfileFolderFromTintraIni) {
  const std::string lib = dir_.path();
  char folder[MAX_PATH];
  TintraReadProfileFolder(lib.c_str(), folder);  // no ini folder
  EXPECT_EQ(std::string(folder), lib);

  ASSERT_TRUE(CreateDirectoryA((dir_ / "ini").c_str(), NULL));
  struct Case {
    const char *name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"relative folder", "<INI>\r\n    PF_FOLDER = @icc\r\n</INI>\r\n", lib + "\\icc"},
      {"absolute folder", "<INI>\r\n    PF_FOLDER = D:\\profiles\r\n</INI>\r\n", "D:\\profiles"},
      {"other keys only", "<INI>\r\n    PF_OTHER = x\r\n</INI>\r\n", lib},
      {"key in another directory", "<ENV>\r\n    PF_FOLDER = @icc\r\n</ENV>\r\n", lib},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(dir_ / "ini\\Tintra.ini", c.text));
    TintraReadProfileFolder(lib.c_str(), folder);
    EXPECT_EQ(std::string(folder), c.expected);
  }
  // Reading the file leaves it as it was.
  EXPECT_EQ(ReadBytes(dir_ / "ini\\Tintra.ini"), cases[3].text);
}

TEST_F(LibraryTest, LanguageTableByOemLanguage) {
  HMODULE tintra = GetModuleHandleA("Tintra.dll");
  ASSERT_NE(tintra, nullptr);
  for (const char *japanese : {"", "japanese"}) EXPECT_EQ(TintraLoadLangTable(tintra, japanese), nullptr);
  EXPECT_EQ(TintraLoadLangTable(tintra, NULL), nullptr);
  struct Case {
    const char *language, *destination, *text, *expected;
  };
  const Case cases[] = {
      {"english", "english", "未設定", "None"},
      {"english", "english", "PFSELECTDLG", "PFSELECTDLG_ENG"},
      {"english", "english", "絶対的色彩", "Absolute"},
      {"chinese", "chinese", "未設定", "\xCE\xDE"},  // GBK
      {"chinese", "chinese", "PFSELECTDLG", "PFSELECTDLG_CHN"},
      {"french", "english", "知覚的", "Perceptual"},  // any other language: English
      {"english", "english", "知らない", "知らない"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " " << c.expected);
    LangTable *table = TintraLoadLangTable(tintra, c.language);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(jRegsLangGetDstLanguage(table), c.destination);
    EXPECT_STREQ(jRegsLangConv(table, c.text), c.expected);
    jRegsLangRelease(table);
  }
  // A module without the resources builds no table.
  EXPECT_EQ(TintraLoadLangTable(GetModuleHandleA(NULL), "english"), nullptr);
}

// What another thread gets when it tries the lock, waiting at most `wait` ms.
DWORD TryFromAnotherThread(DWORD wait = 0) {
  DWORD result = WAIT_FAILED;
  std::thread other([&] {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, "_TINTRA_MUTEX");
    if (!mutex) return;
    result = WaitForSingleObject(mutex, wait);
    if (result == WAIT_OBJECT_0) ReleaseMutex(mutex);
    CloseHandle(mutex);
  });
  other.join();
  return result;
}

TEST(LibraryStartUp, FileLockHoldsTheLibraryMutex) {
  // Test programs running beside this one may hold it for a moment.
  EXPECT_EQ(TryFromAnotherThread(60000), (DWORD)WAIT_OBJECT_0);
  {
    TintraFileLock outer;
    TintraFileLock inner;  // the same thread may take it again
    EXPECT_EQ(TryFromAnotherThread(), (DWORD)WAIT_TIMEOUT);
  }
  EXPECT_EQ(TryFromAnotherThread(60000), (DWORD)WAIT_OBJECT_0);
}

}  // namespace
