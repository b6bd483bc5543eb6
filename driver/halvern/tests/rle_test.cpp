// Run-length compression: the known byte vectors of both forms, round trips
// through a decoder over random rows and the rows where the runs switch,
// the capacity rule and reuse of a handle.
#include <random>
#include "halvern_rle.h"
#include "halvern_testing.h"

namespace {

using Bytes = std::vector<uint8_t>;

const int kPairs = 0, kPackBits = 1;

// Expands a compressed row; false when the stream is malformed.
bool Decode(int mode, const Bytes &in, Bytes *out) {
  out->clear();
  size_t i = 0;
  while (i < in.size()) {
    if (mode != kPackBits) {
      if (i + 1 >= in.size()) return false;
      out->insert(out->end(), in[i] + 1u, in[i + 1]);
      i += 2;
      continue;
    }
    const int n = (int8_t)in[i++];
    if (n >= 0) {
      if (i + n + 1 > in.size()) return false;
      out->insert(out->end(), in.begin() + i, in.begin() + i + n + 1);
      i += n + 1;
    } else {
      if (n == -128 || i >= in.size()) return false;
      out->insert(out->end(), 1u - n, in[i++]);
    }
  }
  return true;
}

class Encoder {
 public:
  Encoder(int capacity, int mode) : handle_(jRleCompOpen(capacity, mode)) {}
  RleHandle *get() const { return handle_.get(); }

  // Compresses a whole row as the driver does; false when a call fails.
  bool Row(const Bytes &row, Bytes *out) {
    if (jRleCompInit(get()) != 1) return false;
    for (uint8_t b : row)
      if (jRleCompAddByte(get(), &b) < 0) return false;
    if (jRleCompAddByte(get(), nullptr) < 0) return false;
    *out = Sequence();
    return true;
  }
  Bytes Sequence() {
    int32_t length = -1;
    const uint8_t *seq = jRleCompGetSeq(get(), &length);
    return Bytes(seq, seq + length);
  }

 private:
  Owned<RleHandle, jRleCompClose> handle_;
};

class RleTest : public LeakCheckedTest {};

Bytes Repeat(size_t n, uint8_t b) { return Bytes(n, b); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(RleTest, KnownVectors) {
  struct Case {
    const char *name;
    int mode;
    Bytes in, expected;
  } cases[] = {
      {"pairs: short run and a single byte", kPairs, {0x00, 0x00, 0x00, 0xFF}, {0x02, 0x00, 0x00, 0xFF}},
      {"pairs: 300 equal bytes", kPairs, Repeat(300, 0x7E), {255, 0x7E, 43, 0x7E}},
      {"pairs: 256 equal bytes", kPairs, Repeat(256, 0x00), {255, 0x00}},
      {"PackBits: literal", kPackBits, {0x01, 0x02, 0x03}, {0x02, 0x01, 0x02, 0x03}},
      {"PackBits: literal then repeat", kPackBits, {0x01, 0x02, 0x02}, {0x00, 0x01, 0xFF, 0x02}},
      {"PackBits: eight equal bytes", kPackBits, Repeat(8, 0xA5), {0xF9, 0xA5}},
      {"PackBits: 129 equal bytes", kPackBits, Repeat(129, 0x11), {0x81, 0x11, 0x00, 0x11}},
      {"PackBits: one byte", kPackBits, {0x42}, {0x00, 0x42}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Encoder e(int(c.in.size()) * 2 + 32, c.mode);
    Bytes out;
    ASSERT_TRUE(e.Row(c.in, &out));
    EXPECT_EQ(out, c.expected);
  }
}

// Rows where either form switches, and random rows.
std::vector<std::pair<const char *, Bytes>> TestRows() {
  std::vector<std::pair<const char *, Bytes>> rows = {
      {"all zero", Repeat(620, 0x00)},
      {"all ink", Repeat(620, 0xFF)},
      {"alternating", {}},
      {"one byte", {0x5A}},
  };
  for (int i = 0; i < 620; ++i) rows[2].second.push_back(i % 2 ? 0xAA : 0x55);
  // Runs and literals of the lengths where either form switches, alone,
  // between other bytes, and one after the other.
  for (size_t n : {1, 2, 3, 126, 127, 128, 129, 130, 255, 256, 257, 258, 512, 513}) {
    Bytes literal;
    for (size_t i = 0; i < n; ++i) literal.push_back(uint8_t(i * 37 + 1));
    rows.push_back({"run", Repeat(n, 0x33)});
    rows.push_back({"run between bytes", Join({{0x01}, Repeat(n, 0x33), {0x02}})});
    rows.push_back({"literal", literal});
    rows.push_back({"literal, run", Join({literal, Repeat(n, literal.back())})});
    rows.push_back({"run, literal", Join({Repeat(n, literal[0]), literal})});
    rows.push_back({"literal then pair", Join({literal, {0x99, 0x99}, literal})});
  }
  std::mt19937 random(20240611);
  for (int i = 0; i < 300; ++i) {
    Bytes row(1 + random() % 800);
    // Mostly few distinct values, as screened rows have.
    const uint32_t spread = i % 3 == 0 ? 256 : 3;
    for (uint8_t &b : row) b = uint8_t(random() % spread * 0x55);
    rows.push_back({"random", row});
  }
  return rows;
}

TEST_F(RleTest, RowsComeBackWhole) {
  const auto rows = TestRows();
  for (int mode : {kPairs, kPackBits}) {
    for (const auto &row : rows) {
      SCOPED_TRACE(testing::Message() << row.first << ", " << row.second.size() << " bytes, mode " << mode);
      // The driver's buffer size is always enough.
      Encoder e(int(row.second.size()) * 2 + 32, mode);
      Bytes packed, unpacked;
      ASSERT_TRUE(e.Row(row.second, &packed));
      ASSERT_TRUE(Decode(mode, packed, &unpacked));
      EXPECT_EQ(unpacked, row.second);
    }
  }
}

// The driver's whole-row path gives the bytes of the byte calls, from a
// plane interleaved with others (stride 4) or alone, and with a short
// buffer cuts the row where the byte calls stop.
TEST_F(RleTest, WholeRowPathMatchesByteCalls) {
  const auto rows = TestRows();
  for (int mode : {kPairs, kPackBits})
    for (const auto &row : rows)
      for (int capacity : {int(row.second.size()) * 2 + 32, int(row.second.size()) / 2 + 3}) {
        SCOPED_TRACE(testing::Message() << row.first << ", " << row.second.size() << " bytes, mode " << mode
                                        << ", capacity " << capacity);
        Encoder bytewise(capacity, mode), whole(capacity, mode);
        jRleCompInit(bytewise.get());
        for (uint8_t b : row.second) jRleCompAddByte(bytewise.get(), &b);
        jRleCompAddByte(bytewise.get(), nullptr);
        const Bytes expected = bytewise.Sequence();

        EXPECT_EQ(RleCompressRow(whole.get(), row.second.data(), int32_t(row.second.size()), 1),
                  int32_t(expected.size()));
        EXPECT_EQ(whole.Sequence(), expected);
        Bytes interleaved(row.second.size() * 4, 0xEE);
        for (size_t i = 0; i < row.second.size(); ++i) interleaved[i * 4 + 2] = row.second[i];
        EXPECT_EQ(RleCompressRow(whole.get(), interleaved.data() + 2, int32_t(row.second.size()), 4),
                  int32_t(expected.size()));
        EXPECT_EQ(whole.Sequence(), expected);
      }
}

TEST_F(RleTest, FullBufferRefusesAndKeepsItsBytes) {
  for (int mode : {kPairs, kPackBits}) {
    SCOPED_TRACE(mode);
    Encoder e(3, mode);
    const uint8_t a = 0x10, b = 0x20;
    // Two bytes out either way: PackBits opens a run, pairs close one.
    jRleCompAddByte(e.get(), &a);
    if (mode == kPairs) jRleCompAddByte(e.get(), &b);
    const Bytes before = e.Sequence();
    ASSERT_EQ(before.size(), 2u);  // capacity is the length + 1
    EXPECT_EQ(jRleCompAddByte(e.get(), &b), -1);
    EXPECT_EQ(jRleCompAddByte(e.get(), nullptr), -1);
    EXPECT_EQ(e.Sequence(), before);
  }
}

TEST_F(RleTest, HandleIsReusedRowAfterRow) {
  for (int mode : {kPairs, kPackBits}) {
    SCOPED_TRACE(mode);
    Encoder e(64, mode);
    Bytes first, second, unpacked;
    ASSERT_TRUE(e.Row(Repeat(20, 0xFF), &first));
    ASSERT_TRUE(e.Row({1, 2, 3, 3, 3}, &second));
    ASSERT_TRUE(Decode(mode, second, &unpacked));
    EXPECT_EQ(unpacked, (Bytes{1, 2, 3, 3, 3}));
  }
}

// Closing a row of no byte gives the pair 0, 0 in pairs and nothing in
// PackBits, byte by byte and whole alike; a second close does not repeat
// the last run.
TEST_F(RleTest, ClosingAnEmptyRowAndClosingTwice) {
  for (int mode : {kPairs, kPackBits}) {
    SCOPED_TRACE(mode);
    const Bytes expected = mode == kPairs ? Bytes{0, 0} : Bytes{};
    Encoder e(16, mode);
    Bytes empty;
    ASSERT_TRUE(e.Row({}, &empty));
    EXPECT_EQ(empty, expected);
    Encoder whole(16, mode);
    const uint8_t none = 0;
    EXPECT_EQ(RleCompressRow(whole.get(), &none, 0, 1), int32_t(expected.size()));
    EXPECT_EQ(whole.Sequence(), expected);
    Encoder fresh(16, mode);  // opened, never reset
    EXPECT_EQ(jRleCompAddByte(fresh.get(), nullptr), int32_t(expected.size()));
    EXPECT_EQ(fresh.Sequence(), expected);
    Bytes once;
    ASSERT_TRUE(e.Row({7, 7, 8}, &once));
    EXPECT_EQ(jRleCompAddByte(e.get(), nullptr), int32_t(once.size()));
    EXPECT_EQ(e.Sequence(), once);
  }
}

TEST_F(RleTest, BadArguments) {
  EXPECT_EQ(jRleCompOpen(0, 0), nullptr);
  EXPECT_EQ(jRleCompOpen(-16, 1), nullptr);
  const uint8_t b = 1;
  EXPECT_EQ(jRleCompAddByte(nullptr, &b), -1);
  EXPECT_EQ(jRleCompInit(nullptr), 0);
  int32_t length = 5;
  EXPECT_EQ(jRleCompGetSeq(nullptr, &length), nullptr);
  EXPECT_EQ(length, 5);
  jRleCompClose(nullptr);
  Encoder e(8, kPairs);
  EXPECT_NE(jRleCompGetSeq(e.get(), nullptr), nullptr);
}

}  // namespace
