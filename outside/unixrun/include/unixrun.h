// Starting Unix programs from a Windows process under Wine, and the private
// temporary folders the outside stand-ins run them in.
//
// Wine starts a Unix executable through CreateProcess but gives back no
// process handle and passes no redirected standard handles. A program is
// therefore run as
//
//   /bin/sh -c 'cd DIR; NAME='v' setsid timeout -k 5 N 'prog' 'arg'... >OUT 2>ERR &
//               echo $! >PID; wait; echo $? >STATUS'
//
// with every argument single-quoted, and the caller waits for STATUS. The
// program runs in a process group of its own (its number in PID), which a
// stop ends at once, and which ends when the Windows process that started
// the shell ends, however it ends (the lifeline of shell_start.h). Its
// standard output may go to a named pipe that the caller reads while the
// program runs.
#ifndef UNIXRUN_H
#define UNIXRUN_H

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// True when the process runs under Wine.
bool UnixIsWine();

// The Unix path (UTF-8) of a Windows path in the ANSI code page; false when
// Wine cannot map it (or outside Wine).
bool UnixPathOf(const char *windowsPath, std::string *unixPath);

// A text as one single-quoted shell word: 'it'\''s'.
std::string UnixQuote(const std::string &text);

// A command line for CreateProcess holding `text` as one argument.
std::string WindowsQuote(const std::string &text);

struct UnixRunOptions {
  std::vector<std::string> env;      // "NAME=value" (UTF-8) set for the program
  std::string folder;                // Windows path: the working folder, and
                                     // where the status and output files go
  std::string stdoutName = "stdout.txt";
  std::string stderrName = "stderr.txt";
  int timeLimitSeconds = 0;          // > 0: the program is killed after it
  // Not empty: the standard output goes to a named pipe of this name in the
  // folder (instead of stdoutName), open for reading once Start returned.
  std::string stdoutPipe;
};

// A Unix program started in the background.
class UnixProcess {
 public:
  UnixProcess() = default;
  // A program still running is stopped and waited for.
  ~UnixProcess();
  UnixProcess(const UnixProcess &) = delete;
  UnixProcess &operator=(const UnixProcess &) = delete;

  // Starts argv as UnixRun does and returns once the program's process
  // group is known (and its output pipe exists); false when it could not
  // be started.
  bool Start(const std::vector<std::string> &argv, const UnixRunOptions &options);
  // Opens the output pipe for reading (INVALID_HANDLE_VALUE on failure).
  // The shell keeps the pipe, and what the program wrote into it, until it
  // was opened (or the wait or a stop gave it up), also when the program
  // ended before.
  HANDLE OpenPipe();
  // Ends the program and everything it started at once, and returns when
  // it is done; safe from any thread while another one waits.
  void Stop();
  // Waits for the program's exit status (as UnixRun); -1 when it never came.
  int Wait();

 private:
  std::string folder_;
  std::string pipePath_;
  std::string pipeWaiting_;       // the shell's sign that no reader came yet
  std::atomic<long> pid_{0};      // 0 until the program runs
  int timeLimitSeconds_ = 0;
  std::atomic<bool> waited_{true};
  std::mutex stopLock_;               // one stop at a time
  int status_ = -1;
};

// Runs argv (argv[0] is looked up in the shell's PATH; arguments UTF-8) and
// waits for it. The program's exit status, 124 or 137 when the time limit
// ended it, or -1 when it could not be started or its status never came.
int UnixRun(const std::vector<std::string> &argv, const UnixRunOptions &options);

// A folder of its own under the system's temporary folder, removed with
// everything in it when the holder goes. The first one made in a process
// also removes the private folders of processes that have ended.
class PrivateFolder {
 public:
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder &) = delete;
  PrivateFolder &operator=(const PrivateFolder &) = delete;

  bool Ok() const { return !path_.empty(); }
  const std::string &Path() const { return path_; }   // Windows path
  std::string File(const char *name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Removes the private folders whose process has ended; a Unix remover,
// where one is needed, runs from `runIn`.
void PrivateFoldersSweep(const PrivateFolder &runIn);

#endif  // UNIXRUN_H
