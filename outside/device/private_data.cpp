// The private driver data: the machine's whole driver settings carried as
// one block (header, then the text of a settings directory), and the
// scratch stores the block is made in and read back into.
#include <atomic>

#include "device_internal.h"

namespace {

uint32_t Fnv1a(const uint8_t *bytes, size_t length) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

std::atomic<unsigned> gScratchNumber{0};

}  // namespace

ScopedStore ScratchStoreOpen() {
  // A name of its own per store: the store is never flushed, so no file of
  // that name is ever made, and one that happens to exist is cleared.
  char name[64];
  snprintf(name, sizeof name, "@~device_scratch_%lu_%u", GetCurrentProcessId(), gScratchNumber.fetch_add(1));
  ScopedStore store(jRegsOpen(name));
  if (store && (!jRegsClear(store.get()) || !jRegsOpenDirectory(store.get(), "\\PRIVATE"))) store.reset();
  return store;
}

std::string PrivateDataMake(HREGS store) {
  if (!jRegsOpenDirectory(store, "\\PRIVATE")) return std::string();
  int length = jRegsExportDirectoryStream(store, NULL);
  if (length <= 0) return std::string();
  std::string block(DEVICE_PRIVATE_HEADER + (size_t)length + 1, '\0');
  if (jRegsExportDirectoryStream(store, &block[DEVICE_PRIVATE_HEADER]) != length) return std::string();
  DevicePrivateHeader header;
  memcpy(header.magic, DEVICE_PRIVATE_MAGIC, 4);
  header.size = (uint32_t)block.size();
  header.checksum = Fnv1a((const uint8_t *)block.data() + DEVICE_PRIVATE_HEADER, block.size() - DEVICE_PRIVATE_HEADER);
  if (header.size > DEVICE_PRIVATE_MAX) return std::string();
  memcpy(&block[0], &header, sizeof header);
  return block;
}

bool PrivateDataRead(const void *data, size_t size, HREGS scratch) {
  // The caller's size bounds every read: a block shorter than its header, or
  // whose header claims another size, is refused before its payload is read.
  if (!data || !scratch || size < sizeof(DevicePrivateHeader)) return false;
  DevicePrivateHeader header;
  memcpy(&header, data, sizeof header);
  if (memcmp(header.magic, DEVICE_PRIVATE_MAGIC, 4) != 0 || header.size != size ||
      header.size <= DEVICE_PRIVATE_HEADER + 1 || header.size > DEVICE_PRIVATE_MAX)
    return false;
  const uint8_t *payload = (const uint8_t *)data + DEVICE_PRIVATE_HEADER;
  const size_t length = header.size - DEVICE_PRIVATE_HEADER;
  if (Fnv1a(payload, length) != header.checksum || payload[length - 1] != '\0') return false;
  // The block's directory replaces \PRIVATE of the scratch store.
  return jRegsOpenDirectory(scratch, "\\") && jRegsImportDirectoryStream(scratch, (const char *)payload) &&
         jRegsOpenDirectory(scratch, "\\PRIVATE");
}
