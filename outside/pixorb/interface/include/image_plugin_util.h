// Inside the image-loader plug-in interface: what the loader host and the
// plug-ins share beyond the C interface of image_plugin.h: row sizes, the
// matching of paths against FILTER patterns, little-endian fields and
// checked file access.
#ifndef IMAGE_PLUGIN_UTIL_H
#define IMAGE_PLUGIN_UTIL_H

#include "image_plugin.h"

#include <stddef.h>
#include <stdint.h>

// Bytes of one packed row: (width * bits + 7) / 8, 0 when it overflows.
size_t PackedRowBytes(int width, int bitsPerPixel);
// Rounded up to a multiple of 4.
inline size_t Align4(size_t n) { return (n + 3) & ~(size_t)3; }

// Position of the path's last backslash or slash (or -1), walking
// double-byte aware.
int PluginLastSeparator(const char *path);
// The extension of a path's last component, its dot included; NULL when
// there is none.
const char *PluginPathExtension(const char *path);
// 1 when the path's extension matches a FILTER pattern of the records.
int PluginPathMatches(const FileTypeRecord *types, int count, const char *path);

// ---------------------------------------------------------------------
// Files: every read and write is checked
// ---------------------------------------------------------------------

class PluginFile {
 public:
  PluginFile() : handle_(INVALID_HANDLE_VALUE) {}
  ~PluginFile() { Close(); }
  PluginFile(const PluginFile &) = delete;
  PluginFile &operator=(const PluginFile &) = delete;

  bool OpenRead(const char *path);     // shared for reading
  bool Create(const char *path);       // deletes an old file, not shared
  // Writes what is held back; false when a write failed.
  bool Flush();
  // Closes without a check: call Flush first where the bytes matter.
  void Close();
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  uint64_t Size() const { return size_; }

  // Reads exactly n bytes at offset; false on a short read.
  bool ReadAt(uint64_t offset, void *data, size_t n);
  // Reads up to n bytes at offset; the count read.
  size_t ReadSome(uint64_t offset, void *data, size_t n);
  bool Write(const void *data, size_t n);
  bool Seek(uint64_t offset);
  HANDLE Handle() const { return handle_; }

 private:
  bool WriteNow(const void *data, size_t n);

  HANDLE handle_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;     // of the handle, pending bytes not included
  // Small writes are gathered into one system call per kWriteBack bytes.
  static const size_t kWriteBack = 1 << 20;
  uint8_t *pending_ = nullptr;
  size_t pendingBytes_ = 0;
  bool writeFailed_ = false;
};

// A file written whole: the bytes go to "<path>.tmp" beside it, which
// Commit moves over the path; without Commit the temporary file is removed.
class PluginWholeFile {
 public:
  explicit PluginWholeFile(const char *path);
  ~PluginWholeFile();
  bool Create();
  bool Write(const void *data, size_t n) { return file_.Write(data, n); }
  PluginFile &File() { return file_; }
  const char *TempPath() const { return temp_; }
  bool Commit();

 private:
  char path_[MAX_PATH];
  char temp_[MAX_PATH];
  bool valid_;
  bool committed_ = false;
  PluginFile file_;
};

// ---------------------------------------------------------------------
// Little-endian fields of a byte image
// ---------------------------------------------------------------------

inline uint16_t Le16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline uint64_t Le64(const uint8_t *p) { return (uint64_t)Le32(p) | (uint64_t)Le32(p + 4) << 32; }
inline void PutLe16(uint8_t *p, uint16_t v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); }
inline void PutLe32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
inline void PutLe64(uint8_t *p, uint64_t v) {
  PutLe32(p, (uint32_t)v);
  PutLe32(p + 4, (uint32_t)(v >> 32));
}

#endif  // IMAGE_PLUGIN_UTIL_H
