// The driver's private data between an open machine and its file.
#include "machine_exchange.h"

#include <vector>

#include "app_helpers.h"
#include "no_throw.h"

namespace {

const int32_t kMinimum = 50;

int Send(MachineEntry *machine, const char *path) {
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
  DWORD fileSize = FileReadAll(NULL, 0, path);
  int32_t size = jPdeviceReceiveParam(machine, NULL, NULL, NULL);
  if (size < kMinimum || fileSize != (DWORD)size || (uint32_t)size > DEVICE_PRIVATE_MAX) return 0;
  std::vector<char> data((size_t)size);
  if (FileReadAll(data.data(), (DWORD)size, path) != (DWORD)size) return 0;
  return jPdeviceNotifyParam(machine, data.data(), NULL) ? 1 : 0;
}

int Receive(MachineEntry *machine, const char *path) {
  int32_t size = jPdeviceReceiveParam(machine, NULL, NULL, NULL);
  if (size < kMinimum || (uint32_t)size > DEVICE_PRIVATE_MAX) return 0;
  std::vector<char> data((size_t)size);
  int32_t got = jPdeviceReceiveParam(machine, data.data(), NULL, NULL);
  if (got < kMinimum || got > size) return 0;
  return FileWriteAll(data.data(), (DWORD)got, path);
}

}  // namespace

int MachineDriverDataSend(MachineEntry *machine, const char *path) {
  if (!machine || !path || !*path) return 0;
  return NoThrow(0, [&] { return Send(machine, path); });
}

int MachineDriverDataReceive(MachineEntry *machine, const char *path) {
  if (!machine || !path || !*path) return 0;
  return NoThrow(0, [&] { return Receive(machine, path); });
}
