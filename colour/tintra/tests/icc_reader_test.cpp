// The ICC profile reader and its tag table: header and byte order, every
// tag type, binding and unbinding, broken files, and the real profiles of
// the system.
#include <string.h>

#include "test_util.h"

namespace {

class IccReaderTest : public MemLeakCheck {
 protected:
  TempDir dir_;
  // Returns a temporary string, so Path().c_str() holds just for the call it is passed to. With
  // the default name each write in a test replaces the file before it.
  std::string Path(const char *name = "p.icc") { return dir_ / name; }
};

// A printer profile with one tag of every kind the reader loads.
IccFile EveryKind(bool big) {
  // The order of the Add calls fixes the tag indices that tests below rely on: desc 0, cprt 1,
  // wtpt 2, rTRC 3, B2A0 4 and A2B0 5.
  IccFile f;
  f.bigEndian = big;
  // The fourth output wraps round to the first input. The largest value is 200 + 3 = 203, which
  // still fits 8 bits.
  std::vector<unsigned> clut8 = MakeClut(3, 4, 2, [](const int *i, int o) { return (unsigned)(i[o % 3] * 200 + o); });
  // Every output also depends on the fourth input, so a wrong node order shows up. The largest
  // value, 60000 + 200 + 2, fits 16 bits.
  std::vector<unsigned> clut16 =
      MakeClut(4, 3, 3, [](const int *i, int o) { return (unsigned)(i[o] * 30000 + i[3] * 100 + o); });
  f.Add("desc", IccTag::Desc("Test printer", big))
      .Add("cprt", IccTag::Text("No copyright", big))
      .Add("wtpt", IccTag::Xyz(0.9642, 1.0, 0.8249, big))
      .Add("rTRC", IccTag::Curve({0, 1000, 65535}, big))
      .Add("B2A0", IccTag::Lut(1, 3, 4, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, IdentityTables(3, 256, 1), clut8,
                               IdentityTables(4, 256, 1), 256, 256, big))
      .Add("A2B0", IccTag::Lut(2, 4, 3, 3, {1.5, 0, 0, 0, 1, 0, 0, 0, -2}, IdentityTables(4, 2, 2), clut16,
                               IdentityTables(3, 5, 2), 2, 5, big));
  return f;
}

TEST_F(IccReaderTest, ReadsHeaderAndTagTableInEitherByteOrder) {
  for (bool big : {true, false}) {
    SCOPED_TRACE(big ? "big-endian file" : "host-order file");
    IccFile f = EveryKind(big);
    ASSERT_TRUE(f.Write(Path()));
    IccProfile *p = jIccLoadHeader(Path().c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->path, Path().c_str());
    // The caller does not say which byte order the file has; the reader finds it out and records
    // it here.
    EXPECT_EQ(p->bigEndian, big ? 1 : 0);
    EXPECT_EQ(p->header.deviceClass, Sig("prtr"));
    EXPECT_EQ(p->header.colorSpace, Sig("CMYK"));
    EXPECT_EQ(p->header.pcs, Sig("Lab "));
    EXPECT_EQ(p->header.magic, Sig("acsp"));
    EXPECT_EQ(p->header.version, 0x02100000u);
    EXPECT_EQ(p->header.dateTime[0], 1);
    EXPECT_EQ(p->header.dateTime[5], 6);
    // The illuminant stays in the file's fixed-point form with 16 fraction bits: 63190 / 65536 is
    // 0.9642 and 65536 is 1.0.
    EXPECT_EQ(p->header.illuminant[0], 63190);
    EXPECT_EQ(p->header.illuminant[1], 65536);
    EXPECT_EQ(p->header.size, (uint32_t)f.Bytes().size());
    ASSERT_EQ(p->tagCount, 6);
    EXPECT_EQ(p->tags[0].signature, Sig("desc"));
    // The first tag follows the 128-byte header, the 4-byte count and six entries of 12 bytes, at
    // offset 204.
    EXPECT_EQ(p->tags[0].offset, 128u + 4 + 6 * 12);
    EXPECT_EQ(p->tags[5].signature, Sig("A2B0"));
    // Loading the header reads the table but no tag data; each data pointer stays NULL until
    // jIccLoadTag or jIccBindTag fills it.
    for (int i = 0; i < p->tagCount; ++i) EXPECT_EQ(p->tags[i].data, nullptr);
    jIccRelease(p);
  }
}

TEST_F(IccReaderTest, LoadsEveryTagTypeInEitherByteOrder) {
  for (bool big : {true, false}) {
    SCOPED_TRACE(big ? "big-endian file" : "host-order file");
    ASSERT_TRUE(EveryKind(big).Write(Path()));
    IccProfile *p = jIccLoadHeader(Path().c_str());
    ASSERT_NE(p, nullptr);

    const char *desc = (const char *)jIccLoadTag(p, Sig("desc"));
    ASSERT_NE(desc, nullptr);
    // The returned block starts with the text itself, without the type header or length that
    // precede it in the file.
    EXPECT_STREQ(desc, "Test printer");
    const char *cprt = (const char *)jIccLoadTag(p, Sig("cprt"));
    ASSERT_NE(cprt, nullptr);
    EXPECT_STREQ(cprt, "No copyright");

    const IccXYZ *white = (const IccXYZ *)jIccLoadTag(p, Sig("wtpt"));
    ASSERT_NE(white, nullptr);
    EXPECT_NEAR(white->X, 0.9642, 1e-4);
    EXPECT_FLOAT_EQ(white->Y, 1.0f);

    const IccCurve *curve = (const IccCurve *)jIccLoadTag(p, Sig("rTRC"));
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->count, 3);
    EXPECT_EQ(curve->entries[1], 1000);
    EXPECT_EQ(curve->entries[2], 65535);

    const IccLut *lut8 = (const IccLut *)jIccLoadTag(p, Sig("B2A0"));
    ASSERT_NE(lut8, nullptr);
    EXPECT_EQ(lut8->precision, 1);
    EXPECT_EQ(lut8->inputs, 3);
    EXPECT_EQ(lut8->outputs, 4);
    EXPECT_EQ(lut8->gridPoints, 2);
    EXPECT_EQ(lut8->inputTableLength, 256);
    // The tables of the channels lie one after another, so this is entry 77 of the second input's
    // identity table.
    EXPECT_EQ(((const uint8_t *)lut8->inputTables)[256 + 77], 77);
    // With two grid points per input, node (1,1,1) is number 7, and each node holds four outputs.
    EXPECT_EQ(((const uint8_t *)lut8->clut)[7 * 4 + 3], 203);  // node (1,1,1), output 3
    // Loading does not prepare a LUT for evaluation; that takes a call to jIccLutSetup.
    EXPECT_EQ(lut8->interpolation, nullptr);

    const IccLut *lut16 = (const IccLut *)jIccLoadTag(p, Sig("A2B0"));
    ASSERT_NE(lut16, nullptr);
    EXPECT_EQ(lut16->precision, 2);
    EXPECT_EQ(lut16->inputs, 4);
    EXPECT_EQ(lut16->outputs, 3);
    EXPECT_EQ(lut16->gridPoints, 3);
    EXPECT_EQ(lut16->inputTableLength, 2);
    EXPECT_EQ(lut16->outputTableLength, 5);
    EXPECT_FLOAT_EQ(lut16->matrix[0], 1.5f);
    EXPECT_FLOAT_EQ(lut16->matrix[8], -2.0f);
    const uint16_t *clut = (const uint16_t *)lut16->clut;
    // Four inputs with three grid points make 81 nodes, so the last one is number 80. Its value of
    // 60202 also needs the full unsigned range.
    EXPECT_EQ(clut[80 * 3 + 2], 2 * 30000 + 200 + 2);  // last node, output 2
    // This is the second entry of the second output table. A quarter of 65535 is 16383.75, cut to
    // 16383.
    EXPECT_EQ(((const uint16_t *)lut16->outputTables)[5 + 1], 16383);
    EXPECT_EQ(((const uint16_t *)lut16->inputTables)[1], 65535);
    jIccRelease(p);
  }
}

TEST_F(IccReaderTest, LoadingATagAgainReplacesTheEarlierBlock) {
  ASSERT_TRUE(EveryKind(true).Write(Path()));
  IccProfile *p = jIccLoadHeader(Path().c_str());
  ASSERT_NE(p, nullptr);
  IccLut *first = (IccLut *)jIccLoadTag(p, Sig("A2B0"));
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(jIccLutSetup(first), 1);
  // Counted after setup, so the total includes both the LUT's block and its interpolation tables.
  unsigned long live = LiveMemBlocks();
  // From here on first points to freed memory. Two blocks went and one came, so the count drops by
  // one; the new LUT has to be set up again before it can be evaluated.
  void *second = jIccLoadTag(p, Sig("A2B0"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(p->tags[5].data, second);
  // The earlier block and its interpolation tables are gone.
  EXPECT_EQ(LiveMemBlocks(), live - 1);
  // The reloaded tag keeps its entry in the table rather than adding another.
  EXPECT_EQ(p->tagCount, 6);
  jIccRelease(p);
}

TEST_F(IccReaderTest, SignaturesTheReaderDoesNotLoadGiveNull) {
  IccFile f = EveryKind(true);
  // The kTRC curve is well formed, so its refusal is due to the signature alone. The pseq tag is
  // of a type the reader does not load.
  f.Add("kTRC", IccTag::Curve({0, 65535})).Add("pseq", IccBytes().U32(Sig("pseq")).U32(0).U32(0).str());
  f.Add("bXYZ", IccTag::Desc("wrong type for an XYZ tag"));
  ASSERT_TRUE(f.Write(Path()));
  IccProfile *p = jIccLoadHeader(Path().c_str());
  ASSERT_NE(p, nullptr);
  // The four cases are a known type under a signature that is not loaded, an unloaded type, a tag
  // missing from the file, and a loaded signature whose data has the wrong type.
  for (const char *sig : {"kTRC", "pseq", "gTRC", "bXYZ"}) {
    SCOPED_TRACE(sig);
    EXPECT_EQ(jIccLoadTag(p, Sig(sig)), nullptr);
  }
  EXPECT_EQ(jIccLoadTag(NULL, Sig("desc")), nullptr);
  jIccRelease(p);
}

TEST_F(IccReaderTest, BindAndUnbindKeepTheTableInOrder) {
  IccFile f;
  f.Add("desc", IccTag::Desc("only"));
  ASSERT_TRUE(f.Write(Path()));
  IccProfile *p = jIccLoadHeader(Path().c_str());
  ASSERT_NE(p, nullptr);
  ASSERT_NE(jIccLoadTag(p, Sig("desc")), nullptr);

  // Bound blocks have to come from jMemAlloc, because the profile takes them over and frees them.
  IccXYZ *white = (IccXYZ *)jMemAlloc(sizeof(IccXYZ));
  IccXYZ *black = (IccXYZ *)jMemAlloc(sizeof(IccXYZ));
  EXPECT_EQ(jIccBindTag(p, Sig("wtpt"), white), 1);
  EXPECT_EQ(jIccBindTag(p, Sig("bkpt"), black), 1);
  ASSERT_EQ(p->tagCount, 3);
  EXPECT_EQ(p->tags[1].signature, Sig("wtpt"));
  // A bound tag has no place in the file, so its offset is 0. New entries go to the end of the
  // table.
  EXPECT_EQ(p->tags[1].offset, 0u);
  EXPECT_EQ(p->tags[2].data, black);

  // Removing the middle entry moves the later ones down, so an index into tags does not survive an
  // unbind. The white block must not be used afterwards.
  EXPECT_EQ(jIccUnbindTag(p, Sig("wtpt")), 1);
  ASSERT_EQ(p->tagCount, 2);
  EXPECT_EQ(p->tags[1].signature, Sig("bkpt"));
  // Unbinding a tag that is not there counts as success; 0 is kept for a NULL profile.
  EXPECT_EQ(jIccUnbindTag(p, Sig("gamt")), 1);  // absent
  EXPECT_EQ(jIccUnbindTag(p, Sig("bkpt")), 1);
  EXPECT_EQ(jIccUnbindTag(p, Sig("desc")), 1);
  EXPECT_EQ(p->tagCount, 0);
  // The table's own memory goes with its last entry, and the release below has to cope with a
  // profile that has none.
  EXPECT_EQ(p->tags, nullptr);

  EXPECT_EQ(jIccBindTag(NULL, Sig("wtpt"), NULL), 0);
  EXPECT_EQ(jIccUnbindTag(NULL, Sig("wtpt")), 0);
  EXPECT_EQ(jIccRelease(NULL), 0);
  EXPECT_EQ(jIccRelease(p), 1);
}

TEST_F(IccReaderTest, ABlockBoundUnderTwoSignaturesIsFreedOnce) {
  IccFile f;
  f.Add("desc", IccTag::Desc("shared"));
  ASSERT_TRUE(f.Write(Path()));
  IccProfile *p = jIccLoadHeader(Path().c_str());
  ASSERT_NE(p, nullptr);
  IccXYZ *xyz = (IccXYZ *)jMemAlloc(sizeof(IccXYZ));
  ASSERT_EQ(jIccBindTag(p, Sig("wtpt"), xyz), 1);
  ASSERT_EQ(jIccBindTag(p, Sig("bkpt"), xyz), 1);
  // The block must outlive this call, since another entry still points to it. Freeing it here
  // would leave that entry dangling.
  ASSERT_EQ(jIccUnbindTag(p, Sig("wtpt")), 1);
  EXPECT_EQ(p->tags[1].data, xyz);  // still held by "bkpt"
  ASSERT_EQ(jIccBindTag(p, Sig("rXYZ"), xyz), 1);
  // Two entries hold the same pointer again at this point, so the release must recognise the
  // repeat instead of freeing the block twice.
  EXPECT_EQ(jIccRelease(p), 1);
}

TEST_F(IccReaderTest, MissingOrShortFilesGiveNoProfile) {
  EXPECT_EQ(jIccLoadHeader(NULL), nullptr);
  EXPECT_EQ(jIccLoadHeader(""), nullptr);
  EXPECT_EQ(jIccLoadHeader(Path("absent.icc").c_str()), nullptr);
  // The first 128 bytes of a full profile are exactly its header; the first write below leaves out
  // the last byte of it.
  std::string header = EveryKind(true).Bytes().substr(0, 128);
  ASSERT_TRUE(WriteBytes(Path(), header.substr(0, 127)));
  EXPECT_EQ(jIccLoadHeader(Path().c_str()), nullptr);
  // At more than 300 characters the path is longer than MAX_PATH and must not overrun a path
  // buffer.
  std::string longPath = dir_.path() + "\\" + std::string(300, 'x') + ".icc";
  EXPECT_EQ(jIccLoadHeader(longPath.c_str()), nullptr);

  // A header alone is a profile without tags.
  ASSERT_TRUE(WriteBytes(Path(), header));
  IccProfile *p = jIccLoadHeader(Path().c_str());
  ASSERT_NE(p, nullptr);
  // A missing tag count is taken as zero. The header still states the size of the full profile, so
  // that field is not held against the real length.
  EXPECT_EQ(p->tagCount, 0);
  EXPECT_EQ(p->header.colorSpace, Sig("CMYK"));
  EXPECT_EQ(jIccLoadTag(p, Sig("desc")), nullptr);
  jIccRelease(p);
}

// The reader checks every count, size and offset of the file.
TEST_F(IccReaderTest, RefusesCountsSizesAndOffsetsTheFileDoesNotHold) {
  IccFile good = EveryKind(true);
  std::string bytes = good.Bytes();

  // A tag count that runs past the end of the file.
  ASSERT_TRUE(WriteBytes(Path(), good.Bytes(1000000)));
  // A million entries would need 12 million bytes, far more than the file has, so the count must
  // be checked before the table is read.
  EXPECT_EQ(jIccLoadHeader(Path().c_str()), nullptr);
  ASSERT_TRUE(WriteBytes(Path(), good.Bytes(0xFFFFFFFF)));
  EXPECT_EQ(jIccLoadHeader(Path().c_str()), nullptr);
  // The table itself cut short.
  ASSERT_TRUE(WriteBytes(Path(), bytes.substr(0, 128 + 4 + 12 * 3)));
  // The count still says six, but just three entries are left in the file.
  EXPECT_EQ(jIccLoadHeader(Path().c_str()), nullptr);

  struct Case {
    const char *name;
    const char *signature;
    // The callback is run for the table's entries and gets the index and pointers to the fields;
    // the last two are offset and size. Each case picks its entry by index and leaves the others
    // unchanged.
    void (*edit)(size_t, uint32_t *, uint32_t *, uint32_t *);
  };
  // The size of 14 leaves a curve room for one of its three entries after 12 bytes of header and
  // count, and a desc two bytes of text. Adding 0xFFFFFFF0 to the tag's offset wraps round in 32
  // bits, so a plain sum would look small enough.
  const Case cases[] = {
      // cprt is entry 1: a size below the 8-byte type header.
      {"text shorter than its type header", "cprt",
       [](size_t i, uint32_t *, uint32_t *, uint32_t *size) { if (i == 1) *size = 4; }},
      {"text of no bytes", "cprt", [](size_t i, uint32_t *, uint32_t *, uint32_t *size) { if (i == 1) *size = 8; }},
      {"offset past the end", "cprt",
       [](size_t i, uint32_t *, uint32_t *offset, uint32_t *) { if (i == 1) *offset = 0x7FFFFFF0; }},
      {"size past the end", "rTRC",
       [](size_t i, uint32_t *, uint32_t *, uint32_t *size) { if (i == 3) *size = 0xFFFFFFF0; }},
      {"curve entries past the tag", "rTRC",
       [](size_t i, uint32_t *, uint32_t *, uint32_t *size) { if (i == 3) *size = 14; }},
      {"CLUT past the tag", "A2B0", [](size_t i, uint32_t *, uint32_t *, uint32_t *size) { if (i == 5) *size -= 2; }},
      {"desc text past the tag", "desc",
       [](size_t i, uint32_t *, uint32_t *, uint32_t *size) { if (i == 0) *size = 14; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(Path(), good.Bytes(-1, c.edit)));
    IccProfile *p = jIccLoadHeader(Path().c_str());
    // A bad entry does not stop the profile from loading; it is refused when that tag is asked
    // for, and the other tags stay usable.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jIccLoadTag(p, Sig(c.signature)), nullptr);
    jIccRelease(p);
  }
}

// LUT shapes the interpolation tables cannot hold, or whose CLUT size
// would overflow, are refused.
TEST_F(IccReaderTest, RefusesLutsTheEvaluatorCannotHold) {
  struct Case {
    const char *name;
    std::string body;
  };
  auto lut8 = [](int inputs, int outputs, int grid) {
    // Only the head: the arrays the head promises are not there.
    return IccBytes().U32(Sig("mft1")).U32(0).U8(inputs).U8(outputs).U8(grid).U8(0).Raw(std::string(36, '\0')).str();
  };
  // This LUT and the next are complete, with all the arrays their heads call for, so the channel
  // count is the one reason to refuse them.
  std::string fiveIn = IccTag::Lut(1, 5, 3, 2, IdentityMatrix(), IdentityTables(5, 256, 1),
                                   MakeClut(5, 3, 2, [](const int *, int) { return 0u; }),
                                   IdentityTables(3, 256, 1), 256, 256);
  std::string fiveOut = IccTag::Lut(1, 3, 5, 2, IdentityMatrix(), IdentityTables(3, 256, 1),
                                    MakeClut(3, 5, 2, [](const int *, int) { return 0u; }),
                                    IdentityTables(5, 256, 1), 256, 256);
  std::string shortTable = IccTag::Lut(2, 3, 3, 2, IdentityMatrix(), std::vector<unsigned>{0, 0, 0} /* length 1 */,
                                       MakeClut(3, 3, 2, [](const int *, int) { return 0u; }),
                                       IdentityTables(3, 2, 2), 1, 2);
  // A grid of 255 with four inputs has 4228250625 nodes, just under 2^32, and four outputs per
  // node take the size well past it. One grid point or one table entry leaves no interval to
  // interpolate over.
  const Case cases[] = {
      {"five inputs", fiveIn},
      {"five outputs", fiveOut},
      {"no inputs", lut8(0, 3, 2)},
      {"one grid point", lut8(3, 3, 1)},
      {"grid 255 to the fourth power", lut8(4, 4, 255)},
      {"16-bit table of one entry", shortTable},
      {"wrong type", IccTag::Curve({1, 2, 3})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    IccFile f;
    f.Add("A2B0", c.body);
    ASSERT_TRUE(f.Write(Path()));
    IccProfile *p = jIccLoadHeader(Path().c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jIccLoadTag(p, Sig("A2B0")), nullptr);
    jIccRelease(p);
  }
}

TEST_F(IccReaderTest, EmptyDescriptionAndIdentityCurve) {
  IccFile f;
  // The text length is zero, and the reader answers as it does for a missing tag: NULL, not an
  // empty string.
  f.Add("desc", IccBytes().U32(Sig("desc")).U32(0).U32(0).Raw(std::string(80, '\0')).str());
  f.Add("gTRC", IccTag::Curve({}));
  ASSERT_TRUE(f.Write(Path()));
  IccProfile *p = jIccLoadHeader(Path().c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(jIccLoadTag(p, Sig("desc")), nullptr);
  // No entries stands for the identity curve, which jIccTrcColor handles.
  const IccCurve *curve = (const IccCurve *)jIccLoadTag(p, Sig("gTRC"));
  ASSERT_NE(curve, nullptr);
  // Unlike an empty description, an empty curve is a valid block. Callers must look at count
  // before they read entries.
  EXPECT_EQ(curve->count, 0);
  jIccRelease(p);
}

TEST_F(IccReaderTest, TextWithoutTerminatorEndsInsideItsBlock) {
  IccFile f;
  // The four letters fill the tag to its last byte. The reader has to add the terminator itself,
  // or the comparison below would run past the block.
  f.Add("cprt", IccBytes().U32(Sig("text")).U32(0).Raw("abcd").str());
  // The length of 3 covers the letters alone, without a terminator.
  f.Add("desc", IccBytes().U32(Sig("desc")).U32(0).U32(3).Raw("xyz").str());
  ASSERT_TRUE(f.Write(Path()));
  IccProfile *p = jIccLoadHeader(Path().c_str());
  ASSERT_NE(p, nullptr);
  const char *text = (const char *)jIccLoadTag(p, Sig("cprt"));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "abcd");
  const char *desc = (const char *)jIccLoadTag(p, Sig("desc"));
  ASSERT_NE(desc, nullptr);
  EXPECT_STREQ(desc, "xyz");
  jIccRelease(p);
}

TEST_F(IccReaderTest, ReadsTheSystemPrinterProfile) {
  std::string path = RealProfile("default_cmyk.icc");
  REQUIRE_REAL_PROFILE(path);
  IccProfile *p = jIccLoadHeader(path.c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->bigEndian, 1);
  EXPECT_EQ(p->header.deviceClass, Sig("prtr"));
  EXPECT_EQ(p->header.colorSpace, Sig("CMYK"));
  EXPECT_EQ(p->header.pcs, Sig("Lab "));
  // In this intact profile the size in the header agrees with the size on disk.
  EXPECT_EQ(p->header.size, jFilesGetFileSize(path.c_str()));
  EXPECT_EQ(p->tagCount, 9);
  const IccLut *a2b = (const IccLut *)jIccLoadTag(p, Sig("A2B0"));
  ASSERT_NE(a2b, nullptr);
  EXPECT_EQ(a2b->precision, 2);
  EXPECT_EQ(a2b->inputs, 4);
  EXPECT_EQ(a2b->outputs, 3);
  EXPECT_EQ(a2b->gridPoints, 9);
  EXPECT_EQ(a2b->inputTableLength, 256);
  // Two entries describe a straight line, while the input tables of the same LUT have 256; the two
  // lengths are independent in a 16-bit LUT.
  EXPECT_EQ(a2b->outputTableLength, 2);
  const IccLut *b2a = (const IccLut *)jIccLoadTag(p, Sig("B2A1"));
  ASSERT_NE(b2a, nullptr);
  EXPECT_EQ(b2a->precision, 1);
  EXPECT_EQ(b2a->inputs, 3);
  EXPECT_EQ(b2a->outputs, 4);
  // The grid makes 35937 nodes of four bytes, 143748 bytes in all, so this also tries a large
  // CLUT.
  EXPECT_EQ(b2a->gridPoints, 33);
  EXPECT_NE(jIccLoadTag(p, Sig("wtpt")), nullptr);
  const char *desc = (const char *)jIccLoadTag(p, Sig("desc"));
  ASSERT_NE(desc, nullptr);
  EXPECT_GT(strlen(desc), 0u);
  EXPECT_NE(jIccLoadTag(p, Sig("cprt")), nullptr);
  jIccRelease(p);
}

TEST_F(IccReaderTest, ReadsTheSystemMatrixProfiles) {
  for (const char *name : {"srgb.icc", "default_rgb.icc"}) {
    SCOPED_TRACE(name);
    std::string path = RealProfile(name);
    REQUIRE_REAL_PROFILE(path);
    IccProfile *p = jIccLoadHeader(path.c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->header.colorSpace, Sig("RGB "));
    EXPECT_EQ(p->header.pcs, Sig("XYZ "));
    for (const char *sig : {"rTRC", "gTRC", "bTRC"}) {
      const IccCurve *c = (const IccCurve *)jIccLoadTag(p, Sig(sig));
      ASSERT_NE(c, nullptr) << sig;
      // The end points are checked along with the count, since swapped bytes or a shifted start
      // would show there.
      EXPECT_EQ(c->count, 1024);
      EXPECT_EQ(c->entries[0], 0);
      EXPECT_EQ(c->entries[1023], 65535);
    }
    // All three blocks are used together below: loading one tag leaves the blocks of other tags
    // valid.
    const IccXYZ *red = (const IccXYZ *)jIccLoadTag(p, Sig("rXYZ"));
    const IccXYZ *green = (const IccXYZ *)jIccLoadTag(p, Sig("gXYZ"));
    const IccXYZ *blue = (const IccXYZ *)jIccLoadTag(p, Sig("bXYZ"));
    ASSERT_TRUE(red && green && blue);
    // The colorants of a D50 matrix profile add up to its white.
    EXPECT_NEAR(red->Y + green->Y + blue->Y, 1.0, 0.002);
    EXPECT_NEAR(red->X + green->X + blue->X, 0.9642, 0.002);
    jIccRelease(p);
  }
}

}  // namespace
