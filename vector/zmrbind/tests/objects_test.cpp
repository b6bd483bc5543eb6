// Reading object chunks into the tree: headers of each layout, attaching
// by parent id and by count, the data records, and refusal of counts and
// lengths that do not fit their chunk.
#include <gtest/gtest.h>

#include "zmr_writer.h"
#include "zmrbind_internal.h"

namespace {

// Checks the container first, so that an error a test expects comes from reading the tree and not
// from a malformed file. The error is returned rather than asserted because many tests want the
// read to fail.
ZmrError ReadBytes(const std::string &bytes, ZmrTree *tree) {
  ZmrFile file;
  file.bytes.assign(bytes.begin(), bytes.end());
  EXPECT_TRUE(ZmrIsValidContainer(file.bytes.data(), file.bytes.size()));
  return ZmrReadTree(file, tree);
}

// The square is read back as five points, which is why tests below compare with 5 to prove that
// the reader found the start of the path data.
Bytes Square(int version, int type = 1, bool closed = true) {
  return PathData(version, type, SolidStyle(0xFF, false), RectPath(0, 0, 10, 10), closed);
}

TEST(ZmrObjects, ParentsByIdMustComeFirst) {
  ZmrTree tree;
  ZmrWriter w(kZm60);
  // A parent of -10 puts an object at the top level. The rest form a chain, 8 under 7 and 9 under
  // 8.
  w.Document({true}).Object(1, Square(kZm60), 7, -10).Object(1, Square(kZm60), 8, 7).Object(1, Square(kZm60), 9, 8);
  ASSERT_EQ(kZmrOk, ReadBytes(w.Finish(), &tree));
  ASSERT_EQ(1u, tree.root.children.size());
  ZmrNode &top = *tree.root.children[0];
  EXPECT_EQ(7, top.id);
  ASSERT_EQ(1u, top.children.size());
  EXPECT_EQ(8, top.children[0]->id);
  ASSERT_EQ(1u, top.children[0]->children.size());
  EXPECT_EQ(&top, top.children[0]->parent);

  ZmrTree later;
  ZmrWriter v(kZm60);
  // Object 8 names parent 9, which is stored only after it. The reader does not postpone the
  // lookup, so the order alone fails the read.
  v.Document({true}).Object(1, Square(kZm60), 8, 9).Object(1, Square(kZm60), 9, -10);
  EXPECT_EQ(kZmrParent, ReadBytes(v.Finish(), &later));
}

TEST(ZmrObjects, OldTextsTakeTheirCountOfFollowingObjects) {
  ZmrTree tree;
  ZmrWriter w(kZm51);
  // In this layout the fourth argument is a count of children, not a parent id. The eight objects
  // become three top-level nodes: a text with three children, a text with two, and a path that no
  // count claims.
  w.Document({true}).Object(11, TextData(kZm51, TextFields()), 0, 3);
  for (int i = 0; i < 3; ++i) w.Object(2, Square(kZm51, 2), 0, 0);
  w.Object(11, TextData(kZm51, TextFields()), 0, 2);
  for (int i = 0; i < 2; ++i) w.Object(2, Square(kZm51, 2), 0, 5);  // a child's own count is ignored
  w.Object(1, Square(kZm51), 0, 0);
  ASSERT_EQ(kZmrOk, ReadBytes(w.Finish(), &tree));
  ASSERT_EQ(3u, tree.root.children.size());
  EXPECT_EQ(3u, tree.root.children[0]->children.size());
  EXPECT_EQ(2u, tree.root.children[1]->children.size());
  EXPECT_EQ(0u, tree.root.children[2]->children.size());
  // The writer was given 0 as the id, yet the node reads -1: objects attached by count carry no
  // usable id.
  EXPECT_EQ(-1, tree.root.children[2]->id);
}

TEST(ZmrObjects, TypesThatTheLayoutCannotHold) {
  for (int type : {9, 13}) {
    SCOPED_TRACE(type);
    ZmrTree tree;
    // Solids and text groups are refused by their type before their data matters, hence the type
    // error and not a data error for 100 zero bytes.
    EXPECT_EQ(kZmrObjectType, ReadBytes(ZmrWriter(kZm51).Document({true}).Object(type, Bytes().Zeros(100)).Finish(), &tree));
  }
  // Types without meaning here stay in the tree with no data.
  ZmrTree tree;
  ZmrWriter w(kZm66);
  w.Document({true}).Object(8, Bytes().Zeros(30), 1).Object(10, Bytes(), 2);
  ASSERT_EQ(kZmrOk, ReadBytes(w.Finish(), &tree));
  ASSERT_EQ(2u, tree.root.children.size());
  EXPECT_EQ(nullptr, tree.root.children[0]->path);
  EXPECT_EQ(nullptr, tree.root.children[0]->style);
}

TEST(ZmrObjects, ShapeParameterBlocksAreSkipped) {
  for (int v : {kZm42, kZm51, kZm60, kZm62, kZm63, kZm64, kZm66}) {
    SCOPED_TRACE(kZmrTags[v]);
    ZmrTree tree;
    ASSERT_EQ(kZmrOk, ReadBytes(ZmrWriter(v).Document({true}).Object(2, Square(v, 2)).Finish(), &tree));
    const VectPath *path = tree.root.children[0]->path;
    // A block skipped with the wrong length would shift everything behind it, so the count, a mode
    // and two coordinates are compared to show that the reader is aligned in each layout.
    ASSERT_EQ(5, jVectGetNum(path));
    EXPECT_EQ(1, path->points[0].mode);
    EXPECT_EQ(10.0f, path->points[1].x);
    EXPECT_EQ(10.0f, path->points[2].y);
  }
}

TEST(ZmrObjects, PathRecords) {
  // An empty path is read; open old paths lose their fill.
  ZmrTree tree;
  Bytes empty = PathData(kZm66, 1, SolidStyle(0xFF, false), {}, true);
  ASSERT_EQ(kZmrOk, ReadBytes(ZmrWriter(kZm66).Document({true}).Object(1, empty).Finish(), &tree));
  EXPECT_EQ(0, jVectGetNum(tree.root.children[0]->path));
  for (int v : {kZm40, kZm50, kZm51}) {
    SCOPED_TRACE(kZmrTags[v]);
    ZmrTree open;
    ASSERT_EQ(kZmrOk, ReadBytes(ZmrWriter(v).Document({true}).Object(1, Square(v, 1, false)).Finish(), &open));
    // The fill is dropped up to kZm50; from kZm51 an open path keeps it.
    EXPECT_EQ(v == kZm51 ? 1 : 0, open.root.children[0]->style->fillKind);
  }
  // The mode word's high byte is not part of the mode.
  Bytes high = PathData(kZm66, 1, SolidStyle(0xFF, false), {{0x0301, 1, 2}, {0x0402, 3, 4}}, false);
  ZmrTree modes;
  ASSERT_EQ(kZmrOk, ReadBytes(ZmrWriter(kZm66).Document({true}).Object(1, high).Finish(), &modes));
  // Only the low byte counts: 0x0301 gives 1 and 0x0402 gives 2.
  EXPECT_EQ(1, modes.root.children[0]->path->points[0].mode);
  EXPECT_EQ(2, modes.root.children[0]->path->points[1].mode);
}

TEST(ZmrObjects, HeaderExtensionsAreSkipped) {
  ZmrTree tree;
  ZmrWriter w(kZm63);
  // The last argument puts 17 extension bytes between header and data. Being odd, the length also
  // shows that no alignment is assumed.
  w.Document({true}).Object(1, Square(kZm63), 1, -10, 0, 3, 17);
  ASSERT_EQ(kZmrOk, ReadBytes(w.Finish(), &tree));
  EXPECT_EQ(5, jVectGetNum(tree.root.children[0]->path));
}

TEST(ZmrObjects, LayerTables) {
  ZmrTree old;
  ASSERT_EQ(kZmrOk, ReadBytes(ZmrWriter(kZm41).Document({true, false, true}).Finish(), &old));
  // The older layout has a table of fixed size, so three layers given still yield eight entries.
  // Layouts with a stored count yield just as many as were written.
  ASSERT_EQ(8u, old.layerFlags.size());
  EXPECT_EQ(0x19, old.layerFlags[0]);
  EXPECT_EQ(0x01, old.layerFlags[1]);
  ZmrTree counted;
  ASSERT_EQ(kZmrOk, ReadBytes(ZmrWriter(kZm60).Document({true, false}).Finish(), &counted));
  ASSERT_EQ(2u, counted.layerFlags.size());
  EXPECT_EQ(0x19, counted.layerFlags[0]);
  EXPECT_EQ(0x01, counted.layerFlags[1]);
}

// A layer table that cannot be read is left empty; the objects are read.
TEST(ZmrObjects, UnreadableLayerTablesLeaveTheTableEmptyAndTheObjectsRead) {
  Bytes overrun;
  overrun.Zeros(42).Zeros(4).U32(1000).Zeros(4).U16(3).Zeros(64);  // 1000 layers announced, 1 stored
  Bytes negative;
  // As a signed number this count is -2^31, which would pass a check against an upper limit alone.
  negative.Zeros(42).Zeros(4).U32(0x80000000u).Zeros(4);
  Bytes shortHead;
  // The two records above hold the layer count at byte 46, so these 48 bytes end halfway through
  // it.
  shortHead.Zeros(42).Zeros(6);
  const struct {
    const char *name;
    int version;
    Bytes docData;
  } cases[] = {
      {"layer count beyond the chunk", kZm60, overrun},
      {"negative layer count", kZm66, negative},
      {"short head", kZm62, shortHead},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ZmrWriter w(c.version);
    w.Chunk(kZmrTags[c.version], c.docData).Object(1, Square(c.version), 1, -10, 0, 3, 0);
    ZmrTree tree;
    // The read succeeds in spite of the bad table, unlike for damaged object data. With an empty
    // table the objects stay in the tree but none of them is drawn.
    ASSERT_EQ(kZmrOk, ReadBytes(w.Finish(), &tree));
    EXPECT_TRUE(tree.layerFlags.empty());
    ASSERT_EQ(1u, tree.root.children.size());
    EXPECT_EQ(5, jVectGetNum(tree.root.children[0]->path));
  }
}

// Counts and lengths are checked against the chunk before use.
TEST(ZmrObjects, CountsAndLengthsBeyondTheirChunkFailTheRead) {
  Bytes points = Square(kZm66);
  // Little-endian 0x0FFFFFFF, about 268 million points, against the five that are stored.
  memcpy(&points.b[8], "\xff\xff\xff\x0f", 4);  // point count
  Bytes bitmap = BitmapData(kZm64, MakeBmp(2, 2, {0, 0, 0, 0}), std::vector<float>(8, 1).data());
  memcpy(&bitmap.b[38], "\x00\x00\x00\x7f", 4);  // data length
  Bytes oldBitmap = BitmapData(kZm51, MakeBmp(2, 2, {0, 0, 0, 0}), std::vector<float>(8, 1).data());
  // The old record holds the image from byte 58, and a BMP file stores its own size at byte 2.
  memcpy(&oldBitmap.b[58 + 2], "\x00\x00\x00\x7f", 4);  // the image's own size
  Bytes metafile = MetafileData(kZm66, MakeEmf(0xFF), 0, 0, 10, 10);
  memcpy(&metafile.b[4], "\x00\x00\x00\x7f", 4);
  Bytes noMetafile = MetafileData(kZm60, {}, 0, 0, 10, 10);
  Bytes solid;
  // At three floats each these vertices would take 3 GiB, while only 64 more bytes follow.
  solid.U16(2).U16(1).Zeros(4).U32(0x10000000).Zeros(64);  // 2^28 vertices announced
  Bytes extension;
  const struct {
    const char *name;
    int version;
    bool document;
    Bytes docData;
    int type;
    Bytes data;
    uint32_t extension;
    ZmrError expected;
  } cases[] = {
      {"point count", kZm66, true, Bytes(), 1, points, 0, kZmrObjectData},
      {"bitmap length", kZm64, true, Bytes(), 3, bitmap, 0, kZmrObjectData},
      {"old bitmap size", kZm51, true, Bytes(), 3, oldBitmap, 0, kZmrObjectData},
      {"metafile length", kZm66, true, Bytes(), 4, metafile, 0, kZmrObjectData},
      {"empty metafile", kZm60, true, Bytes(), 5, noMetafile, 0, kZmrObjectData},
      {"vertex count", kZm61, true, Bytes(), 9, solid, 0, kZmrObjectData},
      {"short header", kZm66, true, Bytes(), -1, Bytes().Zeros(20), 0, kZmrObjectHeader},
      {"extension length", kZm66, true, Bytes(), 1, Square(kZm66), 0x7FFFFFFF, kZmrObjectHeader},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ZmrWriter w(c.version);
    if (c.document)
      w.Document({true});
    else
      w.Chunk(kZmrTags[c.version], c.docData);
    // A type of -1 writes the bytes as a raw object chunk, which allows a header shorter than the
    // writer would produce.
    if (c.type > 0)
      w.Object(c.type, c.data, 1, -10, 0, 3, 0);
    else if (c.type < 0)
      w.Chunk("OBJC", c.data);
    std::string bytes = w.Finish();
    if (c.extension) {
      // The extension length field of the object header (at 38 of the header).
      size_t at = bytes.size() - c.data.size() - 4;
      // Counting back from the end works because the object is the last chunk and was written with
      // no extension, so the length field directly precedes the data.
      memcpy(&bytes[at], &c.extension, 4);
    }
    ZmrTree tree;
    EXPECT_EQ(c.expected, ReadBytes(bytes, &tree));
  }
}

TEST(ZmrObjects, ObjectsBeforeTheDocumentChunkFailTheRead) {
  ZmrWriter w(kZm66);
  // The tag of the document chunk tells the layout, so an object met before it cannot be
  // interpreted.
  w.Object(1, Square(kZm66)).Document({true});
  ZmrTree tree;
  EXPECT_EQ(kZmrNoVersion, ReadBytes(w.Finish(), &tree));
}

TEST(ZmrObjects, NestingDeeperThanTheLimitFailsTheRead) {
  ZmrWriter w(kZm66);
  w.Document({true});
  Bytes square = Square(kZm66);
  // Each object is the child of the one before it, which puts the last one at depth kZmrMaxDepth +
  // 1.
  for (int i = 1; i <= kZmrMaxDepth + 1; ++i) w.Object(1, square, i, i == 1 ? -10 : i - 1);
  ZmrTree tree;
  EXPECT_EQ(kZmrNesting, ReadBytes(w.Finish(), &tree));
}

TEST(ZmrObjects, SolidsAndTheirFaces) {
  for (int v : {kZm60, kZm61, kZm66}) {
    SCOPED_TRACE(kZmrTags[v]);
    Bytes d;
    d.U16(2).U16(1).Zeros(4).U32(3).Zeros(8).U32(1).Zeros(8).U32(1).Zeros(16);
    d.F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);  // eye, light
    for (int i = 0; i < 9; ++i) d.F32((float)i);
    d.U32(0).U32(2);
    // A face record takes 14 bytes in kZm60 and 22 in the later layouts, which add two 16-bit
    // fields before the colour and a 32-bit one after it. The indices of all faces follow the
    // records.
    if (v == kZm60)
      d.U16(2).U32(4).Zeros(4).U32(0x00FF8040);
    else
      d.U16(2).U32(4).Zeros(4).U16(0).U16(0).U32(0x00FF8040).U32(0);
    d.U32(0).U32(1).U32(2).U32(0xFFFFFFFF);
    ZmrTree tree;
    ASSERT_EQ(kZmrOk, ReadBytes(ZmrWriter(v).Document({true}).Object(9, d).Finish(), &tree));
    const ZmrSolid &s = *tree.root.children[0]->solid;
    EXPECT_EQ(9u, s.vertices.size());
    EXPECT_EQ(2u, s.edges.size());
    ASSERT_EQ(1u, s.faces.size());
    EXPECT_EQ(0xFF8040u, s.faces[0].rgb);
    // The index 0xFFFFFFFF is kept as -1 and counts among the face's four entries; it is not
    // refused as out of range.
    EXPECT_EQ(-1, s.faces[0].indices[3]);
    EXPECT_EQ(3.0f, s.eye[2]);
    EXPECT_EQ(4.0f, s.light[0]);
  }
}

}  // namespace
