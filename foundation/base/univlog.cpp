// The universal log: entries appended to "<folder>\<name>00.log", one line
// each:
//   YYYY-MM-DD hh:mm:ss.mmm <TAB> LEVEL <TAB> text CR LF
// (a raw entry has an empty level). A file past 8 MiB is renamed to
// "<name>01.log" (replacing the previous one) and a new file begun.
// Entries may come from several threads at once: one lock serialises them.
#include "regs_internal.h"
#include <stdio.h>

namespace {

const DWORD kRotateBytes = 8u << 20;
const char kCodeMagic[8] = "UNIVLOG";
// What follows the log's name: the file written now and the one before it.
const char kCurrentFile[] = "00.log";
const char kPreviousFile[] = "01.log";

// The caller's 64-byte code: magic, then the log file's full path, so the
// code identifies the log by its contents wherever it is copied.
struct CodeLayout {
  char magic[8];
  char path[56];
};
static_assert(sizeof(CodeLayout) == 64, "UnivLogCode is 64 bytes");

// The path does not fit in the code: long paths live in this table and the
// code holds "#<index>".
CRITICAL_SECTION gLock;
std::vector<std::string> *gLongPaths = NULL;  // guarded by gLock

bool CodePath(const UnivLogCode *code, std::string *path) {
  const CodeLayout *c = (const CodeLayout *)code;
  if (memcmp(c->magic, kCodeMagic, sizeof kCodeMagic) != 0) return false;
  if (c->path[0] == '\0') return false;  // released
  if (c->path[0] != '#') {
    path->assign(c->path, strnlen(c->path, sizeof c->path));
    return true;
  }
  size_t index = (size_t)atoi(c->path + 1);
  if (!gLongPaths || index >= gLongPaths->size() || (*gLongPaths)[index].empty()) return false;
  *path = (*gLongPaths)[index];
  return true;
}

bool AppendLine(const std::string &path, const std::string &line) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info) && info.nFileSizeLow >= kRotateBytes) {
    std::string old = path.substr(0, path.size() - strlen(kCurrentFile)) + kPreviousFile;
    MoveFileExA(path.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, line.data(), (DWORD)line.size(), &written, NULL);
  CloseHandle(file);
  return ok && written == line.size();
}

}  // namespace

void UnivLogInit(void) { InitializeCriticalSection(&gLock); }

void UnivLogShutdown(void) {
  delete gLongPaths;
  gLongPaths = NULL;
  DeleteCriticalSection(&gLock);
}

extern "C" int jUnivLogGenerateCode(const char *folder, const char *name, UnivLogCode *code) {
  if (!folder || !name || !code || !IsPlainFileName(name)) return 0;
  return NoThrow(0, [&] {
    std::string path = folder;
    if (!path.empty() && !EndsWithBackslash(path.c_str())) path += "\\";
    path += name;
    path += kCurrentFile;
    CreateDirectoryA(folder, NULL);
    CodeLayout c;
    memset(&c, 0, sizeof c);
    memcpy(c.magic, kCodeMagic, sizeof kCodeMagic);
    if (path.size() < sizeof c.path) {
      memcpy(c.path, path.c_str(), path.size());
    } else {
      EnterCriticalSection(&gLock);
      if (!gLongPaths) gLongPaths = new std::vector<std::string>();
      gLongPaths->push_back(path);
      snprintf(c.path, sizeof c.path, "#%u", (unsigned)(gLongPaths->size() - 1));
      LeaveCriticalSection(&gLock);
    }
    memcpy(code, &c, sizeof c);
    return 1;
  });
}

extern "C" int jUnivLogAddStringIndirect(const UnivLogCode *code, const char *level, const char *text) {
  if (!code || !text) return 0;
  SYSTEMTIME t;
  GetLocalTime(&t);
  char stamp[32];
  snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour,
           t.wMinute, t.wSecond, t.wMilliseconds);
  EnterCriticalSection(&gLock);
  int ok = NoThrow(0, [&] {
    std::string path;
    if (!CodePath(code, &path)) return 0;
    std::string line = std::string(stamp) + "\t" + (level ? level : "") + "\t" + text + "\r\n";
    return AppendLine(path, line) ? 1 : 0;
  });
  LeaveCriticalSection(&gLock);
  return ok;
}

extern "C" int jUnivLogReleaseCode(UnivLogCode *code) {
  if (!code) return 0;
  CodeLayout *c = (CodeLayout *)code;
  if (memcmp(c->magic, kCodeMagic, sizeof kCodeMagic) != 0) return 0;
  EnterCriticalSection(&gLock);
  if (c->path[0] == '#' && gLongPaths) {
    size_t index = (size_t)atoi(c->path + 1);
    if (index < gLongPaths->size()) (*gLongPaths)[index].clear();
  }
  LeaveCriticalSection(&gLock);
  memset(c->path, 0, sizeof c->path);
  return 1;
}
