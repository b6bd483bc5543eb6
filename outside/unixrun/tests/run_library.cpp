// A library that starts a Unix program, loaded and freed around each run as
// the interpreter's library is.
#include "unixrun.h"

extern "C" int RunTrueIn(const char *folder) {
  UnixRunOptions options;
  options.folder = folder;
  return UnixRun({"true"}, options);
}
