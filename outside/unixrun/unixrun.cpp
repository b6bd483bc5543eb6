// Unix programs under Wine: a shell line with every word single-quoted,
// started through CreateProcess, and a status file the shell writes when the
// program has ended (Wine hands back no process handle to wait on). The
// shell is started by a small starter process where there is one.
#include "unixrun.h"
#include "folder_tree.h"
#include "shell_start.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

bool UnixIsWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != NULL;
}

namespace {

// The starter process (starter.cpp), started with the first program and kept
// while this module is loaded; from then on the module stays loaded until
// the process ends, so that a library loaded and freed for each run (the
// interpreter's) does not start a new starter every time. Without it (its
// file missing, or it has ended) programs are started from this process.
class Starter {
 public:
  ~Starter() { Close(); }

  // 1 when the starter started the shell, 0 when it could not, -1 when
  // there is no starter.
  int Start(const std::string &script) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!Open()) return -1;
    DWORD length = (DWORD)script.size();
    if (length == 0 || length > kShellScriptLimit) return -1;
    if (!WriteAll(&length, sizeof(length)) || !WriteAll(script.data(), length)) {
      // A starter that did not take the whole script started nothing.
      Close();
      return -1;
    }
    char answer = 0;
    if (!ReadAnswer(&answer)) {
      Close();
      return 0;
    }
    return answer == 1 ? 1 : 0;
  }

 private:
  // The starter beside this module, else beside the program.
  static std::string FilePath() {
    HMODULE self = NULL;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&Starter::FilePath), &self)) {
      self = NULL;
    }
    const HMODULE modules[2] = {self, NULL};
    for (int i = self ? 0 : 1; i < 2; ++i) {
      char path[MAX_PATH];
      DWORD n = GetModuleFileNameA(modules[i], path, MAX_PATH);
      if (n == 0 || n >= MAX_PATH) continue;
      std::string name(path, n);
      size_t slash = name.find_last_of('\\');
      if (slash == std::string::npos) continue;
      name = name.substr(0, slash + 1) + "UnixStarter.exe";
      if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) return name;
    }
    return std::string();
  }

  bool Open() {
    if (tried_) return process_ != NULL;
    tried_ = true;
    std::string path = FilePath();
    if (path.empty()) return false;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), NULL, TRUE};
    HANDLE childIn = NULL, childOut = NULL;
    if (!CreatePipe(&childIn, &in_, &inherit, 0)) return false;
    if (!CreatePipe(&out_, &childOut, &inherit, 0)) {
      CloseHandle(childIn);
      Close();
      return false;
    }
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    PROCESS_INFORMATION process = {};
    // The starter ends when this process has gone, however it goes.
    std::string commandLine = WindowsQuote(path) + " " + std::to_string(GetCurrentProcessId()) + " " +
                              std::to_string(ShellProcessCreationTime(GetCurrentProcess()));
    BOOL started = CreateProcessA(path.c_str(), &commandLine[0], NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL,
                                  &startup, &process);
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!started) {
      Close();
      return false;
    }
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    HMODULE self = NULL;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&Starter::FilePath), &self);
    return true;
  }

  void Close() {
    if (in_) CloseHandle(in_);
    if (out_) CloseHandle(out_);
    if (process_) CloseHandle(process_);
    in_ = out_ = process_ = NULL;
  }

  bool WriteAll(const void *data, DWORD size) {
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
      DWORD written = 0;
      if (!WriteFile(in_, at, size, &written, NULL) || written == 0) return false;
      at += written;
      size -= written;
    }
    return true;
  }

  // The answer, or false when the starter has gone or gave none in time.
  bool ReadAnswer(char *answer) {
    ULONGLONG start = GetTickCount64();
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(out_, NULL, 0, NULL, &available, NULL)) return false;
      if (available > 0) {
        DWORD got = 0;
        return ReadFile(out_, answer, 1, &got, NULL) && got == 1;
      }
      if (GetTickCount64() - start > 30000) {
        TerminateProcess(process_, 1);
        return false;
      }
      Sleep(1);
    }
  }

  std::mutex lock_;
  bool tried_ = false;
  HANDLE in_ = NULL, out_ = NULL, process_ = NULL;
};

// Starts `/bin/sh -c script` without waiting for it.
bool StartShell(const std::string &script) {
  static Starter starter;
  int started = starter.Start(script);
  return started < 0 ? ShellStartHere(script) : started == 1;
}

}  // namespace

UnixProcess::~UnixProcess() {
  if (!waited_) {
    Stop();
    Wait();
  }
}

bool UnixProcess::Start(const std::vector<std::string> &argv, const UnixRunOptions &options) {
  if (!waited_ || argv.empty() || options.folder.empty()) return false;
  std::string folder;
  if (!UnixPathOf(options.folder.c_str(), &folder)) return false;
  folder_ = options.folder;
  pipePath_.clear();
  pipeWaiting_.clear();
  timeLimitSeconds_ = options.timeLimitSeconds;
  std::string statusPath = folder_ + "\\status", pidPath = folder_ + "\\pid";
  DeleteFileA(statusPath.c_str());
  DeleteFileA(pidPath.c_str());
  std::string script = "cd " + UnixQuote(folder) + " || exit 1; ";
  for (const std::string &assignment : options.env) {
    size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    script += "export " + assignment.substr(0, eq) + "=" + UnixQuote(assignment.substr(eq + 1)) + "; ";
  }
  std::string output = UnixQuote(options.stdoutName);
  if (!options.stdoutPipe.empty()) {
    // The shell holds the pipe open on descriptor 3 while the program runs,
    // so the reader may open it at any time and sees its end only once the
    // program has ended.
    output = UnixQuote(options.stdoutPipe);
    pipePath_ = folder_ + "\\" + options.stdoutPipe;
    pipeWaiting_ = pipePath_ + ".waiting";
    HANDLE sign = CreateFileA(pipeWaiting_.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (sign == INVALID_HANDLE_VALUE) return false;
    CloseHandle(sign);
    script += "[ -e " + output + " ] && rm -f " + output + "; ";
    script += "mkfifo " + output + " && exec 3<>" + output + " || exit 1; ";
  }
  // setsid: the program and its children form a group that Stop ends, in
  // a session of their own (a group of timeout's own would still belong to
  // a terminal the program could be stopped for touching).
  script += "setsid ";
  if (options.timeLimitSeconds > 0) {
    script += "timeout -k 5 " + std::to_string(options.timeLimitSeconds) + " ";
  }
  for (const std::string &word : argv) script += UnixQuote(word) + " ";
  script += "</dev/null >" + output + " 2>" + UnixQuote(options.stderrName) + " 3>&- & ";
  // The number files are written by one echo each: a reader finds them
  // empty or whole, never in part.
  // The group is registered with this process's lifeline, and killed at
  // once when the lifeline has already gone.
  script += "p=$!; echo $p >pid; if [ -n \"$ur_groups\" ]; then : >\"$ur_groups/$p\" 2>/dev/null || "
            "{ kill -KILL -$p 2>/dev/null || kill -KILL $p; }; fi; ";
  script += "wait $p; s=$?; [ -n \"$ur_groups\" ] && rm -f \"$ur_groups/$p\"; ";
  if (!options.stdoutPipe.empty()) {
    // What a short program wrote is lost with the pipe's last holder: the
    // pipe is kept until the reader came (at most 30 seconds).
    std::string waiting = UnixQuote(options.stdoutPipe + ".waiting");
    script += "n=0; while [ -e " + waiting + " ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done; rm -f " +
              waiting + "; ";
  }
  script += "exec 3>&-; ";
  // The pipe goes with the shell: Wine cannot delete a named pipe.
  if (!options.stdoutPipe.empty()) script += "rm -f " + output + "; ";
  script += "echo $s >status";
  if (!StartShell(script)) return false;
  pid_ = 0;
  status_ = -1;
  waited_ = false;
  int pid = 0;
  if (!ShellWaitForNumberFile(pidPath, 30000, &pid) || pid <= 0) {
    // The shell never started the program: nothing to wait for.
    waited_ = true;
    return false;
  }
  pid_ = pid;
  DeleteFileA(pidPath.c_str());
  return true;
}

HANDLE UnixProcess::OpenPipe() {
  if (pipePath_.empty()) return INVALID_HANDLE_VALUE;
  HANDLE pipe = CreateFileA(pipePath_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, 0, NULL);
  DeleteFileA(pipeWaiting_.c_str());
  return pipe;
}

void UnixProcess::Stop() {
  if (!pipeWaiting_.empty()) DeleteFileA(pipeWaiting_.c_str());
  std::lock_guard<std::mutex> hold(stopLock_);
  long number = pid_;
  // A program whose status is there has ended: its number may be taken.
  int status = 0;
  std::string folder;
  if (waited_ || number <= 0 || ShellReadNumberFile(folder_ + "\\status", &status) ||
      !UnixPathOf(folder_.c_str(), &folder)) {
    return;
  }
  // Process numbers are reused: only a process that still works in the
  // run's private folder is ended, with its group (the program alone when
  // its group is not formed yet). The stop is done when its mark is there.
  std::string mark = folder_ + "\\stopped";
  DeleteFileA(mark.c_str());
  std::string pid = std::to_string(number);
  if (!StartShell("cd " + UnixQuote(folder) + " || exit 1; d=$(pwd -P); p=" + pid +
                  "; [ -n \"$d\" ] && [ \"$(cd /proc/$p/cwd 2>/dev/null && pwd -P)\" = \"$d\" ] && "
                  "{ kill -KILL -$p 2>/dev/null || kill -KILL $p; }; echo 1 >stopped")) {
    return;
  }
  int done = 0;
  if (ShellWaitForNumberFile(mark, 10000, &done)) DeleteFileA(mark.c_str());
}

int UnixProcess::Wait() {
  if (waited_) return status_;
  if (!pipeWaiting_.empty()) DeleteFileA(pipeWaiting_.c_str());
  // Without a time limit the wait is long but not endless: a shell that
  // never writes its status must not hang the caller for ever.
  ULONGLONG limitMs = timeLimitSeconds_ > 0 ? (ULONGLONG)(timeLimitSeconds_ + 30) * 1000 : 24ull * 3600 * 1000;
  std::string statusPath = folder_ + "\\status";
  int status = -1;
  if (ShellWaitForNumberFile(statusPath, limitMs, &status)) {
    DeleteFileA(statusPath.c_str());
  } else {
    status = -1;
  }
  status_ = status;
  waited_ = true;
  pid_ = 0;
  return status;
}

int UnixRun(const std::vector<std::string> &argv, const UnixRunOptions &options) {
  UnixProcess process;
  if (!process.Start(argv, options)) return -1;
  return process.Wait();
}

namespace {

// Each private folder names the process that made it in this file, as
// "pid creation-time", so that folders left by a process that ended without
// removing them (ended from outside, or exited while a worker thread still
// held one) are found and removed later.
const char kOwnerFile[] = "owner.txt";

std::string OwnerText() {
  return std::to_string(GetCurrentProcessId()) + " " + std::to_string(ShellProcessCreationTime(GetCurrentProcess())) +
         "\n";
}

// False only when the process is known to have ended: no such process, or
// another process now under its number.
bool ProcessMayRun(unsigned long pid, unsigned long long created) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, (DWORD)pid);
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE && ShellProcessCreationTime(process) == created;
  CloseHandle(process);
  return runs;
}

// False only when the owner is known to have ended.
bool OwnerMayRun(const std::string &folder) {
  FILE *f = fopen((folder + "\\" + kOwnerFile).c_str(), "rb");
  if (!f) return true;   // not ours, or being made
  unsigned long pid = 0;
  unsigned long long created = 0;
  int fields = fscanf(f, "%lu %llu", &pid, &created);
  fclose(f);
  if (fields != 2 || pid == 0) return true;
  return ProcessMayRun(pid, created);
}

// Starters whose caller has ended. A starter ends by itself when its caller
// goes; one whose caller was killed while Wine was still making it can hang
// before it runs, unknown to the Wine server: such Unix processes, found by
// their command line ("...UnixStarter.exe <pid> <creation time>"), are
// killed. Only starters of this Wine prefix are looked at (the same
// WINEPREFIX, or none on both sides). `runIn` is the folder the listing
// and the kill run from.
void EndOrphanedStarters(const std::string &runIn) {
  UnixRunOptions options;
  options.folder = runIn;
  options.timeLimitSeconds = 30;
  const std::string list = runIn + "\\stdout.txt";
  if (UnixRun({"sh", "-c",
               "for d in /proc/[0-9]*; do c=$(tr '\\000' ' ' 2>/dev/null <\"$d/cmdline\") || continue; "
               "case $c in *UnixStarter.exe*) ;; *) continue;; esac; "
               // Only starters of this prefix: another prefix's Wine server
               // knows other processes under the same numbers.
               "[ -r \"$d/environ\" ] || continue; "
               "e=$(tr '\\000' '\\n' 2>/dev/null <\"$d/environ\" | grep -a '^WINEPREFIX=' || true); "
               "[ \"$e\" = \"${WINEPREFIX+WINEPREFIX=$WINEPREFIX}\" ] || continue; "
               "printf '%s %s\\n' \"${d#/proc/}\" \"$c\"; done"},
              options) != 0) {
    return;
  }
  std::string kills;
  FILE *f = fopen(list.c_str(), "rb");
  if (f) {
    char line[4096];
    while (fgets(line, sizeof line, f)) {
      unsigned long unixPid = strtoul(line, NULL, 10);
      const char *name = strstr(line, "UnixStarter.exe");
      if (unixPid == 0 || !name) continue;
      name += strlen("UnixStarter.exe");
      if (*name == '"') ++name;
      unsigned long pid = 0;
      unsigned long long created = 0;
      if (sscanf(name, "%lu %llu", &pid, &created) != 2 || pid == 0 || ProcessMayRun(pid, created)) continue;
      // Checked again at the kill: the Unix number may have been reused.
      const std::string tail = " " + std::to_string(pid) + " " + std::to_string(created) + " ";
      kills += "c=$(tr '\\000' ' ' 2>/dev/null </proc/" + std::to_string(unixPid) + "/cmdline); case $c in "
               "*UnixStarter.exe*" + UnixQuote(tail) + "*) kill -KILL " + std::to_string(unixPid) + ";; esac; ";
    }
    fclose(f);
  }
  DeleteFileA(list.c_str());
  if (!kills.empty()) UnixRun({"sh", "-c", kills + "true"}, options);
  for (const char *name : {"stdout.txt", "stderr.txt", "status"}) DeleteFileA((runIn + "\\" + name).c_str());
}

std::once_flag gSwept;

// A folder without an owner file is taken for left over once neither it
// nor anything in it has been written for this long: a folder being made
// has its owner file within moments.
const uint64_t kOwnerlessAge = 10ull * 60 * 10000000;   // 10 minutes in 100 ns

uint64_t FileTimeValue(const FILETIME &t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; }

// True when the folder has no owner file and it and its entries are all
// older than kOwnerlessAge.
bool OwnerlessAndOld(const std::string &folder, const FILETIME &folderWritten) {
  if (GetFileAttributesA((folder + "\\" + kOwnerFile).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  FILETIME nowTime;
  GetSystemTimeAsFileTime(&nowTime);
  const uint64_t now = FileTimeValue(nowTime);
  uint64_t newest = FileTimeValue(folderWritten);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (strcmp(found.cFileName, "..") != 0) newest = std::max(newest, FileTimeValue(found.ftLastWriteTime));
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  return now > newest && now - newest > kOwnerlessAge;
}

// Removes what a private folder holds but its owner file. Wine cannot
// delete a named pipe that a killed shell left in it: a Unix remover, run
// from the folder `runIn` (none: no remover), takes what stays.
void RemoveContents(const std::string &path, const std::string &runIn) {
  std::vector<std::string> left;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == ".." || _stricmp(name.c_str(), kOwnerFile) == 0) continue;
      const std::string entry = path + "\\" + name;
      bool gone;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        gone = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? RemoveDirectoryA(entry.c_str())
                                                                       : RemoveFolderTree(entry.c_str());
      } else {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
        gone = DeleteFileA(entry.c_str());
      }
      if (!gone) left.push_back(entry);
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  if (left.empty() || runIn.empty() || !UnixIsWine()) return;
  std::vector<std::string> argv = {"rm", "-rf", "--"};
  for (const std::string &entry : left) {
    std::string unixPath;
    if (UnixPathOf(entry.c_str(), &unixPath)) argv.push_back(unixPath);
  }
  if (argv.size() == 3) return;
  UnixRunOptions options;
  options.folder = runIn;
  options.timeLimitSeconds = 30;
  UnixRun(argv, options);
  for (const char *name : {"stdout.txt", "stderr.txt", "status"}) DeleteFileA((runIn + "\\" + name).c_str());
}

// Removes a private folder, its owner file last: a removal cut short
// leaves a folder that still names its owner, and so is found again. The
// shell of a program of an owner that has ended may still write its last
// files meanwhile: what comes is removed again, a few times.
bool RemovePrivate(const std::string &path, const std::string &runIn) {
  for (int pass = 0; pass < 4; ++pass) {
    if (pass > 0) Sleep(50 * pass);
    RemoveContents(path, runIn);
    DeleteFileA((path + "\\" + kOwnerFile).c_str());
    if (RemoveDirectoryA(path.c_str())) return true;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  }
  return false;
}

void Sweep(const std::string &runIn) {
  char base[MAX_PATH];
  DWORD n = GetTempPathA(sizeof(base), base);
  if (n == 0 || n >= sizeof(base)) return;
  std::string folder(base, n);
  if (folder.back() != '\\') folder += '\\';
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "zr*.tmp").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    // Folders only, never a link to one.
    const DWORD attributes = found.dwFileAttributes;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    std::string path = folder + found.cFileName;
    if (!OwnerMayRun(path) || OwnerlessAndOld(path, found.ftLastWriteTime)) RemovePrivate(path, runIn);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

void SweepAll(const std::string &runIn) {
  Sweep(runIn);
  if (UnixIsWine()) EndOrphanedStarters(runIn);
}

}  // namespace

void PrivateFoldersSweep(const PrivateFolder &runIn) {
  if (runIn.Ok()) SweepAll(runIn.Path());
}

PrivateFolder::PrivateFolder() {
  char base[MAX_PATH];
  DWORD n = GetTempPathA(sizeof(base), base);
  if (n == 0 || n >= sizeof(base)) return;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[MAX_PATH];
    // A name from GetTempFileName is unique; the file is replaced by the folder.
    if (!GetTempFileNameA(base, "zr", 0, name)) return;
    DeleteFileA(name);
    if (CreateDirectoryA(name, NULL)) {
      // A folder that cannot name its owner is not used: the sweep would
      // take it for left over.
      std::string owner = OwnerText(), ownerPath = std::string(name) + "\\" + kOwnerFile;
      FILE *f = fopen(ownerPath.c_str(), "wb");
      bool named = f && fwrite(owner.data(), 1, owner.size(), f) == owner.size();
      if (f && fclose(f) != 0) named = false;
      if (!named) {
        DeleteFileA(ownerPath.c_str());
        RemoveDirectoryA(name);
        return;
      }
      path_ = name;
      std::call_once(gSwept, [this] { SweepAll(path_); });
      return;
    }
  }
}

PrivateFolder::~PrivateFolder() {
  if (Ok()) RemovePrivate(path_, std::string());
}

