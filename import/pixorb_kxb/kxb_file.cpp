// Reading and writing the header and directory of a .kxb file, and the
// tag setting of a writing descriptor.
#include "kxb_internal.h"

#include <math.h>

namespace {

// Turns a KxbDescriptor into the bytes of a one-strip file and back. A writer runs KxbCreate, then
// KxbWriteRow for each row from the top, then KxbFinish, which appends the directory behind the
// strip and fills in the header reserved at the start. A reader makes one call, KxbReadDirectory,
// which checks the layout and leaves the file at the strip. The descriptor carries the state
// between calls: nextRow counts the rows written, and KxbSetTag keeps the derived byte counts in
// step with the form.
enum TiffType { kShort = 3, kLong = 4, kRational = 5, kLong8 = 16 };

// Upper bound on directory entries accepted from a file.
const uint64_t kMaxEntries = 4096;

// The 7 rounds a row up to whole bytes: 9 pixels of 1 bit give 9 + 7 = 16 bits, so 2 bytes.
void Recompute(KxbDescriptor *d) {
  uint64_t bits = (uint64_t)d->bitsPerSample * d->samplesPerPixel * d->width + 7;
  d->bytesPerRow = (uint32_t)(bits / 8);
  d->stripByteCount = (uint64_t)d->bytesPerRow * d->height;
}

// One entry's value of the types the reader understands.
uint64_t EntryValue(const uint8_t *entry) {
  uint16_t type = Le16(entry + 2);
  const uint8_t *v = entry + 12;
  switch (type) {
    case kShort: return Le16(v);
    case kLong: return Le32(v);
    case kLong8: return Le64(v);
    // Other types yield their first four value bytes, which for a rational is the numerator; the
    // resolution tags go through RationalValue instead.
    default: return Le32(v);
  }
}

// A zero denominator counts as no resolution and gives 0 instead of a division by zero.
float RationalValue(const uint8_t *entry) {
  uint32_t numerator = Le32(entry + 12), denominator = Le32(entry + 16);
  return denominator ? (float)numerator / (float)denominator : 0.0f;
}

// Returns the place of the next entry, so calls can be chained. Storing the value as 64 bits suits
// the shorter types too: in little-endian order a short lands in the first two value bytes and
// zeros follow.
uint8_t *PutEntry(uint8_t *p, uint16_t tag, uint16_t type, uint64_t count, uint64_t value) {
  memset(p, 0, 20);
  PutLe16(p, tag);
  PutLe16(p + 2, type);
  PutLe64(p + 4, count);
  PutLe64(p + 12, value);
  return p + 20;
}

uint8_t *PutRational(uint8_t *p, uint16_t tag, float dpi) {
  p = PutEntry(p, tag, kRational, 1, 0);
  // PutEntry has already moved p past the entry, so its value bytes lie at p - 8. 300 dpi is
  // stored as 30000 / 100; digits past the second decimal are cut.
  PutLe32(p - 8, (uint32_t)(dpi * 100));
  PutLe32(p - 4, 100);
  return p;
}

}  // namespace

bool KxbSetTag(KxbDescriptor *d, int tag, double value) {
  if (d->mode != kKxbWrite) return false;
  // Once a row is out, the tags that decide the row length or the meaning of its samples are
  // frozen. Height stays adjustable, and KxbFinish compares it with the rows really written.
  bool written = d->nextRow > 0;
  switch (tag) {
    case 256:
      if (value <= 0 || value > 0x7fffffff || written) return false;
      d->width = (uint32_t)value;
      break;
    case 257:
      if (value <= 0 || value > 0x7fffffff) return false;
      // The strip count is fixed at one, so rows per strip has to follow the height.
      d->height = d->rowsPerStrip = (uint32_t)value;
      break;
    case 258:
      if ((value != 1 && value != 8) || written) return false;
      d->bitsPerSample = (uint16_t)value;
      break;
    case 262:
      if (value < 0 || value > 5 || value != floor(value) || written) return false;
      d->photometric = (uint16_t)value;
      break;
    case 277:
      if ((value != 1 && value != 3 && value != 4) || written) return false;
      d->samplesPerPixel = (uint16_t)value;
      break;
    case 282:
    case 283:
      // Written as a negated comparison so that NaN is refused along with negative values.
      if (!(value >= 0)) return false;
      (tag == 282 ? d->xResolution : d->yResolution) = (float)value;
      break;
    case 296:
      if (value < 1 || value > 3 || value != floor(value)) return false;
      d->resolutionUnit = (uint16_t)value;
      break;
    default:
      return false;
  }
  Recompute(d);
  return true;
}

bool KxbReadDirectory(KxbDescriptor *d, const char *path) {
  d->mode = kKxbRead;
  if (!d->file.OpenRead(path)) return false;
  uint8_t header[16];
  if (!d->file.ReadAt(0, header, sizeof(header))) return false;
  if (header[0] != 'I' || header[1] != 'I' || Le16(header + 2) != 43 || Le16(header + 4) != 8 ||
      Le16(header + 6) != 0)
    return false;
  uint64_t directory = Le64(header + 8);
  uint8_t countBytes[8];
  if (!d->file.ReadAt(directory, countBytes, 8)) return false;
  uint64_t count = Le64(countBytes);
  if (count == 0 || count > kMaxEntries) return false;
  // The entry limit keeps this at 4096 x 20 + 8 = 81928 bytes at most. The extra 8 bytes are the
  // offset of the next directory.
  size_t tableBytes = (size_t)count * 20 + 8;
  uint8_t *table = (uint8_t *)jMemAlloc((DWORD)tableBytes);
  if (!table) return false;
  // A failed read is kept in ok and not returned at once, because the table must still be freed
  // below.
  bool ok = d->file.ReadAt(directory + 8, table, tableBytes);
  bool widthSeen = false, heightSeen = false;
  // Clears the writer's default of 16, so a file without tag 273 fails the offset check below.
  d->stripOffset = 0;
  d->stripByteCount = 0;
  for (uint64_t i = 0; ok && i < count; ++i) {
    const uint8_t *e = table + i * 20;
    uint64_t value = EntryValue(e);
    switch (Le16(e)) {
      // When a tag is repeated the later entry wins, for the value and for the flag alike.
      case 256: d->width = (uint32_t)value; widthSeen = value > 0 && value <= 0x7fffffff; break;
      case 257: d->height = (uint32_t)value; heightSeen = value > 0 && value <= 0x7fffffff; break;
      case 278: d->rowsPerStrip = (uint32_t)value; break;
      // One short per sample is stored here; the first one stands for all samples.
      case 258: d->bitsPerSample = Le16(e + 12); break;
      case 259: d->compression = (uint16_t)value; break;
      case 262: d->photometric = (uint16_t)value; break;
      case 277: d->samplesPerPixel = (uint16_t)value; break;
      case 284: d->planarConfig = (uint16_t)value; break;
      case 296: d->resolutionUnit = (uint16_t)value; break;
      case 273: d->stripOffset = value; break;
      case 279: d->stripByteCount = value; break;
      case 282: d->xResolution = RationalValue(e); break;
      case 283: d->yResolution = RationalValue(e); break;
      default: break;
    }
  }
  // One directory only.
  if (ok && Le64(table + count * 20) != 0) ok = false;
  jMemFree(table);
  if (!ok || !widthSeen || !heightSeen) return false;
  // The pixel data must be one uncompressed strip that lies in the file.
  if (d->compression != 1 || (d->samplesPerPixel > 1 && d->planarConfig != 1)) return false;
  uint64_t rowBits = (uint64_t)d->bitsPerSample * d->samplesPerPixel * d->width + 7;
  // Callers hand the row size on as a signed 32-bit number, so larger rows are refused before the
  // cast.
  if (rowBits / 8 > 0x7fffffff) return false;
  d->bytesPerRow = (uint32_t)(rowBits / 8);
  uint64_t need = (uint64_t)d->bytesPerRow * d->height;
  // The offset is compared with the file size first, so the subtraction cannot wrap, and a huge
  // offset cannot slip through as it could in a sum. The strip may be longer than needed, not
  // shorter.
  if (d->stripOffset < 16 || d->stripByteCount < need || d->stripOffset > d->file.Size() ||
      need > d->file.Size() - d->stripOffset)
    return false;
  d->dataOffset = d->stripOffset;
  d->nextRow = 0;
  return d->file.Seek(d->stripOffset);
}

bool KxbCreate(KxbDescriptor *d, const char *path, uint32_t width, uint32_t height, int bits,
               int samples, int photometric, float xDpi, float yDpi) {
  // Mode and row counter come first because KxbSetTag refuses a descriptor that is not writing or
  // has rows out. The file is created after the form is accepted, so a refused form touches
  // nothing on disk.
  d->mode = kKxbWrite;
  d->nextRow = 0;
  if (!KxbSetTag(d, 256, width) || !KxbSetTag(d, 257, height) || !KxbSetTag(d, 258, bits) ||
      !KxbSetTag(d, 277, samples) || !KxbSetTag(d, 262, photometric) || !KxbSetTag(d, 296, 2) ||
      !KxbSetTag(d, 282, xDpi) || !KxbSetTag(d, 283, yDpi))
    return false;
  if (!d->file.Create(path)) return false;
  // The header is written last; its 16 bytes are reserved now.
  uint8_t zero[16] = {0};
  return d->file.Write(zero, sizeof(zero));
}

bool KxbWriteRow(KxbDescriptor *d, const uint8_t *row) {
  if (d->mode != kKxbWrite || !d->file.IsOpen() || (uint32_t)d->nextRow >= d->height) return false;
  if (!d->file.Write(row, d->bytesPerRow)) return false;
  // Counted after the write succeeded, so a failed row leaves the count short and KxbFinish
  // reports failure.
  ++d->nextRow;
  return true;
}

bool KxbFinish(KxbDescriptor *d) {
  if (d->mode != kKxbWrite || !d->file.IsOpen()) return false;
  bool ok = d->nextRow > 0 && (uint32_t)d->nextRow == d->height;
  // Sized from kKxbEntryCount, so the number of Put calls below must match that constant. It comes
  // to 8 + 14 x 20 + 8 = 296 bytes.
  uint8_t directory[8 + kKxbEntryCount * 20 + 8];
  uint8_t *p = directory;
  PutLe64(p, kKxbEntryCount);
  p += 8;
  p = PutEntry(p, 254, kLong, 1, 0);
  p = PutEntry(p, 256, kLong, 1, d->width);
  p = PutEntry(p, 257, kLong, 1, d->height);
  p = PutEntry(p, 278, kLong, 1, d->height);
  p = PutEntry(p, 258, kShort, d->samplesPerPixel, 0);
  // Up to four shorts fit in the 8 value bytes, which covers the largest sample count KxbSetTag
  // accepts.
  for (int s = 0; s < d->samplesPerPixel; ++s) PutLe16(p - 8 + 2 * s, d->bitsPerSample);
  p = PutEntry(p, 259, kShort, 1, 1);
  p = PutEntry(p, 262, kShort, 1, d->photometric);
  p = PutEntry(p, 277, kShort, 1, d->samplesPerPixel);
  p = PutEntry(p, 284, kShort, 1, 1);
  p = PutEntry(p, 296, kShort, 1, d->resolutionUnit);
  p = PutRational(p, 282, d->xResolution);
  p = PutRational(p, 283, d->yResolution);
  p = PutEntry(p, 273, kLong8, 1, kKxbStripOffset);
  p = PutEntry(p, 279, kLong8, 1, d->stripByteCount);
  PutLe64(p, 0);
  uint8_t header[16] = {'I', 'I'};
  PutLe16(header + 2, 43);
  PutLe16(header + 4, 8);
  // The directory starts where the strip ends: with 18 strip bytes that is 16 + 18 = 34.
  PutLe64(header + 8, kKxbStripOffset + d->stripByteCount);
  if (ok) ok = d->file.Write(directory, sizeof(directory));
  if (ok) ok = d->file.Seek(0) && d->file.Write(header, sizeof(header)) && d->file.Flush();
  // Closed on failure too. If rows are missing, the reserved zeros stay in place of the header and
  // KxbReadDirectory refuses the file.
  d->file.Close();
  return ok;
}
