// Device settings read from drawing files built here byte by byte: the
// device record with its item list and crop-mark cut store, the document
// extents, the device parameters handed to a machine and the 40-byte
// block; damaged files (wrong lengths, every framing byte changed) fail
// cleanly.
#include <gtest/gtest.h>

#include <functional>

#include "dorvask_zmr.h"
#include "suite_testing.h"
#include "tintra.h"

namespace {

// The shifts lay the value down lowest byte first whatever the host's byte order, as the reader's
// Le32 expects: 0x12345678 becomes the bytes 78 56 34 12.
std::string U32(uint32_t v) { return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)}; }
// The bit pattern goes through an integer, so a float is stored as its four raw bytes, which the
// reader copies back without converting.
std::string F32(float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  return U32(v);
}

// A drawing file: head, then chunks; the head's length follows the size.
struct ZmrFile {
  std::string magic = "ADVX", version = "zm40", chunks;
  // Added to the length in the head only, never to the bytes written. The reader demands that this
  // length equal the file size less 8, so any value but 0 makes the head wrong.
  int lengthError = 0;
  // The tag must be exactly four characters, because the reader takes four bytes and then the
  // length. Nothing pads an odd size: a 39-byte chunk is followed at once by the next tag.
  // Returning the object lets calls be chained in file order.
  ZmrFile &Chunk(const std::string &tag, const std::string &data) {
    chunks += tag + U32((uint32_t)data.size()) + data;
    return *this;
  }
  std::string Bytes() const {
    return magic + U32((uint32_t)(4 + chunks.size() + lengthError)) + version + chunks;
  }
};

// The four floats stand at offsets 16 to 31, where the reader picks them up, with filler on both
// sides that would show if it read elsewhere. The size must be at least 32, or the resize would
// cut into the floats.
std::string Extents(const std::string &, size_t size, float a, float b, float c, float d) {
  std::string data(16, '\x11');
  data += F32(a) + F32(b) + F32(c) + F32(d);
  data.resize(size, '\x22');
  return data;
}

// A device record whose first byte and field at offset 100 mark it, with
// the writer's pointers and states filled in.
std::string Record(char mark) {
  std::string r(ZMR_DEV_RECORD_SIZE, '\x05');
  r[0] = mark;
  r.replace(ZMR_DEV_MARK, 4, U32(7));
  // Stands for a pointer from the writer's memory. It must not survive loading, which is why it is
  // anything but zero here.
  r.replace(ZMR_DEV_OWNED_SLOT, 4, U32(0x12345678));
  r.replace(ZMR_DEV_STATE, 4, U32(9));
  r.replace(ZMR_DEV_ITEMS_SLOT, 4, U32(0x87654321));
  // Four 16-bit fields packed into two little-endian words: FLG 2, TYPE 3, X_NUM 4, Y_NUM 5. All
  // differ, so a test can tell a kept value from one taken from the store.
  r.replace(ZMR_DEV_TOMBO_FLG, 8, U32(0x00030002) + U32(0x00050004));
  return r;
}

// The resize pads a short name with zeros and cuts a long one, so the value lands at
// ZMR_DEV_ITEM_NAME, right behind the name.
std::string Item(const std::string &name, int32_t value) {
  std::string item = name;
  item.resize(ZMR_DEV_ITEM_NAME, '\0');
  return item + U32((uint32_t)value);
}

// Order of the parts: record, item count, item size, items, store length, store. The itemSize
// argument changes only the size declared in the chunk; the items themselves keep their real
// length.
std::string DeviceChunk(char mark, const std::vector<std::string> &items, const std::string &store,
                        uint32_t itemSize = ZMR_DEV_ITEM_SIZE) {
  std::string data = Record(mark) + U32((uint32_t)items.size()) + U32(itemSize);
  for (const std::string &i : items) data += i;
  return data + U32((uint32_t)store.size()) + store;
}

// Y_NUM is left out on purpose, so that loading shows a missing key leaving the record's value
// alone.
const char kTomboStore[] = "<TOMBOCUT>\r\n    FLG = 1\r\n    TYPE = 2\r\n    X_NUM = 3\r\n</TOMBOCUT>\r\n";

// Copies the bytes out rather than casting a pointer, since the record is a plain byte array and
// an offset need not be aligned for T.
template <typename T>
T At(const ZmrDevSettings *s, size_t offset) {
  T v;
  memcpy(&v, s->record + offset, sizeof v);
  return v;
}

class ZmrDevice : public MemLeakCheck {
 protected:
  // The file name is the same for each call, so a path returned earlier names the newest contents.
  // Finish reading one drawing before writing the next.
  std::string Write(const std::string &bytes) {
    std::string path = dir / "drawing.zmr";
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
  }
  TempDir dir;
};

TEST_F(ZmrDevice, HeadOnlyGivesTheDefaultObject) {
  ZmrDevSettings *s = jDorvaskLoadZMRDevOpen(Write(ZmrFile().Bytes()).c_str());
  ASSERT_NE(nullptr, s);
  // The table holds 10000 entries of 4 bytes, so offset 39996 is the last one (9999 * 4); checking
  // both ends shows that the whole table was filled.
  struct IntCase {
    size_t offset;
    int32_t value;
  } ints[] = {{0, 0},      {ZMR_DEV_MARK, -1},     {ZMR_DEV_MODE, 2},      {ZMR_DEV_STATE, 0}, {684, 0},
              {ZMR_DEV_TABLE, -1}, {ZMR_DEV_TABLE + 39996, -1}, {40712, 0}, {40716, 1},        {40724, 0},
              {40732, 0},  {40740, 0},            {40824, 0}};
  for (const IntCase &c : ints) EXPECT_EQ(c.value, At<int32_t>(s, c.offset)) << c.offset;
  struct FloatCase {
    size_t offset;
    float value;
  } floats[] = {{ZMR_DEV_EXTENTS, 0}, {ZMR_DEV_EXTENTS + 12, 0}, {48, 1.0f}, {52, 1.0f}, {ZMR_DEV_AREA, 0},
                {40708, 10.0f},       {40728, 5.0f}};
  for (const FloatCase &c : floats) EXPECT_EQ(c.value, At<float>(s, c.offset)) << c.offset;
  EXPECT_EQ(0u, At<uint16_t>(s, ZMR_DEV_TOMBO_FLG));
  EXPECT_EQ(1u, At<uint16_t>(s, ZMR_DEV_TOMBO_X_NUM));
  EXPECT_EQ(1u, At<uint16_t>(s, ZMR_DEV_TOMBO_Y_NUM));
  // Paper white and ink black, with their CMYK in percent.
  EXPECT_EQ(0xFFFFFFu, At<uint32_t>(s, ZMR_DEV_PAPER_COLOR + 4));
  EXPECT_EQ(0u, At<uint32_t>(s, ZMR_DEV_INK_COLOR + 4));
  const uint32_t black = jColorRGBtoCMYK(0, 0, 0);
  uint32_t percent = 0;
  // Each byte is scaled by itself with integer division: 255 gives 100, and 128 gives 50.
  for (int shift = 0; shift < 32; shift += 8) percent |= ((black >> shift & 0xFF) * 100 / 255) << shift;
  EXPECT_EQ(percent, At<uint32_t>(s, ZMR_DEV_INK_COLOR + 8));
  // A fixed number beside the computed one, so that the loop above cannot agree with the loader on
  // a wrong result.
  EXPECT_EQ(100u, At<uint32_t>(s, ZMR_DEV_INK_COLOR + 8) & 0xFF);
  ASSERT_NE(nullptr, s->items);
  EXPECT_EQ(0, s->items->count);
  EXPECT_EQ(1, jDorvaskLoadZMRDevClose(s));
  EXPECT_EQ(0, jDorvaskLoadZMRDevClose(NULL));
}

TEST_F(ZmrDevice, DocumentExtentsFillTheDefaultObject) {
  struct Case {
    const char *tag;
    // The smallest data size the reader accepts for that tag; a shorter chunk is passed over and
    // the extents stay as they were.
    size_t size;
  } cases[] = {{"zm40", 40}, {"zm42", 44}, {"zm51", 44}, {"zm60", 42}, {"zm66", 42}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    ZmrFile f;
    // Two document chunks in one file: the later one overwrites the 9s of the first.
    f.Chunk("zm41", Extents("zm41", 44, 9, 9, 9, 9)).Chunk(c.tag, Extents(c.tag, c.size, 1, 2, 30, 40));
    f.Chunk("zm67", Extents("zm67", 44, 8, 8, 8, 8));  // not a document chunk
    ZmrDevSettings *s = jDorvaskLoadZMRDevOpen(Write(f.Bytes()).c_str());
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(1.0f, At<float>(s, ZMR_DEV_EXTENTS));
    EXPECT_EQ(40.0f, At<float>(s, ZMR_DEV_EXTENTS + 12));
    // The area takes the last two extents as they are, 30 and 40, not the differences from the
    // first two.
    EXPECT_EQ(30.0f, At<float>(s, ZMR_DEV_AREA));
    EXPECT_EQ(40.0f, At<float>(s, ZMR_DEV_AREA + 4));
    EXPECT_EQ(0.0f, At<float>(s, ZMR_DEV_AREA + 8));
    jDorvaskLoadZMRDevClose(s);
  }
}

TEST_F(ZmrDevice, DeviceRecordItemsAndCropMarkCut) {
  ZmrFile f;
  f.version = "zm70";  // only the 40-byte block minds the version
  // With a device record present, these extents are read but not written into the result; they
  // serve only the default object.
  f.Chunk("zm40", Extents("zm40", 40, 1, 2, 3, 4));
  f.Chunk("dv12", DeviceChunk('A', {Item("first", 5)}, ""));
  f.Chunk("dv12", DeviceChunk('B', {Item("one", 10), Item("two", 20), Item("three", 30)}, kTomboStore));
  ZmrDevSettings *s = jDorvaskLoadZMRDevOpen(Write(f.Bytes()).c_str());
  ASSERT_NE(nullptr, s);
  // The last record, its writer's fields reset.
  EXPECT_EQ('B', s->record[0]);
  EXPECT_EQ(5, s->record[100]);
  EXPECT_EQ(-1, At<int32_t>(s, ZMR_DEV_MARK));
  EXPECT_EQ(0, At<int32_t>(s, ZMR_DEV_OWNED_SLOT));
  EXPECT_EQ(0, At<int32_t>(s, ZMR_DEV_STATE));
  EXPECT_EQ(0, At<int32_t>(s, ZMR_DEV_ITEMS_SLOT));
  // This member stands beside the record and is freed on closing, so nothing from the file may end
  // up in it.
  EXPECT_EQ(nullptr, s->owned);
  ASSERT_EQ(3, s->items->count);
  // The capacity doubles from 1 until the count fits: 1, 2, then 4 for the third item.
  EXPECT_EQ(4, s->items->capacity);
  EXPECT_STREQ("three", (const char *)s->items->items + 2 * ZMR_DEV_ITEM_SIZE);
  EXPECT_EQ(30, *(const int32_t *)(s->items->items + 2 * ZMR_DEV_ITEM_SIZE + ZMR_DEV_ITEM_NAME));
  // A fresh slot: empty name, value 1.
  EXPECT_EQ(0, s->items->items[3 * ZMR_DEV_ITEM_SIZE]);
  EXPECT_EQ(1, *(const int32_t *)(s->items->items + 3 * ZMR_DEV_ITEM_SIZE + ZMR_DEV_ITEM_NAME));
  // FLG, TYPE and X_NUM from the store; Y_NUM as the record holds it.
  EXPECT_EQ(1u, At<uint16_t>(s, ZMR_DEV_TOMBO_FLG));
  EXPECT_EQ(2u, At<uint16_t>(s, ZMR_DEV_TOMBO_TYPE));
  EXPECT_EQ(3u, At<uint16_t>(s, ZMR_DEV_TOMBO_X_NUM));
  EXPECT_EQ(5u, At<uint16_t>(s, ZMR_DEV_TOMBO_Y_NUM));
  jDorvaskLoadZMRDevClose(s);

  // A store without TOMBOCUT keeps the record's values.
  ZmrFile g;
  g.Chunk("dv12", DeviceChunk('C', {}, "<OTHER>\r\n    FLG = 9\r\n</OTHER>\r\n"));
  s = jDorvaskLoadZMRDevOpen(Write(g.Bytes()).c_str());
  ASSERT_NE(nullptr, s);
  EXPECT_EQ('C', s->record[0]);
  EXPECT_EQ(2u, At<uint16_t>(s, ZMR_DEV_TOMBO_FLG));
  EXPECT_EQ(4u, At<uint16_t>(s, ZMR_DEV_TOMBO_X_NUM));
  jDorvaskLoadZMRDevClose(s);
}

TEST_F(ZmrDevice, FailedLastRecordGivesTheDefaultObject) {
  struct Case {
    const char *name;
    // The first case declares an item size other than the fixed one. The second ends before the
    // record is complete. The third overwrites the count behind the record with 1000, while only
    // the 4-byte store length is left after the two header fields, so 4 / ZMR_DEV_ITEM_SIZE allows
    // no item at all.
    std::string chunk;
  } cases[] = {
      {"item size 67", DeviceChunk('X', {Item("a", 1)}, "", 67)},
      {"record short", Record('X').substr(0, 1000)},
      {"items past the chunk", DeviceChunk('X', {}, "").replace(ZMR_DEV_RECORD_SIZE, 4, U32(1000))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ZmrFile f;
    // The good record 'A' comes first to show that it is no fallback: it is freed as soon as a
    // later "dv12" chunk is met, before that one is read.
    f.Chunk("dv12", DeviceChunk('A', {}, "")).Chunk("zm40", Extents("zm40", 40, 1, 2, 3, 4)).Chunk("dv12", c.chunk);
    ZmrDevSettings *s = jDorvaskLoadZMRDevOpen(Write(f.Bytes()).c_str());
    ASSERT_NE(nullptr, s);
    // Zero means the default object, neither 'A' nor 'X'. The extents then come from the "zm40"
    // chunk between the two records.
    EXPECT_EQ(0, s->record[0]);
    EXPECT_EQ(4.0f, At<float>(s, ZMR_DEV_EXTENTS + 12));
    EXPECT_EQ(-1, At<int32_t>(s, ZMR_DEV_TABLE));
    jDorvaskLoadZMRDevClose(s);
  }
}

TEST_F(ZmrDevice, UserInterfaceBlock) {
  const std::string block = "0123456789012345678901234567890123456789";
  struct Case {
    const char *name;
    ZmrFile file;
    int result;
  };
  ZmrFile good, shortBlock, twice, newer, ndsx;
  good.Chunk("zm40", Extents("zm40", 40, 0, 0, 0, 0)).Chunk("dp40", block);
  shortBlock.Chunk("dp40", block.substr(0, 39));
  twice.Chunk("dp40", block.substr(0, 39)).Chunk("dp40", block);  // the first one ends the scan
  newer = good;
  // The last two characters are read as a number, and above 66 the block is refused before any
  // chunk is looked at.
  newer.version = "zm70";
  ndsx = good;
  ndsx.magic = "NDSX";
  Case cases[] = {{"40 bytes", good, 1}, {"39 bytes", shortBlock, 0}, {"first one short", twice, 0},
                  {"version 70", newer, 0}, {"NDSX", ndsx, 1}};
  // The text is 39 characters long, so byte 40 is a zero. The comparison below builds its strings
  // with an explicit length and so includes it.
  const char untouched[41] = "untouched untouched untouched untouched";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write(c.file.Bytes());
    char out[40];
    memcpy(out, untouched, sizeof out);
    EXPECT_EQ(c.result, jDorvaskLoadUI40(path.c_str(), out));
    EXPECT_EQ(c.result ? block : std::string(untouched, 40), std::string(out, 40));
    // Without a buffer the call still tells whether a usable block is there.
    EXPECT_EQ(c.result, jDorvaskLoadUI40(path.c_str(), NULL));
  }
}

TEST_F(ZmrDevice, WrongHeadsAreRefusedByEveryReader) {
  ZmrFile plus, minus, magic;
  plus.Chunk("dp40", std::string(40, 'x')).lengthError = 1;
  minus.Chunk("dp40", std::string(40, 'x')).lengthError = -1;
  magic.magic = "ADVY";
  // The last two files are shorter than the 12-byte head; the "ADVY" file has a correct length, so
  // only its magic can be what refuses it.
  const std::string files[] = {plus.Bytes(), minus.Bytes(), magic.Bytes(), "ADVX", ""};
  MachineEntry machine = {};
  for (const std::string &bytes : files) {
    SCOPED_TRACE(bytes.size());
    std::string path = Write(bytes);
    EXPECT_EQ(nullptr, jDorvaskLoadZMRDevOpen(path.c_str()));
    EXPECT_EQ(0, jDorvaskLoadUI40(path.c_str(), NULL));
    EXPECT_EQ(0, jDorvaskLoadZMRDevSetting2(path.c_str(), &machine));
  }
  EXPECT_EQ(nullptr, jDorvaskLoadZMRDevOpen((dir / "missing.zmr").c_str()));
  EXPECT_EQ(nullptr, jDorvaskLoadZMRDevOpen(NULL));
  EXPECT_EQ(0, jDorvaskLoadZMRDevSetting2(NULL, &machine));
  // The drawing is valid here, so the refusal comes from the missing machine alone.
  EXPECT_EQ(0, jDorvaskLoadZMRDevSetting2(Write(ZmrFile().Bytes()).c_str(), NULL));
}

// The device layer's test plug-in: settings COPIES and MEDIA.
class ZmrDeviceMachine : public ZmrDevice {
 protected:
  void SetUp() override {
    ZmrDevice::SetUp();
    std::string folder = ProgramFolder() + "\\device_test_plugins";
    // The first call passes no array and only counts the machines; the second fills an array of
    // that size.
    int32_t n = jPdeviceGetDirMachine(folder.c_str(), NULL);
    ASSERT_GE(n, 1);
    std::vector<MachineEntry> all((size_t)n);
    n = jPdeviceGetDirMachineEx(folder.c_str(), all.data(), n);
    for (int32_t i = 0; i < n; ++i)
      if (strcmp(all[(size_t)i].machineName, "Test Machine") == 0 && strstr(all[(size_t)i].driverPath, "TestPlugin.dll"))
        machine = all[(size_t)i];
    // If no entry matched, the name is still empty and the test stops here.
    ASSERT_STREQ("Test Machine", machine.machineName);
  }
  // GoogleTest calls this even when SetUp failed, so the machine may still be all zeros.
  void TearDown() override {
    jPdeviceCloseMachine(&machine);
    ZmrDevice::TearDown();
  }
  std::string Setting(const char *key) {
    HREGS store = jRegsOpen("@zmr_device_check");
    char value[REGS_VALUE_BUFFER] = "";
    if (store) {
      jRegsClear(store);
      jRegsOpenDirectory(store, "\\P");
      jPdeviceReceiveParam(&machine, store, "", "colattr");
      // Opened again so that the lookup does not depend on which directory the call before it left
      // current.
      jRegsOpenDirectory(store, "\\P");
      jRegsGetKey(store, key, value);
      jRegsClose(store);
    }
    return value;
  }
  // The machine's private data with COPIES set to copies.
  std::string PrivateData(int copies) {
    MachineEntry other = machine;
    // The copy must get a driver context of its own; otherwise it would share, and on closing
    // release, the one the tested machine uses.
    other.driverContext = NULL;
    EXPECT_EQ(1, jPdeviceOpenMachine(&other));
    HREGS store = jRegsOpen("@zmr_device_data");
    jRegsClear(store);
    jRegsSetKey(store, "COPIES", std::to_string(copies).c_str());
    jPdeviceSetupParam(&other, store);
    jRegsClose(store);
    int32_t size = jPdeviceReceiveParamData(&other, NULL, 0);
    std::string data((size_t)(size > 0 ? size : 0), '\0');
    if (size > 0) jPdeviceReceiveParamData(&other, &data[0], (uint32_t)size);
    jPdeviceCloseMachine(&other);
    return data;
  }
  MachineEntry machine = {};
};

// Both length prefixes are written even when a part is empty, because the reader expects the two
// in turn.
std::string Ds11(const std::string &text, const std::string &data) {
  return U32((uint32_t)text.size()) + text + U32((uint32_t)data.size()) + data;
}

TEST_F(ZmrDeviceMachine, ParametersReachTheMachine) {
  ZmrFile f;
  f.Chunk("ds11", Ds11("<PARAM>\r\n    COPIES = 7\r\n    MEDIA = film\r\n</PARAM>\r\n", ""));
  EXPECT_EQ(1, jDorvaskLoadZMRDevSetting2(Write(f.Bytes()).c_str(), &machine));
  EXPECT_NE(nullptr, machine.driverContext);  // left open for the caller
  EXPECT_EQ("7", Setting("COPIES"));
  EXPECT_EQ("film", Setting("MEDIA"));
  // The data part is handed after the text and holds the whole driver
  // settings of the machine it came from: they win.
  ZmrFile g;
  // The block was made with only COPIES set, so its MEDIA is the plug-in's "plain", which replaces
  // both "card" and the "film" left by the first drawing.
  g.Chunk("ds11", Ds11("<PARAM>\r\n    MEDIA = card\r\n</PARAM>\r\n", PrivateData(3)));
  EXPECT_EQ(1, jDorvaskLoadZMRDevSetting2(Write(g.Bytes()).c_str(), &machine));
  EXPECT_EQ("3", Setting("COPIES"));
  EXPECT_EQ("plain", Setting("MEDIA"));
}

TEST_F(ZmrDeviceMachine, DamagedParametersAreRefused) {
  std::string data = PrivateData(4);
  ASSERT_GT(data.size(), 12u);
  std::string broken = data;
  broken[broken.size() - 1] ^= 0x40;  // the checksum no longer holds
  // The last case reads without error but holds nothing to hand over, and that counts as a failure
  // too.
  struct Case {
    const char *name;
    std::string chunk;
  } cases[] = {
      {"no ds11", ""},
      {"text longer than the chunk", U32(500) + "<PARAM>"},
      {"data length past the chunk", U32(0) + U32(100) + data},
      {"data with a wrong checksum", Ds11("", broken)},
      {"both parts empty", Ds11("", "")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ZmrFile f;
    if (!c.chunk.empty() || strcmp(c.name, "no ds11") != 0) f.Chunk("ds11", c.chunk);
    // An intact chunk behind the damaged one: the scan moves on by the chunk's declared end,
    // however little of it was read.
    f.Chunk("dp40", std::string(40, 'y'));
    EXPECT_EQ(0, jDorvaskLoadZMRDevSetting2(Write(f.Bytes()).c_str(), &machine));
  }
  // Still the plug-in's own value; a 4 would mean that a refused block had taken effect.
  EXPECT_EQ("1", Setting("COPIES"));
}

// Every framing byte of a small drawing changed in turn (the record's own
// bytes are copied unread and left alone), and the file cut at every
// length with its head kept consistent: the readers fail or read, and never
// read past the end.
TEST_F(ZmrDeviceMachine, MutatedFilesFailCleanly) {
  ZmrFile f;
  f.Chunk("zm40", Extents("zm40", 40, 1, 2, 3, 4));
  f.Chunk("dv12", DeviceChunk('M', {Item("one", 1), Item("two", 2)}, kTomboStore));
  f.Chunk("ds11", Ds11("<PARAM>\r\n    COPIES = 2\r\n</PARAM>\r\n", ""));
  f.Chunk("dp40", std::string(40, 'u'));
  const std::string original = f.Bytes();
  // The head is 12 bytes, the "zm40" chunk 8 + 40 and the "dv12" tag and length 8, so the record
  // starts at 68.
  const size_t recordStart = 12 + 8 + 40 + 8, recordEnd = recordStart + ZMR_DEV_RECORD_SIZE;
  auto readAll = [&](const std::string &bytes) {
    std::string path = Write(bytes);
    ZmrDevSettings *s = jDorvaskLoadZMRDevOpen(path.c_str());
    if (s) {
      // Two items are written, but a count changed to 3 still fits: items, store length and store
      // leave 136 + 4 + 67 = 207 bytes, and 207 / 68 is 3. A larger count is refused.
      EXPECT_LE(s->items->count, 3);
      jDorvaskLoadZMRDevClose(s);
    }
    char out[40];
    jDorvaskLoadUI40(path.c_str(), out);
    jDorvaskLoadZMRDevSetting2(path.c_str(), &machine);
  };
  int runs = 0;
  for (size_t i = 4; i < original.size(); ++i) {
    if (i >= recordStart + 1 && i < recordEnd) continue;
    // The last value always differs from the original byte, so each position sees at least one
    // real change.
    for (uint8_t value : {(uint8_t)0x00, (uint8_t)0xFF, (uint8_t)0x7F, (uint8_t)(original[i] ^ 1)}) {
      std::string bytes = original;
      bytes[i] = (char)value;
      readAll(bytes);
      ++runs;
    }
  }
  for (size_t cut = 12; cut < original.size(); cut += cut < recordStart || cut > recordEnd ? 1 : 997) {
    std::string bytes = original.substr(0, cut);
    // Without the corrected length the head check would refuse each cut file, and the chunk scan
    // would never meet a truncated chunk.
    bytes.replace(4, 4, U32((uint32_t)cut - 8));
    readAll(bytes);
    ++runs;
  }
  // Guards against loops that quietly skip their work: 379 bytes changed four ways already give
  // 1516 runs.
  EXPECT_GT(runs, 1000);
}

}  // namespace
