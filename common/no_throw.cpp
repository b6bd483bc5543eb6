// Where the reporting guards tell of a stopped exception: one reporter for
// the process, the debugger's output until a program installs its own.
#include <windows.h>
#include <stdio.h>

#include <atomic>

#include "no_throw.h"

namespace {

void DebuggerReporter(const char *site, const char *what) {
  char line[512];
  snprintf(line, sizeof line, "exception stopped in %s: %s\n", site ? site : "?", what ? what : "?");
  OutputDebugStringA(line);
}

// Any thread reads it; NoThrowSetReporter writes it.
std::atomic<NoThrowReporter> gReporter{nullptr};

}  // namespace

NoThrowReporter NoThrowSetReporter(NoThrowReporter reporter) { return gReporter.exchange(reporter); }

void NoThrowReport(const char *site, const char *what) noexcept {
  NoThrowReporter reporter = gReporter.load();
  try {
    (reporter ? reporter : DebuggerReporter)(site ? site : "?", what ? what : "?");
  } catch (...) {
  }
}
