// FTP file access against the loopback FTP server: path forms, lazy
// reads, collected writes, dispositions, listings, and servers that refuse
// a login or drop the connection half-way.
#include "net_test_util.h"
#include <algorithm>

namespace {

using namespace net_test;

class FtpFileTest : public NetTest {
 protected:
  void TearDown() override {
    // Ends the FTP layer first, while whatever the base fixture holds is still up; the base
    // teardown follows.
    jFtpEnd();
    NetTest::TearDown();
  }
};

// Opens for reading through the same call that handles local and FTP paths, so tests can pass
// either kind.
FtpFile *OpenRead(const std::string &path) {
  return jFtpCreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
}

// The whole file through reads of `piece` bytes; "<failed>" when a read fails.
std::string ReadAll(FtpFile *f, DWORD piece = 4096) {
  std::string out;
  std::vector<char> buf(piece);
  for (;;) {
    DWORD got = 0;
    // The return value tells failure from the end of the file: the end is a successful read of
    // zero bytes. Data read before a failure is dropped, so a partial download can't pass for a
    // short file.
    if (!jFtpReadFile(f, buf.data(), piece, &got, NULL)) return "<failed>";
    if (!got) return out;
    out.append(buf.data(), got);
  }
}

// Each case sets the default login anew, then opens one path. Where the defaults are empty, the
// login has to come from the path itself. The password used in the paths contains a colon, so the
// user name ends at the first colon and the rest belongs to the password. In the case with a user
// alone, "other" must give way to the name in the path while the default password still applies.
TEST_F(FtpFileTest, PathForms) {
  WriteBytes(Remote("forms.txt"), "remote text");
  CreateDirectoryA(Remote("sub").c_str(), NULL);
  WriteBytes(Remote("sub/deep.txt"), "deep");
  std::string host = FtpHost();
  struct Case {
    const char *name;
    std::string path;
    const char *defaultUser, *defaultPassword;
    const char *expected;  // NULL: the open fails
  } cases[] = {
      {"defaults", "ftp://" + host + "/forms.txt", kUser, kPassword, "remote text"},
      {"user and password", FtpPath("forms.txt"), "", "", "remote text"},
      {"backslashes, marker in capitals", "FTP:\\\\suite:pass:word@" + host + "\\sub\\deep.txt", "", "",
       "deep"},
      {"user alone keeps the default password", "ftp://suite@" + host + "/forms.txt", "other", kPassword,
       "remote text"},
      {"login refused", "ftp://suite:wrong@" + host + "/forms.txt", "", "", NULL},
      {"no such file", FtpPath("absent.txt"), "", "", NULL},
      {"no such folder", FtpPath("absent/forms.txt"), "", "", NULL},
      {"no remote path", "ftp://" + host, kUser, kPassword, NULL},
      {"nothing listens", "ftp://suite:pass:word@127.0.0.1:1/forms.txt", "", "", NULL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    jFtpInit(c.defaultUser, c.defaultPassword, 0);
    FtpFile *f = OpenRead(c.path);
    // All failures look alike to the caller, whether the login, the folder, the file or the
    // connection was at fault. The case without a remote path has valid defaults, so that only the
    // missing path can make it fail.
    if (!c.expected) {
      EXPECT_EQ(f, FTP_INVALID_FILE);
      continue;
    }
    ASSERT_NE(f, FTP_INVALID_FILE);
    EXPECT_EQ(f->mode, FTP_MODE_READ);
    EXPECT_EQ(ReadAll(f), c.expected);
    EXPECT_EQ(jFtpCloseHandle(f), 1);
  }
}

TEST_F(FtpFileTest, ReadsInPiecesAndAnswersFromTheListing) {
  WriteBytes(Remote("ten.bin"), "0123456789");
  FtpFile *f = OpenRead(FtpPath("ten.bin"));
  ASSERT_NE(f, FTP_INVALID_FILE);
  // Starts at a nonzero value so that the check below proves the high half is written, not merely
  // left at zero.
  DWORD high = 7;
  EXPECT_EQ(jFtpGetFileSize(f, &high), 10u);
  EXPECT_EQ(high, 0u);
  FILETIME write = {};
  EXPECT_EQ(jFtpGetFileTime(f, NULL, NULL, &write), 1);
  EXPECT_NE(write.dwLowDateTime | write.dwHighDateTime, 0u);
  char buf[8];
  // Ten bytes in steps of four come as 4, 4, 2 and then 0. The last read still returns 1, which is
  // how a caller recognises the end.
  for (DWORD expected : {4u, 4u, 2u, 0u}) {
    DWORD got = 99;
    EXPECT_EQ(jFtpReadFile(f, buf, 4, &got, NULL), 1);
    EXPECT_EQ(got, expected);
  }
  // Going back to 3 after the end was reached must make the data readable again; the two bytes
  // from there are "34". The read also shows that the count pointer may be NULL.
  EXPECT_EQ(jFtpSetFilePointer(f, 3, NULL, FILE_BEGIN), 3u);
  EXPECT_EQ(jFtpReadFile(f, buf, 2, NULL, NULL), 1);
  EXPECT_EQ(std::string(buf, 2), "34");
  // Moves are relative to the size or the current position: 10 - 1 = 9, then 9 + 100 = 109. A
  // position past the end is allowed, and reading there succeeds with zero bytes.
  EXPECT_EQ(jFtpSetFilePointer(f, -1, NULL, FILE_END), 9u);
  EXPECT_EQ(jFtpSetFilePointer(f, 100, NULL, FILE_CURRENT), 109u);
  DWORD got = 5;
  EXPECT_EQ(jFtpReadFile(f, buf, 4, &got, NULL), 1);
  EXPECT_EQ(got, 0u) << "past the end";
  // 109 - 200 would lie before the start of the file, so the move is refused. The zero-distance
  // seek after it reads back the position.
  EXPECT_EQ(jFtpSetFilePointer(f, -200, NULL, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(jFtpSetFilePointer(f, 0, NULL, FILE_CURRENT), 109u) << "a failed seek keeps the position";
  EXPECT_EQ(jFtpCloseHandle(f), 1);
}

// A connection lost half-way is an error, not the end of the file.
TEST_F(FtpFileTest, DroppedDownloadFailsTheRead) {
  WriteBytes(Remote("drop.bin"), Pattern(200000));
  FtpFile *f = OpenRead(FtpPath("drop.bin"));
  ASSERT_NE(f, FTP_INVALID_FILE);
  std::vector<char> buf(200000);
  // Preset to 1 because a failed read must also set the count to 0, even if part of the data had
  // already arrived.
  DWORD got = 1;
  EXPECT_EQ(jFtpReadFile(f, buf.data(), 200000, &got, NULL), 0);
  EXPECT_EQ(got, 0u);
  jFtpCloseHandle(f);
}

// Writes go into a buffer that is sent when the handle is closed, so each case checks the remote
// file only after jFtpCloseHandle. That buffer has a position of its own, which is why seeking
// back and overwriting works before anything is uploaded.
TEST_F(FtpFileTest, WritesAreCollectedAndUploadedAtClose) {
  jFtpInit(NULL, NULL, 2);  // a tiny growth step: every write grows the buffer
  struct Case {
    const char *name;
    std::string before;  // "" : no remote file
    std::string expected;
    // A plain function pointer, so the lambdas can't capture anything; that is why the large case
    // builds its pattern again inside.
    void (*write)(FtpFile *f);
  } cases[] = {
      {"seek back and overwrite", "", "zbc",
       [](FtpFile *f) {
         EXPECT_EQ(jFtpWriteFile(f, "abc", 3, NULL, NULL), 1);
         // Writing one byte at the start replaces the 'a' and leaves the rest: a write doesn't cut
         // the data off at the current position, so the result is "zbc".
         EXPECT_EQ(jFtpSetFilePointer(f, 0, NULL, FILE_BEGIN), 0u);
         DWORD n = 0;
         EXPECT_EQ(jFtpWriteFile(f, "z", 1, &n, NULL), 1);
         EXPECT_EQ(n, 1u);
       }},
      {"never written", "", "", [](FtpFile *) {}},
      {"replaces the old file", "old content", "new", [](FtpFile *f) { jFtpWriteFile(f, "new", 3, NULL, NULL); }},
      {"large, many pieces", "", Pattern(300000),
       [](FtpFile *f) {
         std::string data = Pattern(300000);
         // 300 writes of 1000 bytes each, which makes the buffer grow over and over under the
         // small step set above.
         for (size_t at = 0; at < data.size(); at += 1000) jFtpWriteFile(f, data.data() + at, 1000, NULL, NULL);
       }},
  };
  int serial = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = "written" + std::to_string(++serial) + ".bin";
    if (!c.before.empty()) WriteBytes(Remote(name), c.before);
    FtpFile *f = jFtpCreateFile(FtpPath(name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(f, FTP_INVALID_FILE);
    EXPECT_EQ(f->mode, FTP_MODE_WRITE);
    // For a write handle the size is what the server held at opening, 0 when there was no file. It
    // doesn't follow the bytes being collected.
    EXPECT_EQ(jFtpGetFileSize(f, NULL), c.before.size()) << "the size the remote file had";
    c.write(f);
    EXPECT_EQ(jFtpCloseHandle(f), 1);
    // ReadBytes gives "<missing>" for an absent file, so the empty text expected in the
    // never-written case means that closing created an empty remote file.
    EXPECT_EQ(ReadBytes(Remote(name)), c.expected);
  }
}

// Writing honours the creation disposition; an existing file that is
// opened rather than replaced keeps the bytes not written over.
TEST_F(FtpFileTest, CreationDispositions) {
  // Opening, as opposed to creating or truncating, starts from the old content: "XY" written over
  // "hello" leaves "XYllo". CREATE_NEW fails when the file is there; OPEN_EXISTING and
  // TRUNCATE_EXISTING fail when it isn't.
  struct Case {
    DWORD disposition;
    bool exists;
    const char *expected;  // remote content after writing "XY" and closing; NULL: the open fails
  } cases[] = {
      {CREATE_NEW, true, NULL},           {CREATE_NEW, false, "XY"},
      {CREATE_ALWAYS, true, "XY"},        {CREATE_ALWAYS, false, "XY"},
      {OPEN_EXISTING, true, "XYllo"},     {OPEN_EXISTING, false, NULL},
      {OPEN_ALWAYS, true, "XYllo"},       {OPEN_ALWAYS, false, "XY"},
      {TRUNCATE_EXISTING, true, "XY"},    {TRUNCATE_EXISTING, false, NULL},
  };
  int serial = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? ", file exists" : ""));
    // A new name for each case, so that no case finds a file left by an earlier one.
    std::string name = "disposition" + std::to_string(++serial) + ".txt";
    if (c.exists) WriteBytes(Remote(name), "hello");
    FtpFile *f = jFtpCreateFile(FtpPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, c.disposition, 0,
                                NULL);
    if (!c.expected) {
      EXPECT_EQ(f, FTP_INVALID_FILE);
      // A refused open must have no effect on the server: an existing file keeps its text, and an
      // absent one isn't created.
      EXPECT_EQ(ReadBytes(Remote(name)), c.exists ? "hello" : "<missing>");
      continue;
    }
    ASSERT_NE(f, FTP_INVALID_FILE);
    EXPECT_EQ(jFtpWriteFile(f, "XY", 2, NULL, NULL), 1);
    EXPECT_EQ(jFtpCloseHandle(f), 1);
    EXPECT_EQ(ReadBytes(Remote(name)), c.expected);
  }
}

// An upload that the server cuts short is reported.
TEST_F(FtpFileTest, DroppedUploadFailsTheClose) {
  FtpFile *f = jFtpCreateFile(FtpPath("drop_upload.bin").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  ASSERT_NE(f, FTP_INVALID_FILE);
  std::string data = Pattern(1 << 20);
  // One megabyte is accepted without complaint because it is only collected here. The loss shows
  // in the result of the close, so a caller that ignores that result would take a broken upload
  // for a complete one.
  EXPECT_EQ(jFtpWriteFile(f, data.data(), (DWORD)data.size(), NULL, NULL), 1);
  EXPECT_EQ(jFtpCloseHandle(f), 0);
}

// One sequence of calls gives the same results on a local and a remote path.
TEST_F(FtpFileTest, LocalAndRemotePathsBehaveAlike) {
  TempDir dir;
  // Both folders end in a separator, since the file name is simply appended to them.
  struct Case {
    const char *name;
    std::string folder;
  } cases[] = {{"local", dir.path() + "\\"}, {"remote", FtpPath("")}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = c.folder + "alike.txt";
    FtpFile *f = jFtpCreateFile(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(f, FTP_INVALID_FILE);
    DWORD n = 0;
    EXPECT_EQ(jFtpWriteFile(f, "hello", 5, &n, NULL), 1);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(jFtpCloseHandle(f), 1);
    f = OpenRead(path);
    ASSERT_NE(f, FTP_INVALID_FILE);
    EXPECT_EQ(jFtpGetFileSize(f, NULL), 5u);
    std::vector<std::string> pieces;
    char buf[2];
    while (jFtpReadFile(f, buf, 2, &n, NULL) && n) pieces.push_back(std::string(buf, n));
    // Five bytes read two at a time: the short last piece keeps its real length, and the zero-byte
    // read after it ends the loop.
    EXPECT_EQ(pieces, (std::vector<std::string>{"he", "ll", "o"}));
    // Two before the end of five bytes is position 3, from which the next read takes "lo".
    EXPECT_EQ(jFtpSetFilePointer(f, -2, NULL, FILE_END), 3u);
    EXPECT_EQ(jFtpReadFile(f, buf, 2, &n, NULL), 1);
    EXPECT_EQ(std::string(buf, n), "lo");
    EXPECT_EQ(jFtpCloseHandle(f), 1);
    EXPECT_EQ(OpenRead(c.folder + "missing.txt"), FTP_INVALID_FILE);
    WIN32_FIND_DATAA fd;
    FtpFile *search = jFtpFindFirstFile((c.folder + "alike.*").c_str(), &fd);
    ASSERT_NE(search, FTP_INVALID_FILE);
    EXPECT_STREQ(fd.cFileName, "alike.txt");
    EXPECT_EQ(fd.nFileSizeLow, 5u);
    // One file matches, so the second step of the search reports that there is nothing more. The
    // search handle is still open and has to be closed with jFtpFindClose, not jFtpCloseHandle.
    EXPECT_EQ(jFtpFindNextFile(search, &fd), 0);
    EXPECT_EQ(jFtpFindClose(search), 1);
  }
}

TEST_F(FtpFileTest, LocalPathsGoToThePlatform) {
  TempDir dir;
  std::string path = dir / "local.bin";
  EXPECT_EQ(jFtpCreateFile((dir / "absent.bin").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL),
            FTP_INVALID_FILE);
  // The platform's error code must survive the call, so nothing that changes the last error may
  // run between the failed open and the return.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  FtpFile *f = jFtpCreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  ASSERT_NE(f, FTP_INVALID_FILE);
  EXPECT_EQ(f->mode, FTP_MODE_LOCAL);
  DWORD n = 0;
  EXPECT_EQ(jFtpWriteFile(f, "abcdef", 6, &n, NULL), 1);
  EXPECT_EQ(jFtpSetFilePointer(f, 2, NULL, FILE_BEGIN), 2u);
  char buf[8] = {};
  // Asking for 8 bytes from position 2 of a 6-byte file succeeds with the 4 that remain. The
  // handle must have been opened with both access rights, as the data was written through it too.
  EXPECT_EQ(jFtpReadFile(f, buf, 8, &n, NULL), 1);
  EXPECT_EQ(std::string(buf, n), "cdef");
  EXPECT_EQ(jFtpGetFileSize(f, NULL), 6u);
  FILETIME write = {};
  EXPECT_EQ(jFtpGetFileTime(f, NULL, NULL, &write), 1);
  EXPECT_EQ(jFtpCloseHandle(f), 1);
}

TEST_F(FtpFileTest, RemoteListings) {
  CreateDirectoryA(Remote("list").c_str(), NULL);
  // Each file contains its own name, so a size of 5 is the length of "a.txt".
  for (const char *name : {"a.txt", "b.txt", "c.dat"}) WriteBytes(Remote(std::string("list/") + name), name);
  WIN32_FIND_DATAA fd;
  // Filled with junk so that the name and size checked below must have been written by the search.
  memset(&fd, 0x55, sizeof fd);
  FtpFile *search = jFtpFindFirstFile(FtpPath("list/*.txt").c_str(), &fd);
  ASSERT_NE(search, FTP_INVALID_FILE);
  std::vector<std::string> names = {fd.cFileName};
  EXPECT_EQ(fd.nFileSizeLow, 5u);
  while (jFtpFindNextFile(search, &fd)) names.push_back(fd.cFileName);
  // The server's order isn't part of the contract, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(jFtpFindClose(search), 1);
  // A pattern without matches and a folder that doesn't exist end the same way: no search handle,
  // hence nothing to close.
  for (const std::string &missing : {FtpPath("list/*.none"), FtpPath("nofolder/*")}) {
    EXPECT_EQ(jFtpFindFirstFile(missing.c_str(), &fd), FTP_INVALID_FILE);
  }
}

// Listed names become paths in callers: names holding separators are skipped.
TEST_F(FtpFileTest, ListingsSkipNamesThatAreNotFileNames) {
  WIN32_FIND_DATAA fd;
  // The test creates no such folder itself; the listing comes from the server. The filter must
  // cover the first result as well as the following ones, since jFtpFindFirstFile already delivers
  // a name.
  FtpFile *search = jFtpFindFirstFile(FtpPath("odd/*").c_str(), &fd);
  ASSERT_NE(search, FTP_INVALID_FILE);
  std::vector<std::string> names = {fd.cFileName};
  while (jFtpFindNextFile(search, &fd)) names.push_back(fd.cFileName);
  EXPECT_EQ(names, std::vector<std::string>{"good.txt"});
  jFtpFindClose(search);
}

TEST_F(FtpFileTest, NullAndInvalidHandles) {
  // Both values a caller may hold after a failed open are tried on every operation; none may
  // dereference them.
  for (FtpFile *h : {(FtpFile *)NULL, FTP_INVALID_FILE}) {
    char buf[4];
    DWORD n = 0;
    FILETIME t;
    WIN32_FIND_DATAA fd;
    EXPECT_EQ(jFtpReadFile(h, buf, 4, &n, NULL), 0);
    EXPECT_EQ(jFtpWriteFile(h, buf, 4, &n, NULL), 0);
    // A bad handle gives 0 here, not the INVALID_SET_FILE_POINTER that a seek before the start
    // returns, so the result looks like a seek to the beginning.
    EXPECT_EQ(jFtpSetFilePointer(h, 0, NULL, FILE_BEGIN), 0u);
    EXPECT_EQ(jFtpGetFileSize(h, NULL), 0u);
    EXPECT_EQ(jFtpGetFileTime(h, &t, &t, &t), 0);
    EXPECT_EQ(jFtpCloseHandle(h), 0);
    EXPECT_EQ(jFtpFindNextFile(h, &fd), 0);
    EXPECT_EQ(jFtpFindClose(h), 0);
  }
  // A NULL path is refused like a failed open; for the search this holds even with no result
  // structure.
  EXPECT_EQ(jFtpCreateFile(NULL, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL), FTP_INVALID_FILE);
  EXPECT_EQ(jFtpFindFirstFile(NULL, NULL), FTP_INVALID_FILE);
}

}  // namespace
