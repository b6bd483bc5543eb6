// The message log: one line per event into the panel and log\message.log,
// under the context's log lock, and the rewrite of the file from the
// panel's text once it grows past 20480 bytes.
#include "message_log.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "no_throw.h"
#include "replacing_file.h"
#include "scoped_handle.h"

namespace {

// Holds the log lock until the end of the scope, so every early return releases it. A critical
// section may be entered again by the thread that holds it.
class LogLock {
 public:
  explicit LogLock(CRITICAL_SECTION *lock) : lock_(lock) {
    if (lock_) EnterCriticalSection(lock_);
  }
  ~LogLock() {
    if (lock_) LeaveCriticalSection(lock_);
  }
  // A copy would leave the critical section a second time.
  LogLock(const LogLock &) = delete;
  LogLock &operator=(const LogLock &) = delete;

 private:
  CRITICAL_SECTION *lock_;
};

// Creates a missing file. The position starts at 0, not at the end, so the caller has to seek
// before writing.
ScopedFile OpenForAppend(const char *path) {
  return ScopedFile(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                NULL));
}

DWORD FileSize(const char *path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  // A file of 4 GB or more reports the largest DWORD, because its low half alone could look small.
  return data.nFileSizeHigh ? 0xFFFFFFFFu : data.nFileSizeLow;
}

// "%02d:%02d   %-14s  %s" of the local time, tag and text, cut to 4095
// bytes without splitting a double-byte character.
void FormatLine(const char *tag, const char *text, char (&line)[MESSAGE_LOG_LINE_MAX + 1]) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char head[32];
  snprintf(head, sizeof head, "%02d:%02d   ", now.wHour, now.wMinute);
  std::string whole = head;
  whole += tag;
  // The test keeps the unsigned subtraction from wrapping. A tag of 5 characters gets 9 spaces;
  // one longer than 14 is kept whole and shifts the text.
  if (strlen(tag) < 14) whole.append(14 - strlen(tag), ' ');
  whole += "  ";
  whole += text;
  StrCopyN(line, sizeof line, whole.c_str());
}

// The caller must hold the log lock. An empty panel or an error leaves the file untouched.
int Rewrite(MessageLog *log) {
  int length = log->getText(log->panel, NULL);
  if (length <= 0) return 0;
  // One byte more than the length, for the terminating zero.
  std::vector<char> text((size_t)length + 1);
  int again = log->getText(log->panel, text.data());
  if (again != length) return 0;  // the panel changed between the calls
  return WriteWholeFile(log->path, text.data(), (size_t)length) ? 1 : 0;
}

// The panel comes first: if it refuses the line, nothing reaches the file. The line is formatted
// before the lock is taken, so threads may enter their lines in a slightly different order than
// their times.
int Add(MessageLog *log, const char *tag, const char *text) {
  char line[MESSAGE_LOG_LINE_MAX + 1];
  FormatLine(tag, text, line);
  LogLock lock(log->lock);
  if (!log->addLine(log->panel, line)) return 0;
  if (FileSize(log->path) > MESSAGE_LOG_REWRITE_SIZE) Rewrite(log);
  // Opened only at this point because the handle shares reading alone and would get in the way of
  // a rewrite.
  ScopedFile file = OpenForAppend(log->path);
  if (!file) return 0;
  // The value INVALID_SET_FILE_POINTER can also be a valid low half of a position, so GetLastError
  // decides.
  if (SetFilePointer(file.get(), 0, NULL, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
    return 0;
  size_t n = strlen(line);
  std::string bytes(line, n);
  bytes += "\r\n";
  DWORD wrote = 0;
  return WriteFile(file.get(), bytes.data(), (DWORD)bytes.size(), &wrote, NULL) && wrote == bytes.size() ? 1 : 0;
}

// Feeds the file's lines to the panel only and writes nothing back. The lock is held throughout,
// so addLine must not wait for a thread that wants it.
int Load(MessageLog *log) {
  LogLock lock(log->lock);
  ScopedFile file(CreateFileA(log->path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL));
  if (!file) return 0;
  char piece[1023];
  while (jFilesGets(file.get(), piece, sizeof piece) >= 1) log->addLine(log->panel, piece);
  return 1;
}

}  // namespace

extern "C" MessageLog *MessageLogCreate(const char *path, void *panel, LogPanelAddLineFunc addLine,
                                        LogPanelGetTextFunc getText, CRITICAL_SECTION *lock) {
  if (!path || !*path || !panel || !addLine || !getText || !lock) return NULL;
  if (strlen(path) >= sizeof(MessageLog::path)) return NULL;
  {
    // Opens the file for writing and closes it at once, creating it if needed, so that an unusable
    // path fails here and not at the first line.
    ScopedFile file(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL));
    if (!file) return NULL;
  }
  MessageLog *log = (MessageLog *)jMemAlloc(sizeof(MessageLog));
  if (!log) return NULL;
  strcpy(log->path, path);
  log->panel = panel;
  log->addLine = addLine;
  log->getText = getText;
  log->lock = lock;
  return log;
}

// Frees the record only; the panel and the lock stay with the caller, and the lock must outlive
// the log.
extern "C" void MessageLogFree(MessageLog *log) {
  if (log) jMemFree(log);
}

extern "C" int MessageLogAdd(MessageLog *log, const char *tag, const char *text) {
  if (!log || !tag || !text) return 0;
  return NoThrowAt(__func__, 0, [&] { return Add(log, tag, text); });
}

extern "C" int MessageLogRewrite(MessageLog *log) {
  if (!log) return 0;
  return NoThrowAt(__func__, 0, [&] {
    LogLock lock(log->lock);
    return Rewrite(log);
  });
}

extern "C" int MessageLogLoad(MessageLog *log) {
  if (!log) return 0;
  return NoThrowAt(__func__, 0, [&] { return Load(log); });
}
