// An open machine's settings to and from the files of a job or template.
#include "machine_exchange.h"

#include <vector>

#include "app_helpers.h"
#include "no_throw.h"
#include "store_values.h"

namespace {

const int32_t kMinimum = 50;

bool IsFolder(const char *path) {
  DWORD a = path && *path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// CreateDirectoryA makes only the last level, so the parent must already exist.
bool MakeFolder(const std::string &path) { return IsFolder(path.c_str()) || CreateDirectoryA(path.c_str(), NULL); }

// Skipping the data is not reported: a file of 180 bytes for a machine that reports 200 is left
// unsent, and MachineSendSettings still returns 1.
void SendDriverData(MachineEntry *machine, const char *path) {
  if (!path || !*path || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return;
  DWORD fileSize = FileReadAll(NULL, 0, path);
  int32_t size = jPdeviceReceiveParamData(machine, NULL, 0);
  if (size < kMinimum || fileSize != (DWORD)size || (uint32_t)size > DEVICE_PRIVATE_MAX) return;
  std::vector<char> data((size_t)size);
  if (FileReadAll(data.data(), (DWORD)size, path) == (DWORD)size)
    jPdeviceNotifyParamData(machine, data.data(), (uint32_t)size);
}

void ReceiveDriverData(MachineEntry *machine, const char *path) {
  int32_t size = jPdeviceReceiveParamData(machine, NULL, 0);
  if (!path || !*path || size < kMinimum || (uint32_t)size > DEVICE_PRIVATE_MAX) return;
  std::vector<char> data((size_t)size);
  int32_t got = jPdeviceReceiveParamData(machine, data.data(), (uint32_t)size);
  // The machine may deliver less than it announced, so only the bytes it gave are written.
  if (got >= kMinimum && got <= size) FileWriteAll(data.data(), (DWORD)got, path);
}

int Capture(MachineEntry *machine, const std::function<HREGS()> &openStore, const char *temp, const char *colattr,
            const char *driverDataPath, std::string *device, std::string *port) {
  char deviceName[REGS_VALUE_BUFFER] = "", portName[REGS_VALUE_BUFFER] = "";
  jPdeviceGetPort(machine, deviceName, portName);
  *device = deviceName;
  *port = portName;
  const std::string tempColattr = std::string(temp) + "\\colattr";
  int written = 0;
  // The order matters: temp is the parent of tempColattr, and colattr is checked before openStore,
  // which empties the store, so a missing folder costs no saved settings.
  if (MakeFolder(temp) && MakeFolder(tempColattr) && IsFolder(colattr)) {
    ScopedStore store(openStore());
    if (store && jPdeviceReceiveParam(machine, store.get(), temp, "colattr") > 0) written = jRegsFlush(store.get());
  }
  if (written) {
    // The old colour attributes go only after the store is flushed; a failed capture leaves them
    // and the driver data file as they were.
    FolderDeleteContents(colattr);
    FolderMove(colattr, tempColattr.c_str());
    ReceiveDriverData(machine, driverDataPath);
  }
  // Runs after a failure too and deletes everything in temp, so the caller must not pass a folder
  // holding files of its own.
  if (FolderDeleteContents(temp)) RemoveDirectoryA(temp);
  return written ? 1 : 0;
}

}  // namespace

int MachineSendSettings(MachineEntry *machine, const char *device, const char *port, HREGS store,
                        const char *folder, const char *driverDataPath) {
  if (!machine || !device || !port) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // Device and port are set before the store is checked, so the machine keeps them even when 0
    // is returned.
    jPdeviceSetPort(machine, device, port);
    if (!store || !IsFolder(folder) || !jPdeviceNotifyParam(machine, store, folder)) return 0;
    SendDriverData(machine, driverDataPath);
    return 1;
  });
}

int MachineCaptureSettings(MachineEntry *machine, const std::function<HREGS()> &openStore, const char *temp,
                           const char *colattr, const char *driverDataPath, std::string *device,
                           std::string *port) {
  // The driver data path may be null, which merely skips that file. Device and port are filled in
  // even when the capture then fails.
  if (!machine || !openStore || !temp || !*temp || !colattr || !device || !port) return 0;
  return NoThrowAt(__func__, 0, [&] { return Capture(machine, openStore, temp, colattr, driverDataPath, device, port); });
}
