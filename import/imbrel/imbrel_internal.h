// Private to Imbrel: the plug-in folder, the registry lock and the plug-in
// lookup shared by the host and the drawing calls.
#ifndef IMBREL_INTERNAL_H
#define IMBREL_INTERNAL_H

#include <string.h>

#include <vector>

#include "imbrel.h"
#include "no_throw.h"
#include "scoped_handle.h"

// Guards the process-wide state of the host (the registry store being
// written during a scan); scans and lookups take it for their whole run.
struct ImbrelLock {
  ImbrelLock();
  ~ImbrelLock();
  ImbrelLock(const ImbrelLock &) = delete;
  ImbrelLock &operator=(const ImbrelLock &) = delete;
};

// "<folder of Imbrel.dll>\Imbx", no trailing backslash.
const char *ImbrelPluginFolder();

// The registered file types, DLL values made full paths.
std::vector<FileTypeRecord> ImbrelReadTypes();

// The plug-in library registered last for the path's extension, loaded by
// its full path; empty when none. Freed when its owner goes.
ScopedModule ImbrelLoadPlugin(const char *path);

#endif
