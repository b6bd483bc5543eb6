// FTP sessions, whole-file transfers and HTTP requests against the
// loopback servers. The transfers' progress operations are replaced by a
// recorder that can cancel, except in the one test of the real dialog.
#include "net_test_util.h"
#include <algorithm>

namespace {

using namespace net_test;

// Progress operations that record what a transfer shows and cancel at the
// peek numbered `cancelAt` (0: never).
struct Recorder {
  int starts = 0, ends = 0, peeks = 0, cancelAt = 0;
  std::vector<std::pair<int, std::string>> shown;
};
Recorder gRecorder;

ProgressDlgRecord *RecStart(HWND) {
  ++gRecorder.starts;
  return (ProgressDlgRecord *)&gRecorder;
}
void RecEnd(ProgressDlgRecord *) { ++gRecorder.ends; }
int RecStatus(ProgressDlgRecord *) { return 1; }
int RecSet(ProgressDlgRecord *, int position, const char *text) {
  gRecorder.shown.push_back({position, text ? text : ""});
  return 1;
}
int RecPeek(ProgressDlgRecord *) { return ++gRecorder.peeks == gRecorder.cancelAt ? 0 : 1; }

class InetTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    gRecorder = Recorder();
  }
  // A session whose progress goes to the recorder.
  FtpSession *Open(const std::string &folder = "") {
    FtpSession *s = jInetFtpOpen((FtpHost() + (folder.empty() ? "" : "/" + folder)).c_str(), kUser, kPassword);
    if (s) {
      s->progressStart = RecStart;
      s->progressEnd = RecEnd;
      s->progressStatus = RecStatus;
      s->progressSet = RecSet;
      s->progressPeek = RecPeek;
    }
    return s;
  }
  TempDir local_;
};

TEST_F(InetTest, OpenSelectsTheFolder) {
  CreateDirectoryA(Remote("jobs").c_str(), NULL);
  WriteBytes(Remote("jobs/job.txt"), "in jobs");
  WriteBytes(Remote("top.txt"), "at the top");
  struct Case {
    std::string location;
    const char *password;
    const char *folder;   // NULL: the open fails
    const char *remote, *content;
  } cases[] = {
      {FtpHost() + "/jobs/", kPassword, "jobs", "job.txt", "in jobs"},
      {FtpHost(), kPassword, "", "top.txt", "at the top"},
      {FtpHost() + "/absent", kPassword, NULL, NULL, NULL},
      {FtpHost(), "wrong", NULL, NULL, NULL},
      {"127.0.0.1:1", kPassword, NULL, NULL, NULL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.location);
    FtpSession *s = jInetFtpOpen(c.location.c_str(), kUser, c.password);
    if (!c.folder) {
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->host), FtpHost());
    EXPECT_STREQ(s->folder, c.folder);
    HMODULE base = GetModuleHandleA("Base.dll");
    EXPECT_EQ((void *)s->progressStart, (void *)GetProcAddress(base, "jProgressStart"));
    EXPECT_EQ((void *)s->progressPeek, (void *)GetProcAddress(base, "jProgressPeek"));
    std::string path = local_ / "got.txt";
    EXPECT_EQ(jInetFtpGetFile(s, path.c_str(), c.remote), 1);
    EXPECT_EQ(ReadBytes(path), c.content);
    EXPECT_EQ(jInetFtpClose(s), 1);
  }
  EXPECT_EQ(jInetFtpOpen(NULL, kUser, kPassword), nullptr);
  EXPECT_EQ(jInetFtpClose(NULL), 0);
}

TEST_F(InetTest, DownloadCarriesContentAndTime) {
  std::string data = Pattern(100000);
  WriteBytes(Remote("download.bin"), data);
  // An old date: listings give it without the time of day.
  SYSTEMTIME st = {2021, 6, 0, 15, 0, 0, 0, 0};
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  HANDLE h = CreateFileA(Remote("download.bin").c_str(), FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
  SetFileTime(h, NULL, NULL, &ft);
  CloseHandle(h);

  FtpSession *s = Open();
  ASSERT_NE(s, nullptr);
  std::string path = local_ / "download.bin";
  WriteBytes(path, "older local file");
  // What a download killed before its replace leaves behind goes with the next one.
  WriteBytes(path + ".~0badf00d.tmp", "half a download");
  EXPECT_EQ(jInetFtpFileDownload(s, NULL, path.c_str(), "download.bin"), 1);
  EXPECT_TRUE(ReadBytes(path) == data);
  EXPECT_EQ(FolderNames(local_.path()), std::vector<std::string>{"download.bin"}) << "no temporary file left";
  EXPECT_EQ(gRecorder.starts, 1);
  EXPECT_EQ(gRecorder.ends, 1);

  h = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  FILETIME got, local;
  GetFileTime(h, NULL, NULL, &got);
  CloseHandle(h);
  FileTimeToLocalFileTime(&got, &local);
  SYSTEMTIME gst;
  FileTimeToSystemTime(&local, &gst);
  EXPECT_EQ(gst.wYear, 2021);
  EXPECT_EQ(gst.wMonth, 6);
  EXPECT_EQ(gst.wDay, 15);

  // The texts: connecting, percentages in steps of 5 %, saving.
  const std::vector<std::pair<int, std::string>> &shown = gRecorder.shown;
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.front(), std::make_pair(0, std::string("接続中...")));
  EXPECT_EQ(shown.back(), std::make_pair(100, std::string("保存中...")));
  int last = 0;
  for (size_t i = 1; i + 1 < shown.size(); ++i) {
    int percent = shown[i].first;
    char expected[128];
    snprintf(expected, sizeof expected, "ﾀﾞｳﾝﾛｰﾄﾞ中  %d%%  [download.bin]", percent);
    EXPECT_EQ(shown[i].second, expected);
    EXPECT_GT(percent / 5, last / 5) << "a new text only in another step of 5 %";
    last = percent;
  }
  EXPECT_EQ(last, 100);
  EXPECT_GE(shown.size(), 2u + 19u) << "every step of 5 % is shown for a file of many blocks";
  jInetFtpClose(s);
}

// A download that fails in any way leaves the local file as it was (or
// absent) and no temporary file beside it.
TEST_F(InetTest, FailedDownloadKeepsTheLocalFile) {
  WriteBytes(Remote("drop_download.bin"), Pattern(100000));
  WriteBytes(Remote("whole.bin"), Pattern(100000));
  struct Case {
    const char *name, *remote;
    int cancelAt;
    bool dialog;  // whether the transfer got as far as the dialog
  } cases[] = {
      {"no such remote file", "absent.bin", 0, false},
      {"connection dropped half-way", "drop_download.bin", 0, true},
      {"cancelled half-way", "whole.bin", 20, true},
      {"cancelled at once", "whole.bin", 1, true},
  };
  for (const Case &c : cases) {
    for (bool existing : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (existing ? ", local file exists" : ""));
      // A dropped connection ends the session: one session per case.
      FtpSession *s = Open();
      ASSERT_NE(s, nullptr);
      gRecorder = Recorder();
      gRecorder.cancelAt = c.cancelAt;
      std::string path = local_ / "target.bin";
      DeleteFileA(path.c_str());
      if (existing) WriteBytes(path, "keep me");
      EXPECT_EQ(jInetFtpFileDownload(s, NULL, path.c_str(), c.remote), 0);
      EXPECT_EQ(ReadBytes(path), existing ? "keep me" : "<missing>");
      EXPECT_EQ(FolderNames(local_.path()).size(), existing ? 1u : 0u);
      EXPECT_EQ(gRecorder.starts, c.dialog ? 1 : 0);
      EXPECT_EQ(gRecorder.ends, gRecorder.starts);
      jInetFtpClose(s);
    }
  }
}

TEST_F(InetTest, DownloadOfAnEmptyFile) {
  WriteBytes(Remote("empty.bin"), "");
  FtpSession *s = Open();
  ASSERT_NE(s, nullptr);
  std::string path = local_ / "empty.bin";
  WriteBytes(path, "old");
  EXPECT_EQ(jInetFtpFileDownload(s, NULL, path.c_str(), "empty.bin"), 1);
  EXPECT_EQ(ReadBytes(path), "");
  jInetFtpClose(s);
}

TEST_F(InetTest, UploadReplacesTheRemoteFileWhole) {
  CreateDirectoryA(Remote("up").c_str(), NULL);
  std::string data = Pattern(50000);
  std::string path = local_ / "upload.bin";
  WriteBytes(path, data);
  FtpSession *s = Open("up");
  ASSERT_NE(s, nullptr);
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an existing file" : "new file");
    if (existing) WriteBytes(Remote("up/upload.bin"), "old remote");
    gRecorder = Recorder();
    EXPECT_EQ(jInetFtpFileUpload(s, NULL, path.c_str(), "upload.bin"), 1);
    EXPECT_TRUE(ReadBytes(Remote("up/upload.bin")) == data);
    EXPECT_EQ(FolderNames(Remote("up")), std::vector<std::string>{"upload.bin"}) << "no temporary name left";
    ASSERT_GE(gRecorder.shown.size(), 3u);
    EXPECT_EQ(gRecorder.shown[1].second.substr(0, 10), "ｱｯﾌﾟﾛｰﾄﾞ中");
    EXPECT_EQ(gRecorder.shown.back().second, "保存中...");
  }
  // An empty local file makes an empty remote file.
  WriteBytes(path, "");
  EXPECT_EQ(jInetFtpFileUpload(s, NULL, path.c_str(), "upload.bin"), 1);
  EXPECT_EQ(ReadBytes(Remote("up/upload.bin")), "");
  jInetFtpClose(s);
}

// A failed upload deletes only what it created: the remote file it was to
// replace stays as it was.
TEST_F(InetTest, FailedUploadKeepsTheRemoteFile) {
  CreateDirectoryA(Remote("upfail").c_str(), NULL);
  std::string big = local_ / "big.bin";
  WriteBytes(big, Pattern(1 << 20));
  struct Case {
    const char *name, *local, *remote;
    int cancelAt;
  } cases[] = {
      {"connection dropped half-way", "big.bin", "drop_target.bin", 0},
      {"cancelled half-way", "big.bin", "target.bin", 30},
      {"no local file", "absent.bin", "target.bin", 0},
      {"no remote folder", "big.bin", "absent/target.bin", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FtpSession *s = Open("upfail");
    ASSERT_NE(s, nullptr);
    gRecorder = Recorder();
    gRecorder.cancelAt = c.cancelAt;
    WriteBytes(Remote("upfail/target.bin"), "remote original");
    WriteBytes(Remote("upfail/drop_target.bin"), "remote original");
    EXPECT_EQ(jInetFtpFileUpload(s, NULL, (local_ / c.local).c_str(), c.remote), 0);
    EXPECT_EQ(ReadBytes(Remote("upfail/target.bin")), "remote original");
    EXPECT_EQ(ReadBytes(Remote("upfail/drop_target.bin")), "remote original");
    std::vector<std::string> names = FolderNames(Remote("upfail"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"drop_target.bin", "target.bin"}));
    jInetFtpClose(s);
  }
}

// The real progress dialog over an owner window.
TEST_F(InetTest, TransfersUnderTheProgressDialog) {
  WriteBytes(Remote("dialog.bin"), Pattern(20000));
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, 0);
  FtpSession *s = jInetFtpOpen(FtpHost().c_str(), kUser, kPassword);
  ASSERT_NE(s, nullptr);
  std::string path = local_ / "dialog.bin";
  EXPECT_EQ(jInetFtpFileDownload(s, owner, path.c_str(), "dialog.bin"), 1);
  EXPECT_EQ(jInetFtpFileUpload(s, owner, path.c_str(), "dialog_copy.bin"), 1);
  EXPECT_EQ(ReadBytes(Remote("dialog_copy.bin")), Pattern(20000));
  EXPECT_EQ(s->progress, nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(jInetFtpPutFile(s, path.c_str(), "put.bin"), 1);
  EXPECT_EQ(ReadBytes(Remote("put.bin")), Pattern(20000));
  jInetFtpClose(s);
  DestroyWindow(owner);
  EXPECT_EQ(jInetFtpFileDownload(NULL, NULL, path.c_str(), "x"), 0);
  EXPECT_EQ(jInetFtpFileUpload(NULL, NULL, path.c_str(), "x"), 0);
}

std::string Http(const std::string &rest, int port = 0) {
  return "http://127.0.0.1:" + std::to_string(port ? port : Port("http")) + rest;
}

TEST_F(InetTest, HttpRequests) {
  struct Case {
    const char *name;
    std::string url, method, parameters, expected;
  } cases[] = {
      {"GET with parameters", Http("/page.php"), "GET", "a=1", "GET /page.php?a=1\ntype=\nauth=\nbody="},
      {"POST sends a form body", Http("/page.php"), "POST", "a=1",
       "POST /page.php\ntype=application/x-www-form-urlencoded\nauth=\nbody=a=1"},
      {"URL parameters come first", Http("/page.php?x=2"), "GET", "a=1", "GET /page.php?x=2&a=1\ntype=\nauth=\nbody="},
      {"no parameters", Http("/plain"), "GET", "", "GET /plain\ntype=\nauth=\nbody="},
      {"credentials before the host", "http://name:secret@127.0.0.1:" + std::to_string(Port("http")) + "/auth/x",
       "GET", "", "GET /auth/x\ntype=\nauth=name:secret\nbody="},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[1000];
    strcpy(buffer, c.parameters.c_str());
    EXPECT_EQ(jInetRequestHttp(c.url.c_str(), c.method.c_str(), buffer, sizeof buffer), (int)c.expected.size());
    EXPECT_EQ(std::string(buffer), c.expected);
  }
}

// The first n bytes of the test server's long reply.
std::string Digits(int n) {
  std::string s;
  while ((int)s.size() < n) s += "0123456789";
  return s.substr(0, n);
}

// The reply is cut to the buffer: every read is bounded by the room left.
TEST_F(InetTest, HttpReplyIsBoundedByTheBuffer) {
  struct Case {
    int size, replyBytes, expected;
  } cases[] = {{100, 5000, 99}, {1025, 5000, 1024}, {1, 5000, 0}, {6000, 5000, 5000}, {1500, 1499, 1499}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "buffer " << c.size << ", reply " << c.replyBytes);
    std::vector<char> buffer(c.size + 64, '#');
    buffer[0] = '\0';
    std::string url = Http("/big/" + std::to_string(c.replyBytes));
    EXPECT_EQ(jInetRequestHttp(url.c_str(), "GET", buffer.data(), c.size), c.expected);
    EXPECT_EQ(buffer[c.expected], '\0');
    EXPECT_EQ(std::string(buffer.data(), c.expected), Digits(c.expected));
    EXPECT_EQ(std::string(buffer.data() + c.size, 64), std::string(64, '#')) << "nothing written past the buffer";
  }
}

TEST_F(InetTest, HttpFailures) {
  char buffer[100] = "a=1";
  std::string https = "https://127.0.0.1:" + std::to_string(Port("https")) + "/page.php";
  EXPECT_EQ(jInetRequestHttp(https.c_str(), "GET", buffer, sizeof buffer), 0) << "a certificate nobody vouches for";
  EXPECT_NE(ReadBytes(StateFolder() + "\\tls.log").find("handshake"), std::string::npos)
      << "the request went over TLS";
  strcpy(buffer, "a=1");
  EXPECT_EQ(jInetRequestHttp(Http("/x", 1).c_str(), "GET", buffer, sizeof buffer), 0) << "nothing listens";
  EXPECT_EQ(jInetRequestHttp(NULL, "GET", buffer, sizeof buffer), 0);
  EXPECT_EQ(jInetRequestHttp(Http("/x").c_str(), NULL, buffer, sizeof buffer), 0);
  EXPECT_EQ(jInetRequestHttp(Http("/x").c_str(), "GET", NULL, 10), 0);
  EXPECT_EQ(jInetRequestHttp(Http("/x").c_str(), "GET", buffer, 0), 0);
}

}  // namespace
