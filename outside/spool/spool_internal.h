// Private to SPOOL: the outputs a job hands its bytes to.
#ifndef SPOOL_INTERNAL_H
#define SPOOL_INTERNAL_H

#include <stddef.h>
#include <stdint.h>
#include <memory>
#include <string>

class SplOutput {
 public:
  virtual ~SplOutput() {}
  virtual bool Send(const uint8_t *bytes, size_t length) = 0;
  virtual bool End() = 0;
  // Bytes sent so far; outputs that can take bytes back (a file) cut
  // themselves back to offset.
  virtual uint64_t Sent() const { return 0; }
  virtual bool Rewind(uint64_t offset) { return offset == Sent(); }
};

std::unique_ptr<SplOutput> SplOpenFileOutput(const char *path);
bool SplIsTcpPort(const char *port);
std::unique_ptr<SplOutput> SplOpenTcpOutput(const char *port);
std::unique_ptr<SplOutput> SplOpenQueueOutput(const char *queue, const char *jobName);
void SplReleaseNetwork();
// A port naming a file: a path with a folder part ("C:\\out\\job.prn").
bool SplIsFilePort(const char *port);
// Makes vrdev and port the current port and writes them into file (the
// port-settings file last given to jSplSaveDevicePort when file is NULL;
// nothing is written without one). False when a value is too long or the
// file cannot be written (the current port is then unchanged).
bool SplSetCurrentPort(const char *vrdev, const char *port, const char *file);

#endif
