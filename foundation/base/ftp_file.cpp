// FTP file access: the platform's file calls over paths that may name a
// file on an FTP server. A remote file lives whole in a memory buffer: a
// file opened for reading is fetched lazily as the caller reads, a file
// opened for writing is collected and uploaded at close. Each remote
// handle holds its own internet session and connection.
#include "net_internal.h"
#include <algorithm>

namespace {

const DWORD kDefaultGrowth = 1000000;
const DWORD kUploadPiece = 1024;
const size_t kNameMax = 127;
const size_t kPathMax = 259;
const char kAgent[] = "BASE_DLL";

// Process-wide defaults, set before handles are opened; no lock.
char gDefaultUser[kNameMax + 1];
char gDefaultPassword[kNameMax + 1];
DWORD gGrowth = kDefaultGrowth;

struct FtpTarget {
  char user[kNameMax + 1];
  char password[kNameMax + 1];
  char host[kNameMax + 1];
  char path[kPathMax + 1];
};

bool IsFtpPath(const char *path) { return path && jStrCmpNI(path, "ftp:", 4) == 0; }

bool CopyPart(char *dst, size_t capacity, const char *src, size_t len) {
  if (len >= capacity) return false;
  memcpy(dst, src, len);
  dst[len] = '\0';
  return true;
}

// "ftp:" and two separators, then [user[:password]@]host/path. The user
// part ends at the first at sign, the host begins after the last one
// before the first slash.
bool ParseFtpPath(const char *path, FtpTarget *t) {
  char text[kPathMax + 1];
  size_t len = strlen(path);
  if (len > kPathMax || len < 6) return false;
  memcpy(text, path + 6, len - 6 + 1);
  for (char *p = text; *p; p = CharNextA(p))
    if (*p == '\\') *p = '/';
  const char *slash = strchr(text, '/');
  size_t hostEnd = slash ? (size_t)(slash - text) : strlen(text);
  // 0x40 ('@') can be the trail byte of a double-byte character.
  const char *firstAt = NULL, *lastAt = NULL, *colon = NULL;
  for (const char *p = text; p < text + hostEnd; p = CharNextA(p)) {
    if (*p == ':' && !firstAt && !colon) colon = p;
    if (*p == '@') {
      if (!firstAt) firstAt = p;
      lastAt = p;
    }
  }
  size_t hostStart = 0;
  if (firstAt) {
    const char *userEnd = colon ? colon : firstAt;
    if (!CopyPart(t->user, sizeof t->user, text, (size_t)(userEnd - text))) return false;
    if (colon) {
      if (!CopyPart(t->password, sizeof t->password, colon + 1, (size_t)(firstAt - colon - 1))) return false;
    } else {
      strcpy(t->password, gDefaultPassword);
    }
    hostStart = (size_t)(lastAt - text) + 1;
  } else {
    strcpy(t->user, gDefaultUser);
    strcpy(t->password, gDefaultPassword);
  }
  if (!CopyPart(t->host, sizeof t->host, text + hostStart, hostEnd - hostStart)) return false;
  const char *remote = slash ? slash + 1 : "";
  return CopyPart(t->path, sizeof t->path, remote, strlen(remote)) && t->host[0];
}

bool Usable(const FtpFile *file) { return file && file != FTP_INVALID_FILE; }

void CopyFindRecord(WIN32_FIND_DATAA *dst, const WIN32_FIND_DATAA &src) {
  memcpy(dst, &src, offsetof(WIN32_FIND_DATAA, cAlternateFileName) + sizeof src.cAlternateFileName);
}

// Closes the remote handles and frees the record and its buffer. The
// password of a record never outlives it: it is not kept at all.
void FreeRemote(FtpFile *file) {
  if (file->remote) CloseRemoteFile(file->remote);
  if (file->connection) InternetCloseHandle(file->connection);
  if (file->session) InternetCloseHandle(file->session);
  if (file->buffer) jMemFree(file->buffer);
  jMemFree(file);
}

// Reads from the open remote file until `want` bytes came or the file
// ended; false on a network error.
bool ReadRemote(HINTERNET remote, uint8_t *dst, DWORD want, DWORD *got) {
  *got = 0;
  while (*got < want) {
    DWORD n = 0;
    if (!InternetReadFile(remote, dst + *got, want - *got, &n)) return false;
    if (n == 0) break;
    *got += n;
  }
  return true;
}

// The remote file's whole content into the start of the record's buffer;
// the remote file is opened and closed here.
bool Preload(FtpFile *file, HINTERNET connection, uint32_t size) {
  RemoteFile remote(FtpOpenFileA(connection, file->remotePath, GENERIC_READ,
                                 FTP_TRANSFER_TYPE_BINARY | kFtpUncached, 0));
  if (!remote) return false;
  DWORD got = 0;
  if (!ReadRemote(remote.get(), file->buffer, size, &got) || got != size) return false;
  file->length = size;
  return true;
}

// The remote part of jFtpCreateFile. Reading needs the file and its size;
// writing follows the creation disposition: an existing file that is
// opened rather than replaced is fetched first and uploaded whole at close.
FtpFile *CreateRemote(FtpFile *file, const char *path, DWORD access, DWORD disposition) {
  FtpTarget t = {};
  InetHandle session, connection;
  if (!ParseFtpPath(path, &t) || !t.path[0] ||
      !OpenFtpConnection(kAgent, t.host, t.user, t.password, &session, &connection)) {
    SecureZeroMemory(&t, sizeof t);
    return NULL;
  }
  SecureZeroMemory(t.password, sizeof t.password);
  CopyTextField(file->remotePath, sizeof file->remotePath, t.path);
  bool exists = ListRemoteEntry(connection.get(), t.path, &file->entry);
  if (!exists) memset(&file->entry, 0, sizeof file->entry);
  uint64_t size = ListedSize(file->entry);
  bool reading = access == GENERIC_READ;
  bool keep = false;
  if (reading) {
    if (!exists || size > 0xFFFFFFF0u) return NULL;
    file->mode = FTP_MODE_READ;
    file->capacity = (uint32_t)size;
  } else {
    switch (disposition) {
      case CREATE_NEW:
        if (exists) return NULL;
        break;
      case CREATE_ALWAYS:
        break;
      case OPEN_ALWAYS:
        keep = exists;
        break;
      case OPEN_EXISTING:
        if (!exists) return NULL;
        keep = true;
        break;
      case TRUNCATE_EXISTING:
        if (!exists) return NULL;
        break;
      default:
        return NULL;
    }
    uint64_t capacity = (keep ? size : 0) + gGrowth;
    if (capacity > 0xFFFFFFF0u) return NULL;
    file->mode = FTP_MODE_WRITE;
    file->capacity = (uint32_t)capacity;
  }
  file->buffer = (uint8_t *)jMemAlloc(file->capacity ? file->capacity : 1);
  if (!file->buffer) return NULL;
  if (keep && !Preload(file, connection.get(), (uint32_t)size)) return NULL;
  file->remote = FtpOpenFileA(connection.get(), t.path, reading ? GENERIC_READ : GENERIC_WRITE,
                              FTP_TRANSFER_TYPE_BINARY | kFtpUncached, 0);
  if (!file->remote) return NULL;
  file->session = session.release();
  file->connection = connection.release();
  return file;
}

// Uploads the collected bytes in pieces; then checks that the server holds
// them all (a transfer the server aborted still takes the pieces).
bool UploadAtClose(FtpFile *file) {
  bool ok = true;
  for (uint32_t sent = 0; ok && sent < file->length;) {
    DWORD piece = std::min<DWORD>(kUploadPiece, file->length - sent), done = 0;
    ok = InternetWriteFile(file->remote, file->buffer + sent, piece, &done) && done == piece;
    sent += done;
  }
  ok = CloseRemoteFile(file->remote) && ok;
  file->remote = NULL;
  WIN32_FIND_DATAA entry;
  return ok && ListRemoteEntry((HINTERNET)file->connection, file->remotePath, &entry) &&
         ListedSize(entry) == file->length;
}

}  // namespace

extern "C" int jFtpInit(const char *user, const char *password, DWORD growthStep) {
  CopyTextField(gDefaultUser, sizeof gDefaultUser, user ? user : "");
  CopyTextField(gDefaultPassword, sizeof gDefaultPassword, password ? password : "");
  gGrowth = growthStep ? growthStep : kDefaultGrowth;
  return 1;
}

extern "C" int jFtpEnd(void) {
  SecureZeroMemory(gDefaultUser, sizeof gDefaultUser);
  SecureZeroMemory(gDefaultPassword, sizeof gDefaultPassword);
  gGrowth = kDefaultGrowth;
  return 1;
}

extern "C" FtpFile *jFtpCreateFile(const char *path, DWORD access, DWORD share, SECURITY_ATTRIBUTES *security,
                                   DWORD disposition, DWORD flags, HANDLE templateFile) {
  if (!path) return FTP_INVALID_FILE;
  FtpFile *file = (FtpFile *)jMemAlloc(sizeof(FtpFile));
  if (!file) return FTP_INVALID_FILE;
  if (!IsFtpPath(path)) {
    file->local = CreateFileA(path, access, share, security, disposition, flags, templateFile);
    if (file->local != INVALID_HANDLE_VALUE) return file;
    DWORD error = GetLastError();
    jMemFree(file);
    SetLastError(error);
    return FTP_INVALID_FILE;
  }
  if (NoThrow<FtpFile *>(NULL, [&] { return CreateRemote(file, path, access, disposition); })) return file;
  FreeRemote(file);
  return FTP_INVALID_FILE;
}

extern "C" int jFtpReadFile(FtpFile *file, void *buffer, DWORD count, DWORD *read, OVERLAPPED *overlapped) {
  if (!Usable(file)) return 0;
  if (file->mode == FTP_MODE_LOCAL) return ReadFile(file->local, buffer, count, read, overlapped);
  if (read) *read = 0;
  if (!buffer && count) return 0;
  uint64_t end = (uint64_t)file->position + count;
  if (file->mode == FTP_MODE_READ && end > file->length && file->length < file->capacity) {
    DWORD want = (DWORD)std::min<uint64_t>(end - file->length, file->capacity - file->length), got = 0;
    bool ok = ReadRemote((HINTERNET)file->remote, file->buffer + file->length, want, &got);
    file->length += got;
    // The listed size says how much must come: a file that ends early was cut.
    if (!ok || got < want) return 0;
  }
  DWORD available = file->position < file->length ? std::min<DWORD>(count, file->length - file->position) : 0;
  if (available) memcpy(buffer, file->buffer + file->position, available);
  file->position += available;
  if (read) *read = available;
  return 1;
}

extern "C" int jFtpWriteFile(FtpFile *file, const void *data, DWORD count, DWORD *written, OVERLAPPED *overlapped) {
  if (!Usable(file)) return 0;
  if (file->mode == FTP_MODE_LOCAL) return WriteFile(file->local, data, count, written, overlapped);
  if (written) *written = 0;
  if (file->mode != FTP_MODE_WRITE || (!data && count)) return 0;
  uint64_t end = (uint64_t)file->position + count;
  if (end > 0xFFFFFFF0u) return 0;
  if (end > file->capacity) {
    uint64_t need = end - file->capacity;
    uint64_t grown = file->capacity + (need >= (uint64_t)gGrowth - 2 ? need + gGrowth : gGrowth);
    if (grown > 0xFFFFFFF0u) grown = end;
    uint8_t *larger = (uint8_t *)jMemAlloc((DWORD)grown);
    if (!larger) return 0;
    memcpy(larger, file->buffer, file->length);
    jMemFree(file->buffer);
    file->buffer = larger;
    file->capacity = (uint32_t)grown;
  }
  // Bytes skipped by a seek past the end read as zeros (the buffer is zero-filled).
  if (count) memcpy(file->buffer + file->position, data, count);
  file->position = (uint32_t)end;
  file->length = std::max(file->length, file->position);
  if (written) *written = count;
  return 1;
}

extern "C" DWORD jFtpSetFilePointer(FtpFile *file, LONG distance, LONG *high, DWORD method) {
  if (!Usable(file)) return 0;
  if (file->mode == FTP_MODE_LOCAL) return SetFilePointer(file->local, distance, high, method);
  int64_t base = method == FILE_BEGIN ? 0 : method == FILE_CURRENT ? (int64_t)file->position
                                                                   : (int64_t)file->entry.nFileSizeLow;
  int64_t position = base + distance;
  if (position < 0 || position > 0xFFFFFFF0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  file->position = (uint32_t)position;
  return file->position;
}

extern "C" DWORD jFtpGetFileSize(FtpFile *file, DWORD *high) {
  if (!Usable(file)) return 0;
  if (file->mode == FTP_MODE_LOCAL) return GetFileSize(file->local, high);
  if (high) *high = file->entry.nFileSizeHigh;
  return file->entry.nFileSizeLow;
}

extern "C" int jFtpGetFileTime(FtpFile *file, FILETIME *creation, FILETIME *access, FILETIME *write) {
  if (!Usable(file)) return 0;
  if (file->mode == FTP_MODE_LOCAL) return GetFileTime(file->local, creation, access, write);
  if (creation) *creation = file->entry.ftCreationTime;
  if (access) *access = file->entry.ftLastAccessTime;
  if (write) *write = file->entry.ftLastWriteTime;
  return 1;
}

extern "C" int jFtpCloseHandle(FtpFile *file) {
  if (!Usable(file)) return 0;
  if (file->mode == FTP_MODE_LOCAL) {
    CloseHandle(file->local);
    jMemFree(file);
    return 1;
  }
  int result = 1;
  if (file->mode == FTP_MODE_WRITE) {
    if (!UploadAtClose(file)) result = 0;
  }
  FreeRemote(file);
  return result;
}

extern "C" FtpFile *jFtpFindFirstFile(const char *pattern, WIN32_FIND_DATAA *data) {
  if (!pattern || !data) return FTP_INVALID_FILE;
  FtpFile *search = (FtpFile *)jMemAlloc(sizeof(FtpFile));
  if (!search) return FTP_INVALID_FILE;
  if (!IsFtpPath(pattern)) {
    search->local = FindFirstFileA(pattern, data);
    if (search->local != INVALID_HANDLE_VALUE) return search;
    DWORD error = GetLastError();
    jMemFree(search);
    SetLastError(error);
    return FTP_INVALID_FILE;
  }
  FtpTarget t = {};
  InetHandle session, connection;
  bool parsed = ParseFtpPath(pattern, &t);
  bool connected = parsed && OpenFtpConnection(kAgent, t.host, t.user, t.password, &session, &connection);
  SecureZeroMemory(t.password, sizeof t.password);
  if (connected) {
    search->mode = FTP_MODE_READ;
    search->session = session.release();
    search->connection = connection.release();
    WIN32_FIND_DATAA entry;
    search->remote = FtpFindFirstFileA((HINTERNET)search->connection, t.path[0] ? t.path : NULL, &entry,
                                       kFtpUncached, 0);
    bool found = search->remote != NULL;
    while (found && !IsPlainFileName(entry.cFileName))
      found = InternetFindNextFileA((HINTERNET)search->remote, &entry);
    if (found) {
      CopyFindRecord(data, entry);
      return search;
    }
  }
  FreeRemote(search);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FTP_INVALID_FILE;
}

extern "C" int jFtpFindNextFile(FtpFile *search, WIN32_FIND_DATAA *data) {
  if (!Usable(search) || !data) return 0;
  if (search->mode == FTP_MODE_LOCAL) return FindNextFileA(search->local, data);
  WIN32_FIND_DATAA entry;
  do {
    if (!InternetFindNextFileA((HINTERNET)search->remote, &entry)) return 0;
  } while (!IsPlainFileName(entry.cFileName));
  CopyFindRecord(data, entry);
  return 1;
}

extern "C" int jFtpFindClose(FtpFile *search) {
  if (!Usable(search)) return 0;
  if (search->mode == FTP_MODE_LOCAL) {
    BOOL ok = FindClose(search->local);
    jMemFree(search);
    return ok;
  }
  FreeRemote(search);
  return 1;
}
