// The object tree of a drawing: the walk over the object chunks, the
// object header of each layout, the data record of each object type, and
// the attaching of nodes to their parents. Every count and length read
// from the file is checked against the bytes left in its chunk before
// anything is allocated for it.
#include <unordered_map>

#include "zmrbind_text.h"

namespace {

// v is the index from ZmrVersionIndex, on which the layout tests in these readers rest, not a
// version number.
size_t DocumentHeaderSize(int v) { return v == 0 ? 40 : v <= 4 ? 44 : 42; }

// Layer flags of the file: bit 1 becomes bits 3 and 4 (drawn). A table
// that cannot be read stays empty (nothing is drawn); the objects are read
// all the same.
void ReadLayers(int version, ZmrSpan data, ZmrTree *tree) {
  tree->layerFlags.clear();
  if (!data.Skip(DocumentHeaderSize(version))) return;
  // The older layouts have a fixed table of eight words, one per layer. Just bits 0 and 1 are
  // used: a word of 3 becomes 0x19.
  if (version <= 4) {
    uint32_t words[8];
    if (!data.Skip(4) || !data.Bytes(words, sizeof words)) return;
    for (uint32_t w : words) {
      uint16_t flags = 0;
      if (w & 1) flags |= 1;
      if (w & 2) flags |= 0x18;
      tree->layerFlags.push_back(flags);
    }
    return;
  }
  uint8_t head[12];
  if (!data.Bytes(head, sizeof head)) return;
  int32_t count = (int32_t)ZmrU32(head + 4);
  // The count must fit the chunk: 66 bytes a layer.
  if (count < 0 || (uint64_t)count * 66 > data.Left()) return;
  tree->layerFlags.resize(count);
  for (int32_t i = 0; i < count; ++i) {
    // Read without a test of its own, because the count check above proved that 66 bytes are there
    // for each layer. The later layout keeps its other bits: 3 becomes 0x19, 5 stays 5.
    uint16_t flags = ZmrU16(data.data + data.pos);
    data.Skip(66);
    if (flags & 2) flags = (uint16_t)((flags & ~2) | 0x18);
    tree->layerFlags[i] = flags;
  }
}

// Takes the chunk by reference and leaves it at the start of the data record. parentRef has two
// meanings: up to index 4 it is the number of following objects that belong to this one, later the
// id of the parent. ZmrReadTree tells them apart by the version.
ZmrError ReadHeader(int version, ZmrSpan &chunk, ZmrNode *node, int32_t *parentRef) {
  size_t size = version <= 2 ? 34 : version <= 4 ? 42 : version <= 6 ? 38 : 42;
  // Not cleared, so a field may be read only where the size chosen above reaches it: the box ends
  // at byte 34, the parent id at 38.
  uint8_t h[42];
  if (!chunk.Bytes(h, size)) return kZmrObjectHeader;
  node->type = ZmrU16(h + 2);
  node->layer = (int16_t)ZmrU16(h + 4);
  for (int i = 0; i < 4; ++i) node->box[i] = ZmrF32(h + 18 + 4 * i);
  if (version <= 4) {
    uint16_t visible = ZmrU16(h);
    node->flags = visible == 0xFFFF ? 1 : visible == 1 ? 3 : 0;
    // The older layouts store no ids; their nodes are attached by order in the file.
    node->id = -1;
    *parentRef = (int32_t)ZmrU32(h + 6);
    return kZmrOk;
  }
  node->flags = ZmrU16(h);
  node->id = (int32_t)ZmrU32(h + 6);
  *parentRef = (int32_t)ZmrU32(h + 34);
  // From index 7 on the header ends with the length of a further block, which must be passed over
  // to reach the data record.
  if (version >= 7 && !chunk.Skip(ZmrU32(h + 38))) return kZmrObjectHeader;
  return kZmrOk;
}

// Points: count x {u16 mode, f32 x, f32 y}.
ZmrError ReadPath(int version, ZmrSpan &d, ZmrNode *node) {
  // The record's parts have a fixed order: head, style block, extra data of a shape path, tile
  // block of a tiled path, points. Each step moves the cursor, so none can be left out or moved.
  uint8_t head[16];
  size_t headSize = version <= 4 ? 12 : 16;
  if (!d.Bytes(head, headSize)) return kZmrObjectData;
  // Count and closed flag are the last eight bytes of either head: offsets 4 and 8 in the short
  // one, 8 and 12 in the long one.
  int32_t count = (int32_t)ZmrU32(head + headSize - 8);
  int32_t closed = (int32_t)ZmrU32(head + headSize - 4);
  size_t styleSize = ZmrStyleBlockSize(version);
  ZmrSpan block;
  if (!d.Take(styleSize, &block)) return kZmrObjectData;
  node->style.reset(new ZmrStyle);
  ZmrStyleFromBlock(version, block.data, node->style.get());
  node->style->join = (uint16_t)(node->style->join + 3);
  // In these layouts an open path has no fill, whatever its style block says.
  if (version <= 3 && closed == 0) node->style->fillKind = 0;
  if (node->type == kZmrShapePath && !d.Skip(version <= 4 ? 22 : version <= 7 ? 30 : 38)) return kZmrObjectData;
  if (node->type == kZmrTiledPath) {
    uint8_t tile[64];
    if (!d.Bytes(tile, sizeof tile)) return kZmrObjectData;
    for (int i = 0; i < 16; ++i) node->tile[i] = ZmrF32(tile + 4 * i);
    node->hasTile = true;
  }
  // Ten bytes a point, multiplied in 64 bits so that a large count cannot wrap round and pass.
  if (count < 0 || (uint64_t)count * 10 > d.Left()) return kZmrObjectData;
  // An empty path still gets room for one point; the real count, 0, is set after the loop.
  node->path = jVectOpen(count > 0 ? count : 1);
  if (!node->path) return kZmrMemory;
  VectPoint *points = jVectGetVd(node->path);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t *p = d.data + d.pos + 10 * (size_t)i;
    points[i].mode = ZmrU16(p) & 0xFF;
    points[i].x = ZmrF32(p + 2);
    points[i].y = ZmrF32(p + 6);
    points[i].tag = 0;
  }
  d.Skip(10 * (size_t)count);
  node->path->count = count;
  node->path->loop = closed;
  return kZmrOk;
}

// A BMP file image's own size: the u32 at byte 2 of its file header.
bool BmpSize(ZmrSpan d, uint32_t *size) {
  // The span comes by value, so the caller's cursor stays at the start of the image and these six
  // bytes remain part of it.
  uint8_t head[6];
  if (!d.Bytes(head, sizeof head)) return false;
  *size = ZmrU32(head + 2);
  return true;
}

// Up to index 4 the record has no length field, and the size comes from the BMP header itself.
// Later records carry the length at byte 38.
ZmrError ReadBitmap(int version, ZmrSpan &d, ZmrNode *node) {
  auto bitmap = std::make_unique<ZmrBitmapData>();
  uint32_t length = 0;
  if (version <= 4) {
    uint8_t h[58];
    if (!d.Bytes(h, sizeof h)) return kZmrObjectData;
    for (int i = 0; i < 4; ++i) bitmap->corners[i] = {ZmrF32(h + 26 + 8 * i), ZmrF32(h + 30 + 8 * i)};
    bitmap->kind = 1;
    if (!BmpSize(d, &length)) return kZmrObjectData;
  } else {
    uint8_t h[44];
    size_t size = version <= 9 ? 42 : 44;
    if (!d.Bytes(h, size)) return kZmrObjectData;
    uint16_t word = ZmrU16(h);
    // Low byte kind, high byte level: 0x0302 is kind 2, level 3.
    bitmap->kind = (uint8_t)word;
    bitmap->level = (uint8_t)(word >> 8);
    for (int i = 0; i < 4; ++i) bitmap->corners[i] = {ZmrF32(h + 2 + 8 * i), ZmrF32(h + 6 + 8 * i)};
    length = ZmrU32(h + 38);
    if (version >= 10) bitmap->colorSpace = (int16_t)ZmrU16(h + 42);
  }
  // Must come before the copy, which reads length bytes straight from the chunk.
  if (length > d.Left()) return kZmrObjectData;
  bitmap->image.assign(d.data + d.pos, d.data + d.pos + length);
  d.Skip(length);
  node->bitmap = std::move(bitmap);
  return kZmrOk;
}

// Older records hold an upright rectangle, which is spread into four corners in the order (x0,
// y0), (x0, y1), (x1, y1), (x1, y0). Later ones store the four corners themselves.
ZmrError ReadMetafile(int version, ZmrSpan &d, ZmrNode *node) {
  auto metafile = std::make_unique<ZmrMetafileData>();
  int32_t length;
  if (version <= 10) {
    uint8_t h[24];
    if (!d.Bytes(h, sizeof h)) return kZmrObjectData;
    length = (int32_t)ZmrU32(h + 4);
    float x0 = ZmrF32(h + 8), y0 = ZmrF32(h + 12), x1 = ZmrF32(h + 16), y1 = ZmrF32(h + 20);
    metafile->corners[0] = {x0, y0};
    metafile->corners[1] = {x0, y1};
    metafile->corners[2] = {x1, y1};
    metafile->corners[3] = {x1, y0};
  } else {
    uint8_t h[80];
    if (!d.Bytes(h, sizeof h)) return kZmrObjectData;
    length = (int32_t)ZmrU32(h + 4);
    for (int i = 0; i < 4; ++i) metafile->corners[i] = {ZmrF32(h + 8 + 8 * i), ZmrF32(h + 12 + 8 * i)};
  }
  // Unlike a bitmap, an empty metafile is refused. The sign is tested first, so the cast to
  // unsigned keeps the value.
  if (length <= 0 || (uint32_t)length > d.Left()) return kZmrObjectData;
  metafile->image.assign(d.data + d.pos, d.data + d.pos + length);
  d.Skip(length);
  node->metafile = std::move(metafile);
  return kZmrOk;
}

// Reads the fixed arrays of vertices, edges and faces, then one index list per face. Vertex
// numbers are not checked here; the drawing code tests them before use.
ZmrError ReadSolid(int version, ZmrSpan &d, ZmrNode *node) {
  if (version < 5) return kZmrObjectType;
  uint8_t h[76];
  if (!d.Bytes(h, sizeof h)) return kZmrObjectData;
  auto solid = std::make_unique<ZmrSolid>();
  solid->drawKind = ZmrU16(h);
  solid->projection = ZmrU16(h + 2);
  int32_t vertices = (int32_t)ZmrU32(h + 8), edges = (int32_t)ZmrU32(h + 20), faces = (int32_t)ZmrU32(h + 32);
  for (int i = 0; i < 3; ++i) {
    solid->eye[i] = ZmrF32(h + 52 + 4 * i);
    solid->light[i] = ZmrF32(h + 64 + 4 * i);
  }
  size_t faceSize = version == 5 ? 14 : 22;
  // A negative count would become a huge number in the casts below.
  if (vertices < 0 || edges < 0 || faces < 0) return kZmrObjectData;
  // One test covers the three arrays: 8 vertices, 12 edges and 6 faces of 14 bytes need 96 + 96 +
  // 84 = 276 bytes. The reads up to the index lists rely on it.
  if ((uint64_t)vertices * 12 + (uint64_t)edges * 8 + (uint64_t)faces * faceSize > d.Left()) return kZmrObjectData;
  solid->vertices.resize((size_t)vertices * 3);
  for (float &v : solid->vertices) d.Get(&v);
  solid->edges.resize((size_t)edges * 2);
  for (int32_t &e : solid->edges) d.Get(&e);
  solid->faces.resize(faces);
  // The index lists come after the last face entry, so their lengths are kept until the second
  // loop.
  std::vector<int32_t> counts(faces);
  for (int32_t i = 0; i < faces; ++i) {
    // Cleared because the short entry fills just 14 of the 22 bytes.
    uint8_t f[22] = {};
    d.Bytes(f, faceSize);
    solid->faces[i].kind = ZmrU16(f);
    counts[i] = (int32_t)ZmrU32(f + 2);
    // zm60 stores a plain RGB value; later layouts a 12-byte colour entry.
    solid->faces[i].rgb = (version == 5 ? ZmrU32(f + 10) : ZmrU32(f + 14)) & 0xFFFFFF;
  }
  for (int32_t i = 0; i < faces; ++i) {
    // The lists are not part of the sum above, so each length is tested before its memory is
    // taken.
    if (counts[i] < 0 || (uint64_t)counts[i] * 4 > d.Left()) return kZmrObjectData;
    solid->faces[i].indices.resize(counts[i]);
    for (int32_t &index : solid->faces[i].indices) d.Get(&index);
  }
  node->solid = std::move(solid);
  return kZmrOk;
}

// Nodes by id, for attaching by parent id.
struct IdIndex {
  // The pointers do not own the nodes; the tree does. They stay valid because a node keeps its
  // place on the heap while the child lists grow.
  std::unordered_map<int32_t, std::vector<ZmrNode *>> nodes;

  // The first node with the id in pre-order from the root.
  ZmrNode *Find(ZmrNode *root, int32_t id) const {
    auto it = nodes.find(id);
    if (it == nodes.end()) return nullptr;
    if (it->second.size() == 1) return it->second[0];
    // With repeated ids the order of reading is not enough: a node read later can hang under an
    // earlier branch and so come first in pre-order.
    return PreOrder(root, id);
  }
  static ZmrNode *PreOrder(ZmrNode *node, int32_t id) {
    if (node->id == id) return node;
    for (auto &child : node->children)
      if (ZmrNode *hit = PreOrder(child.get(), id)) return hit;
    return nullptr;
  }
};

// Takes over the node and returns a plain pointer for the index and for pendingParent. depth is
// what the nesting limit in ZmrReadTree tests.
ZmrNode *Append(ZmrNode *parent, std::unique_ptr<ZmrNode> node) {
  node->parent = parent;
  node->depth = parent->depth + 1;
  parent->children.push_back(std::move(node));
  return parent->children.back().get();
}

}  // namespace

// Fills the node from a chunk passed by value, so the caller's cursor does not move. The header
// comes first because its type selects the record reader. After an error the node can be partly
// filled and should be dropped, as ZmrReadTree does.
ZmrError ZmrReadObject(int version, ZmrSpan chunk, ZmrNode *node, int32_t *parentRef) {
  if (version < 0 || version >= kZmrVersionCount) return kZmrNoVersion;
  ZmrError e = ReadHeader(version, chunk, node, parentRef);
  if (e != kZmrOk) return e;
  switch (node->type) {
    case kZmrPath:
    case kZmrShapePath:
    case kZmrTiledPath:
      return ReadPath(version, chunk, node);
    case kZmrBitmap:
      return ReadBitmap(version, chunk, node);
    case kZmrMetafile:
    case kZmrMetafileAlt:
      return ReadMetafile(version, chunk, node);
    case kZmrSolid:
      return ReadSolid(version, chunk, node);
    case kZmrTextGroup: {
      // Numbered text groups exist from zm60 on.
      auto text = std::make_unique<ZmrText>();
      auto group = std::make_unique<ZmrTextGroup>();
      // Text and group are handed to the node after a good read, so a failed one leaves neither
      // behind.
      e = ZmrReadTextGroup(version, &chunk, text.get(), group.get());
      if (e != kZmrOk) return e;
      node->text = std::move(text);
      node->group = std::move(group);
      return kZmrOk;
    }
    case kZmrText: {
      // Its laid-out glyphs follow as its children and carry the drawing.
      auto text = std::make_unique<ZmrText>();
      e = ZmrReadText(version, &chunk, text.get());
      if (e != kZmrOk) return e;
      node->text = std::move(text);
      return kZmrOk;
    }
    default:
      // Groups and types without meaning here: the chunk's data is skipped.
      return kZmrOk;
  }
}

// Builds the tree in one pass over the chunks. The document chunk must come before the first
// object, as it fixes the layout; the callback returns false to stop the walk and leaves the
// reason in error.
ZmrError ZmrReadTree(const ZmrFile &file, ZmrTree *tree) {
  tree->root.type = 0;
  // The value later layouts store as parent id of a top-level object.
  tree->root.id = -10;
  tree->root.layer = 0;
  IdIndex ids;
  ZmrNode *pendingParent = nullptr;
  int32_t pending = 0;
  ZmrError error = kZmrOk;
  ZmrError walk = ZmrWalkChunks(file, [&](const ZmrChunk &chunk) {
    int v = ZmrVersionIndex(chunk.tag);
    if (v >= 0) {
      // Just the first document chunk counts; a further one changes neither version nor layers.
      if (tree->version < 0) {
        tree->version = v;
        ReadLayers(v, chunk.data, tree);
      }
      return true;
    }
    if (memcmp(chunk.tag, "OBJC", 4) != 0) return true;
    if (tree->version < 0) {
      error = kZmrNoVersion;
      return false;
    }
    auto node = std::make_unique<ZmrNode>();
    int32_t parentRef = 0;
    error = ZmrReadObject(tree->version, chunk.data, node.get(), &parentRef);
    if (error != kZmrOk) return false;
    if (node->type == kZmrTextGroup) ++tree->textGroups;
    ZmrNode *parent = &tree->root;
    if (tree->version >= 5) {
      // ids holds the nodes read so far, so a parent must stand before its children in the file.
      if (parentRef != -10) parent = ids.Find(&tree->root, parentRef);
      if (!parent) {
        error = kZmrParent;
        return false;
      }
    } else if (pending > 0) {
      // Older layouts: a group with the number 3 takes the next three objects as children,
      // whatever their type.
      parent = pendingParent;
      --pending;
    }
    // Also bounds the recursion of PreOrder.
    if (parent->depth >= kZmrMaxDepth) {
      error = kZmrNesting;
      return false;
    }
    // Only top-level texts and groups open a run of children, so one inside a run cannot replace
    // the count in progress.
    bool opens = tree->version < 5 && parent == &tree->root &&
                 (node->type == kZmrText || node->type == kZmrGroup) && parentRef > 0;
    ZmrNode *added = Append(parent, std::move(node));
    if (tree->version >= 5) ids.nodes[added->id].push_back(added);
    if (opens) {
      pendingParent = added;
      pending = parentRef;
    }
    return true;
  });
  if (walk != kZmrOk) return walk;
  return error;
}
