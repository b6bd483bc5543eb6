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
#include "replacing_file.h"
#include "scoped_handle.h"
#include "settings_store.h"

RegsStore *gEventLogStore = NULL;

namespace {

const uint64_t kFnvStart = 0xCBF29CE484222325ull;
const uint64_t kFnvPrime = 0x100000001B3ull;

uint64_t Fnv1a(uint64_t h, const char *bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ (unsigned char)bytes[i]) * kFnvPrime;
  return h;
}

inline unsigned char Swap(unsigned char b) { return (unsigned char)((b << 4) | (b >> 4)); }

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

// The file of a store name: "" or NULL is BASE.rgs beside Base, "@name" is
// name.rgs beside Base (a plain name only: it may not lead out of Base's
// folder), anything else a path. False for a refused name or a path that
// does not fit.
bool ResolvePath(const char *name, char *path) {
  char buf[MAX_PATH * 2];
  if (!name || !*name) {
    snprintf(buf, sizeof buf, "%s\\BASE.rgs", gBaseFolder);
  } else if (name[0] == '@') {
    if (!IsPlainFileName(name + 1)) return false;
    snprintf(buf, sizeof buf, "%s\\%s.rgs", gBaseFolder, name + 1);
  } else {
    snprintf(buf, sizeof buf, "%s", name);
  }
  return CopyTextField(path, MAX_PATH, buf) != 0;
}

// A file's bytes in one large block, with a NUL after the last byte.
struct FileBytes {
  char *data = NULL;
  size_t size = 0;   // bytes read
  size_t block = 0;  // bytes of the block
};

// Reads the whole file; data stays NULL for an empty file.
bool ReadWholeFile(HANDLE file, FileBytes *bytes) {
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file, &length) || length.QuadPart < 0 || length.QuadPart >= (LONGLONG)0x7FFFFFFF)
    return false;
  size_t capacity = (size_t)length.QuadPart, used = 0;
  if (capacity == 0) return true;
  char *data = (char *)RegsTakeBlock(capacity + 1, &bytes->block);
  if (!data) return false;
  while (used < capacity) {
    DWORD got = 0, want = (DWORD)std::min<size_t>(capacity - used, 1 << 24);
    if (!ReadFile(file, data + used, want, &got, NULL)) {
      RegsGiveBlock(data, bytes->block);
      return false;
    }
    if (got == 0) break;  // the file became shorter
    used += got;
  }
  data[used] = '\0';
  bytes->data = data;
  bytes->size = used;
  return true;
}

// The form is told by the first line end: plain lines end in 0D 0A, obscured
// ones in D0 A0. A file without either falls back to its first byte.
bool IsObscured(const unsigned char *data, size_t size) {
  for (size_t i = 0; i + 1 < size; ++i) {
    if (data[i] == 0x0D && data[i + 1] == 0x0A) return false;
    if (data[i] == 0xD0 && data[i + 1] == 0xA0) return true;
  }
  return size > 0 && data[0] != '<';
}

inline bool EndsLine(char c) { return c == '\r' || c == '\n' || c == 0; }

// Splits the file's bytes into lines in place: CR, LF and NUL end a line,
// empty lines are dropped, long lines are kept whole. The block becomes the
// store's; 0 (block given back) when the lines do not fit the store.
int LoadLines(RegsStore *s, const FileBytes &bytes) {
  char *data = bytes.data;
  size_t size = bytes.size;
  if (IsObscured((const unsigned char *)data, size))
    for (size_t i = 0; i < size; ++i) data[i] = (char)Swap((unsigned char)data[i]);
  // A line starts at every byte that is no line end and follows one (or
  // the start); counted without branches, so the loop runs wide.
  size_t count = 0;
  bool after = true;
  for (size_t i = 0; i < size; ++i) {
    bool text = !EndsLine(data[i]);
    count += text & after;
    after = !text;
  }
  if (count > REGS_MAX_LINES || !RegsReserve(s, (int32_t)count)) {
    RegsGiveBlock(data, bytes.block);
    return 0;
  }
  s->fileLines = data;
  s->fileLinesSize = bytes.block;
  char **out = s->lines + s->lineCount;
  for (size_t i = 0; i < size;) {
    if (EndsLine(data[i])) {
      data[i++] = '\0';
      continue;
    }
    *out++ = data + i;
    while (i < size && !EndsLine(data[i])) ++i;
  }
  s->lineCount += (int32_t)count;
  return 1;
}

bool InFileLines(const RegsStore *s, const char *line) {
  return s->fileLines && line >= s->fileLines && line < s->fileLines + s->fileLinesSize;
}

// Frees every line and the file block.
void FreeLines(RegsStore *s) {
  for (int32_t i = 0; i < s->lineCount; ++i) {
    RegsFreeLine(s, s->lines[i]);
    s->lines[i] = NULL;
  }
  s->lineCount = 0;
  RegsGiveBlock(s->fileLines, s->fileLinesSize);
  s->fileLines = NULL;
  s->fileLinesSize = 0;
}

}  // namespace

// A line made after open is a small block of the process heap: lines stay
// inside the store, so they are not counted with the suite's blocks.
char *RegsNewLine(const char *text, size_t len) {
  char *line = (char *)HeapAlloc(GetProcessHeap(), 0, len + 1);
  if (!line) return NULL;
  memcpy(line, text, len);
  line[len] = '\0';
  return line;
}

void RegsFreeLine(RegsStore *s, char *line) {
  if (line && !InFileLines(s, line)) HeapFree(GetProcessHeap(), 0, line);
}

RegsStore *RegsResolveHandle(HREGS handle) {
  if (!handle) return NULL;
  // A store begins with "REGS\0", so this comparison stops inside its magic.
  if (strcmp((const char *)handle, REGS_EVENT_LOG_NAME) == 0) return gEventLogStore;
  // Anything else must be a store: another record handed in by mistake is refused.
  return IsSettingsStoreHandle(handle) && handle->magic[4] == '\0' ? handle : NULL;
}

int RegsReserve(RegsStore *s, int32_t count) {
  if (count <= s->lineCapacity) return 1;
  if (count > REGS_MAX_LINES) return 0;
  int32_t capacity = s->lineCapacity;
  while (capacity < count) capacity += REGS_CAPACITY_STEP;
  size_t granted = 0;
  char **grown = (char **)RegsTakeBlock(sizeof(char *) * (size_t)capacity, &granted);
  if (!grown) return 0;
  if (s->lineCount > 0) memcpy(grown, s->lines, sizeof(char *) * (size_t)s->lineCount);
  RegsGiveBlock(s->lines, s->linesBlockSize);
  s->lines = grown;
  s->linesBlockSize = granted;
  s->lineCapacity = capacity;
  return 1;
}

int RegsInsertLine(RegsStore *s, int32_t index, const char *text) {
  if (!s || !text || index < 0 || index > s->lineCount) return 0;
  if (!RegsReserve(s, s->lineCount + 1)) return 0;
  char *line = RegsNewLine(text, strlen(text));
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
    char *line = RegsNewLine(t.c_str(), t.size());
    if (!line) {
      for (char *c : copies) RegsFreeLine(s, c);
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
  RegsFreeLine(s, s->lines[index]);
  memmove(s->lines + index, s->lines + index + 1, sizeof(char *) * (size_t)(s->lineCount - index - 1));
  s->lines[--s->lineCount] = NULL;
  return 1;
}

int RegsClearLine(RegsStore *s, int32_t index) {
  if (!s || index < 0 || index >= s->lineCount) return 0;
  RegsFreeLine(s, s->lines[index]);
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
  char *line = RegsNewLine(text, strlen(text));
  if (!line) return 0;
  RegsFreeLine(s, s->lines[index]);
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
  s->lines = (char **)RegsTakeBlock(sizeof(char *) * REGS_CAPACITY_STEP, &s->linesBlockSize);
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
  if (!ResolvePath(name, s->filePath)) {
    jRegsClose(s);
    return NULL;
  }
  // The module's own handle of the mutex: no open and close per store.
  s->mutex = gRegistryMutex;

  // A missing file is an empty store; a file that cannot be read whole
  // fails the open, so that a write-back never replaces it with less.
  int ok = 1;
  {
    RegistryLock lock(s->mutex);
    ScopedFile file(CreateFileA(s->filePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, NULL));
    if (file) {
      FileBytes bytes;
      ok = ReadWholeFile(file.get(), &bytes) ? 1 : 0;
      if (ok) {
        s->fileKnown = GetFileTime(file.get(), NULL, NULL, &s->fileWrite) ? 1 : 0;
        s->fileSize = bytes.size;
        s->fileHash = Fnv1a(kFnvStart, bytes.data, bytes.size);
      }
      if (ok && bytes.data) ok = LoadLines(s, bytes);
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
  FreeLines(s);
  RegsEnterRoot(s);
  return 1;
}

namespace {

// The size and hash of the bytes a write-back would write.
void OutputHash(RegsStore *s, bool obscured, uint64_t *total, uint64_t *hash) {
  uint64_t n = 0, h = kFnvStart;
  auto add = [&](const char *text, size_t length) {
    for (size_t k = 0; k < length; ++k) {
      const unsigned char c = obscured ? Swap((unsigned char)text[k]) : (unsigned char)text[k];
      h = (h ^ c) * kFnvPrime;
    }
    n += length;
  };
  for (int32_t i = 0; i < s->lineCount; ++i) {
    add(s->lines[i], strlen(s->lines[i]));
    add("\r\n", 2);
  }
  *total = n;
  *hash = h;
}

// True when the file holds exactly the bytes a write-back would give it,
// so that rewriting it would change nothing: the file as this store last
// saw it (same size and write time) with the same hash, or, when that
// cannot tell, the file's bytes compared.
bool FileHoldsLines(RegsStore *s, bool obscured) {
  uint64_t total = 0, hash = 0;
  OutputHash(s, obscured, &total, &hash);
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExA(s->filePath, GetFileExInfoStandard, &info)) return false;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  const uint64_t size = ((uint64_t)info.nFileSizeHigh << 32) | info.nFileSizeLow;
  if (size != total) return false;
  if (s->fileKnown && size == s->fileSize && CompareFileTime(&info.ftLastWriteTime, &s->fileWrite) == 0)
    return hash == s->fileHash;
  ScopedFile file(CreateFileA(s->filePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL));
  FileBytes bytes;
  if (!file || !ReadWholeFile(file.get(), &bytes)) return false;
  bool same = bytes.size == total;
  size_t at = 0;
  auto match = [&](const char *text, size_t n) {
    for (size_t k = 0; same && k < n; ++k, ++at)
      same = (unsigned char)bytes.data[at] == (obscured ? Swap((unsigned char)text[k]) : (unsigned char)text[k]);
  };
  for (int32_t i = 0; same && i < s->lineCount; ++i) {
    match(s->lines[i], strlen(s->lines[i]));
    match("\r\n", 2);
  }
  if (bytes.data) RegsGiveBlock(bytes.data, bytes.block);
  return same;
}

// Writes the lines, each followed by CR LF (in the obscured form every
// byte's halves exchanged), through one large buffer to a temporary file
// beside the store's file, every write checked, then moves it over the old
// file, all under the lock. A file that already holds those bytes is left
// alone (a list save rewrites a thousand unchanged files). On any failure
// the old file stays as it was and 0 is returned.
int WriteBack(RegsStore *s, bool obscured) {
  RegistryLock lock(s->mutex);
  if (FileHoldsLines(s, obscured)) return 1;
  size_t granted = 0;
  char *buffer = (char *)RegsTakeBlock(1 << 20, &granted);
  if (!buffer) return 0;
  bool ok;
  {
    ReplacingFile file;
    ok = file.Open(s->filePath);
    size_t used = 0;
    auto put = [&](const char *bytes, size_t n) {
      while (ok && n > 0) {
        if (used == granted) {
          ok = file.Write(buffer, used);
          used = 0;
        }
        size_t part = std::min(n, granted - used);
        memcpy(buffer + used, bytes, part);
        if (obscured)
          for (size_t k = used; k < used + part; ++k) buffer[k] = (char)Swap((unsigned char)buffer[k]);
        used += part;
        bytes += part;
        n -= part;
      }
    };
    for (int32_t i = 0; ok && i < s->lineCount; ++i) {
      put(s->lines[i], strlen(s->lines[i]));
      put("\r\n", 2);
    }
    ok = ok && (used == 0 || file.Write(buffer, used)) && file.Commit();
    WIN32_FILE_ATTRIBUTE_DATA info;
    s->fileKnown = ok && GetFileAttributesExA(s->filePath, GetFileExInfoStandard, &info) ? 1 : 0;
    if (s->fileKnown) {
      s->fileWrite = info.ftLastWriteTime;
      OutputHash(s, obscured, &s->fileSize, &s->fileHash);
    }
  }
  RegsGiveBlock(buffer, granted);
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
    FreeLines(s);
    RegsGiveBlock(s->lines, s->linesBlockSize);
  }
  jMemFree(s);
  return 0;
}
