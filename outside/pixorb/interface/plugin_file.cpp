// Checked file access for the plug-ins: exact reads at an offset, writes
// that fail on any short count, and whole files written through a
// temporary file in the same folder.
#include "image_plugin_util.h"

#include <string.h>

#include <new>

namespace {

// ReadFile and WriteFile take a 32-bit count, so larger transfers are split into pieces of at most
// 1 GiB.
const DWORD kChunk = 1u << 30;

}  // namespace

bool PluginFile::OpenRead(const char *path) {
  Close();
  if (!path) return false;
  handle_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, NULL);
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle_, &size)) {
    Close();
    return false;
  }
  size_ = (uint64_t)size.QuadPart;
  position_ = 0;
  return true;
}

bool PluginFile::Create(const char *path) {
  Close();
  if (!path) return false;
  DeleteFileA(path);
  handle_ = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, NULL);
  size_ = 0;
  position_ = 0;
  return handle_ != INVALID_HANDLE_VALUE;
}

// The count is cleared before the write, so bytes that failed are not retried. The failure is
// remembered instead, and this method and Write return false until Close resets it.
bool PluginFile::Flush() {
  if (pendingBytes_) {
    size_t n = pendingBytes_;
    pendingBytes_ = 0;
    if (!WriteNow(pending_, n)) writeFailed_ = true;
  }
  return !writeFailed_;
}

void PluginFile::Close() {
  Flush();
  delete[] pending_;
  pending_ = nullptr;
  writeFailed_ = false;
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

bool PluginFile::Seek(uint64_t offset) {
  // Held bytes belong at position_, so they must reach the file before the pointer moves; this
  // also lets a read see what was just written.
  if (!IsOpen() || !Flush()) return false;
  if (offset == position_) return true;
  LARGE_INTEGER to;
  to.QuadPart = (LONGLONG)offset;
  if (!SetFilePointerEx(handle_, to, NULL, FILE_BEGIN)) return false;
  position_ = offset;
  return true;
}

size_t PluginFile::ReadSome(uint64_t offset, void *data, size_t n) {
  if (!data || !Seek(offset)) return 0;
  size_t done = 0;
  while (done < n) {
    DWORD want = (DWORD)((n - done) > kChunk ? kChunk : (n - done));
    DWORD got = 0;
    if (!ReadFile(handle_, (char *)data + done, want, &got, NULL)) break;
    done += got;
    position_ += got;
    if (got < want) break;
  }
  return done;
}

bool PluginFile::ReadAt(uint64_t offset, void *data, size_t n) {
  // Subtracting avoids the wrap of offset + n: in a 100-byte file, offset 90 and n 20 fail because
  // 20 > 10.
  if (offset > size_ || n > size_ - offset) return false;
  return ReadSome(offset, data, n) == n;
}

bool PluginFile::Write(const void *data, size_t n) {
  if (!IsOpen() || (!data && n) || writeFailed_) return false;
  if (n < kWriteBack / 4) {
    if (!pending_) pending_ = new (std::nothrow) uint8_t[kWriteBack];
    if (pending_) {
      // With 900000 bytes held, 200000 more would pass 1048576, so the buffer is emptied first; n
      // is below a quarter of it and then fits.
      if (pendingBytes_ + n > kWriteBack && !Flush()) return false;
      memcpy(pending_ + pendingBytes_, data, n);
      pendingBytes_ += n;
      // Held bytes count towards the size at once, so the range check in ReadAt accepts them.
      if (position_ + pendingBytes_ > size_) size_ = position_ + pendingBytes_;
      return true;
    }
  }
  // Large writes, and small ones when no buffer could be allocated, go straight out, after the
  // held bytes to keep the order.
  return Flush() && WriteNow(data, n);
}

bool PluginFile::WriteNow(const void *data, size_t n) {
  size_t done = 0;
  while (done < n) {
    DWORD want = (DWORD)((n - done) > kChunk ? kChunk : (n - done));
    DWORD put = 0;
    if (!WriteFile(handle_, (const char *)data + done, want, &put, NULL) || put != want) return false;
    done += put;
    position_ += put;
  }
  if (position_ > size_) size_ = position_;
  return true;
}

PluginWholeFile::PluginWholeFile(const char *path) : valid_(false) {
  path_[0] = temp_[0] = 0;
  size_t n = path ? strlen(path) : 0;
  // The 5 bytes are ".tmp" and its NUL, so the longest path accepted has 255 characters.
  if (n == 0 || n + 5 > MAX_PATH) return;
  memcpy(path_, path, n + 1);
  memcpy(temp_, path, n);
  memcpy(temp_ + n, ".tmp", 5);
  valid_ = true;
}

PluginWholeFile::~PluginWholeFile() {
  // The handle shares nothing, so the temporary file can't be deleted until it is closed.
  file_.Close();
  if (valid_ && !committed_) DeleteFileA(temp_);
}

bool PluginWholeFile::Create() { return valid_ && file_.Create(temp_); }

bool PluginWholeFile::Commit() {
  // Flush comes first because Close drops a write error, which would let an incomplete file
  // replace the old one.
  if (!valid_ || !file_.Flush()) return false;
  file_.Close();
  committed_ = MoveFileExA(temp_, path_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  return committed_;
}
