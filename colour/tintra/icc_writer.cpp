// Writing ICC version 2 profiles: jIccCreate makes an empty profile, the
// caller binds tag data, and one of three writers lays it out:
//
//   0    128-byte header; its size field holds the file size
//   128  tag count
//   132  tag table: count x {signature, offset, size}
//   ...  tag data elements in table order, each starting on a multiple
//        of 4, zero bytes padding after each
//
// Every number is written in the ICC (big-endian) byte order, also for a
// profile that was read from a host-order file, so whatever the writers
// produce is a standard profile. The file is assembled in memory and
// written whole under "_TINTRA_MUTEX".
#include "tintra_internal.h"

#include <math.h>

namespace {

// Lays out a profile's bound data as a big-endian file image in memory, and builds the empty
// profiles and data blocks that feed it. Save makes two passes over the tags: the first counts
// table slots, the second has IccTagElement encode each block, appends it and fills in its slots.
// The header goes in last because it holds the final size. Blocks from IccNewLut8 and IccTextBlock
// reach a profile through IccBindBlock, which takes them over even when binding fails.
const uint32_t kSigA2B0 = TINTRA_SIG('A', '2', 'B', '0');
const uint32_t kSigB2A1 = TINTRA_SIG('B', '2', 'A', '1');
const uint32_t kSigWtpt = TINTRA_SIG('w', 't', 'p', 't');
const uint32_t kSigBkpt = TINTRA_SIG('b', 'k', 'p', 't');
const uint32_t kSigCprt = TINTRA_SIG('c', 'p', 'r', 't');
const uint32_t kSigDesc = TINTRA_SIG('d', 'e', 's', 'c');
const uint32_t kSigPseq = TINTRA_SIG('p', 's', 'e', 'q');

// Bytes in the ICC byte order.
class IccImage {
 public:
  // The image borrows the string and only appends to it, so the string has to outlive the image.
  explicit IccImage(std::string *bytes) : s_(bytes) {}
  // The cast keeps the low eight bits, which is why U16 can pass its value without masking.
  void U8(unsigned v) { s_->push_back((char)(uint8_t)v); }
  void U16(unsigned v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  // s15Fixed16: value x 65536 rounded half away from zero.
  void Fixed(double v) { U32((uint32_t)(int32_t)lround(v * 65536.0)); }
  void Zeros(size_t n) { s_->append(n, '\0'); }
  void Raw(const void *data, size_t n) { s_->append((const char *)data, n); }
  void TypeHeader(uint32_t type) {
    U32(type);
    U32(0);
  }

 private:
  std::string *s_;
};

// mft1 / mft2: dimensions, pad, matrix, (mft2: table lengths), input
// tables, CLUT, output tables.
bool LutElement(const IccLut *lut, IccImage &out) {
  // Inputs, outputs and grid points each go into one byte. The limit of 15 channels is wider than
  // the four that ReadLut accepts.
  if (!lut || (lut->precision != 1 && lut->precision != 2) || lut->inputs < 1 || lut->inputs > 15 ||
      lut->outputs < 1 || lut->outputs > 15 || lut->gridPoints < 2 || lut->gridPoints > 255)
    return false;
  // An 8-bit table has no length fields in the file, so its tables count as 256 entries whatever
  // the struct says.
  int inLength = lut->precision == 1 ? 256 : lut->inputTableLength;
  int outLength = lut->precision == 1 ? 256 : lut->outputTableLength;
  if (inLength < 2 || inLength > 4096 || outLength < 2 || outLength > 4096) return false;
  size_t nodes = 1;
  for (int i = 0; i < lut->inputs; ++i) nodes *= (size_t)lut->gridPoints;
  out.TypeHeader(TINTRA_SIG('m', 'f', 't', lut->precision == 1 ? '1' : '2'));
  out.U8(lut->inputs);
  out.U8(lut->outputs);
  out.U8(lut->gridPoints);
  out.U8(0);
  for (int i = 0; i < 9; ++i) out.Fixed(lut->matrix[i]);
  // With 4 inputs, 3 outputs and 9 grid points there are 6561 nodes, so the CLUT holds 19683
  // entries.
  size_t counts[3] = {(size_t)lut->inputs * inLength, nodes * lut->outputs, (size_t)lut->outputs * outLength};
  const void *arrays[3] = {lut->inputTables, lut->clut, lut->outputTables};
  if (lut->precision == 1) {
    for (int a = 0; a < 3; ++a) out.Raw(arrays[a], counts[a]);
    return true;
  }
  out.U16(inLength);
  out.U16(outLength);
  // 16-bit entries are in host order in memory and go through U16 one by one; a raw copy would
  // keep the host's byte order.
  for (int a = 0; a < 3; ++a)
    for (size_t i = 0; i < counts[a]; ++i) out.U16(((const uint16_t *)arrays[a])[i]);
  return true;
}

enum WriterKind { kWriterAny, kWriterDevice, kWriterLink };

// The device writer drops curves and every XYZ tag but the two points named here. 'pseq' has no
// kind in IccTagKindOf, so the link writer names it by signature and the general writer leaves it
// out.
bool Handles(WriterKind writer, uint32_t signature) {
  IccTagKind kind = IccTagKindOf(signature);
  switch (writer) {
    case kWriterDevice:
      return kind == kIccTagLut || signature == kSigWtpt || signature == kSigBkpt || kind == kIccTagText ||
             kind == kIccTagDesc;
    case kWriterLink:
      return signature == kSigA2B0 || signature == kSigCprt || signature == kSigDesc || signature == kSigPseq;
    default:
      return kind != kIccTagNone;
  }
}

// Table slots an entry takes: the device writer shares A2B0's data with
// A2B1 and A2B2 and B2A1's with B2A2.
int Slots(WriterKind writer, uint32_t signature) {
  if (writer == kWriterDevice && signature == kSigA2B0) return 3;
  if (writer == kWriterDevice && signature == kSigB2A1) return 2;
  return 1;
}

// Row 0 goes with A2B0 and row 1 with B2A1. The closing 0 is never read, because Slots gives B2A1
// only two slots.
const uint32_t kSharedSlots[2][2] = {
    {TINTRA_SIG('A', '2', 'B', '1'), TINTRA_SIG('A', '2', 'B', '2')},
    {TINTRA_SIG('B', '2', 'A', '2'), 0},
};

// Overwrites four bytes that must already be in the string; it does not extend it.
void PutU32(std::string *s, size_t at, uint32_t v) {
  (*s)[at] = (char)(v >> 24);
  (*s)[at + 1] = (char)(v >> 16);
  (*s)[at + 2] = (char)(v >> 8);
  (*s)[at + 3] = (char)v;
}

// Entries with data whose signature the writer does not handle are left
// out of the table altogether, so the table holds no empty slots.
int Save(IccProfile *profile, const char *path, WriterKind writer) {
  if (!TintraCopyText(profile->path, sizeof profile->path, path)) return 0;
  if (profile->tagCount < 0 || (profile->tagCount > 0 && !profile->tags)) return 0;
  // This pass must use the same filter and slot counts as the writing loop below, or the slots
  // would not match the space reserved. A device profile with A2B0, B2A1 and wtpt takes 3 + 2 + 1
  // = 6 slots.
  uint32_t count = 0;
  for (int32_t i = 0; i < profile->tagCount; ++i)
    if (profile->tags[i].data && Handles(writer, profile->tags[i].signature))
      count += Slots(writer, profile->tags[i].signature);
  if (count == 0) return 0;

  // Zero bytes hold the header's place so that the offsets below are already file offsets.
  std::string file(128, '\0');
  IccImage out(&file);
  out.U32(count);
  // Kept as an offset, since a pointer into the string would go stale when appending reallocates
  // it.
  size_t slot = file.size();
  out.Zeros((size_t)count * 12);
  std::string element;
  for (int32_t i = 0; i < profile->tagCount; ++i) {
    const IccTagEntry &entry = profile->tags[i];
    if (!entry.data || !Handles(writer, entry.signature)) continue;
    element.clear();
    // One element that cannot be encoded abandons the save before the file on disk is touched.
    if (!IccTagElement(entry.signature, entry.data, &element)) return 0;
    while (file.size() % 4) file.push_back('\0');
    // The size leaves out the padding. After six slots the data starts at 132 + 72 = 204; a
    // 14-byte element there ends at 218, and the next one starts at 220.
    uint32_t start = (uint32_t)file.size(), size = (uint32_t)element.size();
    file += element;
    int slots = Slots(writer, entry.signature);
    for (int k = 0; k < slots; ++k) {
      uint32_t signature = k == 0 ? entry.signature : kSharedSlots[entry.signature == kSigA2B0 ? 0 : 1][k - 1];
      PutU32(&file, slot, signature);
      PutU32(&file, slot + 4, start);
      PutU32(&file, slot + 8, size);
      slot += 12;
    }
    while (file.size() % 4) file.push_back('\0');
  }
  // Offsets and sizes are 32-bit fields, so a larger image could not be described by its own
  // table.
  if (file.size() > 0xFFFFFFFFu) return 0;

  // Works on a copy because the byte reversal is done in place and the profile's header has to
  // stay in host order. The size is set before the reversal so that it is swapped too.
  IccHeader header = profile->header;
  header.size = (uint32_t)file.size();
  IccReverseHeader(&header);
  memcpy(&file[0], &header, sizeof header);

  // Taken only once the image is complete, so the lock covers just the write.
  TintraFileLock lock;
  return WriteWholeFile(path, file.data(), file.size()) ? 1 : 0;
}

int SaveExport(IccProfile *profile, const char *path, WriterKind writer) {
  if (!profile || !path || !*path) return 0;
  return NoThrow(0, [&] { return Save(profile, path, writer); });
}

}  // namespace

// Appends to the string without clearing it, and may leave a partial element behind when it
// returns false. The signature alone decides how data is cast, so the block must be of the
// matching kind.
bool IccTagElement(uint32_t signature, const void *data, std::string *element) {
  IccImage out(element);
  // Handled before the switch because IccTagKindOf does not know it. The element is a fixed 12
  // bytes with a zero count, and data is not read.
  if (signature == kSigPseq) {
    out.TypeHeader(kSigPseq);
    out.U32(0);
    return true;
  }
  switch (IccTagKindOf(signature)) {
    case kIccTagLut:
      return LutElement((const IccLut *)data, out);
    case kIccTagCurve: {
      const IccCurve *curve = (const IccCurve *)data;
      if (curve->count < 0) return false;
      out.TypeHeader(TINTRA_SIG('c', 'u', 'r', 'v'));
      out.U32((uint32_t)curve->count);
      for (int32_t i = 0; i < curve->count; ++i) out.U16(curve->entries[i]);
      return true;
    }
    case kIccTagXYZ: {
      const IccXYZ *xyz = (const IccXYZ *)data;
      out.TypeHeader(TINTRA_SIG('X', 'Y', 'Z', ' '));
      // An X of 0.9642 is stored as 63190.
      out.Fixed(xyz->X);
      out.Fixed(xyz->Y);
      out.Fixed(xyz->Z);
      return true;
    }
    case kIccTagText: {
      const char *text = (const char *)data;
      out.TypeHeader(TINTRA_SIG('t', 'e', 'x', 't'));
      out.Raw(text, strlen(text) + 1);
      return true;
    }
    case kIccTagDesc: {
      // ASCII count and text with its zero, then empty Unicode (language,
      // count) and ScriptCode (code, count, 67 bytes) parts: 78 bytes.
      const char *text = (const char *)data;
      // The count includes the terminator: "abc" gives 4, and an element of 8 + 4 + 4 + 78 = 94
      // bytes.
      size_t n = strlen(text) + 1;
      out.TypeHeader(kSigDesc);
      out.U32((uint32_t)n);
      out.Raw(text, n);
      out.Zeros(78);
      return true;
    }
    default:
      return false;
  }
}

// Struct and arrays share one allocation, so a single jMemFree releases them all. The matrix
// diagonal and both table sets are set to identity; the caller fills the CLUT.
IccLut *IccNewLut8(int inputs, int outputs, int gridPoints) {
  size_t nodes = 1;
  for (int i = 0; i < inputs; ++i) nodes *= (size_t)gridPoints;
  size_t inBytes = 256 * (size_t)inputs, clutBytes = nodes * outputs, outBytes = 256 * (size_t)outputs;
  IccLut *lut = (IccLut *)jMemAlloc((DWORD)(sizeof(IccLut) + inBytes + clutBytes + outBytes));
  if (!lut) return NULL;
  lut->inputs = inputs;
  lut->outputs = outputs;
  lut->gridPoints = gridPoints;
  lut->matrix[0] = lut->matrix[4] = lut->matrix[8] = 1.0f;
  lut->precision = 1;
  lut->inputTableLength = lut->outputTableLength = 256;
  uint8_t *p = (uint8_t *)(lut + 1);
  lut->inputTables = p;
  lut->clut = p + inBytes;
  lut->outputTables = p + inBytes + clutBytes;
  for (int i = 0; i < inputs; ++i)
    for (int x = 0; x < 256; ++x) p[i * 256 + x] = (uint8_t)x;
  for (int i = 0; i < outputs; ++i)
    for (int x = 0; x < 256; ++x) ((uint8_t *)lut->outputTables)[i * 256 + x] = (uint8_t)x;
  return lut;
}

// Ownership of data passes in either way: the profile holds it on success, and it is freed on
// failure, so the caller must not free it again. A null block is refused, which lets an allocation
// result be passed straight in. The string s needs at least four characters.
bool IccBindBlock(IccProfile *profile, const char *s, void *data) {
  if (!data) return false;
  if (jIccBindTag(profile, TINTRA_SIG(s[0], s[1], s[2], s[3]), data)) return true;
  IccFreeTagData(TINTRA_SIG(s[0], s[1], s[2], s[3]), data);
  return false;
}

// The text need not be terminated. No zero is written after the copy, so the spare byte relies on
// jMemAlloc handing out zeroed memory.
char *IccTextBlock(const char *text, size_t length) {
  char *block = (char *)jMemAlloc((DWORD)length + 1);
  if (block) memcpy(block, text, length);
  return block;
}

// The new profile has no tags, and saving it returns 0 until a tag the chosen writer handles is
// bound.
extern "C" IccProfile *jIccCreate(int flags) {
  IccProfile *profile = (IccProfile *)jMemAlloc(sizeof(IccProfile));
  if (!profile) return NULL;
  bool printer = (flags & ICC_CREATE_PRINTER) != 0, brand = (flags & ICC_CREATE_BRAND) != 0;
  IccHeader &h = profile->header;
  h.cmmType = brand ? TINTRA_SIG('Q', 'X', 'T', 'R') : TINTRA_SIG('L', 'i', 'n', 'o');
  h.version = 0x02100000;
  // Without the printer flag the result is a device link, with CMYK on both sides.
  h.deviceClass = printer ? TINTRA_SIG('p', 'r', 't', 'r') : TINTRA_SIG('l', 'i', 'n', 'k');
  h.colorSpace = TINTRA_SIG('C', 'M', 'Y', 'K');
  h.pcs = printer ? TINTRA_SIG('L', 'a', 'b', ' ') : TINTRA_SIG('C', 'M', 'Y', 'K');
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The fields stay in host order here; IccReverseHeader swaps them as six 16-bit values on
  // saving.
  uint16_t stamp[6] = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  memcpy(h.dateTime, stamp, sizeof stamp);
  h.magic = TINTRA_SIG('a', 'c', 's', 'p');
  h.platform = TINTRA_SIG('M', 'S', 'F', 'T');
  h.manufacturer = brand ? TINTRA_SIG('K', 'V', 'E', 'L') : TINTRA_SIG('n', 'o', 'n', 'e');
  h.model = h.manufacturer;
  // D50 in s15Fixed16, matching kIccD50: 0.9642 x 65536 rounds to 63190 and 0.8249 x 65536 to
  // 54061.
  h.illuminant[0] = 63190;
  h.illuminant[1] = 65536;
  h.illuminant[2] = 54061;
  h.creator = brand ? TINTRA_SIG('K', 'V', 'E', 'L') : 0;
  profile->bigEndian = 1;
  return profile;
}

extern "C" int jIccSaveProfile(IccProfile *profile, const char *path) {
  return SaveExport(profile, path, kWriterAny);
}

extern "C" int jIccSaveDeviceProfile(IccProfile *profile, const char *path) {
  return SaveExport(profile, path, kWriterDevice);
}

extern "C" int jIccSaveLinkProfile(IccProfile *profile, const char *path) {
  return SaveExport(profile, path, kWriterLink);
}
