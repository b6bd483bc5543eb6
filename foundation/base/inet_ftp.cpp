// FTP sessions to one folder of a server, and whole-file transfers under a
// progress dialog. A transfer never leaves a half file in place of a whole
// one: a download lands in a temporary file beside the local path (named
// after it) and is moved over it only complete; an upload goes to a
// temporary remote name and is renamed once the server holds every byte.
#include "net_internal.h"
#include "replacing_file.h"
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>

INTERNET_PORT CutHostPort(char *host, INTERNET_PORT defaultPort) {
  char *colon = strrchr(host, ':');
  if (!colon || !colon[1] || strspn(colon + 1, "0123456789") != strlen(colon + 1)) return defaultPort;
  long port = strtol(colon + 1, NULL, 10);
  if (port < 1 || port > 65535) return defaultPort;
  *colon = '\0';
  return (INTERNET_PORT)port;
}

bool OpenFtpConnection(const char *agent, const char *host, const char *user, const char *password,
                       InetHandle *session, InetHandle *connection) {
  char name[260];
  CopyTextField(name, sizeof name, host);
  INTERNET_PORT port = CutHostPort(name, INTERNET_DEFAULT_FTP_PORT);
  session->reset(InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, NULL, NULL, 0));
  if (!*session) return false;
  connection->reset(InternetConnectA(session->get(), name, port, user && user[0] ? user : NULL,
                                     password && password[0] ? password : NULL, INTERNET_SERVICE_FTP, 0, 0));
  if (!*connection) {
    session->reset();
    return false;
  }
  return true;
}

bool ListRemoteEntry(HINTERNET connection, const char *name, WIN32_FIND_DATAA *entry) {
  InetHandle find(FtpFindFirstFileA(connection, name, entry, kFtpUncached, 0));
  return (bool)find;
}

BOOL WINAPI CloseRemoteFile(HINTERNET remote) {
  char copy[MAX_PATH] = "";
  DWORD size = sizeof copy;
  if (!InternetQueryOptionA(remote, INTERNET_OPTION_DATAFILE_NAME, copy, &size)) copy[0] = '\0';
  BOOL closed = InternetCloseHandle(remote);
  if (copy[0]) DeleteFileA(copy);
  return closed;
}

namespace {

const DWORD kBlock = 2048;
const char kAgent[] = "FTPservice";

// The progress operations that are set; a transfer without them runs
// silently and cannot be cancelled.
class Progress {
 public:
  Progress(FtpSession *s, HWND owner) : s_(s) {
    if (s_->progressStart) s_->progress = s_->progressStart(owner);
  }
  ~Progress() {
    if (s_->progressEnd) s_->progressEnd(s_->progress);
    s_->progress = NULL;
  }
  void Set(int position, const char *text) {
    if (s_->progressSet) s_->progressSet(s_->progress, position, text);
  }
  bool Cancelled() { return s_->progressPeek && s_->progressPeek(s_->progress) != 1; }

  // The transfer loop of both directions: blocks of up to 2,048 bytes from
  // `read` to `write` until `size` bytes went, a peek before each block.
  // True only when exactly `size` bytes went and nothing failed: a source
  // that ends early (a dropped connection) is a failure.
  template <class Read, class Write>
  bool Copy(const char *format, const char *name, uint64_t size, Read read, Write write) {
    char block[kBlock];
    uint64_t done = 0;
    for (;;) {
      if (Cancelled()) return false;
      Percent(format, done, size, name);
      if (done >= size) break;
      DWORD got = 0;
      if (!read(block, kBlock, &got)) return false;
      if (got == 0) break;
      if (!write(block, got)) return false;
      done += got;
    }
    return done == size;
  }

  // Shows "<format> percent, name" whenever the percentage enters another
  // step of 5 %.
  void Percent(const char *format, uint64_t done, uint64_t size, const char *name) {
    int percent = size ? (int)(100.0 * (double)done / (double)size) : 100;
    if (percent / 5 == shown_ / 5) return;
    char text[600];
    snprintf(text, sizeof text, jRegsLangConv(gBaseLangTable, format), percent, name);
    Set(percent, text);
    shown_ = percent;
  }

 private:
  FtpSession *s_;
  int shown_ = 0;
};

const char kConnecting[] = "接続中...";
const char kSaving[] = "保存中...";
const char kDownloading[] = "ﾀﾞｳﾝﾛｰﾄﾞ中  %d%%  [%s]";
const char kUploading[] = "ｱｯﾌﾟﾛｰﾄﾞ中  %d%%  [%s]";

bool Usable(const FtpSession *s) { return s && s->connection; }

// Listed last-write time, read as local time, as the file's own time.
FILETIME ListedTimeAsLocal(const FILETIME &listed) {
  FILETIME result = listed;
  LocalFileTimeToFileTime(&listed, &result);
  return result;
}

// A remote name beside `name` that is not taken yet.
bool RemoteTempName(HINTERNET connection, const char *name, char *temp, size_t capacity) {
  for (int i = 0; i < 100; ++i) {
    if ((size_t)snprintf(temp, capacity, "%s.~%d", name, i) >= capacity) return false;
    WIN32_FIND_DATAA entry;
    if (!ListRemoteEntry(connection, temp, &entry)) return true;
  }
  return false;
}

int Download(FtpSession *s, HWND owner, const char *localPath, const char *remoteName) {
  WIN32_FIND_DATAA entry;
  if (!ListRemoteEntry((HINTERNET)s->connection, remoteName, &entry)) return 0;
  uint64_t size = ListedSize(entry);
  Progress progress(s, owner);
  progress.Set(0, jRegsLangConv(gBaseLangTable, kConnecting));
  ReplacingFile local;
  bool ok = local.Open(localPath);
  RemoteFile remote;
  if (ok) {
    remote.reset(FtpOpenFileA((HINTERNET)s->connection, remoteName, GENERIC_READ,
                              FTP_TRANSFER_TYPE_BINARY | kFtpUncached, 0));
    ok = (bool)remote;
  }
  ok = ok && progress.Copy(
                kDownloading, remoteName, size,
                [&](char *block, DWORD n, DWORD *got) { return InternetReadFile(remote.get(), block, n, got) != 0; },
                [&](const char *block, DWORD n) { return local.Write(block, n); });
  progress.Set(100, jRegsLangConv(gBaseLangTable, kSaving));
  remote.reset();
  if (ok) {
    FILETIME time = ListedTimeAsLocal(entry.ftLastWriteTime);
    ok = SetFileTime(local.handle(), NULL, NULL, &time) != 0;
  }
  return ok && local.Commit() ? 1 : 0;
}

// A server that dropped the session during an upload is asked once more,
// over a connection of its own, to delete the partial temporary file.
void DeleteOverNewConnection(const FtpSession *s, const char *remoteName) {
  InetHandle session, connection;
  if (OpenFtpConnection(kAgent, s->host, s->user, s->password, &session, &connection) &&
      (!s->folder[0] || FtpSetCurrentDirectoryA(connection.get(), s->folder)))
    FtpDeleteFileA(connection.get(), remoteName);
}

int Upload(FtpSession *s, HWND owner, const char *localPath, const char *remoteName) {
  HINTERNET connection = (HINTERNET)s->connection;
  Progress progress(s, owner);
  progress.Set(0, jRegsLangConv(gBaseLangTable, kConnecting));
  ScopedFile local(CreateFileA(localPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL));
  if (!local) return 0;
  LARGE_INTEGER size64 = {};
  char temp[MAX_PATH + 16];
  bool ok = GetFileSizeEx(local.get(), &size64) && RemoteTempName(connection, remoteName, temp, sizeof temp);
  uint64_t size = (uint64_t)size64.QuadPart;
  InetHandle remote;
  if (ok) {
    remote.reset(FtpOpenFileA(connection, temp, GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 0));
    ok = (bool)remote;
  }
  bool created = ok;
  ok = ok && progress.Copy(
                kUploading, remoteName, size,
                [&](char *block, DWORD n, DWORD *got) { return ReadFile(local.get(), block, n, got, NULL) != 0; },
                [&](const char *block, DWORD n) {
                  DWORD written = 0;
                  return InternetWriteFile(remote.get(), block, n, &written) && written == n;
                });
  progress.Set(100, jRegsLangConv(gBaseLangTable, kSaving));
  if (remote) ok = InternetCloseHandle(remote.release()) && ok;
  local.reset();
  // The server may have cut the transfer after taking every piece.
  WIN32_FIND_DATAA entry;
  ok = ok && ListRemoteEntry(connection, temp, &entry) && ListedSize(entry) == size;
  if (ok && !FtpRenameFileA(connection, temp, remoteName)) {
    // Servers that do not rename over an existing file.
    ok = FtpDeleteFileA(connection, remoteName) && FtpRenameFileA(connection, temp, remoteName);
  }
  if (!ok && created && !FtpDeleteFileA(connection, temp)) DeleteOverNewConnection(s, temp);
  return ok ? 1 : 0;
}

}  // namespace

extern "C" FtpSession *jInetFtpOpen(const char *location, const char *user, const char *password) {
  if (!location || !user || !password) return NULL;
  FtpSession *s = (FtpSession *)jMemAlloc(sizeof(FtpSession));
  if (!s) return NULL;
  const char *slash = strchr(location, '/');
  size_t hostLength = slash ? (size_t)(slash - location) : strlen(location);
  CopyTextPart(s->host, sizeof s->host, location, hostLength);
  if (slash) CopyTextField(s->folder, sizeof s->folder, slash + 1);
  size_t folderLength = strlen(s->folder);
  if (folderLength && s->folder[folderLength - 1] == '/') s->folder[folderLength - 1] = '\0';
  CopyTextField(s->user, sizeof s->user, user);
  CopyTextField(s->password, sizeof s->password, password);
  InetHandle session, connection;
  // A folder that cannot be selected fails the open: transfers would land
  // in the login folder.
  if (NoThrow(false, [&] { return OpenFtpConnection(kAgent, s->host, s->user, s->password, &session, &connection); }) &&
      (!s->folder[0] || FtpSetCurrentDirectoryA(connection.get(), s->folder))) {
    s->internet = session.release();
    s->connection = connection.release();
    s->progressStart = jProgressStart;
    s->progressEnd = jProgressEnd;
    s->progressStatus = jProgressStatus;
    s->progressSet = jProgressSet;
    s->progressPeek = jProgressPeek;
    return s;
  }
  SecureZeroMemory(s, sizeof *s);
  jMemFree(s);
  return NULL;
}

extern "C" int jInetFtpClose(FtpSession *session) {
  if (!session) return 0;
  if (session->connection) InternetCloseHandle((HINTERNET)session->connection);
  if (session->internet) InternetCloseHandle((HINTERNET)session->internet);
  SecureZeroMemory(session, sizeof *session);
  jMemFree(session);
  return 1;
}

extern "C" int jInetFtpGetFile(FtpSession *session, const char *localPath, const char *remoteName) {
  if (!Usable(session) || !localPath || !remoteName) return 0;
  return FtpGetFileA((HINTERNET)session->connection, remoteName, localPath, FALSE, FILE_ATTRIBUTE_ARCHIVE,
                     FTP_TRANSFER_TYPE_BINARY, 0);
}

extern "C" int jInetFtpPutFile(FtpSession *session, const char *localPath, const char *remoteName) {
  if (!Usable(session) || !localPath || !remoteName) return 0;
  return FtpPutFileA((HINTERNET)session->connection, localPath, remoteName, FTP_TRANSFER_TYPE_BINARY, 0);
}

extern "C" int jInetFtpFileDownload(FtpSession *session, HWND owner, const char *localPath, const char *remoteName) {
  if (!Usable(session) || !localPath || !remoteName) return 0;
  return NoThrow(0, [&] { return Download(session, owner, localPath, remoteName); });
}

extern "C" int jInetFtpFileUpload(FtpSession *session, HWND owner, const char *localPath, const char *remoteName) {
  if (!Usable(session) || !localPath || !remoteName) return 0;
  return NoThrow(0, [&] { return Upload(session, owner, localPath, remoteName); });
}
