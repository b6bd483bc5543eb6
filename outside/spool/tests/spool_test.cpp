/*
 * Runs print jobs through the jSpl calls and compares what arrives, in a file or at a loopback
 * listener, byte for byte with what was written. Record builds the open record, WriteSample writes
 * and commits the same five bytes, and kSample is what the output must then hold. File output is
 * read back only after the job is closed, and deleted at the end of the test. The last tests cover
 * opens that must fail and null arguments.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loopback_listener.h"
#include "spool.h"

namespace {

// Binary mode keeps 0x0A and 0xFF as written; a file that cannot be opened reads as an empty
// string.
std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The texts must fit the record's fixed fields, since strcpy checks no length. Mode is 1 as soon
// as an output file is named, also when a port is given with it.
SplOpenRecord Record(const std::string &port, const std::string &outfile) {
  SplOpenRecord r = {};
  strcpy(r.name, "job");
  strcpy(r.port, port.c_str());
  strcpy(r.outfile, outfile.c_str());
  r.mode = outfile.empty() ? 0 : 1;
  r.flag = 1;
  return r;
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void WriteSample(HSPL job) {
  ASSERT_EQ(1, jSplWrite_c(job, 0x1B));
  ASSERT_EQ(1, jSplWrite_s(job, "E"));
  const unsigned char block[3] = {0, 0xFF, 0x0A};
  ASSERT_EQ(1, jSplWrite_buff(job, block, 3));
  ASSERT_EQ(1, jSplWritePrinter(job));
}

// The literal is split because \x1BE would read as one hex escape, and the length 5 keeps the zero
// byte from ending the string.
const std::string kSample("\x1B" "E\x00\xFF\x0A", 5);

TEST(Spool, FileTakesTheBytesInOrder) {
  const std::string path = "spool_test_file.prn";
  SplOpenRecord r = Record("", path);
  HSPL job = jSplOpen(&r);
  ASSERT_NE(nullptr, job);
  EXPECT_EQ(1, jSplGetStatus(job));
  WriteSample(job);
  EXPECT_EQ(1, jSplEnd(job));
  // Once ended, the job refuses writes, but its handle must still be closed.
  EXPECT_EQ(0, jSplGetStatus(job));
  EXPECT_EQ(0, jSplWrite_c(job, 'x'));
  EXPECT_EQ(1, jSplClose(job));
  EXPECT_EQ(kSample, ReadAll(path));
  DeleteFileA(path.c_str());
}

TEST(Spool, LoopbackPortTakesTheBytes) {
  LoopbackListener listener;
  ASSERT_TRUE(listener.Ready());
  SplOpenRecord r = Record(listener.Address(), "");
  HSPL job = jSplOpen(&r);
  ASSERT_NE(nullptr, job);
  WriteSample(job);
  EXPECT_EQ(1, jSplClose(job));
  const auto &got = listener.Received();
  EXPECT_EQ(kSample, std::string(got.begin(), got.end()));
}

TEST(Spool, SpoolFileIsSentToThePortAtTheEnd) {
  LoopbackListener listener;
  ASSERT_TRUE(listener.Ready());
  const std::string path = "spool_test_spooled.prn";
  SplOpenRecord r = Record(listener.Address(), path);
  HSPL job = jSplOpen(&r);
  ASSERT_NE(nullptr, job);
  WriteSample(job);
  EXPECT_EQ(1, jSplEnd(job));
  jSplClose(job);
  const auto &got = listener.Received();
  EXPECT_EQ(kSample, std::string(got.begin(), got.end()));
  EXPECT_EQ(kSample, ReadAll(path));
  DeleteFileA(path.c_str());
}

// An abort takes the stream back to the last commit, also when the bytes
// since then were already written to the spool file.
TEST(Spool, AbortGoesBackToTheLastCommit) {
  const std::string path = "spool_test_abort.prn";
  const std::vector<char> rows(3 << 20, 'r');  // more than the file buffer
  for (bool toPort : {false, true}) {
    SCOPED_TRACE(toPort ? "port" : "file");
    LoopbackListener listener;
    ASSERT_TRUE(listener.Ready());
    SplOpenRecord r = toPort ? Record(listener.Address(), "") : Record("", path);
    HSPL job = jSplOpen(&r);
    ASSERT_NE(nullptr, job);
    WriteSample(job);
    ASSERT_EQ(1, jSplWrite_buff(job, rows.data(), (int32_t)rows.size()));
    ASSERT_EQ(1, jSplWrite_s(job, "half a row"));
    // Setting the abort point here does not commit: the 3,145,728 row bytes and the half row must
    // still vanish.
    EXPECT_EQ(1, jSplSetAbortPoint(job));
    EXPECT_EQ(1, jSplAbort(job));
    EXPECT_EQ(1, jSplGetStatus(job));
    ASSERT_EQ(1, jSplWrite_s(job, "END"));
    EXPECT_EQ(1, jSplEnd(job));
    jSplClose(job);
    if (toPort) {
      const auto &got = listener.Received();
      EXPECT_EQ(kSample + "END", std::string(got.begin(), got.end()));
    } else {
      listener.Stop();
      EXPECT_EQ(kSample + "END", ReadAll(path));
    }
  }
  DeleteFileA(path.c_str());
}

TEST(Spool, OpenRefusesJobsWithoutAnOutput) {
  LoopbackListener listener;  // closed at once: nothing listens on its port
  // The address is taken while the listener still runs.
  std::string closedPort = listener.Address();
  listener.Stop();
  const struct {
    std::string port, outfile;
  } cases[] = {
      {"", ""},
      {closedPort, ""},
      {"127.0.0.1:0", ""},
      {"", "no_such_folder\\x.prn"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.port + " | " + c.outfile);
    SplOpenRecord r = Record(c.port, c.outfile);
    EXPECT_EQ(nullptr, jSplOpen(&r));
  }
  SplOpenRecord r = Record("", "");
  strcpy(r.vrdev, "No Such Printer Queue");
  EXPECT_EQ(nullptr, jSplOpen(&r));
  EXPECT_EQ(nullptr, jSplOpen(nullptr));
}

TEST(Spool, NullArgumentsFail) {
  EXPECT_EQ(0, jSplGetStatus(nullptr));
  EXPECT_EQ(0, jSplWrite_c(nullptr, 1));
  EXPECT_EQ(0, jSplWrite_s(nullptr, "x"));
  EXPECT_EQ(0, jSplWritePrinter(nullptr));
  EXPECT_EQ(0, jSplEnd(nullptr));
  EXPECT_EQ(0, jSplClose(nullptr));
  EXPECT_EQ(0, jSplGetPort(nullptr, nullptr));
  // Filled beforehand, so that empty results prove the call wrote both. This needs a process whose
  // current port is empty.
  char vrdev[SPL_PATH_SIZE] = "x", port[SPL_PATH_SIZE] = "y";
  EXPECT_EQ(1, jSplGetPort(vrdev, port));
  EXPECT_STREQ("", vrdev);
  EXPECT_STREQ("", port);
}

}  // namespace
