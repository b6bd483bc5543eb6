// Backup sets in the cloud, against the loopback FTP server of Base's
// network tests: uploads and restores byte for byte, a server that drops
// the connection mid-upload, listings with hostile names, and the pass
// phrase kept out of every file.
#include <gtest/gtest.h>

#include <stdio.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cloud_folders.h"
#include "dialog_driver.h"
#include "job_fixture.h"
#include "storage_backup.h"
#include "tree_bytes.h"
#include "unixrun.h"

namespace {

std::string StateFolder() {
  char path[MAX_PATH] = "";
  DWORD n = GetEnvironmentVariableA("SUITE_NET_STATE", path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path) : ProgramFolder() + "\\net_servers";
}

std::string FtpRoot() { return StateFolder() + "\\ftp"; }

int FtpPort() {
  std::string text = ReadBytes(StateFolder() + "\\ports.txt");
  char name[16];
  int port = 0, used = 0;
  for (const char *p = text.c_str(); sscanf(p, "%15s %d%n", name, &port, &used) == 2; p += used)
    if (std::string(name) == "ftp") return port;
  return 0;
}

// A name no other test uses on the shared server.
std::string Unique(const char *stem) {
  static int serial = 0;
  return std::string(stem) + "_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++serial);
}

// Runs a shell command in the FTP root on the Unix side, where names may
// hold backslashes and colons.
bool UnixShell(const std::string &command) {
  std::string root;
  if (!UnixPathOf(FtpRoot().c_str(), &root)) return false;
  PrivateFolder work;
  UnixRunOptions options;
  options.folder = work.Path();
  options.timeLimitSeconds = 30;
  return UnixRun({"/bin/sh", "-c", "cd " + UnixQuote(root) + " && " + command}, options) == 0;
}

class CloudBackup : public JobsOnDisk {
 protected:
  void SetUp() override {
    JobsOnDisk::SetUp();
    const int port = FtpPort();
    ASSERT_NE(port, 0) << "the loopback servers are not running (started by the CTest fixture)";
    snprintf(ftp.host, sizeof ftp.host, "127.0.0.1:%d", port);
    strcpy(ftp.account, "suite");
    strcpy(ftp.phrase, kPhrase);
    Window(JOB_LIST_STORAGE);
  }
  // A stored job with a pre-RIP folder and a source of the given size.
  JobRecord *Stored(const char *source, size_t size) {
    JobRecord *job = AddJob(JOB_LIST_STORAGE, source, source);
    char path[JOB_PATH_SIZE];
    JobSourcePath(job, path);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = (char)(i * 131 + size);
    EXPECT_TRUE(WriteBytes(path, bytes));
    JobPreRipFolderPath(job, path);
    CreateDirectoryA(path, NULL);
    EXPECT_TRUE(WriteBytes(std::string(path) + "\\page.bmp", "pre-RIP data"));
    return job;
  }
  std::map<std::string, std::string> WithoutPreRip(const JobRecord *job) {
    std::map<std::string, std::string> files = TreeBytes(job->folder);
    for (auto it = files.begin(); it != files.end();)
      it = it->first.rfind("prerip\\", 0) == 0 ? files.erase(it) : std::next(it);
    return files;
  }
  // No file below the folder holds the pass phrase.
  void ExpectNoPhrase(const std::string &folder) {
    for (const auto &file : TreeBytes(folder)) {
      SCOPED_TRACE(file.first);
      EXPECT_EQ(file.second.find(kPhrase), std::string::npos);
    }
  }
  static constexpr const char *kPhrase = "pass:word";
  FtpConnectInfo ftp = {};
};

TEST_F(CloudBackup, BacksUpAndRestoresByteForByte) {
  std::vector<JobRecord *> jobs = {Stored("one.bin", 5000), Stored("two.bin", 70000), Stored("three.bin", 10)};
  jobs[1]->selected = 1;
  const std::string name = Unique("set");
  int uploaded = -1, total = -1;
  ASSERT_EQ(StorageBackupToCloud(context, window, context->jobLists[JOB_LIST_STORAGE], &ftp, name.c_str(), 0, "",
                                 &uploaded, &total),
            1);
  EXPECT_EQ(uploaded, 3);
  EXPECT_EQ(total, 3);
  const std::string remote = FtpRoot() + "\\" + name;
  for (JobRecord *job : jobs) {
    SCOPED_TRACE(job->id);
    EXPECT_EQ(TreeBytes(remote + "\\" + job->id), WithoutPreRip(job));
  }
  EXPECT_TRUE(Exists(remote + "\\list.rgs"));
  EXPECT_FALSE(Exists(std::string(context->storageFolder) + "\\__listtmp.rgs"));

  int restored = -1;
  ASSERT_EQ(StorageRestoreFromCloud(context, window, context->storageFolder, context->jobLists[JOB_LIST_STORAGE], &ftp,
                                    ("/" + name + "/").c_str(), &restored),
            1);
  EXPECT_EQ(restored, 3);
  std::vector<JobRecord *> all = Jobs(JOB_LIST_STORAGE);
  ASSERT_EQ(all.size(), 6u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(all[3 + i]->sourceFile, jobs[i]->sourceFile);
    EXPECT_EQ(TreeBytes(all[3 + i]->folder), WithoutPreRip(jobs[i]));
  }
  // Nothing stays behind in Backup; the pass phrase is in no file.
  EXPECT_TRUE(FolderNames(context->backupFolder).empty());
  ExpectNoPhrase(dir.path());
  ExpectNoPhrase(remote);

  ASSERT_EQ(CloudTreeDelete(&ftp, ("/" + name).c_str(), 1, window), 1);
  EXPECT_FALSE(Exists(remote));
}

// The server drops the connection while the second job's source goes up:
// the backup reports two of three, its list names those two, and the set
// restores them.
TEST_F(CloudBackup, ADroppedUploadLeavesAPartialRestorableSet) {
  Stored("first.bin", 3000);
  JobRecord *dropped = Stored("drop.bin", 100 * 1024);
  Stored("last.bin", 3000);
  const std::string name = Unique("partial");
  int uploaded = -1, total = -1;
  ASSERT_EQ(StorageBackupToCloud(context, window, context->jobLists[JOB_LIST_STORAGE], &ftp, name.c_str(), 0, "",
                                 &uploaded, &total),
            1);
  EXPECT_EQ(uploaded, 2);
  EXPECT_EQ(total, 3);
  const std::string list = ReadBytes(FtpRoot() + "\\" + name + "\\list.rgs");
  EXPECT_NE(list.find("STRG_0000"), std::string::npos);
  EXPECT_EQ(list.find(dropped->id), std::string::npos);
  EXPECT_NE(list.find("STRG_0002"), std::string::npos);

  int restored = -1;
  ASSERT_EQ(StorageRestoreFromCloud(context, window, context->storageFolder, context->jobLists[JOB_LIST_STORAGE], &ftp,
                                    ("/" + name).c_str(), &restored),
            1);
  EXPECT_EQ(restored, 2);
  EXPECT_EQ(Titles(JOB_LIST_STORAGE), "first.bin,drop.bin,last.bin,first.bin,last.bin");
  EXPECT_TRUE(FolderNames(context->backupFolder).empty());
}

TEST_F(CloudBackup, RemoteFoldersAreMadeAndLeft) {
  FtpSession *session = jInetFtpOpen(ftp.host, ftp.account, ftp.phrase);
  ASSERT_TRUE(session);
  const std::string a = Unique("A");
  char current[CLOUD_PATH_SIZE] = "";
  EXPECT_EQ(CloudChangeDir(session->connection, current, ("/" + a + "/B/").c_str()), 1);
  EXPECT_EQ(std::string(current), "/" + a + "/B/");
  EXPECT_TRUE(Exists(FtpRoot() + "\\" + a + "\\B"));
  EXPECT_EQ(CloudChangeDir(session->connection, current, ".."), 1);
  EXPECT_EQ(std::string(current), "/" + a + "/");
  EXPECT_EQ(CloudChangeDir(session->connection, current, "."), 1);
  EXPECT_EQ(CloudChangeDir(session->connection, current, "C"), 1);
  EXPECT_EQ(std::string(current), "/" + a + "/C/");
  strcpy(current, "/");
  EXPECT_EQ(CloudChangeDir(session->connection, current, ".."), 0);
  EXPECT_EQ(CloudChangeDir(NULL, current, "x"), 0);
  EXPECT_EQ(CloudChangeDir(session->connection, current, ""), 0);
  jInetFtpClose(session);
}

TEST_F(CloudBackup, UploadLeavesOutTheSkippedFolderAndHiddenNamesStayHome) {
  const std::string local = dir / "tree";
  CreateDirectoryA(local.c_str(), NULL);
  CreateDirectoryA((local + "\\keep").c_str(), NULL);
  CreateDirectoryA((local + "\\PreRip").c_str(), NULL);
  WriteBytes(local + "\\a.txt", "a");
  WriteBytes(local + "\\keep\\b.txt", "b");
  WriteBytes(local + "\\PreRip\\c.txt", "c");
  const std::string name = Unique("skip");
  ASSERT_EQ(CloudTreeUpload(&ftp, local.c_str(), "prerip", ("/" + name + "/x/").c_str(), window), 1);
  auto remote = TreeBytes(FtpRoot() + "\\" + name + "\\x");
  EXPECT_EQ(remote, (std::map<std::string, std::string>{{"a.txt", "a"}, {"keep\\b.txt", "b"}}));
  EXPECT_EQ(CloudTreeUpload(&ftp, local.c_str(), NULL, "/x/", NULL), 0);  // no owner
}

// Names of a listing that are no plain names never become paths: nothing
// lands outside the folder downloaded into, and a restore never empties a
// folder it names.
TEST_F(CloudBackup, HostileListingsTouchNothingOutside) {
  const std::string name = Unique("hostile");
  ASSERT_TRUE(UnixShell("mkdir -p " + UnixQuote(name) + " && cd " + UnixQuote(name) +
                        " && printf x > '..\\..\\evil.txt' && mkdir -p 'a\\..\\..' && printf x > 'a\\..\\..'/escaped.txt"
                        " && printf x > 'C:\\evil.txt' && printf x > '\\evil.txt' && printf x > 'co:lon.txt'"
                        " && printf x > .hidden && printf x > con && printf x > AUX.txt && printf x > lpt1"
                        " && printf good > good.txt && mkdir sub && printf inner > sub/inner.txt"));
  // The listing passes on only the plain names.
  std::vector<std::string> listed;
  auto visit = [](const char *, const char *entry, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, intptr_t user) {
    ((std::vector<std::string> *)user)->push_back(entry);
    return 1;
  };
  ASSERT_EQ(CloudListFolder(&ftp, ("/" + name).c_str(), visit, (intptr_t)&listed), 1);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"good.txt", "sub"}));

  const std::string outer = dir / "outer";
  const std::string inner = outer + "\\inner";
  CreateDirectoryA(outer.c_str(), NULL);
  CreateDirectoryA(inner.c_str(), NULL);
  ASSERT_EQ(CloudTreeDownload(&ftp, ("/" + name + "/").c_str(), NULL, inner.c_str(), window), 1);
  EXPECT_EQ(FolderNames(outer), (std::vector<std::string>{"inner"}));
  EXPECT_EQ(TreeBytes(inner), (std::map<std::string, std::string>{{"good.txt", "good"}, {"sub\\inner.txt", "inner"}}));
  EXPECT_FALSE(Exists(dir / "evil.txt"));

  // Remote folders whose last part is no plain name are refused before
  // anything is emptied.
  CreateDirectoryA(context->backupFolder, NULL);
  const std::string sentinel = std::string(context->backupFolder) + "\\keep.txt";
  ASSERT_TRUE(WriteBytes(sentinel, "kept"));
  ASSERT_TRUE(WriteBytes(dir / "keep.txt", "kept"));
  for (const char *remote : {"/", "//", "/..", "/a/../", "/a\\..\\..", "/C:"}) {
    SCOPED_TRACE(remote);
    int restored = -1;
    EXPECT_EQ(StorageRestoreFromCloud(context, window, context->storageFolder, context->jobLists[JOB_LIST_STORAGE],
                                      &ftp, remote, &restored),
              0);
    EXPECT_EQ(ReadBytes(sentinel), "kept");
    EXPECT_EQ(ReadBytes(dir / "keep.txt"), "kept");
  }
}

// A tree deeper than a backup set, with a file in every folder: the walk
// goes no deeper than a set does (a job folder's sys\colattr) and fails
// there, and a restore from it leaves nothing behind.
TEST_F(CloudBackup, ATreeDeeperThanABackupSetEndsTheWalk) {
  const std::string name = Unique("deep");
  ASSERT_TRUE(UnixShell("mkdir -p " + UnixQuote(name) + " && cd " + UnixQuote(name) +
                        " && mkdir -p a/a/a/a/a/a a/b/a/b/a/b b/b/b/b/b/b && "
                        "find . -type d -exec sh -c 'printf x > \"$0/f.txt\"' {} \\;"));
  const std::string local = dir / "deep";
  CreateDirectoryA(local.c_str(), NULL);
  EXPECT_EQ(CloudTreeDownload(&ftp, ("/" + name + "/").c_str(), NULL, local.c_str(), window), 0);
  // Folders at depth 3 may have been made, none below.
  EXPECT_FALSE(Exists(local + "\\a\\a\\a\\a"));
  EXPECT_FALSE(Exists(local + "\\b\\b\\b\\b"));

  int restored = -1;
  EXPECT_EQ(StorageRestoreFromCloud(context, window, context->storageFolder, context->jobLists[JOB_LIST_STORAGE], &ftp,
                                    ("/" + name + "/").c_str(), &restored),
            0);
  EXPECT_EQ(restored, 0);
  EXPECT_TRUE(FolderNames(context->backupFolder).empty());
  EXPECT_TRUE(Jobs(JOB_LIST_STORAGE).empty());
}

// The download's progress dialog is up while it walks (here through
// folders only, so no transfer shows a dialog of its own); its Cancel ends
// the walk before the next folder.
TEST_F(CloudBackup, CancelEndsADownloadBetweenEntries) {
  const std::string name = Unique("cancel");
  ASSERT_TRUE(UnixShell("mkdir -p " + UnixQuote(name) + " && cd " + UnixQuote(name) +
                        " && for j in 0 1 2 3 4 5 6 7; do mkdir -p STRG_000$j/sys/colattr STRG_000$j/temp; done"));
  const std::string local = dir / "cancelled";
  CreateDirectoryA(local.c_str(), NULL);
  int result = dialog_driver::Run(
      [&](HWND dialog) { dialog_driver::Press(dialog, IDCANCEL); },
      [&] { return CloudTreeDownload(&ftp, ("/" + name + "/").c_str(), NULL, local.c_str(), window); });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(Exists(local + "\\STRG_0000\\temp"));
}

// Downloads leave no copy in the system's internet cache.
TEST_F(CloudBackup, DownloadsStayOutOfTheInternetCache) {
  const std::string name = Unique("cache");
  const std::string marker = "content of " + name + " at " + std::to_string(GetTickCount());
  ASSERT_TRUE(UnixShell("mkdir -p " + UnixQuote(name) + " && printf %s " + UnixQuote(marker) + " > " +
                        UnixQuote(name) + "/file.txt"));
  const std::string local = dir / "fetched";
  CreateDirectoryA(local.c_str(), NULL);
  ASSERT_EQ(CloudTreeDownload(&ftp, ("/" + name).c_str(), NULL, local.c_str(), window), 1);
  EXPECT_EQ(ReadBytes(local + "\\file.txt"), marker);
  FtpSession *session = jInetFtpOpen(ftp.host, ftp.account, ftp.phrase);
  ASSERT_TRUE(session);
  EXPECT_EQ(jInetFtpFileDownload(session, window, (local + "\\again.txt").c_str(), ("/" + name + "/file.txt").c_str()),
            1);
  jInetFtpClose(session);

  char cache[MAX_PATH] = "";
  ASSERT_TRUE(SHGetSpecialFolderPathA(NULL, cache, CSIDL_INTERNET_CACHE, FALSE));
  for (const auto &file : TreeBytes(cache)) EXPECT_NE(file.second, marker) << file.first;
}

TEST(CloudPathIsInside, OnlyPathsBelowTheFolder) {
  struct Case {
    const char *folder, *path;
    int inside;
  } cases[] = {
      {"C:\\a\\b", "C:\\a\\b\\c", 1},
      {"C:\\a\\b\\", "C:\\A\\B\\c\\d.txt", 1},
      {"C:\\a\\b", "C:\\a\\b", 0},
      {"C:\\a\\b", "C:\\a\\bc", 0},
      {"C:\\a\\b", "C:\\a\\b\\..\\..\\evil.txt", 0},
      {"C:\\a\\b", "C:\\a\\b\\x\\..\\..\\b2", 0},
      {"C:\\a\\b", "C:\\a\\b\\x\\..\\y", 1},
      {"C:\\a\\b", "D:\\a\\b\\c", 0},
      {"C:\\a\\b", "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.path);
    EXPECT_EQ(CloudPathIsInside(c.folder, c.path), c.inside);
  }
}

}  // namespace
