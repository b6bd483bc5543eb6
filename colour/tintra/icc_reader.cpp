// Reading ICC version 2 profiles: the header and tag table first, each tag's
// data on demand.
//
// File layout:
//
//   0    128-byte header ("acsp" at 36 marks the ICC big-endian order)
//   128  tag count (32-bit)
//   132  tag table: count x {signature, offset, size}, 32-bit each
//   ...  tag data: type signature, 4 reserved bytes, then the type's body
//
// Every count, size and offset read from the file is checked against the
// file and the tag's own extent before it is used; a tag that does not fit,
// or that the evaluator could not hold, is refused.
#include "tintra_internal.h"

namespace {

const uint32_t kTypeMft1 = TINTRA_SIG('m', 'f', 't', '1');
const uint32_t kTypeMft2 = TINTRA_SIG('m', 'f', 't', '2');
const uint32_t kTypeCurv = TINTRA_SIG('c', 'u', 'r', 'v');
const uint32_t kTypeXYZ = TINTRA_SIG('X', 'Y', 'Z', ' ');
const uint32_t kTypeText = TINTRA_SIG('t', 'e', 'x', 't');
const uint32_t kTypeDesc = TINTRA_SIG('d', 'e', 's', 'c');
const uint32_t kMagicAsRead = 0x70736361;  // "acsp" as four bytes in file order

// The largest block the reader hands to jMemAlloc.
const uint64_t kMaxBlock = 0x7FFFFFF0;

// A profile file opened for reading; others may read it meanwhile (another
// job, another program), nobody may write it. Reads are bounded by a window
// [position, end) inside the file.
class ProfileFile {
 public:
  explicit ProfileFile(const char *path)
      : handle_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL)) {
    LARGE_INTEGER size;
    if (handle_ && GetFileSizeEx(handle_.get(), &size)) size_ = (uint64_t)size.QuadPart;
    end_ = size_;
  }

  bool IsOpen() const { return (bool)handle_; }
  uint64_t Size() const { return size_; }
  uint64_t Left() const { return end_ - position_; }

  // Limits the reads that follow to [offset, offset + length).
  bool Window(uint64_t offset, uint64_t length) {
    if (offset > size_ || length > size_ - offset) return false;
    position_ = offset;
    end_ = offset + length;
    return true;
  }

  bool Read(void *dst, uint64_t n) {
    if (n > Left()) return false;
    uint8_t *out = (uint8_t *)dst;
    while (n > 0) {
      LARGE_INTEGER at;
      at.QuadPart = (LONGLONG)position_;
      DWORD chunk = n > (1u << 30) ? (1u << 30) : (DWORD)n, got = 0;
      if (!SetFilePointerEx(handle_.get(), at, NULL, FILE_BEGIN) || !ReadFile(handle_.get(), out, chunk, &got, NULL) ||
          got != chunk)
        return false;
      out += chunk;
      position_ += chunk;
      n -= chunk;
    }
    return true;
  }

 private:
  ScopedFile handle_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  uint64_t end_ = 0;
};

// Reads values in the file's byte order into host order.
class TagReader {
 public:
  TagReader(ProfileFile *file, bool bigEndian) : file_(file), bigEndian_(bigEndian) {}

  bool U8(uint8_t *v) { return file_->Read(v, 1); }
  bool U16(uint16_t *v) { return Values(v, 1, 2); }
  bool U32(uint32_t *v) { return Values(v, 1, 4); }
  bool S32(int32_t *v) { return Values(v, 1, 4); }
  bool Bytes(void *dst, uint64_t n) { return file_->Read(dst, n); }
  // n elements of `width` bytes, reversed when the file is big-endian.
  bool Values(void *dst, uint64_t n, size_t width) {
    if (!file_->Read(dst, n * width)) return false;
    if (bigEndian_ && width > 1) IccReverseBytes(dst, (size_t)n, width);
    return true;
  }
  uint64_t Left() const { return file_->Left(); }

 private:
  ProfileFile *file_;
  bool bigEndian_;
};

// grid^inputs, or 0 past kMaxBlock.
uint64_t GridNodes(uint64_t grid, int inputs) {
  uint64_t nodes = 1;
  for (int i = 0; i < inputs; ++i) {
    nodes *= grid;
    if (nodes > kMaxBlock) return 0;
  }
  return nodes;
}

void *AllocBlock(uint64_t size) { return size == 0 || size > kMaxBlock ? NULL : jMemAlloc((DWORD)size); }

// mft1 / mft2: inputs, outputs and grid points (one byte each), a pad byte,
// the 3 x 3 matrix (s15Fixed16), for mft2 the two table lengths (16-bit),
// then the input tables, the CLUT and the output tables.
void *ReadLut(TagReader &in, uint32_t type) {
  if (type != kTypeMft1 && type != kTypeMft2) return NULL;
  int precision = type == kTypeMft1 ? 1 : 2;
  uint8_t dims[4];
  int32_t matrix[9];
  if (!in.Bytes(dims, 4) || !in.Values(matrix, 9, 4)) return NULL;
  int inputs = dims[0], outputs = dims[1], grid = dims[2];
  uint16_t inLength = 256, outLength = 256;
  if (precision == 2 && (!in.U16(&inLength) || !in.U16(&outLength))) return NULL;
  // The interpolation tables hold four inputs and four outputs; a cell
  // needs two grid points and a 16-bit table two entries.
  if (inputs < 1 || inputs > 4 || outputs < 1 || outputs > 4 || grid < 2 || inLength < 2 || outLength < 2)
    return NULL;
  uint64_t nodes = GridNodes((uint64_t)grid, inputs);
  if (nodes == 0) return NULL;
  uint64_t inEntries = (uint64_t)inputs * inLength;
  uint64_t clutEntries = nodes * outputs;
  uint64_t outEntries = (uint64_t)outputs * outLength;
  uint64_t arrayBytes = (uint64_t)precision * (inEntries + clutEntries + outEntries);
  if (arrayBytes > in.Left()) return NULL;
  IccLut *lut = (IccLut *)AllocBlock(sizeof(IccLut) + arrayBytes);
  if (!lut) return NULL;
  lut->inputs = inputs;
  lut->outputs = outputs;
  lut->gridPoints = grid;
  for (int i = 0; i < 9; ++i) lut->matrix[i] = (float)(matrix[i] / 65536.0);
  lut->precision = (uint8_t)precision;
  lut->inputTableLength = inLength;
  lut->outputTableLength = outLength;
  uint8_t *arrays = (uint8_t *)(lut + 1);
  lut->inputTables = arrays;
  lut->clut = arrays + precision * inEntries;
  lut->outputTables = arrays + precision * (inEntries + clutEntries);
  if (!in.Values(lut->inputTables, inEntries, precision) || !in.Values(lut->clut, clutEntries, precision) ||
      !in.Values(lut->outputTables, outEntries, precision)) {
    jMemFree(lut);
    return NULL;
  }
  return lut;
}

// curv: entry count (32-bit), then the 16-bit entries. No entries stands
// for the identity curve.
void *ReadCurve(TagReader &in, uint32_t type) {
  uint32_t count;
  if (type != kTypeCurv || !in.U32(&count) || (uint64_t)count * 2 > in.Left()) return NULL;
  IccCurve *curve = (IccCurve *)AllocBlock(offsetof(IccCurve, entries) + (uint64_t)count * 2 + 2);
  if (!curve) return NULL;
  curve->count = (int32_t)count;
  if (!in.Values(curve->entries, count, 2)) {
    jMemFree(curve);
    return NULL;
  }
  return curve;
}

void *ReadXYZ(TagReader &in, uint32_t type) {
  int32_t v[3];
  if (type != kTypeXYZ || !in.Values(v, 3, 4)) return NULL;
  IccXYZ *xyz = (IccXYZ *)jMemAlloc(sizeof(IccXYZ));
  if (!xyz) return NULL;
  xyz->X = (float)(v[0] / 65536.0);
  xyz->Y = (float)(v[1] / 65536.0);
  xyz->Z = (float)(v[2] / 65536.0);
  return xyz;
}

// Text bodies get one zero byte more than the file holds, so a text whose
// terminator is missing still ends inside its block.
void *ReadText(TagReader &in, uint64_t length) {
  if (length == 0) return NULL;
  char *text = (char *)AllocBlock(length + 1);
  if (!text) return NULL;
  if (!in.Bytes(text, length)) {
    jMemFree(text);
    return NULL;
  }
  return text;
}

// desc: ASCII count (32-bit), the ASCII text; the Unicode and ScriptCode
// parts that follow are not read.
void *ReadDesc(TagReader &in, uint32_t type) {
  uint32_t count;
  if (type != kTypeDesc || !in.U32(&count) || count > in.Left()) return NULL;
  return ReadText(in, count);
}

void *ReadTagData(ProfileFile &file, const IccProfile *profile, const IccTagEntry &entry) {
  if (entry.size < 8 || !file.Window(entry.offset, entry.size)) return NULL;
  TagReader in(&file, profile->bigEndian != 0);
  uint32_t type, reserved;
  if (!in.U32(&type) || !in.U32(&reserved)) return NULL;
  switch (IccTagKindOf(entry.signature)) {
    case kIccTagLut:
      return ReadLut(in, type);
    case kIccTagCurve:
      return ReadCurve(in, type);
    case kIccTagXYZ:
      return ReadXYZ(in, type);
    case kIccTagText:
      return type == kTypeText ? ReadText(in, in.Left()) : NULL;
    case kIccTagDesc:
      return ReadDesc(in, type);
    default:
      return NULL;
  }
}

IccProfile *LoadHeader(const char *path) {
  if (strlen(path) >= sizeof(((IccProfile *)0)->path)) return NULL;
  TintraFileLock lock;
  ProfileFile file(path);
  if (!file.IsOpen() || file.Size() < sizeof(IccHeader)) return NULL;
  IccProfile *profile = (IccProfile *)jMemAlloc(sizeof(IccProfile));
  if (!profile) return NULL;
  strcpy(profile->path, path);
  uint8_t *header = (uint8_t *)&profile->header;
  uint32_t magic;
  if (!file.Window(0, file.Size()) || !file.Read(header, sizeof(IccHeader))) {
    jIccRelease(profile);
    return NULL;
  }
  memcpy(&magic, header + 36, 4);
  profile->bigEndian = magic == kMagicAsRead ? 1 : 0;
  if (profile->bigEndian) IccReverseHeader(header);

  // A file that ends with its header has no tags.
  TagReader in(&file, profile->bigEndian != 0);
  uint32_t count = 0;
  if (file.Left() >= 4 && !in.U32(&count)) count = 0;
  if ((uint64_t)count * 12 > file.Left()) {
    jIccRelease(profile);
    return NULL;
  }
  if (count > 0) {
    profile->tags = (IccTagEntry *)AllocBlock((uint64_t)count * sizeof(IccTagEntry));
    if (!profile->tags) {
      jIccRelease(profile);
      return NULL;
    }
    profile->tagCount = (int32_t)count;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t e[3];
      if (!in.Values(e, 3, 4)) {
        jIccRelease(profile);
        return NULL;
      }
      profile->tags[i].signature = e[0];
      profile->tags[i].offset = e[1];
      profile->tags[i].size = e[2];
    }
  }
  return profile;
}

void *LoadTag(IccProfile *profile, uint32_t signature) {
  if (!profile->tags || profile->tagCount <= 0 || IccTagKindOf(signature) == kIccTagNone) return NULL;
  int32_t found = -1;
  for (int32_t i = 0; i < profile->tagCount && found < 0; ++i)
    if (profile->tags[i].signature == signature) found = i;
  if (found < 0) return NULL;
  TintraFileLock lock;
  ProfileFile file(profile->path);
  if (!file.IsOpen()) return NULL;
  void *data = ReadTagData(file, profile, profile->tags[found]);
  if (!data) return NULL;
  if (!jIccBindTag(profile, signature, data)) {
    IccFreeTagData(signature, data);
    return NULL;
  }
  return data;
}

}  // namespace

extern "C" IccProfile *jIccLoadHeader(const char *path) {
  if (!path || !*path) return NULL;
  return NoThrow<IccProfile *>(NULL, [&] { return LoadHeader(path); });
}

extern "C" void *jIccLoadTag(IccProfile *profile, uint32_t signature) {
  if (!profile) return NULL;
  return NoThrow<void *>(NULL, [&] { return LoadTag(profile, signature); });
}
