// The cloud folders: remote folder changes, listings, tree uploads,
// downloads and deletions over Base's FTP sessions. Names of a listing
// become paths only when they are plain names, and a download never writes
// outside the folder it fills.
#include "cloud_folders.h"

#include <windows.h>
#include <wininet.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app_context.h"
#include "app_helpers.h"
#include "base.h"
#include "no_throw.h"
#include "text_field.h"

namespace {

// An FTP session of the account, closed when it goes.
class Session {
 public:
  explicit Session(const FtpConnectInfo *ftp) : s_(jInetFtpOpen(ftp->host, ftp->account, ftp->phrase)) {}
  ~Session() { jInetFtpClose(s_); }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;
  FtpSession *get() const { return s_; }
  HINTERNET connection() const { return s_ ? (HINTERNET)s_->connection : NULL; }
  explicit operator bool() const { return s_ != NULL; }

 private:
  FtpSession *s_;
};

// Tested by the exported functions before they open a session: a null record or one with an empty
// host is refused.
bool Usable(const FtpConnectInfo *ftp) { return ftp && ftp->host[0]; }

// Names are appended straight to the result, so it has to end in "/": "/set" becomes "/set/",
// "/set/" stays as it is, and an empty folder becomes "/".
std::string WithSlash(const char *folder) {
  std::string f = folder;
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

// The index of the last "/" before the final character, or npos; trail
// bytes of double-byte characters are skipped.
size_t LastSlashBeforeEnd(const std::string &path) {
  // For "/a/b/" this gives 2, and cutting the path to 3 characters leaves the parent "/a/". For
  // "/" the loop never runs and npos tells the caller there is no parent.
  size_t found = std::string::npos;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    if (IsDBCSLeadByte((BYTE)path[i]) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (path[i] == '/') found = i;
  }
  return found;
}

// A given buffer must hold CLOUD_PATH_SIZE bytes. The size test leaves room for the terminator,
// which the + 1 copies along. With a null buffer only the length is tested.
bool Store(char *current, const std::string &path) {
  if (path.size() >= CLOUD_PATH_SIZE) return false;
  if (current) memcpy(current, path.c_str(), path.size() + 1);
  return true;
}

// Creates and enters one folder below *path, which must be empty or end in "/". The length is
// tested before the server is touched, and *path changes only once the server has moved, so a
// failure leaves it as it was.
bool ChangeRelative(HINTERNET c, std::string *path, const std::string &name) {
  std::string next = *path + name + "/";
  if (next.size() >= CLOUD_PATH_SIZE) return false;
  // The result is ignored on purpose: whether the folder is there is decided by the change into it
  // on the next line.
  FtpCreateDirectoryA(c, next.c_str());  // may exist already
  if (!FtpSetCurrentDirectoryA(c, next.c_str())) return false;
  *path = next;
  return true;
}

// Moves the server's current folder and keeps the caller's text copy of it in step. The copy is
// written last, so after a failure it still holds the old path, even if an absolute target had
// already moved the server part of the way.
int ChangeDir(HINTERNET c, char *current, const char *target) {
  if (strcmp(target, ".") == 0) return 1;
  if (strcmp(target, "..") == 0) {
    std::string path;
    // The caller's copy is preferred for "..", as it saves asking the server. Without one, the
    // server's own answer is brought to the same form with a "/" at the end.
    if (current) {
      path = current;
    } else {
      char now[CLOUD_PATH_SIZE * 2] = "";
      DWORD size = sizeof now;
      if (!FtpGetCurrentDirectoryA(c, now, &size)) return 0;
      path = WithSlash(now);
    }
    size_t slash = LastSlashBeforeEnd(path);
    if (slash == std::string::npos) return 0;
    path.resize(slash + 1);
    if (!FtpSetCurrentDirectoryA(c, path.c_str())) return 0;
    return Store(current, path) ? 1 : 0;
  }
  if (target[0] == '/') {
    // An absolute target is entered one name at a time from the root, so that each missing folder
    // on the way is created: "/a/b" creates and enters "/a/", then "/a/b/". Repeated and trailing
    // slashes give no names and so no steps.
    if (!FtpSetCurrentDirectoryA(c, "/")) return 0;
    std::string path = "/";
    const char *p = target;
    while (*p) {
      while (*p == '/') ++p;
      const char *end = p;
      while (*end && *end != '/') end = IsDBCSLeadByte((BYTE)*end) && end[1] ? end + 2 : end + 1;
      if (end > p) {
        std::string name(p, end);
        // Inside an absolute target ".." only goes up and creates nothing. "/a/../b" ends in
        // "/b/", while "/.." fails because the root has no parent.
        if (name == "..") {
          size_t slash = LastSlashBeforeEnd(path);
          if (slash == std::string::npos || !FtpSetCurrentDirectoryA(c, path.substr(0, slash + 1).c_str())) return 0;
          path.resize(slash + 1);
        } else if (name != "." && !ChangeRelative(c, &path, name)) {
          return 0;
        }
      }
      p = end;
    }
    return Store(current, path) ? 1 : 0;
  }
  // A relative target is taken whole as one name. Without a caller's copy the path starts empty,
  // so "docs" is sent as "docs/" and the server resolves it against its current folder.
  std::string path = current ? current : "";
  if (!ChangeRelative(c, &path, target)) return 0;
  return Store(current, path) ? 1 : 0;
}

// Each listing has a session of its own, because WinINet allows just one open find per FTP
// session. A visitor that returns 0 ends the listing and makes the result 0.
int List(const FtpConnectInfo *ftp, const char *remoteFolder, CloudVisitFunc visit, intptr_t context) {
  Session session(ftp);
  if (!session) return 0;
  std::string folder = WithSlash(remoteFolder);
  WIN32_FIND_DATAA e;
  // The flags make WinINet ask the server again and not store the answer, so a listing made after
  // a deletion doesn't come from the cache.
  HINTERNET find = FtpFindFirstFileA(session.connection(), (folder + "*").c_str(), &e,
                                     INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  // An empty folder gives no find handle, so a null handle counts as a listing without entries and
  // the visitor is never called.
  if (!find) return 1;
  int result = 1;
  // In this loop "continue" jumps to the InternetFindNextFileA condition, so an entry that is
  // passed over still moves the listing on.
  do {
    // Hidden entries and names that are no plain names are never passed on.
    if (e.cFileName[0] == '.' || !IsPlainFileName(e.cFileName)) continue;
    const bool isFolder = (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Folders carry a "/" at the end and files don't. FolderDepth counts these slashes, and the
    // path can be listed again as it stands.
    std::string path = folder + e.cFileName + (isFolder ? "/" : "");
    if (path.size() >= CLOUD_PATH_SIZE) continue;
    if (!visit(path.c_str(), e.cFileName, e.dwFileAttributes, e.ftCreationTime.dwLowDateTime,
               e.ftCreationTime.dwHighDateTime, e.ftLastAccessTime.dwLowDateTime, e.ftLastAccessTime.dwHighDateTime,
               e.ftLastWriteTime.dwLowDateTime, e.ftLastWriteTime.dwHighDateTime, context)) {
      result = 0;
      break;
    }
  } while (InternetFindNextFileA(find, &e));
  InternetCloseHandle(find);
  return result;
}

// ---------------------------------------------------------------------
// Upload

struct UploadState {
  // The session is borrowed from CloudTreeUpload. The field current is the remote folder that
  // matches the walk's local one; it must be set before the walk starts and ends in "/" from then
  // on.
  FtpSession *session;
  HWND owner;
  char current[CLOUD_PATH_SIZE];
  const char *skipName;
};

// Mirrors the local walk on the server: entering a folder adds its name to current, leaving it
// takes the name off again, and a file goes to current plus its name.
int UploadVisit(const char *path, const char *name, DWORD attributes, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                intptr_t user) {
  UploadState *u = (UploadState *)user;
  HINTERNET c = (HINTERNET)u->session->connection;
  if (!path) return CloudChangeDir(c, u->current, "..");  // the walk leaves a folder
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    // The comparison ignores case. It has to come before CloudChangeDir, which would create the
    // skipped folder on the server.
    if (u->skipName && lstrcmpiA(name, u->skipName) == 0) return -1;
    return CloudChangeDir(c, u->current, name);
  }
  std::string remote = std::string(u->current) + name;
  if (remote.size() >= CLOUD_PATH_SIZE) return 0;
  return jInetFtpFileUpload(u->session, u->owner, path, remote.c_str());
}

// ---------------------------------------------------------------------
// Download and deletion walk a stack of entries, depth first.

// What a backup set holds at most, the bounds of a download's walk: a
// folder per stored job (STRG_0000 to STRG_9999) beside list.rgs, and in
// each job folder sys\colattr at the deepest. A server whose tree goes
// beyond them serves no backup set, and the walk ends there.
const int kSetMaxJobs = 10000;
const int kSetMaxFolderDepth = 3;
// 10,001 entries: the job folders and list.rgs. This bounds one listing, while kSetMaxEntries
// bounds the whole walk at 640,000.
const size_t kSetMaxFolderEntries = kSetMaxJobs + 1;
const size_t kSetMaxEntries = 64 * (size_t)kSetMaxJobs;

struct EntryCollector {
  std::vector<CloudEntry> *entries;
  std::string localFolder;  // empty: no local paths
  const char *skipName;
  size_t limit;  // entries one listing may add
};

// Returning 1 goes on with the listing and 0 fails it. A folder named skipName is left out before
// the limit is counted, so it uses up none of it.
int CollectVisit(const char *remotePath, const char *name, DWORD attributes, DWORD cLow, DWORD cHigh, DWORD aLow,
                 DWORD aHigh, DWORD wLow, DWORD wHigh, intptr_t user) {
  EntryCollector *k = (EntryCollector *)user;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && k->skipName && lstrcmpiA(name, k->skipName) == 0) return 1;
  // Reaching this with nothing left means the folder holds more than the limit, and the whole
  // listing fails instead of being cut short.
  if (k->limit == 0) return 0;
  --k->limit;
  CloudEntry e = {};
  e.attributes = attributes;
  e.creation = {cLow, cHigh};
  e.access = {aLow, aHigh};
  e.write = {wLow, wHigh};
  if (!CopyTextField(e.name, sizeof e.name, name) || !CopyTextField(e.remotePath, sizeof e.remotePath, remotePath))
    return 1;
  if (!k->localFolder.empty()) {
    std::string local = k->localFolder + "\\" + name;
    if (!CopyTextField(e.path, sizeof e.path, local.c_str())) return 0;
  }
  k->entries->push_back(e);
  return 1;
}

// A progress dialog over a walk, pumping the owner's messages between its
// steps; its Cancel ends the walk.
class WalkProgress {
 public:
  explicit WalkProgress(HWND owner) : p_(jProgressStart(owner)) {}
  ~WalkProgress() { jProgressEnd(p_); }
  WalkProgress(const WalkProgress &) = delete;
  WalkProgress &operator=(const WalkProgress &) = delete;
  // Without a dialog the walk simply runs on; with one, any answer but 1 from jProgressPeek stops
  // it.
  bool Go() { return !p_ || jProgressPeek(p_) == 1; }
  void Set(int position, const char *text) {
    if (p_) jProgressSet(p_, position, text);
  }

 private:
  ProgressDlgRecord *p_;
};

// Folders below the root named by a remote path of the walk: "/set/" 0,
// "/set/STRG_0000/sys/" 2 (the root's own path is a prefix of every path).
int FolderDepth(const std::string &root, const char *remotePath) {
  // The count starts after the root, so remotePath must begin with it. CharNextA steps over
  // double-byte characters whole.
  int depth = 0;
  for (const char *p = remotePath + root.size(); *p; p = CharNextA(p))
    if (*p == '/') ++depth;
  return depth;
}

// Takes entries off a stack, creating and listing folders and fetching files, until the stack is
// empty. The first failure or a cancel returns 0, and what was fetched by then stays on disk.
int Download(const FtpConnectInfo *ftp, const char *remoteFolder, const char *skipName, const char *localFolder,
             HWND owner) {
  std::string root = localFolder;
  if (!root.empty() && root.back() == '\\') root.pop_back();
  const std::string remoteRoot = WithSlash(remoteFolder);
  std::vector<CloudEntry> stack(1);
  CopyTextField(stack[0].path, sizeof stack[0].path, root.c_str());
  if (!CopyTextField(stack[0].remotePath, sizeof stack[0].remotePath, remoteRoot.c_str())) return 0;
  stack[0].attributes = FILE_ATTRIBUTE_DIRECTORY;
  WalkProgress progress(owner);
  progress.Set(0, AppLangConv("接続中..."));
  size_t entries = 0;
  bool first = true;
  while (!stack.empty()) {
    if (!progress.Go()) return 0;
    // This must be a copy: the entry is popped at once, and the listing below pushes onto the same
    // vector, which may move its storage.
    CloudEntry e = stack.back();
    stack.pop_back();
    // Every path but the root's own lies inside the root.
    if (!first && !CloudPathIsInside(root.c_str(), e.path)) return 0;
    first = false;
    progress.Set(0, e.remotePath);
    if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (FolderDepth(remoteRoot, e.remotePath) > kSetMaxFolderDepth) return 0;
      // A folder is created before its children are pushed, so the parent of each file exists by
      // the time the file is fetched.
      if (GetFileAttributesA(e.path) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryA(e.path, NULL)) return 0;
      const size_t before = stack.size();
      EntryCollector k = {&stack, e.path, skipName, kSetMaxFolderEntries};
      if (!CloudListFolder(ftp, e.remotePath, CollectVisit, (intptr_t)&k)) return 0;
      // Only what this listing pushed is counted. As one listing adds at most 10,001 entries, the
      // total can't pass 650,001 before the test below ends the walk.
      entries += stack.size() - before;
      if (entries > kSetMaxEntries) return 0;
    } else {
      Session session(ftp);
      if (!session || !jInetFtpFileDownload(session.get(), owner, e.path, e.remotePath)) return 0;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------
// Deletion

bool ListInto(const FtpConnectInfo *ftp, const CloudEntry &folder, std::vector<CloudEntry> *into) {
  // No local paths, no skipped name and the largest possible limit: a deletion has to see each
  // entry the listing passes on.
  EntryCollector k = {into, "", NULL, (size_t)-1};
  return CloudListFolder(ftp, folder.remotePath, CollectVisit, (intptr_t)&k) != 0;
}

bool RemoveRemote(const FtpConnectInfo *ftp, const CloudEntry &e) {
  Session session(ftp);
  if (!session) return false;
  if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
    std::string folder = e.remotePath;
    // "/set/old/" is sent as "/set/old"; the size test keeps a lone "/" from becoming empty.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return FtpRemoveDirectoryA(session.connection(), folder.c_str()) != 0;
  }
  return FtpDeleteFileA(session.connection(), e.remotePath) != 0;
}

// Walks the tree twice, first to count the entries for the percentage, then to delete them. A
// cancel or failure returns 0, and entries already deleted stay deleted.
int Delete(const FtpConnectInfo *ftp, const char *remoteFolder, int removeSelf, HWND owner) {
  WalkProgress progress(owner);
  progress.Set(0, AppLangConv("接続中..."));
  CloudEntry root = {};
  root.attributes = FILE_ATTRIBUTE_DIRECTORY;
  if (!CopyTextField(root.remotePath, sizeof root.remotePath, WithSlash(remoteFolder).c_str())) return 0;
  // Counting pass.
  int counted = 0;
  std::vector<CloudEntry> stack = {root};
  while (!stack.empty()) {
    CloudEntry e = stack.back();
    stack.pop_back();
    if (!(e.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    size_t before = stack.size();
    if (!ListInto(ftp, e, &stack)) return 0;
    // Adds up what each listing found, so the root itself isn't counted: a root with one folder
    // holding two files gives 1 + 2 = 3.
    counted += (int)(stack.size() - before);
    if (!progress.Go()) return 0;
  }
  // Deleting pass: a folder goes once its children are gone.
  int deleted = 0;
  stack = {root};
  while (!stack.empty()) {
    // A folder stays on the stack while its children are pushed above it. When they are gone it is
    // on top again, is listed a second time, and is removed if nothing was added. For "/s/a/x" the
    // order is x, then a, then s.
    CloudEntry e = stack.back();
    bool remove = true;
    if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      size_t before = stack.size();
      if (!ListInto(ftp, e, &stack)) return 0;
      remove = stack.size() == before;
    }
    if (remove) {
      stack.pop_back();
      // The root lies at the bottom, so an empty stack after the pop means this entry is the root.
      // It goes only with removeSelf and isn't added to deleted, which matches the count above.
      const bool isRoot = stack.empty();
      if (!isRoot || removeSelf) {
        if (!RemoveRemote(ftp, e)) return 0;
        if (!isRoot) ++deleted;
      }
    }
    char text[128];
    // With nothing counted the display shows 100, which also avoids a division by zero. One of
    // three deleted gives 100 * 1 / 3 = 33.
    snprintf(text, sizeof text, "%s %d%% (%d/%d)", AppLangConv("削除中"), counted ? 100 * deleted / counted : 100,
             deleted, counted);
    progress.Set(counted ? 100 * deleted / counted : 100, text);
    if (!progress.Go()) return 0;
  }
  return 1;
}

std::string FullPath(const char *path) {
  char full[MAX_PATH * 2];
  DWORD n = GetFullPathNameA(path, sizeof full, full, NULL);
  // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small; both
  // give an empty string, which CloudPathIsInside answers with 0.
  if (n == 0 || n >= sizeof full) return "";
  std::string s = full;
  while (s.size() > 3 && s.back() == '\\') s.pop_back();
  return s;
}

}  // namespace

// Compares resolved paths, so ".." parts can't hide where a path leads. The folder itself doesn't
// count as inside.
extern "C" int CloudPathIsInside(const char *folder, const char *path) {
  if (!folder || !path || !*folder || !*path) return 0;
  return NoThrowAt(__func__, 0, [&] {
    std::string f = FullPath(folder), p = FullPath(path);
    if (f.empty() || p.size() <= f.size() + 1) return 0;
    // The closing backslash keeps sibling names apart: with "C:\set\" the path "C:\set\a" matches,
    // but "C:\settle\a" doesn't. The length test above ensures that p has enough characters for
    // the comparison.
    if (f.back() != '\\') f += '\\';
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, p.c_str(), (int)f.size(), f.c_str(), (int)f.size()) ==
                   CSTR_EQUAL
               ? 1
               : 0;
  });
}

// Here current may be null, but a null connection or an empty target gives 0.
extern "C" int CloudChangeDir(void *connection, char *current, const char *target) {
  if (!connection || !target || !*target) return 0;
  return NoThrowAt(__func__, 0, [&] { return ChangeDir((HINTERNET)connection, current, target); });
}

extern "C" int CloudListFolder(const FtpConnectInfo *ftp, const char *remoteFolder, CloudVisitFunc visit,
                               intptr_t context) {
  if (!Usable(ftp) || !remoteFolder || !visit) return 0;
  return NoThrowAt(__func__, 0, [&] { return List(ftp, remoteFolder, visit, context); });
}

extern "C" int CloudTreeUpload(const FtpConnectInfo *ftp, const char *localFolder, const char *skipName,
                               const char *remoteFolder, HWND owner) {
  if (!Usable(ftp) || !localFolder || !*localFolder || !remoteFolder || !*remoteFolder || !owner) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // One session serves the whole upload, because the server's current folder belongs to the
    // session and UploadVisit moves it step by step.
    Session session(ftp);
    if (!session) return 0;
    UploadState u = {session.get(), owner, "", skipName};
    // This also creates the target folder and fills u.current, to which UploadVisit adds its
    // names.
    if (!CloudChangeDir(session.connection(), u.current, WithSlash(remoteFolder).c_str())) return 0;
    return FolderWalk(localFolder, UploadVisit, (intptr_t)&u);
  });
}

extern "C" int CloudTreeDownload(const FtpConnectInfo *ftp, const char *remoteFolder, const char *skipName,
                                 const char *localFolder, HWND owner) {
  if (!Usable(ftp) || !remoteFolder || !*remoteFolder || !localFolder || !*localFolder || !owner) return 0;
  if (!jFilesTestFolder(localFolder)) return 0;
  return NoThrowAt(__func__, 0, [&] { return Download(ftp, remoteFolder, skipName, localFolder, owner); });
}

extern "C" int CloudTreeDelete(const FtpConnectInfo *ftp, const char *remoteFolder, int removeSelf, HWND owner) {
  // An empty remoteFolder is refused because WithSlash would turn it into "/", and the deletion
  // would start at the server's root.
  if (!Usable(ftp) || !remoteFolder || !*remoteFolder || !owner) return 0;
  return NoThrowAt(__func__, 0, [&] { return Delete(ftp, remoteFolder, removeSelf, owner); });
}
