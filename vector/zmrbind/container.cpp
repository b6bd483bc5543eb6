// The drawing container: a 12-byte header and tagged chunks.
//
//   offset 0  "ADVX" or "NDSX"
//          4  u32 file size - 8
//          8  version tag ("zm40" ... "zm66"); bytes 10, 11: version digits
//         12  chunks: tag (4), u32 length, data
//
// A file is read whole into memory and every record is parsed from a span
// bounded by its chunk.
#include <windows.h>

#include <algorithm>

#include "no_throw.h"
#include "scoped_handle.h"
#include "zmrbind_internal.h"

namespace {

const char kVersionTags[kZmrVersionCount][5] = {"zm40", "zm41", "zm42", "zm50", "zm51", "zm60",
                                                "zm61", "zm62", "zm63", "zm64", "zm65", "zm66"};

// Larger files are refused rather than read whole.
const uint64_t kMaxFileSize = 1u << 30;

int Digit(uint8_t c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

int ZmrVersionIndex(const uint8_t *tag) {
  for (int i = 0; i < kZmrVersionCount; ++i)
    if (memcmp(tag, kVersionTags[i], 4) == 0) return i;
  return -1;
}

bool ZmrIsValidContainer(const uint8_t *data, size_t size) {
  if (size < 12) return false;
  if (memcmp(data, "ADVX", 4) != 0 && memcmp(data, "NDSX", 4) != 0) return false;
  if ((uint64_t)ZmrU32(data + 4) + 8 != (uint64_t)size) return false;
  if (Digit(data[10]) * 10 + Digit(data[11]) > 66) return false;
  size_t pos = 12;
  while (size - pos >= 4) {
    pos += 4;
    if (size - pos < 4) return false;  // tag without its length
    uint32_t length = ZmrU32(data + pos);
    pos += 4;
    if (length > size - pos) return true;  // the walk ends at the file's end
    pos += length;
  }
  return true;
}

ZmrError ZmrLoadFile(const char *path, ZmrFile *file) {
  if (!path || !*path) return kZmrNoFile;
  ScopedFile handle(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return kZmrNoFile;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle.get(), &size) || size.QuadPart < 0) return kZmrNoFile;
  if ((uint64_t)size.QuadPart > kMaxFileSize) return kZmrNotContainer;
  file->bytes.resize((size_t)size.QuadPart);
  size_t done = 0;
  while (done < file->bytes.size()) {
    DWORD chunk = (DWORD)std::min<size_t>(file->bytes.size() - done, 1u << 24), got = 0;
    if (!ReadFile(handle.get(), file->bytes.data() + done, chunk, &got, nullptr) || got == 0) return kZmrNoFile;
    done += got;
  }
  return ZmrIsValidContainer(file->bytes.data(), file->bytes.size()) ? kZmrOk : kZmrNotContainer;
}
