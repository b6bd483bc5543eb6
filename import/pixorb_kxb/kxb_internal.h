// The raster interchange file (.kxb): a little-endian TIFF with 64-bit
// offsets and one uncompressed strip.
//
//   0    "II" 43 8 0              header (8 bytes)
//   8    u64 directory offset      = 16 + strip byte count
//   16   strip                     rows from the top, samples interleaved
//   ..   u64 entry count (14), 14 x { u16 tag, u16 type, u64 count,
//        8 value bytes }, u64 next directory (0)
#ifndef KXB_INTERNAL_H
#define KXB_INTERNAL_H

#include "plugin_support.h"

enum KxbMode { kKxbRead = 0, kKxbWrite = 1 };

const int kKxbEntryCount = 14;
const uint64_t kKxbStripOffset = 16;

// The reader's and writer's record of one file.
struct KxbDescriptor {
  int mode = kKxbRead;
  PluginFile file;
  uint64_t dataOffset = kKxbStripOffset;
  uint32_t bytesPerRow = 0;
  int nextRow = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rowsPerStrip = 0;
  uint16_t bitsPerSample = 1;
  uint16_t compression = 1;
  uint16_t photometric = 0;
  uint16_t samplesPerPixel = 1;
  uint16_t planarConfig = 1;
  uint16_t resolutionUnit = 2;
  float xResolution = 0;
  float yResolution = 0;
  uint64_t stripOffset = kKxbStripOffset;
  uint64_t stripByteCount = 0;
};

// Sets one tag of a writing descriptor; false (nothing changed) for a
// refused value.
bool KxbSetTag(KxbDescriptor *d, int tag, double value);

// Reads and checks the header and directory; the descriptor then holds the
// image's form and the file is positioned at the strip.
bool KxbReadDirectory(KxbDescriptor *d, const char *path);

// Writer: create the file with the given form; rows go out in order from
// the top; Finish writes the header and directory and closes.
bool KxbCreate(KxbDescriptor *d, const char *path, uint32_t width, uint32_t height, int bits,
               int samples, int photometric, float xDpi, float yDpi);
bool KxbWriteRow(KxbDescriptor *d, const uint8_t *row);
bool KxbFinish(KxbDescriptor *d);

#endif  // KXB_INTERNAL_H
