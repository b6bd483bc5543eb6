// Whole-file writes that never leave a half-written target: the bytes go
// to a temporary file beside the target, every write checked and flushed,
// and the temporary file then replaces the target. On any failure the old
// target stays as it was and the temporary file is removed.
//
// The temporary file is named after its target, "<target>.~<id>.tmp", so
// that one left behind by a process killed in the middle of a write can be
// recognised: each successful write removes the stale ones of its target.
// A temporary file is held open without sharing while it is written, so a
// write still in progress in another process is never removed.
#ifndef SUITE_REPLACING_FILE_H
#define SUITE_REPLACING_FILE_H

#include <windows.h>
#include <stddef.h>

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile &) = delete;
  ReplacingFile &operator=(const ReplacingFile &) = delete;

  // Creates the temporary file for target; false when the path is too long
  // or the folder cannot be written.
  bool Open(const char *target);
  bool Write(const void *data, size_t size);
  // Flushes, closes and replaces the target; false (old target kept) when
  // anything failed, including an earlier Write.
  bool Commit();
  // The temporary file's handle, for writers of their own.
  HANDLE handle() const { return file_; }
  const char *temporaryPath() const { return temp_; }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool failed_ = false;
  bool committed_ = false;
  char target_[MAX_PATH] = "";
  char temp_[MAX_PATH] = "";
};

// The whole of data as the file at target, through a ReplacingFile.
bool WriteWholeFile(const char *target, const void *data, size_t size);

// Removes the temporary files that killed writes of target left behind
// (every "<target>.~*.tmp" that nothing holds open).
void RemoveStaleTemporaries(const char *target);

#endif
