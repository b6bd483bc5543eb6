// Zentara32: renders a PostScript, EPS or PDF file with Ghostscript and
// hands each page to the caller row by row. Under Wine, Debian's gs writes
// its page images into a named pipe that is read while it renders (no
// page-sized file), a few megabytes ahead of the caller so that gs is not
// held while the caller works on the rows before; elsewhere an installed
// Ghostscript writes them into a private folder, read back in large blocks.
// Ghostscript always runs in safe mode with its own TMPDIR, and a stop ends
// it at once.
#include "zentara32.h"
#include "no_throw.h"
#include "scoped_handle.h"
#include "unixrun.h"

#include <windows.h>

#include <algorithm>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A file that loops for ever is ended after this much rendering time for
// one page; the time the caller spends in the callbacks does not count.
const int kTimeLimitSeconds = 600;
// The Unix side's own limit, for a caller that went away without a stop.
const int kAbandonedLimitSeconds = 6 * kTimeLimitSeconds;
const int kChunkRows = 64;           // rows read from a page image at once
const size_t kChunkBytes = 1u << 24;
const size_t kReadAheadBytes = 4u << 20;   // of the pipe, while the rows before are used

struct RenderRequest {
  std::vector<std::string> switches;   // passed on to Ghostscript
  std::string file;
  bool cmyk = false;
  bool bgr = false;                    // 24-bit rows in B,G,R order
  int xDpi = 72, yDpi = 72;
};

bool StartsWith(const std::string &text, const char *prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// "-r300" or "-r300x200".
void ParseResolution(const std::string &word, RenderRequest *request) {
  const char *p = word.c_str() + 2;
  char *end = NULL;
  double x = strtod(p, &end);
  double y = x;
  if (end && (*end == 'x' || *end == 'X')) y = strtod(end + 1, NULL);
  if (x >= 1 && x <= 100000) request->xDpi = (int)x;
  if (y >= 1 && y <= 100000) request->yDpi = (int)y;
}

// One switch of the caller. Safe mode cannot be switched off, and only
// switches that set values (-d, -r, -g, the device) reach the interpreter:
// no -c code, no -s paths, no -I search folders.
bool TakeSwitch(const std::string &word, RenderRequest *request) {
  if (StartsWith(word, "-sDEVICE=")) {
    std::string name = word.substr(9);
    size_t n = name.size();
    if (n > 3 && name.compare(n - 3, 3, "rgb") == 0) {
      request->cmyk = false;
      request->bgr = !StartsWith(name, "ktif");
    } else if (n > 4 && name.compare(n - 4, 4, "cmyk") == 0) {
      request->cmyk = true;
    } else {
      return false;
    }
    return true;
  }
  if (StartsWith(word, "-dNOSAFER") || StartsWith(word, "-dDELAYSAFER") ||
      StartsWith(word, "-dWRITESYSTEMDICT") || StartsWith(word, "-dSAFER")) {
    return true;
  }
  if (StartsWith(word, "-r")) ParseResolution(word, request);
  if (StartsWith(word, "-d") || StartsWith(word, "-r") || StartsWith(word, "-g") || word == "-q") {
    request->switches.push_back(word);
  }
  return true;
}

bool ParseArguments(int argc, char **argv, RenderRequest *request) {
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) return false;
    std::string element = argv[i];
    if (element.empty()) continue;
    if (element[0] != '-') {
      request->file = element;
      continue;
    }
    // One element may hold several switches separated by blanks.
    size_t start = 0;
    while (start < element.size()) {
      size_t blank = element.find(' ', start);
      if (blank == std::string::npos) blank = element.size();
      if (blank > start && !TakeSwitch(element.substr(start, blank - start), request)) return false;
      start = blank + 1;
    }
  }
  return !request->file.empty();
}

// ---------------------------------------------------------------------
// Running Ghostscript
// ---------------------------------------------------------------------

// output: "-" for the standard output (the page images one after the
// other; PostScript's own output then goes to the error stream), or a file
// name pattern.
std::vector<std::string> GsArguments(const RenderRequest &request, const std::string &file, const char *output) {
  std::vector<std::string> args = {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET"};
  if (strcmp(output, "-") == 0) args.push_back("-sstdout=%stderr");
  args.insert(args.end(), request.switches.begin(), request.switches.end());
  args.push_back(request.cmyk ? "-sDEVICE=pamcmyk32" : "-sDEVICE=ppmraw");
  args.push_back(std::string("-sOutputFile=") + output);
  args.push_back(file);
  return args;
}

// ---------------------------------------------------------------------
// A run: its stop, and the render time the limit counts
// ---------------------------------------------------------------------

class Run {
 public:
  Run() : stop_(CreateEventA(NULL, TRUE, FALSE, NULL)), start_(GetTickCount64()) {}

  bool Ok() const { return (bool)stop_; }
  HANDLE StopEvent() const { return stop_.get(); }
  void Stop() { SetEvent(stop_.get()); }
  bool Stopped() const { return WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0; }

  // Around the callbacks: the caller's time is not rendering time.
  void CallerBegins() { callerSince_ = GetTickCount64(); }
  void CallerEnds() {
    callerTotal_ += GetTickCount64() - callerSince_;
    callerSince_ = 0;
  }
  // A page has been delivered whole: the next one gets the whole limit.
  void PageDelivered() {
    start_ = GetTickCount64();   // first: meanwhile the time left only grows
    callerTotal_ = 0;
  }
  // Milliseconds of rendering left before the limit.
  int64_t RenderMsLeft() const {
    ULONGLONG now = GetTickCount64(), since = callerSince_;
    ULONGLONG caller = callerTotal_ + (since ? now - since : 0);
    return (int64_t)kTimeLimitSeconds * 1000 - (int64_t)(now - start_ - caller);
  }

 private:
  ScopedFile stop_;
  std::atomic<ULONGLONG> start_;
  std::atomic<ULONGLONG> callerSince_{0};
  std::atomic<ULONGLONG> callerTotal_{0};
};

// The runs under way, by their callback record (gsapi_rasterize_stop).
std::mutex gRunsLock;
std::map<const GsRasterCallbacks *, Run *> gRuns;   // guarded by gRunsLock

class RunRegistration {
 public:
  RunRegistration(const GsRasterCallbacks *callbacks, Run *run) : callbacks_(callbacks) {
    std::lock_guard<std::mutex> hold(gRunsLock);
    gRuns[callbacks] = run;
  }
  ~RunRegistration() {
    std::lock_guard<std::mutex> hold(gRunsLock);
    gRuns.erase(callbacks_);
  }

 private:
  const GsRasterCallbacks *callbacks_;
};

// Ends the Unix program when the run is stopped or out of time.
class Watchdog {
 public:
  Watchdog(Run *run, UnixProcess *process)
      : run_(run), process_(process), done_(CreateEventA(NULL, TRUE, FALSE, NULL)), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    SetEvent(done_.get());
    thread_.join();
  }

 private:
  void Watch() {
    HANDLE waits[2] = {done_.get(), run_->StopEvent()};
    for (;;) {
      int64_t left = run_->RenderMsLeft();
      DWORD wait = (DWORD)std::max<int64_t>(0, std::min<int64_t>(left, 200));
      DWORD woken = WaitForMultipleObjects(2, waits, FALSE, wait);
      if (woken == WAIT_OBJECT_0) return;
      if (woken == WAIT_OBJECT_0 + 1 || run_->RenderMsLeft() <= 0) {
        process_->Stop();
        return;
      }
    }
  }

  Run *run_;
  UnixProcess *process_;
  ScopedFile done_;     // closed after the thread has ended
  std::thread thread_;
};

// An installed Ghostscript's console program, from the registry.
bool FindWindowsGs(std::string *program) {
  HKEY root;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL Ghostscript", 0, KEY_READ, &root) != ERROR_SUCCESS) {
    return false;
  }
  bool found = false;
  char version[64];
  for (DWORD i = 0; !found && RegEnumKeyA(root, i, version, sizeof(version)) == ERROR_SUCCESS; ++i) {
    char dll[MAX_PATH];
    DWORD size = sizeof(dll), type = 0;
    HKEY key;
    if (RegOpenKeyExA(root, version, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    if (RegQueryValueExA(key, "GS_DLL", NULL, &type, (BYTE *)dll, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size < sizeof(dll)) {
      dll[size] = 0;
      std::string folder = dll;
      size_t cut = folder.find_last_of('\\');
      if (cut != std::string::npos) {
        *program = folder.substr(0, cut) + "\\gswin64c.exe";
        found = GetFileAttributesA(program->c_str()) != INVALID_FILE_ATTRIBUTES;
      }
    }
    RegCloseKey(key);
  }
  RegCloseKey(root);
  return found;
}

int RunWindowsGs(const RenderRequest &request, const PrivateFolder &folder, Run *run) {
  std::string program;
  if (!FindWindowsGs(&program)) return ZENTARA_E_START;
  std::string tmpFolder = folder.File("tmp");
  if (!CreateDirectoryA(tmpFolder.c_str(), NULL)) return ZENTARA_E_START;
  std::string commandLine = WindowsQuote(program);
  for (const std::string &arg : GsArguments(request, request.file, "page-%d.pnm")) commandLine += " " + WindowsQuote(arg);
  // The environment with TEMP and TMP pointing at the private folder.
  std::string block;
  for (const char *name : {"TEMP", "TMP"}) block += std::string(name) + "=" + tmpFolder + '\0';
  char *env = GetEnvironmentStringsA();
  for (const char *p = env; p && *p; p += strlen(p) + 1) {
    if (_strnicmp(p, "TEMP=", 5) != 0 && _strnicmp(p, "TMP=", 4) != 0) block += std::string(p) + '\0';
  }
  if (env) FreeEnvironmentStringsA(env);
  block += '\0';
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, &block[0],
                      folder.Path().c_str(), &startup, &process)) {
    return ZENTARA_E_START;
  }
  CloseHandle(process.hThread);
  ScopedFile gs(process.hProcess);
  HANDLE waits[2] = {gs.get(), run->StopEvent()};
  DWORD wait = WaitForMultipleObjects(2, waits, FALSE, (DWORD)kTimeLimitSeconds * 1000);
  if (wait != WAIT_OBJECT_0) TerminateProcess(gs.get(), 1);
  DWORD code = 1;
  GetExitCodeProcess(gs.get(), &code);
  return wait == WAIT_OBJECT_0 && code == 0 ? ZENTARA_OK : ZENTARA_E_RENDER;
}

// ---------------------------------------------------------------------
// Page images: "P6" (R,G,B) or "P7" with TUPLTYPE CMYK, 8-bit samples
// ---------------------------------------------------------------------

struct PageImage {
  int width = 0, height = 0, channels = 0;
  uint64_t dataOffset = 0;
};

// The next token of a PNM header; '#' starts a comment to the line end.
bool NextToken(const char *text, size_t size, size_t *at, std::string *token) {
  size_t i = *at;
  for (;;) {
    while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i < size && text[i] == '#') {
      while (i < size && text[i] != '\n') ++i;
      continue;
    }
    break;
  }
  size_t start = i;
  while (i < size && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n' && text[i] != '#') ++i;
  if (i == start) return false;
  token->assign(text + start, i - start);
  *at = i;
  return true;
}

int TokenNumber(const std::string &token) {
  if (token.empty() || token.size() > 9 || token.find_first_not_of("0123456789") != std::string::npos) return -1;
  return atoi(token.c_str());
}

bool ParsePageHeader(const char *text, size_t size, PageImage *page) {
  size_t at = 0;
  std::string token;
  if (!NextToken(text, size, &at, &token)) return false;
  if (token == "P6") {
    std::string w, h, maxval;
    if (!NextToken(text, size, &at, &w) || !NextToken(text, size, &at, &h) || !NextToken(text, size, &at, &maxval))
      return false;
    page->width = TokenNumber(w);
    page->height = TokenNumber(h);
    page->channels = 3;
    if (TokenNumber(maxval) != 255 || at >= size) return false;
    page->dataOffset = at + 1;   // one whitespace byte ends the header
  } else if (token == "P7") {
    int depth = 0, maxval = 0;
    bool cmyk = false, ended = false;
    while (!ended && NextToken(text, size, &at, &token)) {
      std::string value;
      if (token == "ENDHDR") {
        ended = true;
        break;
      }
      if (!NextToken(text, size, &at, &value)) return false;
      if (token == "WIDTH") page->width = TokenNumber(value);
      else if (token == "HEIGHT") page->height = TokenNumber(value);
      else if (token == "DEPTH") depth = TokenNumber(value);
      else if (token == "MAXVAL") maxval = TokenNumber(value);
      else if (token == "TUPLTYPE") cmyk = value == "CMYK";
    }
    if (!ended || depth != 4 || maxval != 255 || !cmyk || at >= size) return false;
    page->channels = 4;
    page->dataOffset = at + 1;
  } else {
    return false;
  }
  return page->width > 0 && page->height > 0;
}

// Reads a pipe on a thread of its own into a ring of bytes, so that the
// program writing into it goes on while the rows before are being used. The
// writer must have ended (or been ended) before the ring is destroyed: the
// thread may be inside a read until then.
class ReadAhead {
 public:
  ReadAhead(HANDLE handle, size_t bytes) : handle_(handle), ring_(bytes), thread_([this] { Fill(); }) {}
  ~ReadAhead() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Up to n bytes, at least one unless the pipe has ended.
  size_t Take(uint8_t *out, size_t n) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return written_ != taken_ || ended_; });
    size_t held = (size_t)(written_ - taken_);
    hold.unlock();
    size_t done = 0;
    for (size_t at = (size_t)(taken_ % ring_.size()); done < std::min(n, held);) {
      size_t part = std::min(std::min(n, held) - done, ring_.size() - at);
      memcpy(out + done, ring_.data() + at, part);
      done += part;
      at = 0;
    }
    hold.lock();
    taken_ += done;
    hold.unlock();
    changed_.notify_all();
    return done;
  }

 private:
  static const size_t kReadBytes = 1u << 20;
  void Fill() {
    for (;;) {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [this] { return written_ - taken_ < ring_.size() || closing_; });
      if (closing_) break;
      size_t at = (size_t)(written_ % ring_.size());
      size_t room = std::min(ring_.size() - (size_t)(written_ - taken_), ring_.size() - at);
      hold.unlock();
      DWORD got = 0;
      bool read = ReadFile(handle_, ring_.data() + at, (DWORD)std::min(room, kReadBytes), &got, NULL) && got > 0;
      hold.lock();
      if (!read) break;
      written_ += got;
      hold.unlock();
      changed_.notify_all();
    }
    std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
    changed_.notify_all();
  }

  HANDLE handle_;
  std::vector<uint8_t> ring_;
  std::mutex lock_;
  std::condition_variable changed_;
  uint64_t written_ = 0, taken_ = 0;   // bytes put in and taken out, guarded by lock_
  bool ended_ = false, closing_ = false;
  std::thread thread_;   // last: starts once the rest is ready
};

// The bytes of the page images, read in large blocks: a page file, or the
// pipe that carries every page one after the other (read ahead by `ahead`
// bytes when given).
class PageStream {
 public:
  explicit PageStream(HANDLE handle, size_t ahead = 0) : handle_(handle), buffer_(kBufferBytes) {
    if (handle_ && ahead) ahead_.reset(new ReadAhead(handle_.get(), ahead));
  }
  bool Ok() const { return (bool)handle_; }
  // At least n bytes held (fewer only at the end); the bytes held.
  size_t Peek(size_t n, const char **bytes) {
    if (held_ - at_ < n) {
      memmove(buffer_.data(), buffer_.data() + at_, held_ - at_);
      held_ -= at_;
      at_ = 0;
      while (held_ < n) {
        size_t got = ReadSome(buffer_.data() + held_, buffer_.size() - held_);
        if (got == 0) break;
        held_ += got;
      }
    }
    *bytes = reinterpret_cast<const char *>(buffer_.data() + at_);
    return held_ - at_;
  }
  void Skip(size_t n) { at_ += std::min(n, held_ - at_); }
  // Exactly n bytes; false at the end or on a failed read.
  bool Read(uint8_t *out, size_t n) {
    size_t take = std::min(n, held_ - at_);
    memcpy(out, buffer_.data() + at_, take);
    at_ += take;
    for (size_t done = take; done < n;) {
      size_t got = ReadSome(out + done, n - done);
      if (got == 0) return false;
      done += got;
    }
    return true;
  }

 private:
  static const size_t kBufferBytes = 1u << 20;
  size_t ReadSome(uint8_t *out, size_t n) {
    if (ahead_) return ahead_->Take(out, n);
    DWORD got = 0;
    DWORD want = (DWORD)std::min<size_t>(n, 1u << 30);
    return ReadFile(handle_.get(), out, want, &got, NULL) ? got : 0;
  }

  ScopedFile handle_;
  std::vector<uint8_t> buffer_;
  size_t at_ = 0, held_ = 0;
  std::unique_ptr<ReadAhead> ahead_;   // before the handle closes, its thread ends
};

enum DeliverResult { kDelivered, kStopped, kFailed, kNoPage };

// One page from the stream to the callbacks.
DeliverResult DeliverPage(PageStream *stream, const RenderRequest &request, GsRasterCallbacks *callbacks, Run *run,
                          std::vector<uint8_t> *buffer) {
  const size_t kHeaderBytes = 512;
  const char *header = NULL;
  size_t got = stream->Peek(kHeaderBytes, &header);
  if (got == 0) return kNoPage;
  PageImage page;
  if (!ParsePageHeader(header, got, &page) || page.channels != (request.cmyk ? 4 : 3)) return kFailed;
  uint64_t rowBytes = (uint64_t)page.width * page.channels;
  if (rowBytes > 0x7fffffff) return kFailed;
  stream->Skip((size_t)page.dataOffset);
  run->CallerBegins();
  int sizeAnswer = callbacks->size(callbacks->user, page.width, page.height, (int)rowBytes, request.xDpi,
                                   request.yDpi, page.channels * 8);
  run->CallerEnds();
  if (sizeAnswer != 0) return kStopped;
  int chunk = (int)std::min<uint64_t>((uint64_t)kChunkRows, std::max<uint64_t>(1, kChunkBytes / rowBytes));
  buffer->resize((size_t)rowBytes * (size_t)chunk);
  for (int y = 0; y < page.height;) {
    int rows = std::min(chunk, page.height - y);
    if (!stream->Read(buffer->data(), (size_t)(rowBytes * (uint64_t)rows))) return kFailed;
    run->CallerBegins();
    for (int r = 0; r < rows; ++r, ++y) {
      uint8_t *row = buffer->data() + (size_t)r * (size_t)rowBytes;
      if (request.bgr) {
        for (uint8_t *p = row, *e = row + rowBytes; p < e; p += 3) std::swap(p[0], p[2]);
      }
      if (callbacks->row(callbacks->user, y, row) != 0) {
        run->CallerEnds();
        return kStopped;
      }
    }
    run->CallerEnds();
  }
  return kDelivered;
}

// Under Wine: gs writes the pages into a pipe that is read while it runs.
int RenderThroughPipe(const RenderRequest &request, const PrivateFolder &folder, GsRasterCallbacks *callbacks,
                      Run *run) {
  std::string file, tmp;
  if (!UnixPathOf(request.file.c_str(), &file)) return ZENTARA_E_ARGUMENT;
  std::string tmpFolder = folder.File("tmp");
  if (!CreateDirectoryA(tmpFolder.c_str(), NULL) || !UnixPathOf(tmpFolder.c_str(), &tmp)) return ZENTARA_E_START;
  std::vector<std::string> argv = {"gs"};
  std::vector<std::string> args = GsArguments(request, file, "-");
  argv.insert(argv.end(), args.begin(), args.end());
  UnixRunOptions options;
  options.folder = folder.Path();
  options.env = {"TMPDIR=" + tmp, "TEMP=" + tmp, "TMP=" + tmp};
  options.timeLimitSeconds = kAbandonedLimitSeconds;
  options.stdoutPipe = "pages.pipe";
  UnixProcess gs;
  if (run->Stopped() || !gs.Start(argv, options)) return ZENTARA_E_START;
  int pages = 0;
  DeliverResult last = kNoPage;
  {
    Watchdog watchdog(run, &gs);
    PageStream stream(gs.OpenPipe(), kReadAheadBytes);
    // Leaving early ends the program before the stream, whose reading
    // thread waits for the pipe's end.
    std::unique_ptr<UnixProcess, void (*)(UnixProcess *)> stopper(&gs, [](UnixProcess *p) { p->Stop(); });
    if (stream.Ok()) {
      std::vector<uint8_t> buffer;
      while ((last = DeliverPage(&stream, request, callbacks, run, &buffer)) == kDelivered) {
        ++pages;
        run->PageDelivered();
      }
      if (last == kStopped) ++pages;
    }
    // Nothing more is read: a program still writing is ended.
    if (last == kNoPage) stopper.release();
  }
  int status = gs.Wait();
  const int kCommandNotFound = 127;   // the shell's answer when gs is not installed
  if (last == kStopped) return ZENTARA_OK;
  if (run->Stopped()) return ZENTARA_E_STOPPED;
  if (status < 0 || status == kCommandNotFound) return ZENTARA_E_START;
  if (status != 0) return ZENTARA_E_RENDER;
  if (last == kFailed) return ZENTARA_E_OUTPUT;
  return pages > 0 ? ZENTARA_OK : ZENTARA_E_RENDER;
}

// Elsewhere: the page images are files in the private folder.
int RenderThroughFiles(const RenderRequest &request, const PrivateFolder &folder, GsRasterCallbacks *callbacks,
                       Run *run) {
  int status = RunWindowsGs(request, folder, run);
  if (run->Stopped()) return ZENTARA_E_STOPPED;
  if (status != ZENTARA_OK) return status;
  std::vector<uint8_t> buffer;
  int pages = 0;
  for (int n = 1;; ++n) {
    std::string path = folder.File(("page-" + std::to_string(n) + ".pnm").c_str());
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    DeliverResult result;
    {
      PageStream stream(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, NULL));
      result = stream.Ok() ? DeliverPage(&stream, request, callbacks, run, &buffer) : kFailed;
    }
    DeleteFileA(path.c_str());
    if (result == kFailed || result == kNoPage) return ZENTARA_E_OUTPUT;
    ++pages;
    if (result == kStopped) break;
  }
  return pages > 0 ? ZENTARA_OK : ZENTARA_E_RENDER;
}

int Rasterize(int argc, char **argv, GsRasterCallbacks *callbacks, Run *run) {
  RenderRequest request;
  if (argc < 2 || !argv || !ParseArguments(argc, argv, &request)) return ZENTARA_E_ARGUMENT;
  if (GetFileAttributesA(request.file.c_str()) == INVALID_FILE_ATTRIBUTES) return ZENTARA_E_ARGUMENT;
  PrivateFolder folder;
  if (!folder.Ok() || !run->Ok()) return ZENTARA_E_START;
  return UnixIsWine() ? RenderThroughPipe(request, folder, callbacks, run)
                      : RenderThroughFiles(request, folder, callbacks, run);
}

}  // namespace

extern "C" int gsapi_rasterize(int argc, char **argv, GsRasterCallbacks *callbacks) {
  if (!callbacks || !callbacks->size || !callbacks->row || !callbacks->end) return ZENTARA_E_ARGUMENT;
  int result = NoThrow(ZENTARA_E_START, [&] {
    Run run;
    RunRegistration registration(callbacks, &run);
    return Rasterize(argc, argv, callbacks, &run);
  });
  callbacks->end(callbacks->user);
  return result;
}

extern "C" int gsapi_rasterize_stop(GsRasterCallbacks *callbacks) {
  if (!callbacks) return 0;
  std::lock_guard<std::mutex> hold(gRunsLock);
  auto run = gRuns.find(callbacks);
  if (run == gRuns.end()) return 0;
  run->second->Stop();
  return 1;
}
