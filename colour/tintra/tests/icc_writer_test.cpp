// The ICC profile writers: the header of a new profile, the file layout
// (table, alignment, size field), the tags each writer handles, byte-exact
// round trips of profiles read by the reader, and the real profiles of the
// system written again and evaluated.
#include <string.h>

#include "test_util.h"
#include "tintra_internal.h"

namespace {

// Every test gets its own temporary folder, and Path() gives one default name in it. A test that
// saves several times therefore writes over the same file unless it asks for another name.
class IccWriterTest : public MemLeakCheck {
 protected:
  TempDir dir_;
  std::string Path(const char *name = "w.icc") { return dir_ / name; }
};

// Reads four bytes, most significant first. Each byte goes through uint8_t because a plain char
// may be signed, and 0x80 or above would then spread ones over the higher bytes. There is no
// bounds check, so at + 3 must lie inside the string. The bytes 02 10 00 00 give 0x02100000.
uint32_t BigU32(const std::string &s, size_t at) {
  return (uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 | (uint32_t)(uint8_t)s[at + 2] << 8 |
         (uint32_t)(uint8_t)s[at + 3];
}

// One 12-byte entry of the tag table, already in host order. The offset counts from the start of
// the file.
struct TableEntry {
  uint32_t signature, offset, size;
};

// The entry count follows the 128-byte header and the entries start at 132, 12 bytes apart, so
// entry 2 is read at 156, 160 and 164. The count is taken as it stands, so the string must hold a
// whole profile.
std::vector<TableEntry> TableOf(const std::string &file) {
  std::vector<TableEntry> table;
  uint32_t count = BigU32(file, 128);
  for (uint32_t i = 0; i < count; ++i)
    table.push_back({BigU32(file, 132 + 12 * i), BigU32(file, 136 + 12 * i), BigU32(file, 140 + 12 * i)});
  return table;
}

// A jMemAlloc copy of a text for binding.
char *Text(const char *text) {
  char *block = (char *)jMemAlloc((DWORD)strlen(text) + 1);
  strcpy(block, text);
  return block;
}

// The block is meant for jIccBindTag; the tests never free a block they have bound.
IccXYZ *Xyz(float x, float y, float z) {
  IccXYZ *xyz = (IccXYZ *)jMemAlloc(sizeof(IccXYZ));
  *xyz = {x, y, z};
  return xyz;
}

// An 8-bit LUT with identity tables whose CLUT bytes are (node + output) mod 256.
IccLut *Lut8(int inputs, int outputs, int grid) {
  // The CLUT has grid^inputs nodes: 4 inputs on a grid of 3 make 81.
  size_t nodes = 1;
  for (int i = 0; i < inputs; ++i) nodes *= grid;
  // For 4 inputs, 3 outputs and a grid of 3 this is 1024 + 243 + 768 = 2035 bytes behind the
  // struct.
  size_t bytes = 256 * inputs + nodes * outputs + 256 * outputs;
  IccLut *lut = (IccLut *)jMemAlloc((DWORD)(sizeof(IccLut) + bytes));
  lut->inputs = inputs, lut->outputs = outputs, lut->gridPoints = grid, lut->precision = 1;
  lut->inputTableLength = lut->outputTableLength = 256;
  lut->matrix[0] = lut->matrix[4] = lut->matrix[8] = 1.0f;
  // The tables lie directly behind the struct in the same block, input tables first, then CLUT,
  // then output tables. One jMemFree of the LUT thus releases everything, and the three pointers
  // must never be freed on their own.
  uint8_t *p = (uint8_t *)(lut + 1);
  lut->inputTables = p;
  lut->clut = p + 256 * inputs;
  lut->outputTables = p + 256 * inputs + nodes * outputs;
  for (int i = 0; i < inputs; ++i)
    for (int j = 0; j < 256; ++j) p[256 * i + j] = (uint8_t)j;
  // The value follows the running byte index: byte 250 holds 250 and byte 251 starts again at 0.
  // As 251 is prime, the pattern does not fall into step with 3 or 4 outputs, so data shifted by a
  // few bytes compares as different.
  for (size_t n = 0; n < nodes * outputs; ++n) ((uint8_t *)lut->clut)[n] = (uint8_t)(n % 251);
  for (int i = 0; i < outputs; ++i)
    for (int j = 0; j < 256; ++j) ((uint8_t *)lut->outputTables)[256 * i + j] = (uint8_t)j;
  return lut;
}

TEST_F(IccWriterTest, NewProfileHeaders) {
  // Flags 0 give a device link whose PCS is CMYK, and the printer flag gives an output profile
  // with a Lab PCS. The brand flag changes the CMM, maker, model and creator. The last row sets
  // bits 1, 4 and 8 and expects exactly what flags 0 give.
  struct Case {
    int flags;
    const char *deviceClass, *pcs, *cmm, *maker;
    uint32_t creator;
  } cases[] = {
      {ICC_CREATE_PRINTER, "prtr", "Lab ", "Lino", "none", 0},
      {0, "link", "CMYK", "Lino", "none", 0},
      {ICC_CREATE_PRINTER | ICC_CREATE_BRAND, "prtr", "Lab ", "QXTR", "KVEL", Sig("KVEL")},
      {1 | 4 | 8, "link", "CMYK", "Lino", "none", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    IccProfile *p = jIccCreate(c.flags);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->header.deviceClass, Sig(c.deviceClass));
    EXPECT_EQ(p->header.colorSpace, Sig("CMYK"));
    EXPECT_EQ(p->header.pcs, Sig(c.pcs));
    EXPECT_EQ(p->header.cmmType, Sig(c.cmm));
    EXPECT_EQ(p->header.manufacturer, Sig(c.maker));
    EXPECT_EQ(p->header.model, Sig(c.maker));
    EXPECT_EQ(p->header.creator, c.creator);
    EXPECT_EQ(p->header.version, 0x02100000u);
    EXPECT_EQ(p->header.magic, Sig("acsp"));
    EXPECT_EQ(p->header.platform, Sig("MSFT"));
    // The illuminant is held in 16.16 fixed point: 63190 / 65536 = 0.9642, 65536 is 1.0 and 54061
    // / 65536 = 0.8249.
    EXPECT_EQ(p->header.illuminant[0], 63190);
    EXPECT_EQ(p->header.illuminant[1], 65536);
    EXPECT_EQ(p->header.illuminant[2], 54061);
    // The first date field is the year. It comes from the time of the run, so only a lower bound
    // can be checked.
    EXPECT_GE(p->header.dateTime[0], 2000);
    EXPECT_EQ(p->bigEndian, 1);
    EXPECT_EQ(p->tagCount, 0);
    // A new profile has no path; saving sets it, as the tests below check.
    EXPECT_STREQ(p->path, "");
    jIccRelease(p);
  }
}

// The printer profile of the device writer: 8 bound tags make 11 table
// entries, A2B1/A2B2 and B2A2 sharing data; every element is aligned and
// the size field is the file size.
TEST_F(IccWriterTest, DeviceWriterSharesIntentData) {
  IccProfile *p = jIccCreate(ICC_CREATE_PRINTER);
  ASSERT_NE(p, nullptr);
  jIccBindTag(p, Sig("cprt"), Text("Free to use"));
  jIccBindTag(p, Sig("desc"), Text("_TINTRA_10J\nA printer"));
  jIccBindTag(p, Sig("wtpt"), Xyz(0.95f, 1.0f, 0.82f));
  jIccBindTag(p, Sig("bkpt"), Xyz(0.01f, 0.01f, 0.01f));
  jIccBindTag(p, Sig("gamt"), Lut8(3, 1, 5));
  // Only A2B0 is bound, so it has to serve A2B1 and A2B2 as well. B2A0 and B2A1 are both bound,
  // with grids of 5 and 4, which leaves only B2A2 to be filled, from B2A1.
  jIccBindTag(p, Sig("A2B0"), Lut8(4, 3, 3));
  jIccBindTag(p, Sig("B2A0"), Lut8(3, 4, 5));
  jIccBindTag(p, Sig("B2A1"), Lut8(3, 4, 4));
  ASSERT_EQ(jIccSaveDeviceProfile(p, Path().c_str()), 1);
  EXPECT_STREQ(p->path, Path().c_str());
  jIccRelease(p);

  std::string file = ReadBytes(Path());
  EXPECT_EQ(file.size() % 4, 0u);
  EXPECT_EQ(BigU32(file, 0), file.size());
  std::vector<TableEntry> t = TableOf(file);
  const char *order[] = {"cprt", "desc", "wtpt", "bkpt", "gamt", "A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2"};
  ASSERT_EQ(t.size(), 11u);
  for (size_t i = 0; i < t.size(); ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(t[i].signature, Sig(order[i]));
    EXPECT_EQ(t[i].offset % 4, 0u);
    EXPECT_LE(t[i].offset + t[i].size, file.size());
  }
  // The first element follows the table without a gap: 128 + 4 + 132 = 264, already a multiple of
  // 4.
  EXPECT_EQ(t[0].offset, 128u + 4 + 11 * 12);
  // Entries 5 to 7 are the A2B tags and 8 to 10 the B2A tags. Shared data shows as equal offsets
  // or sizes, while the two bound B2A tables must stay apart.
  EXPECT_EQ(t[6].offset, t[5].offset);
  EXPECT_EQ(t[7].size, t[5].size);
  EXPECT_EQ(t[10].offset, t[9].offset);
  EXPECT_NE(t[8].offset, t[9].offset);
  // desc of n characters: type header, count, text and zero, 78 bytes.
  EXPECT_EQ(t[1].size, 8u + 4 + (strlen("_TINTRA_10J\nA printer") + 1) + 78);
  // The size in the table is the element's own length without padding: 8 + 11 + 1 = 20.
  EXPECT_EQ(t[0].size, 8u + strlen("Free to use") + 1);

  IccProfile *back = jIccLoadHeader(Path().c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->bigEndian, 1);
  EXPECT_EQ(back->header.deviceClass, Sig("prtr"));
  EXPECT_EQ(back->header.colorSpace, Sig("CMYK"));
  EXPECT_EQ(back->header.pcs, Sig("Lab "));
  EXPECT_STREQ((const char *)jIccLoadTag(back, Sig("desc")), "_TINTRA_10J\nA printer");
  const IccXYZ *w = (const IccXYZ *)jIccLoadTag(back, Sig("wtpt"));
  ASSERT_NE(w, nullptr);
  EXPECT_NEAR(w->X, 0.95, 1e-4);
  // The loaded table belongs to the profile and goes with jIccRelease, so it is not freed here.
  IccLut *a2b2 = (IccLut *)jIccLoadTag(back, Sig("A2B2"));
  ASSERT_NE(a2b2, nullptr);
  // This LUT is never bound, so the test frees it itself. The comparison covers 81 nodes of 3
  // bytes and shows that A2B2 reads back what was bound as A2B0.
  IccLut *expected = Lut8(4, 3, 3);
  EXPECT_EQ(memcmp(a2b2->clut, expected->clut, 81 * 3), 0);
  jMemFree(expected);
  jIccRelease(back);
}

TEST_F(IccWriterTest, EachWriterKeepsItsOwnTags) {
  struct Case {
    const char *name;
    int (*save)(IccProfile *, const char *);
    std::vector<const char *> written;
  } cases[] = {
      {"any", jIccSaveProfile, {"cprt", "desc", "wtpt", "rTRC", "A2B0"}},
      {"device", jIccSaveDeviceProfile, {"cprt", "desc", "wtpt", "A2B0", "A2B1", "A2B2"}},
      {"link", jIccSaveLinkProfile, {"cprt", "desc", "pseq", "A2B0"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The same link-class profile with the same tags goes to all three writers, so the differences
    // in the result come from the writer and not from the profile class. No writer keeps zzzz.
    IccProfile *p = jIccCreate(0);
    jIccBindTag(p, Sig("cprt"), Text("c"));
    jIccBindTag(p, Sig("desc"), Text("d"));
    jIccBindTag(p, Sig("pseq"), jMemAlloc(4));
    jIccBindTag(p, Sig("wtpt"), Xyz(1, 1, 1));
    IccCurve *curve = (IccCurve *)jMemAlloc(sizeof(IccCurve) + 4);
    curve->count = 2, curve->entries[0] = 0, curve->entries[1] = 65535;
    jIccBindTag(p, Sig("rTRC"), curve);
    jIccBindTag(p, Sig("A2B0"), Lut8(4, 4, 2));
    jIccBindTag(p, Sig("zzzz"), jMemAlloc(8));
    ASSERT_EQ(c.save(p, Path().c_str()), 1);
    jIccRelease(p);
    std::string file = ReadBytes(Path());
    std::vector<TableEntry> t = TableOf(file);
    // This must be an ASSERT: the loop below indexes c.written by the table's length.
    ASSERT_EQ(t.size(), c.written.size());
    for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].signature, Sig(c.written[i])) << i;
    if (c.save == jIccSaveLinkProfile) {
      // The link writer's pseq is a type signature, four reserved bytes and a count of zero, 12
      // bytes in all, although a 4-byte block was bound.
      EXPECT_EQ(t[2].size, 12u);
      EXPECT_EQ(file.substr(t[2].offset, 12), std::string("pseq") + std::string(8, '\0'));
    }
  }
}

TEST_F(IccWriterTest, NothingToWriteCreatesNoFile) {
  IccProfile *p = jIccCreate(ICC_CREATE_PRINTER);
  // A tag bound to NULL does not count as something to write.
  jIccBindTag(p, Sig("A2B0"), NULL);
  EXPECT_EQ(jIccSaveProfile(p, Path().c_str()), 0);
  // The path is recorded even though the save returns 0.
  EXPECT_STREQ(p->path, Path().c_str());
  EXPECT_EQ(GetFileAttributesA(Path().c_str()), INVALID_FILE_ATTRIBUTES);
  // A link profile holding only tags the link writer leaves out.
  jIccBindTag(p, Sig("wtpt"), Xyz(1, 1, 1));
  EXPECT_EQ(jIccSaveLinkProfile(p, Path().c_str()), 0);
  EXPECT_EQ(GetFileAttributesA(Path().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(jIccSaveProfile(NULL, Path().c_str()), 0);
  EXPECT_EQ(jIccSaveProfile(p, NULL), 0);
  // A folder that does not exist: nothing written, result 0.
  std::string missing = dir_ / "none\\w.icc";
  // The profile still holds wtpt, which jIccSaveProfile does write, so the missing folder alone
  // causes this failure.
  EXPECT_EQ(jIccSaveProfile(p, missing.c_str()), 0);
  EXPECT_STREQ(p->path, missing.c_str());
  jIccRelease(p);
}

// A write killed half-way leaves its temporary file beside the target
// ("<target>.~<id>.tmp"); the next write of that target replaces the file
// whole and takes the leftover away, and leaves other files alone.
TEST_F(IccWriterTest, WritingAgainRemovesTheTemporaryOfAKilledWrite) {
  IccProfile *p = jIccCreate(ICC_CREATE_PRINTER);
  ASSERT_NE(p, nullptr);
  jIccBindTag(p, Sig("wtpt"), Xyz(0.9642, 1.0, 0.8249));
  ASSERT_EQ(jIccSaveProfile(p, Path().c_str()), 1);
  std::string first = ReadBytes(Path());
  ASSERT_TRUE(WriteBytes(Path("w.icc.~0badf00d.tmp"), "half a profile"));
  ASSERT_TRUE(WriteBytes(Path("other.icc.~0badf00d.tmp"), "another target's"));
  ASSERT_EQ(jIccSaveProfile(p, Path().c_str()), 1);
  jIccRelease(p);
  // The same profile saved twice must give the same bytes.
  EXPECT_EQ(ReadBytes(Path()), first);
  // The whole folder is listed, so a temporary file left by the second save itself would fail here
  // too.
  EXPECT_EQ(FolderNames(dir_.path()), (std::vector<std::string>{"other.icc.~0badf00d.tmp", "w.icc"}));
}

// A profile in the writers' own layout comes back byte for byte, also when
// it was read from a host-order file (it is written in the ICC order).
TEST_F(IccWriterTest, ReadProfilesWriteBackByteForByte) {
  auto make = [](bool big) {
    IccFile f;
    f.bigEndian = big;
    // The values probe signs and limits: bkpt has a negative Z and B2A0 a matrix element of -2.
    // The CLUT values stay in range, at most 2 * 30000 + 2 = 60002 for the two-byte table and 200
    // + 3 = 203 for the one-byte table. B2A0 has 4 outputs but 3 inputs, so o % 3 makes output 3
    // follow input 0.
    f.Add("desc", IccTag::Desc("Round trip", big))
        .Add("cprt", IccTag::Text("Nobody", big))
        .Add("wtpt", IccTag::Xyz(0.9642, 1.0, 0.8249, big))
        .Add("bkpt", IccTag::Xyz(0.0123, 0.0234, -0.5, big))
        .Add("rTRC", IccTag::Curve({0, 1000, 65535}, big))
        .Add("A2B0", IccTag::Lut(2, 4, 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, IdentityTables(4, 2, 2),
                                 MakeClut(4, 3, 3, [](const int *i, int o) { return (unsigned)(i[o] * 30000 + o); }),
                                 IdentityTables(3, 5, 2), 2, 5, big))
        .Add("B2A0", IccTag::Lut(1, 3, 4, 2, {1.5, 0, 0, 0, 1, 0, 0, 0, -2}, IdentityTables(3, 256, 1),
                                 MakeClut(3, 4, 2, [](const int *i, int o) { return (unsigned)(i[o % 3] * 200 + o); }),
                                 IdentityTables(4, 256, 1), 256, 256, big));
    return f;
  };
  std::string expected = make(true).Bytes();
  for (bool big : {true, false}) {
    SCOPED_TRACE(big ? "big-endian source" : "host-order source");
    ASSERT_TRUE(make(big).Write(Path("in.icc")));
    IccProfile *p = jIccLoadHeader(Path("in.icc").c_str());
    ASSERT_NE(p, nullptr);
    // Every tag is loaded before the save, so that the writer has its data in memory.
    for (const char *tag : {"desc", "cprt", "wtpt", "bkpt", "rTRC", "A2B0", "B2A0"})
      ASSERT_NE(jIccLoadTag(p, Sig(tag)), nullptr) << tag;
    ASSERT_EQ(jIccSaveProfile(p, Path("out.icc").c_str()), 1);
    jIccRelease(p);
    EXPECT_TRUE(ReadBytes(Path("out.icc")) == expected);
  }
}

// The system's CMYK profile, read and written again, evaluates as before.
TEST_F(IccWriterTest, RealProfileWrittenAgainEvaluatesTheSame) {
  std::string path = RealProfile("default_cmyk.icc");
  REQUIRE_REAL_PROFILE(path);
  const char *tags[] = {"desc", "cprt", "wtpt", "A2B0", "B2A0", "A2B1", "B2A1", "A2B2", "B2A2"};
  IccProfile *p = jIccLoadHeader(path.c_str());
  ASSERT_NE(p, nullptr);
  // The results are not checked here; a tag that failed to load would show in the tag count of 9
  // below.
  for (const char *tag : tags) jIccLoadTag(p, Sig(tag));
  ASSERT_EQ(jIccSaveProfile(p, Path().c_str()), 1);
  IccProfile *q = jIccLoadHeader(Path().c_str());
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->tagCount, 9);
  // The comparison starts behind the 4-byte size field, which may change with the layout, and
  // covers the other 124 of the header's 128 bytes.
  EXPECT_EQ(memcmp(&q->header.cmmType, &p->header.cmmType, 124), 0);
  for (const char *tag : {"A2B0", "B2A0"}) {
    SCOPED_TRACE(tag);
    IccLut *a = (IccLut *)jIccLoadTag(p, Sig(tag));
    IccLut *b = (IccLut *)jIccLoadTag(q, Sig(tag));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(jIccLutSetup(a) && jIccLutSetup(b));
    // 65535 = 15 * 4369, so the 16 steps include both ends of the range.
    for (int v = 0; v <= 65535; v += 4369) {
      // jIccLutColor16 replaces its input with the result, so each LUT gets its own copy of the
      // colour. For v = 4369 both start as 4369, 61166, 2184, 1456.
      int x[4] = {v, 65535 - v, v / 2, v / 3}, y[4] = {v, 65535 - v, v / 2, v / 3};
      ASSERT_EQ(jIccLutColor16(a, x), jIccLutColor16(b, y));
      for (int i = 0; i < 4; ++i) EXPECT_EQ(x[i], y[i]);
    }
  }
  jIccRelease(q);
  jIccRelease(p);
}

}  // namespace
