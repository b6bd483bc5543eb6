// A spool job: collects the printer stream and hands it to its outputs.
// With a spool file and a port output, the stream goes to the file first and
// the file is sent to the port when the job ends.
//
// Every jSplWritePrinter is a commit point: an abort takes the stream back
// to the last one, so that what reaches the printer ends with whole
// commands. A spool file is cut back; for a port the bytes since the last
// commit stay in memory (up to the spool size, 64 MB without one).
#include <windows.h>
#include <string.h>
#include <new>
#include <vector>

#include "base.h"
#include "spool.h"
#include "spool_internal.h"
#include "no_throw.h"

struct SplJob {
  std::string name;
  std::string spoolFile;                // empty: the stream goes to the port directly
  std::unique_ptr<SplOutput> file;
  std::unique_ptr<SplOutput> port;
  std::vector<uint8_t> pending;
  size_t deliverAt = 0;                 // hand on once this much is collected
  uint64_t committed = 0;               // bytes of the output at the last commit
  bool alive = true;
  bool holding = false;                 // set by the abort point until jSplAbort
  bool ended = false;
};

namespace {

const size_t kFileBuffer = 1u << 20;
const size_t kPortBuffer = 64u << 20;

// Process-wide current port, empty until a port is chosen, and the file
// it is kept in; guarded by gPortLock.
char gVrdev[SPL_PATH_SIZE];
char gPort[SPL_PATH_SIZE];
char gPortFile[SPL_PATH_SIZE];
CRITICAL_SECTION gPortLock;
struct PortLockInit {
  PortLockInit() { InitializeCriticalSection(&gPortLock); }
} gPortLockInit;
struct PortLocked {
  PortLocked() { EnterCriticalSection(&gPortLock); }
  ~PortLocked() { LeaveCriticalSection(&gPortLock); }
};

// Copies a value into a port field when the whole value fits.
bool TakeField(char *field, const char *value) {
  size_t n = strlen(value);
  if (n >= SPL_PATH_SIZE) return false;
  memcpy(field, value, n + 1);
  return true;
}

std::string Field(const char *text, size_t size) { return std::string(text, strnlen(text, size)); }

SplOutput *Target(SplJob *job) { return job->file ? job->file.get() : job->port.get(); }

bool Deliver(SplJob *job) {
  if (job->pending.empty()) return job->alive;
  if (!job->alive || !Target(job)->Send(job->pending.data(), job->pending.size())) job->alive = false;
  job->pending.clear();
  return job->alive;
}

bool Commit(SplJob *job) {
  bool ok = Deliver(job);
  job->committed = Target(job)->Sent();
  return ok;
}

bool SendSpoolFile(SplJob *job) {
  HANDLE in = CreateFileA(job->spoolFile.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, NULL);
  if (in == INVALID_HANDLE_VALUE) return false;
  std::vector<uint8_t> chunk(64 * 1024);
  bool ok = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, chunk.data(), (DWORD)chunk.size(), &got, NULL)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!job->port->Send(chunk.data(), got)) {
      ok = false;
      break;
    }
  }
  CloseHandle(in);
  return ok;
}

bool EndJob(SplJob *job) {
  if (job->ended) return job->alive;
  job->ended = true;
  if (!job->holding) Deliver(job);
  job->pending.clear();
  if (job->file && !job->file->End()) job->alive = false;
  if (job->file && job->port && job->alive && !SendSpoolFile(job)) job->alive = false;
  if (job->port && !job->port->End()) job->alive = false;
  return job->alive;
}

bool Append(SplJob *job, const void *bytes, size_t length) {
  if (!job->alive || job->ended) return false;
  const uint8_t *b = (const uint8_t *)bytes;
  job->pending.insert(job->pending.end(), b, b + length);
  if (!job->holding && job->pending.size() >= job->deliverAt) return Deliver(job);
  return true;
}

template <typename F>
int Guarded(HSPL job, F body) {
  if (!job) return 0;
  // A job whose call threw delivers nothing more.
  int result = NoThrow(-1, [&] { return body() ? 1 : 0; });
  if (result < 0) job->alive = false;
  return result > 0 ? 1 : 0;
}

}  // namespace

extern "C" HSPL jSplOpen(const SplOpenRecord *record) {
  if (!record) return NULL;
  return NoThrow((HSPL)NULL, [&]() -> HSPL {
    std::unique_ptr<SplJob> job(new SplJob);
    job->name = Field(record->name, sizeof record->name);
    std::string vrdev = Field(record->vrdev, sizeof record->vrdev);
    std::string port = Field(record->port, sizeof record->port);
    std::string outfile = Field(record->outfile, sizeof record->outfile);
    if (SplIsTcpPort(port.c_str())) {
      job->port = SplOpenTcpOutput(port.c_str());
      if (!job->port) return NULL;
    } else if (SplIsFilePort(port.c_str())) {
      job->port = SplOpenFileOutput(port.c_str());
      if (!job->port) return NULL;
    } else if (!vrdev.empty()) {
      job->port = SplOpenQueueOutput(vrdev.c_str(), job->name.c_str());
      if (!job->port) return NULL;
    }
    if (!outfile.empty()) {
      job->file = SplOpenFileOutput(outfile.c_str());
      if (!job->file) return NULL;
      job->spoolFile = outfile;
    }
    if (!job->file && !job->port) return NULL;
    if (job->file)
      job->deliverAt = kFileBuffer;
    else
      job->deliverAt = record->bsize > 0 && record->bsize <= 1000 ? (size_t)record->bsize << 20 : kPortBuffer;
    job->pending.reserve(kFileBuffer);
    return job.release();
  });
}

extern "C" int jSplGetStatus(HSPL job) { return job && job->alive && !job->ended ? 1 : 0; }

extern "C" int jSplWrite_c(HSPL job, int byte) {
  return Guarded(job, [&] {
    uint8_t b = (uint8_t)byte;
    return Append(job, &b, 1);
  });
}

extern "C" int jSplWrite_s(HSPL job, const char *text) {
  if (!text) return 0;
  return Guarded(job, [&] { return Append(job, text, strlen(text)); });
}

extern "C" int jSplWrite_buff(HSPL job, const void *bytes, int32_t length) {
  if (!bytes || length < 0) return 0;
  return Guarded(job, [&] { return Append(job, bytes, (size_t)length); });
}

extern "C" int jSplWritePrinter(HSPL job) {
  return Guarded(job, [&] { return !job->ended && (job->holding ? job->alive : Commit(job)); });
}

extern "C" int jSplSetAbortPoint(HSPL job) {
  return Guarded(job, [&] {
    job->holding = true;
    return true;
  });
}

extern "C" int jSplAbort(HSPL job) {
  return Guarded(job, [&] {
    job->pending.clear();
    job->holding = false;
    if (!Target(job)->Rewind(job->committed)) job->alive = false;
    return job->alive;
  });
}

extern "C" int jSplEnd(HSPL job) { return Guarded(job, [&] { return EndJob(job); }); }

extern "C" int jSplClose(HSPL job) {
  if (!job) return 0;
  NoThrowVoid([&] { EndJob(job); });
  delete job;
  return 1;
}

extern "C" int jSplGetPort(char *vrdev, char *port) {
  if (!vrdev || !port) return 0;
  PortLocked lock;
  memcpy(vrdev, gVrdev, sizeof gVrdev);
  memcpy(port, gPort, sizeof gPort);
  return 1;
}

extern "C" int jSplSaveDevicePort(const char *path) {
  if (!path || !*path || strlen(path) >= SPL_PATH_SIZE) return 0;
  PortLocked lock;
  HREGS store = jRegsOpen(path);
  if (!store) return 0;
  int ok = 0;
  char vrdev[REGS_VALUE_BUFFER] = "", port[REGS_VALUE_BUFFER] = "";
  if (jRegsOpenDirectory(store, "\\DEVICE_PORT")) {
    const bool hasVrdev = jRegsGetKey(store, "VRDEV", vrdev) != 0;
    const bool hasPort = jRegsGetKey(store, "PORT", port) != 0;
    if (hasVrdev || hasPort) {
      // The file holds the port chosen before: it becomes the current one.
      char newVrdev[SPL_PATH_SIZE] = "", newPort[SPL_PATH_SIZE] = "";
      ok = TakeField(newVrdev, vrdev) && TakeField(newPort, port);
      if (ok) {
        memcpy(gVrdev, newVrdev, sizeof gVrdev);
        memcpy(gPort, newPort, sizeof gPort);
      }
    } else {
      // A new file keeps the current port.
      ok = jRegsSetKey(store, "VRDEV", gVrdev) && jRegsSetKey(store, "PORT", gPort) && jRegsFlush(store);
    }
  }
  jRegsClose(store);
  if (ok) memcpy(gPortFile, path, strlen(path) + 1);
  return ok ? 1 : 0;
}

bool SplSetCurrentPort(const char *vrdev, const char *port, const char *file) {
  if (!vrdev || !port || strlen(vrdev) >= SPL_PATH_SIZE || strlen(port) >= SPL_PATH_SIZE) return false;
  PortLocked lock;
  const char *target = file && *file ? file : gPortFile;
  if (*target) {
    HREGS store = jRegsOpen(target);
    if (!store) return false;
    bool ok = jRegsOpenDirectory(store, "\\DEVICE_PORT") && jRegsSetKey(store, "VRDEV", vrdev) &&
              jRegsSetKey(store, "PORT", port) && jRegsFlush(store);
    jRegsClose(store);
    if (!ok) return false;
  }
  TakeField(gVrdev, vrdev);
  TakeField(gPort, port);
  return true;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && !reserved) SplReleaseNetwork();
  return TRUE;
}
