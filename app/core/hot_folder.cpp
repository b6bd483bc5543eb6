// The hot folder watch and the parked files' return. The folder is watched
// with a folder-change notification (file names, sizes and write times of
// the hot folder itself) on a thread of its own, which posts
// WM_HOTFOLDER_NOTIFY to the main window; the window imports the folder.
//
// The watch settles: after a notice it posts no other for kSettleMs, so a
// burst of changes (or a notification that fires again and again) costs
// one scan per pause. The notification is re-armed before the pause, so a
// change made during the pause signals it and brings the next notice right
// after the pause: nothing is lost. A signal whose folder listing (names,
// sizes, write times) is the one the last notice covered brings no notice.
// A scan that leaves files for a later look (still being written, or open
// elsewhere) arms the relook timer, which brings a notice after kRelookMs
// even when the folder never changes again.
#include <stdio.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include "app_helpers.h"
#include "job_import.h"
#include "job_list_lock.h"
#include "job_road_internal.h"
#include "no_throw.h"

namespace {

const DWORD kSettleMs = HOTFOLDER_SETTLE_MS;
const DWORD kRelookMs = HOTFOLDER_RELOOK_MS;
const DWORD kPollMs = 1000;

struct Watch {
  HANDLE change = INVALID_HANDLE_VALUE;
  HANDLE stop = NULL;
  HANDLE relook = NULL;    // waitable timer, armed by a scan that left files
  HANDLE thread = NULL;
  HWND window = NULL;
  uint32_t id = 0;
  char folder[MAX_PATH] = "";
  uint64_t covered = 0;            // the folder as the registration found it
  volatile LONG outstanding = 0;   // one notice in the window's queue at a time
};

std::mutex gWatchLock;     // guards gWatch and gNextId
Watch *gWatch = nullptr;
uint32_t gNextId = 0;

void ArmRelook(Watch *w) {
  LARGE_INTEGER due;
  due.QuadPart = -(LONGLONG)kRelookMs * 10000;   // relative, in 100 ns
  SetWaitableTimer(w->relook, &due, 0, NULL, NULL, FALSE);
}

void PostNotice(Watch *w, LPARAM event) {
  if (InterlockedExchange(&w->outstanding, 1) != 0) return;   // the queued notice's scan is still to come
  if (!PostMessageA(w->window, WM_HOTFOLDER_NOTIFY, w->id, event)) {
    InterlockedExchange(&w->outstanding, 0);
    ArmRelook(w);   // a full queue: try again later rather than lose the change
  }
}

// What a scan of the folder would see, folded into one value: the names,
// sizes and write times of its files (FNV-1a).
uint64_t FolderPrint(const char *folder) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](const void *bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ ((const unsigned char *)bytes)[i]) * 1099511628211ull;
  };
  std::string pattern = folder;
  if (!pattern.empty() && *CharPrevA(pattern.c_str(), pattern.c_str() + pattern.size()) != '\\') pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return h;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    mix(data.cFileName, strlen(data.cFileName) + 1);
    mix(&data.nFileSizeHigh, sizeof data.nFileSizeHigh);
    mix(&data.nFileSizeLow, sizeof data.nFileSizeLow);
    mix(&data.ftLastWriteTime, sizeof data.ftLastWriteTime);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return h;
}

// Under Wine the notification, once it has fired, may go on firing with
// nothing changed: a signal counts only when the folder's files differ from
// what the last notice covered. The folder is also read every kPollMs
// without a signal, so a notice that never comes (a network share) costs
// a second, not the file.
DWORD WINAPI WatchThread(LPVOID parameter) {
  Watch *w = (Watch *)parameter;
  HANDLE handles[3] = {w->stop, w->change, w->relook};
  uint64_t covered = w->covered;
  for (;;) {
    const DWORD r = WaitForMultipleObjects(3, handles, FALSE, kPollMs);
    bool post = true;
    if (r == WAIT_OBJECT_0 + 1 || r == WAIT_TIMEOUT) {
      // Re-armed before the folder is read: a change from now on signals
      // again.
      if (r == WAIT_OBJECT_0 + 1 && !FindNextChangeNotification(w->change)) break;
      const uint64_t now = FolderPrint(w->folder);
      post = now != covered;
      covered = now;   // a notice still queued covers it too: its scan comes later
      if (!post && r == WAIT_TIMEOUT) continue;
    } else if (r != WAIT_OBJECT_0 + 2) {
      break;   // stop, or a wait that failed
    }
    if (post) PostNotice(w, HOTFOLDER_EVENT_UPDATEDIR);
    if (WaitForSingleObject(w->stop, kSettleMs) != WAIT_TIMEOUT) break;
  }
  return 0;
}

void WatchEnd(Watch *w) {
  if (!w) return;
  if (w->stop) SetEvent(w->stop);
  if (w->thread) {
    WaitForSingleObject(w->thread, INFINITE);
    CloseHandle(w->thread);
  }
  if (w->change != INVALID_HANDLE_VALUE) FindCloseChangeNotification(w->change);
  if (w->stop) CloseHandle(w->stop);
  if (w->relook) CloseHandle(w->relook);
  delete w;
}

Watch *WatchBegin(HWND window, const char *path) {
  Watch *w = new (std::nothrow) Watch;
  if (!w) return nullptr;
  w->window = window;
  StrCopyN(w->folder, (int)sizeof w->folder, path);
  w->change = FindFirstChangeNotificationA(
      path, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
  w->stop = CreateEventA(NULL, TRUE, FALSE, NULL);
  w->relook = CreateWaitableTimerA(NULL, FALSE, NULL);
  if (w->change == INVALID_HANDLE_VALUE || !w->stop || !w->relook) {
    WatchEnd(w);
    return nullptr;
  }
  w->id = ++gNextId ? gNextId : ++gNextId;
  // Read here, not on the thread: a file that arrives after the
  // registration returned must count as a change.
  w->covered = FolderPrint(w->folder);
  w->thread = CreateThread(NULL, 0, WatchThread, w, 0, NULL);
  if (!w->thread) {
    WatchEnd(w);
    return nullptr;
  }
  return w;
}

// Without the trailing backslash, for comparing folders.
std::string FolderKey(const char *path) {
  std::string s = path ? path : "";
  if (!s.empty()) {
    const char *last = CharPrevA(s.c_str(), s.c_str() + s.size());
    if (*last == '\\' && last + 1 == s.c_str() + s.size()) s.pop_back();
  }
  return s;
}

}  // namespace

extern "C" int ShellNotifySet(HWND mainWindow, int flag, uint32_t *id, const char *path) {
  if (!id) return 0;
  return NoThrowAt(__func__, 0, [&] {
    std::lock_guard<std::mutex> hold(gWatchLock);
    if (flag == 0) {
      if (*id == 0 || !gWatch || gWatch->id != *id) return 0;
      WatchEnd(gWatch);
      gWatch = nullptr;
      *id = 0;
      return 1;
    }
    if (flag != 1 || !path || !mainWindow) return 0;
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
    Watch *w = WatchBegin(mainWindow, path);
    if (!w) {
      *id = 0;
      char text[MAX_PATH + 128];
      snprintf(text, sizeof text, "%s <%s>", AppLangConv("ホットフォルダーの監視を登録できませんでした"), path);
      RoadLog(AppContextGet(mainWindow), LOG_ERROR, "HOTFOLDER", text);
      return 0;
    }
    if (gWatch) WatchEnd(gWatch);
    gWatch = w;
    *id = w->id;
    return 1;
  });
}

void HotFolderRelookLater() {
  std::lock_guard<std::mutex> hold(gWatchLock);
  if (gWatch) ArmRelook(gWatch);
}

extern "C" uint32_t HotFolderWatchId(void) {
  std::lock_guard<std::mutex> hold(gWatchLock);
  return gWatch ? gWatch->id : 0;
}

extern "C" int HotFolderWatch(const char *path, HWND mainWindow) {
  if (!path || !mainWindow) return 0;
  uint32_t id = HotFolderWatchId();
  if (id > 0) ShellNotifySet(mainWindow, 0, &id, NULL);
  return ShellNotifySet(mainWindow, 1, &id, path);
}

extern "C" LRESULT HotFolderNotice(HWND mainWindow, WPARAM wParam, LPARAM lParam) {
  AppContext *c = RoadContext(mainWindow);
  if (!c) return 0;
  if (lParam != HOTFOLDER_EVENT_CREATE && lParam != HOTFOLDER_EVENT_UPDATEDIR && lParam != HOTFOLDER_EVENT_UPDATEITEM)
    return 0;
  std::string changed;
  {
    std::lock_guard<std::mutex> hold(gWatchLock);
    if (!gWatch || gWatch->id != (uint32_t)wParam) return 0;
    InterlockedExchange(&gWatch->outstanding, 0);
    changed = FolderKey(gWatch->folder);
  }
  const std::string hot = FolderKey(c->env.hotFolder);
  if (!hot.empty() && lstrcmpiA(changed.c_str(), hot.c_str()) == 0) JobImportFolder(mainWindow, c->env.hotFolder);
  return 0;
}

extern "C" int HotFolderStart(HWND mainWindow) {
  AppContext *c = RoadContext(mainWindow);
  if (!c) return 0;
  if (!HotFolderWatch(c->env.hotFolder, mainWindow)) return 0;
  JobImportFolder(mainWindow, c->env.hotFolder);
  return 1;
}

extern "C" int WaitFolderReturn(HWND mainWindow) {
  AppContext *c = AppContextGet(mainWindow);
  if (!c) return 0;
  return NoThrowAt(__func__, 1, [&] {
    // Called by the workers too: the settings are taken under the lock.
    JobWorkerEnv env;
    JobWorkerEnvTake(c, &env);
    char wait[MAX_PATH], hot[MAX_PATH];
    if (!HotFolderSubOf(env.hotFolder, HOTFOLDER_WAIT, wait) || !HotFolderSubOf(env.hotFolder, "", hot)) return 1;
    const std::string hotFolder = FolderKey(hot);
    std::vector<std::string> names;  // taken first: the moves change the folder
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((std::string(wait) + "\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 1;
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    int returned = 0;
    for (const std::string &name : names) {
      // Never over a file of that name: such a file stays parked.
      const std::string source = std::string(wait) + "\\" + name, target = hotFolder + "\\" + name;
      if (target.size() < MAX_PATH && MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) ++returned;
    }
    // Parked and returned between two reads of the folder, the files look
    // to the watch as if they had never left: have it look again.
    if (returned > 0) HotFolderRelookLater();
    return 1;
  });
}
