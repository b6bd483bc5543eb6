/*
 * Drives the stream writer of the compiled-in driver code and checks the bytes it sends, either
 * against a stored job or by decoding them back into planes. A test opens a spool to a file or a
 * loopback port, creates the row buffers for a width, fixes the plane order, and then writes
 * header, rows and trailer. They share one driver context, in which settings are changed before
 * the call that reads them. The spool must be ended and closed before its output is read. Rows
 * hold one byte per plane in turn, C, M, Y, K, while the stream sends K first.
 */
#include <gtest/gtest.h>

#include <random>

#include "driver_test_util.h"
#include "loopback_listener.h"

namespace {

// A machine of the compiled-in driver code whose stream goes to a file or
// to a port.
class StreamTest : public ::testing::Test {
 protected:
  // The context belongs to the machine member; c merely borrows it and is not freed here.
  void SetUp() override {
    c = machine.context();
    ASSERT_NE(nullptr, c);
  }
  void TearDown() override {
    // Also cleans up after a test that stopped at a failed ASSERT with its spool open. The spool
    // is closed before the file is deleted, since Windows does not delete a file that is held open
    // without sharing for it.
    StreamBuffersFree(c);
    if (c->spool) jSplClose(c->spool);
    c->spool = NULL;
    DeleteFileA(kFile);
  }
  // Opens the spool as the print job does: alive flag 1.
  void OpenSpool(const std::string &port = "") {
    SplOpenRecord r = {};
    strcpy(r.name, "test");
    strcpy(r.port, port.c_str());
    if (port.empty()) strcpy(r.outfile, kFile);
    r.flag = 1;
    c->spool = jSplOpen(&r);
    ASSERT_NE(nullptr, c->spool);
    // Set again with each new spool, because a failed write sets it to 0 and further writes are
    // then refused.
    c->spoolAlive = 1;
  }
  std::string CloseSpool() {
    // End first, then close, and read the file last. The pointer is cleared so that TearDown does
    // not close the spool a second time.
    jSplEnd(c->spool);
    jSplClose(c->spool);
    c->spool = NULL;
    return ReadBytes(kFile);
  }
  // The page of a4_job.prn.
  void WriteSamplePage() {
    // Sixteen pixels are two bytes per plane, so the eight bytes are two groups of C, M, Y, K:
    // cyan FF 00, magenta 00 00, yellow AA AA, black 0F F0.
    static const uint8_t kScreened[8] = {0xFF, 0x00, 0xAA, 0x0F, 0x00, 0x00, 0xAA, 0xF0};
    ASSERT_EQ(1, StreamBuffersCreate(c, 16));
    StreamPlaneOrder(c);
    EXPECT_EQ(1, StreamWriteHeader(c));
    EXPECT_EQ(1, StreamWriteBlankRows(c, 1));
    EXPECT_EQ(1, StreamWriteRow(c, kScreened, 16));
    EXPECT_EQ(1, StreamWriteBlankRows(c, 1));
    EXPECT_EQ(1, StreamWriteTrailer(c));
  }
  std::string Header() {
    OpenSpool();
    StreamWriteHeader(c);
    return CloseSpool();
  }

  static constexpr const char *kFile = "hv527kz_stream_test.prn";
  TestMachine machine;
  DriverContext *c = nullptr;
};

TEST_F(StreamTest, DefaultA4JobMatchesTheExpectedBytes) {
  OpenSpool();
  WriteSamplePage();
  std::string expected = ReadBytes("hv527kz_a4_job.prn");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, CloseSpool());
}

TEST_F(StreamTest, LoopbackPortReceivesTheSameJob) {
  LoopbackListener listener;
  ASSERT_TRUE(listener.Ready());
  OpenSpool(listener.Address());
  WriteSamplePage();
  // CloseSpool is not used here because it reads the output file, and this job went to the port.
  jSplEnd(c->spool);
  jSplClose(c->spool);
  c->spool = NULL;
  const auto &got = listener.Received();
  EXPECT_EQ(ReadBytes("hv527kz_a4_job.prn"), std::string(got.begin(), got.end()));
}

TEST_F(StreamTest, HeaderFollowsTheSettings) {
  struct Case {
    int32_t paperSize, paperType, orientation, tray, dpi, cleaning;
    std::vector<std::string> present, absent;
  };
  const std::string esc = "\x1B", cr = "\r";
  const Case cases[] = {
      {1, 0, 0, 0, 600, 0,
       {"OKIYDIMENSIONMILLIMETER=297\n@PJL SET OKIYDIMENSIONMILLIMETER=420\n", cr + esc + "&l27A"},
       {"OKIMEDIA"}},
      {2, 1, 0, 1, 600, 0,
       {"=216\n@PJL SET OKIYDIMENSIONMILLIMETER=280\n", "OKIMEDIAINTRAY1=LIGHT\n@PJL SET OKIMEDIATYPEINTRAY1=PLAIN\n",
        cr + esc + "&l2H", cr + esc + "&l2A"},
       {}},
      {3, 8, 1, 3, 600, 1,
       {"=216\n@PJL SET OKIYDIMENSIONMILLIMETER=356\n", "OKIMEDIAINTRAY1=HEAVY\n@PJL SET OKIMEDIATYPEINTRAY1=LABELS\n",
        "ORIENTATION=LANDSCAPE\n", cr + esc + "&l1O", cr + esc + "&l1H", "OKIDRUMCLEANINGMODE=ON\n"},
       {"PORTRAIT"}},
      {0, 10, 0, 2, 1200, 0,
       {"\n@PJL SET OKIMEDIATYPEINTRAY1=GLOSSY1\n", "RESOLUTION=1200\n", "OKIRESOLUTION=X1200Y1200LEVEL2\n",
        cr + esc + "&u1200D", cr + esc + "*p236Y", cr + esc + "*t1200R", cr + esc + "&l4H",
        cr + esc + "*g26W" + std::string("\x02\x04\x02\x58\x02\x58\x00\x02", 8)},
       {"OKIMEDIAINTRAY1="}},
      {9, 11, 0, 7, 600, 0,
       {"OKIMEDIATYPEINTRAY1=TRANSPARENCY\n", "LANGUAGE=PCL\n" + esc + "E" + cr + esc + cr + esc + "&n1Wd",
        cr + esc + "&l0S" + cr + esc + cr + esc + "&l0O"},
       {"OKIYDIMENSIONMILLIMETER"}},
  };
  // The fields are set anew for each case, so nothing carries over from the one before. Just the
  // header is written, so no row buffers are needed. Most commands are searched with the carriage
  // return before them, which ties the match to the start of a command.
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "paper " << k.paperSize << " type " << k.paperType << " dpi " << k.dpi);
    c->paperSize = k.paperSize;
    c->paperType = k.paperType;
    c->orientation = k.orientation;
    c->mediaTray = k.tray;
    c->dpiX = c->dpiY = k.dpi;
    c->cleaning = k.cleaning;
    std::string header = Header();
    for (const std::string &s : k.present) EXPECT_NE(std::string::npos, header.find(s)) << s;
    for (const std::string &s : k.absent) EXPECT_EQ(std::string::npos, header.find(s)) << s;
  }
}

// Rows of random planes decode back to the same planes, in plane order
// K, C, M, Y, for a width that is not a multiple of eight.
TEST_F(StreamTest, RasterRowsDecodeBackToThePlanes) {
  // (1001 + 7) / 8 = 126 bytes per plane: 125 full bytes hold 1000 pixels and the last byte holds
  // one. The fixed seed below makes a failure repeatable.
  const int32_t width = 1001, bytes = (width + 7) / 8, rows = 24;
  std::mt19937 random(7);
  std::vector<std::vector<uint8_t>> page((size_t)rows, std::vector<uint8_t>((size_t)bytes * 4));
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t j = 0; j < bytes * 4; ++j) {
      // Runs and noise, so that both pair forms occur.
      uint8_t v = (j / 40 + r) % 3 == 0 ? (uint8_t)random() : (j / 40) % 2 ? 0xFF : 0x00;
      // The seven unused bits are cleared because the comparison is made on whole bytes, and bits
      // beyond the width are not part of the picture.
      if (j / 4 == bytes - 1) v &= 0x80;  // width 1001: one pixel in the last column
      page[(size_t)r][(size_t)j] = v;
    }
  OpenSpool();
  ASSERT_EQ(1, StreamBuffersCreate(c, width));
  StreamPlaneOrder(c);
  ASSERT_EQ(1, StreamWriteHeader(c));
  ASSERT_EQ(1, StreamWriteBlankRows(c, 2));
  for (const auto &row : page) ASSERT_EQ(1, StreamWriteRow(c, row.data(), width));
  ASSERT_EQ(1, StreamWriteTrailer(c));
  DecodedRaster d = DecodeRaster(CloseSpool());
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ((size_t)rows + 2, d.rows.size());
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(d.rows[0][(size_t)k].empty());
  // Maps output plane to source byte: K is byte 3 of a group, then C, M and Y. Byte 5 of the first
  // output plane is therefore compared with source byte 5 * 4 + 3 = 23.
  const int order[4] = {3, 0, 1, 2};
  for (int32_t r = 0; r < rows; ++r)
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(testing::Message() << "row " << r << " output plane " << k + 1);
      // The two blank rows come first, so source row 0 is decoded row 2.
      const auto &plane = d.rows[(size_t)r + 2][(size_t)k];
      ASSERT_EQ((size_t)bytes, plane.size());
      for (int32_t j = 0; j < bytes; ++j) ASSERT_EQ(page[(size_t)r][(size_t)j * 4 + order[k]], plane[(size_t)j]) << j;
    }
}

TEST_F(StreamTest, IndentShiftsAPlaneAndDropsWhatFallsOff) {
  const int32_t width = 21, bytes = 3;
  std::vector<uint8_t> row((size_t)bytes * 4, 0);
  // Cyan: every column set; magenta: columns 0, 1 and 20.
  row[0] = 0xFF, row[4] = 0xFF, row[8] = 0xF8;
  // 0xC0 sets columns 0 and 1. Byte 9 is the third magenta byte, which starts at column 16, and
  // 0x08 is its fifth bit, column 20, the last one of the width.
  row[1] = 0xC0, row[9] = 0x08;
  const struct {
    int32_t indentC, indentM;
    uint32_t cyan, magenta;  // the 21 columns, column 0 in bit 20
  } cases[] = {
      {0, 0, 0x1FFFFF, 0x180001},
      {3, 0, 0x03FFFF, 0x180001},
      {-3, 2, 0x1FFFF8, 0x060000},
      {21, -21, 0, 0},
  };
  // A positive indent moves a plane towards higher columns: 0x1FFFFF by 3 becomes 0x03FFFF.
  // Magenta 0x180001 by 2 becomes 0x060000, as column 20 falls off and does not come back on the
  // left. A shift by the full width of 21 leaves nothing in either direction.
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << k.indentC << ", " << k.indentM);
    c->corrIndent[0] = k.indentC;
    c->corrIndent[1] = k.indentM;
    OpenSpool();
    ASSERT_EQ(1, StreamBuffersCreate(c, width));
    StreamPlaneOrder(c);
    StreamWriteHeader(c);
    ASSERT_EQ(1, StreamWriteRow(c, row.data(), width));
    StreamWriteTrailer(c);
    DecodedRaster d = DecodeRaster(CloseSpool());
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(1u, d.rows.size());
    auto columns = [](const std::vector<uint8_t> &p) {
      uint32_t v = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
      // Three bytes hold 24 bits; dropping the lowest three leaves the 21 columns.
      return v >> 3;
    };
    EXPECT_EQ(k.cyan, columns(d.rows[0][1]));
    EXPECT_EQ(k.magenta, columns(d.rows[0][2]));
  }
}

TEST_F(StreamTest, WhiteRowsAreOnePairPerPlane) {
  const int32_t width = 2048;
  std::vector<uint8_t> row((size_t)width / 8 * 4, 0);
  OpenSpool();
  ASSERT_EQ(1, StreamBuffersCreate(c, width));
  StreamPlaneOrder(c);
  ASSERT_EQ(1, StreamWriteRow(c, row.data(), width));
  // The first byte is the repeat count less one: 2048 / 8 = 256 equal bytes fit one pair, FF 00,
  // the longest run a pair can hold. The length is given because the text contains a zero byte. V
  // sends a plane, W the last plane of the row.
  const std::string pair("\xFF\x00", 2);
  EXPECT_EQ("\x1B*b2V" + pair + "\x1B*b2V" + pair + "\x1B*b2V" + pair + "\x1B*b2W" + pair, CloseSpool());
}

TEST_F(StreamTest, SlotsWithoutATonerSendEmptyPlanes) {
  strcpy(c->inkSlot[3], "--");
  strcpy(c->inkSlot[1], "Magenta");
  std::vector<uint8_t> row(4, 0xFF);
  OpenSpool();
  ASSERT_EQ(1, StreamBuffersCreate(c, 8));
  StreamPlaneOrder(c);
  // Neither -- nor the text Magenta gives a plane, so output planes K (0) and M (2) have no
  // source. They are still sent with length 0, as the printer counts planes to tell the colours
  // apart.
  EXPECT_EQ(-1, c->planeOrder[0]);
  EXPECT_EQ(-1, c->planeOrder[2]);
  ASSERT_EQ(1, StreamWriteRow(c, row.data(), 8));
  const std::string pair("\x00\xFF", 2);
  EXPECT_EQ("\x1B*b0V\x1B*b2V" + pair + "\x1B*b0V\x1B*b2W" + pair, CloseSpool());
}

TEST_F(StreamTest, NothingIsWrittenOnceTheSpoolerStops) {
  OpenSpool();
  ASSERT_EQ(1, StreamBuffersCreate(c, 8));
  StreamPlaneOrder(c);
  ASSERT_EQ(1, StreamWriteHeader(c));
  jSplEnd(c->spool);  // the spooler takes no more data
  std::vector<uint8_t> row(4, 0xFF);
  // The first failed write clears spoolAlive, and the later calls return 0 as well, trailer
  // included.
  EXPECT_EQ(0, StreamWriteRow(c, row.data(), 8));
  EXPECT_EQ(0, c->spoolAlive);
  EXPECT_EQ(0, StreamWriteBlankRows(c, 3));
  EXPECT_EQ(0, StreamWriteTrailer(c));
  std::string stream = CloseSpool();
  // The search starts after the five characters that end the header's compression command, so that
  // this command is not taken for a row.
  EXPECT_EQ(std::string::npos, stream.find("\x1B*b", stream.find("*b1M\r") + 5));
  EXPECT_EQ(std::string::npos, stream.find("EOJ"));
}

TEST_F(StreamTest, AbortedJobDropsItsPendingRowsAndEndsWithTheTrailer) {
  OpenSpool();
  ASSERT_EQ(1, StreamBuffersCreate(c, 8));
  StreamPlaneOrder(c);
  ASSERT_EQ(1, StreamWriteHeader(c));
  std::vector<uint8_t> row(4, 0xFF);
  ASSERT_EQ(1, StreamWriteRow(c, row.data(), 8));
  EXPECT_EQ(1, StreamWriteAbortTrailer(c));
  std::string stream = CloseSpool();
  // The header ends with the six characters of the compression command. The end of raster must
  // follow directly, which shows that the row written above was dropped.
  std::string header = stream.substr(0, stream.find("\x1B*b1M\r") + 6);
  // The literal is split before E because E is a hexadecimal digit and would otherwise be read as
  // part of the escape.
  const std::string opening = header + "\x1B*rC\r\x1B" "E\r\x1B%-12345X@PJL RDYMSG DISPLAY = \"\"\n";
  const std::string closing = "@PJL EOJ NAME = \"End \"\n\x1B%-12345X";
  EXPECT_EQ(opening, stream.substr(0, opening.size()));
  ASSERT_GE(stream.size(), closing.size());
  EXPECT_EQ(closing, stream.substr(stream.size() - closing.size()));
  DecodedRaster d = DecodeRaster(stream);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_TRUE(d.rows.empty());
}

}  // namespace
