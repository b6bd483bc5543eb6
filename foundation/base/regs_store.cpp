// The settings store: an ordered array of text lines read from and written
// back to one .rgs file, whole, under the cross-process lock
// "MUTEX_REGISTRY". Nothing is parsed at open; the tree exists only through
// indentation and bracket lines, which each lookup reads on the spot.
//
// File forms, line by line:
//   plain:    <text bytes> 0D 0A
//   obscured: every byte of <text bytes> 0D 0A with its 4-bit halves exchanged,
//             so line ends read D0 A0.
#include "regs_internal.h"
#include <algorithm>
#include <stdio.h>

RegsStore *gEventLogStore = NULL;

namespace {

inline unsigned char Swap(unsigned char b) { return (unsigned char)((b << 4) | (b >> 4)); }

char *CopyLine(const char *text, size_t len) {
  char *line = (char *)jMemAlloc((DWORD)(len + 2));
  if (line) memcpy(line, text, len);
  return line;
}

// Takes "MUTEX_REGISTRY" through the store's handle, when it has one.
class RegistryLock {
 public:
  explicit RegistryLock(HANDLE mutex) : mutex_(mutex) {
    if (mutex_) WaitForSingleObject(mutex_, INFINITE);  // an abandoned wait is ours too
  }
  ~RegistryLock() {
    if (mutex_) ReleaseMutex(mutex_);
  }
  RegistryLock(const RegistryLock &) = delete;
  RegistryLock &operator=(const RegistryLock &) = delete;

 private:
  HANDLE mutex_;
};

void ResolvePath(const char *name, char *path) {
  char buf[MAX_PATH * 2];
  if (!name || !*name)
    snprintf(buf, sizeof buf, "%s\\BASE.rgs", gBaseFolder);
  else if (name[0] == '@')
    snprintf(buf, sizeof buf, "%s\\%s.rgs", gBaseFolder, name + 1);
  else
    snprintf(buf, sizeof buf, "%s", name);
  CopyTextBounded(path, MAX_PATH, buf);
}

// Reads the whole file in large blocks.
bool ReadWholeFile(HANDLE file, std::vector<unsigned char> *data) {
  const DWORD kBlock = 1 << 16;
  size_t used = 0;
  for (;;) {
    data->resize(used + kBlock);
    DWORD got = 0;
    if (!ReadFile(file, data->data() + used, kBlock, &got, NULL)) return false;
    used += got;
    if (got == 0) break;
  }
  data->resize(used);
  return true;
}

// The form is told by the first line end: plain lines end in 0D 0A, obscured
// ones in D0 A0. A file without either falls back to its first byte.
bool IsObscured(const std::vector<unsigned char> &data) {
  for (size_t i = 0; i + 1 < data.size(); ++i) {
    if (data[i] == 0x0D && data[i + 1] == 0x0A) return false;
    if (data[i] == 0xD0 && data[i + 1] == 0xA0) return true;
  }
  return !data.empty() && data[0] != '<';
}

// Splits the file into lines: CR, LF and NUL end a line, empty lines are
// dropped, long lines are kept whole. 0 when a line cannot be stored.
int LoadLines(RegsStore *s, std::vector<unsigned char> &data) {
  if (IsObscured(data))
    for (unsigned char &b : data) b = Swap(b);
  size_t i = 0, n = data.size();
  while (i < n) {
    size_t start = i;
    while (i < n && data[i] != '\r' && data[i] != '\n' && data[i] != 0) ++i;
    if (i > start) {
      if (!RegsReserve(s, s->lineCount + 1)) return 0;
      char *line = CopyLine((const char *)data.data() + start, i - start);
      if (!line) return 0;
      s->lines[s->lineCount++] = line;
    }
    ++i;
  }
  return 1;
}

}  // namespace

RegsStore *RegsResolveHandle(HREGS handle) {
  if (!handle) return NULL;
  // A store begins with "REGS\0", so this comparison stops inside its magic.
  if (strcmp((const char *)handle, REGS_EVENT_LOG_NAME) == 0) return gEventLogStore;
  // Anything else must be a store: another record handed in by mistake is refused.
  return strcmp(handle->magic, REGS_MAGIC) == 0 ? handle : NULL;
}

int RegsReserve(RegsStore *s, int32_t count) {
  if (count <= s->lineCapacity) return 1;
  if (count > REGS_MAX_LINES) return 0;
  int32_t capacity = s->lineCapacity;
  while (capacity < count) capacity += REGS_CAPACITY_STEP;
  char **grown = (char **)jMemAlloc((DWORD)(sizeof(char *) * (size_t)capacity));
  if (!grown) return 0;
  if (s->lineCount > 0) memcpy(grown, s->lines, sizeof(char *) * (size_t)s->lineCount);
  jMemFree(s->lines);
  s->lines = grown;
  s->lineCapacity = capacity;
  return 1;
}

int RegsInsertLine(RegsStore *s, int32_t index, const char *text) {
  if (!s || !text || index < 0 || index > s->lineCount) return 0;
  if (!RegsReserve(s, s->lineCount + 1)) return 0;
  char *line = CopyLine(text, strlen(text));
  if (!line) return 0;
  memmove(s->lines + index + 1, s->lines + index, sizeof(char *) * (size_t)(s->lineCount - index));
  s->lines[index] = line;
  ++s->lineCount;
  return 1;
}

int RegsInsertLines(RegsStore *s, int32_t index, const std::vector<std::string> &texts) {
  if (!s || index < 0 || index > s->lineCount) return 0;
  int32_t n = (int32_t)texts.size();
  if (n == 0) return 1;
  if ((long long)s->lineCount + n > REGS_MAX_LINES || !RegsReserve(s, s->lineCount + n)) return 0;
  std::vector<char *> copies;
  copies.reserve(texts.size());
  for (const std::string &t : texts) {
    char *line = CopyLine(t.c_str(), t.size());
    if (!line) {
      for (char *c : copies) jMemFree(c);
      return 0;
    }
    copies.push_back(line);
  }
  memmove(s->lines + index + n, s->lines + index, sizeof(char *) * (size_t)(s->lineCount - index));
  std::copy(copies.begin(), copies.end(), s->lines + index);
  s->lineCount += n;
  return 1;
}

int RegsRemoveLine(RegsStore *s, int32_t index) {
  if (!s || index < 0 || index >= s->lineCount) return 0;
  if (s->lines[index]) jMemFree(s->lines[index]);
  memmove(s->lines + index, s->lines + index + 1, sizeof(char *) * (size_t)(s->lineCount - index - 1));
  s->lines[--s->lineCount] = NULL;
  return 1;
}

int RegsClearLine(RegsStore *s, int32_t index) {
  if (!s || index < 0 || index >= s->lineCount) return 0;
  if (s->lines[index]) jMemFree(s->lines[index]);
  s->lines[index] = NULL;
  return 1;
}

int32_t RegsPackLines(RegsStore *s) {
  int32_t empty = 0;
  for (int32_t i = 0; i < s->lineCount; ++i) {
    if (!s->lines[i]) {
      ++empty;
    } else if (empty) {
      s->lines[i - empty] = s->lines[i];
      s->lines[i] = NULL;
    }
  }
  s->lineCount -= empty;
  return empty;
}

int RegsReplaceLine(RegsStore *s, int32_t index, const char *text) {
  if (!s || index < 0 || index >= s->lineCount) return 0;
  char *line = CopyLine(text, strlen(text));
  if (!line) return 0;
  jMemFree(s->lines[index]);
  s->lines[index] = line;
  return 1;
}

int RegsMoveBlock(RegsStore *s, int32_t first, int32_t last, int32_t target) {
  if (first < 0 || last < first || last >= s->lineCount || target < 0 || target > s->lineCount)
    return 0;
  if (target >= first && target <= last + 1) return 0;
  char **l = s->lines;
  if (target < first)
    std::rotate(l + target, l + first, l + last + 1);
  else
    std::rotate(l + first, l + last + 1, l + target);
  return 1;
}

void RegsEnterRoot(RegsStore *s) {
  s->openLine = -1;
  s->closeLine = s->lineCount;
  s->depth = 0;
  strcpy(s->currentDir, "\\");
}

RegsStore *RegsNewStore(void) {
  RegsStore *s = (RegsStore *)jMemAlloc(sizeof(RegsStore));
  if (!s) return NULL;
  strcpy(s->magic, REGS_MAGIC);
  s->lines = (char **)jMemAlloc(sizeof(char *) * REGS_CAPACITY_STEP);
  if (!s->lines) {
    jMemFree(s);
    return NULL;
  }
  s->lineCapacity = REGS_CAPACITY_STEP;
  RegsEnterRoot(s);
  return s;
}

extern "C" HREGS jRegsOpen(const char *name) {
  RegsStore *s = RegsNewStore();
  if (!s) return NULL;
  ResolvePath(name, s->filePath);
  s->mutex = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, REGISTRY_MUTEX_NAME);

  int ok = 1;
  {
    RegistryLock lock(s->mutex);
    HANDLE file = CreateFileA(s->filePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
      std::vector<unsigned char> data;
      bool read = NoThrow(false, [&] { return ReadWholeFile(file, &data); });
      CloseHandle(file);
      ok = read ? NoThrow(0, [&] { return LoadLines(s, data); }) : 1;
    }
  }
  RegsEnterRoot(s);
  if (!ok) {
    jRegsClose(s);
    return NULL;
  }
  return s;
}

extern "C" int jRegsClear(HREGS store) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s) return 0;
  for (int32_t i = 0; i < s->lineCount; ++i) {
    if (s->lines[i]) jMemFree(s->lines[i]);
    s->lines[i] = NULL;
  }
  s->lineCount = 0;
  RegsEnterRoot(s);
  return 1;
}

// Writes the lines to a fresh file in the same folder, every write checked,
// then moves it over the old file under the lock. On any failure the old
// file stays as it was and 0 is returned.
namespace {

int WriteBack(RegsStore *s, bool obscured) {

  std::string image;
  size_t total = 0;
  for (int32_t i = 0; i < s->lineCount; ++i) total += strlen(s->lines[i]) + 2;
  image.reserve(total);
  for (int32_t i = 0; i < s->lineCount; ++i) {
    image += s->lines[i];
    image += "\r\n";
  }
  if (obscured)
    for (char &c : image) c = (char)Swap((unsigned char)c);

  char folder[MAX_PATH], temp[MAX_PATH];
  jFilesSplitPath(s->filePath, folder, NULL);
  if (!folder[0]) strcpy(folder, ".");

  RegistryLock lock(s->mutex);
  if (!GetTempFileNameA(folder, "rgs", 0, temp)) return 0;
  HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileA(temp);
    return 0;
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < image.size()) {
    DWORD chunk = (DWORD)std::min<size_t>(image.size() - done, 1 << 20), wrote = 0;
    ok = WriteFile(file, image.data() + done, chunk, &wrote, NULL) && wrote == chunk;
    done += wrote;
  }
  ok = ok && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  if (ok) {
    ok = MoveFileExA(temp, s->filePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!ok) DeleteFileA(temp);
  return ok ? 1 : 0;
}

}  // namespace

extern "C" int jRegsFlushEx(HREGS store, int form) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s || !s->lines) return 0;
  return NoThrow(0, [&] { return WriteBack(s, form == REGS_FORM_OBSCURED); });
}

extern "C" int jRegsFlush(HREGS store) { return jRegsFlushEx(store, REGS_FORM_PLAIN); }

extern "C" int jRegsClose(HREGS store) {
  // The event log store belongs to Base until it is unloaded.
  if (!store || strcmp((const char *)store, REGS_EVENT_LOG_NAME) == 0) return 0;
  RegsStore *s = RegsResolveHandle(store);
  if (!s) return 0;
  if (s->lines) {
    for (int32_t i = 0; i < s->lineCount; ++i)
      if (s->lines[i]) jMemFree(s->lines[i]);
    jMemFree(s->lines);
  }
  if (s->mutex) CloseHandle(s->mutex);
  jMemFree(s);
  return 0;
}
