// Output settings carried by drawing files: the device record with its item
// list and crop-mark cut values, the device layer's parameters and the
// block of user-interface values. The file is read chunk by chunk through
// Base's file calls (local paths and ftp:// addresses alike); every length
// read from it is checked against the bytes left before anything is
// allocated or read.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dorvask_zmr.h"
#include "no_throw.h"
#include "tintra.h"

namespace {

const DWORD kSlice = 1u << 20;  // reads and writes go in slices of 1 MiB
const uint32_t kHeadSize = 12;

// ---------------------------------------------------------------------
// The file

class ZmrFile {
 public:
  ~ZmrFile() {
    if (file_ && file_ != FTP_INVALID_FILE) jFtpCloseHandle(file_);
  }
  // Opens for shared reading and checks the head; version: the four
  // characters at offset 8.
  bool Open(const char *path, char version[4]) {
    if (!path || !*path) return false;
    file_ = jFtpCreateFile(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (!file_ || file_ == FTP_INVALID_FILE) return false;
    DWORD high = 0;
    size_ = jFtpGetFileSize(file_, &high);
    if (high || size_ == INVALID_FILE_SIZE || size_ < kHeadSize) return false;
    uint8_t head[kHeadSize];
    if (Read(head, kHeadSize) != kHeadSize) return false;
    if (memcmp(head, "ADVX", 4) != 0 && memcmp(head, "NDSX", 4) != 0) return false;
    if (Le32(head + 4) != size_ - 8) return false;
    memcpy(version, head + 8, 4);
    return true;
  }
  // Up to count bytes, in slices, until a read fails or gives nothing.
  uint32_t Read(void *buffer, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
      DWORD want = count - done < kSlice ? count - done : kSlice, got = 0;
      if (!jFtpReadFile(file_, (uint8_t *)buffer + done, want, &got, NULL) || got == 0) break;
      done += got;
      position_ += got;
    }
    return done;
  }
  bool ReadU32(uint32_t *value) {
    uint8_t bytes[4];
    if (Read(bytes, 4) != 4) return false;
    *value = Le32(bytes);
    return true;
  }
  bool Seek(uint32_t position) {
    if (position > size_) return false;
    if (jFtpSetFilePointer(file_, (LONG)position, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    position_ = position;
    return true;
  }
  uint32_t position() const { return position_; }
  uint32_t size() const { return size_; }

  static uint32_t Le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

 private:
  FtpFile *file_ = NULL;
  uint32_t size_ = 0;
  uint32_t position_ = 0;
};

// One chunk: its tag and where its data lie in the file.
struct Chunk {
  char tag[5] = {};
  uint32_t start = 0;
  uint32_t length = 0;
  uint32_t end() const { return start + length; }
};

// The chunks after the head, one call each, until the file ends or a chunk
// claims more bytes than the file holds. visit answers false to stop.
template <typename F>
void EachChunk(ZmrFile &file, F visit) {
  uint32_t next = kHeadSize;
  for (;;) {
    if (!file.Seek(next)) return;
    Chunk chunk;
    if (file.Read(chunk.tag, 4) != 4 || !file.ReadU32(&chunk.length)) return;
    chunk.start = file.position();
    if (chunk.length > file.size() - chunk.start) return;  // damaged: nothing past the end
    if (!visit(chunk)) return;
    next = chunk.end();
  }
}

// A length read inside a chunk that fits in what is left of it.
bool ReadLength(ZmrFile &file, const Chunk &chunk, uint32_t *length) {
  return file.ReadU32(length) && file.position() <= chunk.end() && *length <= chunk.end() - file.position();
}

// ---------------------------------------------------------------------
// The item list

void InitItem(uint8_t *item) {
  memset(item, 0, ZMR_DEV_ITEM_SIZE);
  const int32_t one = 1;
  memcpy(item + ZMR_DEV_ITEM_NAME, &one, 4);
}

ZmrDevItemList *ItemListCreate() {
  ZmrDevItemList *list = (ZmrDevItemList *)jMemAlloc(sizeof(ZmrDevItemList));
  if (list) list->itemSize = ZMR_DEV_ITEM_SIZE;
  return list;
}

void ItemListFree(ZmrDevItemList *list) {
  if (!list) return;
  if (list->items) jMemFree(list->items);
  jMemFree(list);
}

// Appends a copy of item; the capacity grows to the smallest power of two
// that holds the new count, new slots initialised.
bool ItemListAppend(ZmrDevItemList *list, const uint8_t *item) {
  const int32_t count = list->count + 1;
  if (count > list->capacity) {
    int32_t capacity = 1;
    while (capacity < count) {
      if (capacity > (1 << 24)) return false;
      capacity *= 2;
    }
    uint8_t *items = (uint8_t *)jMemAlloc((DWORD)capacity * ZMR_DEV_ITEM_SIZE);
    if (!items) return false;
    for (int32_t i = 0; i < capacity; ++i) InitItem(items + (size_t)i * ZMR_DEV_ITEM_SIZE);
    if (list->items) {
      memcpy(items, list->items, (size_t)list->count * ZMR_DEV_ITEM_SIZE);
      jMemFree(list->items);
    }
    list->items = items;
    list->capacity = capacity;
  }
  memcpy(list->items + (size_t)list->count * ZMR_DEV_ITEM_SIZE, item, ZMR_DEV_ITEM_SIZE);
  list->count = count;
  return true;
}

// ---------------------------------------------------------------------
// The device record

void PutInt(ZmrDevSettings *s, size_t at, int32_t v) { memcpy(s->record + at, &v, 4); }
void PutFloat(ZmrDevSettings *s, size_t at, float v) { memcpy(s->record + at, &v, 4); }
void PutU16(ZmrDevSettings *s, size_t at, uint16_t v) { memcpy(s->record + at, &v, 2); }

// Sets a colour of the record: the new RGB, its CMYK in percent; returns
// the old colour.
uint32_t SetColor(ZmrDevSettings *s, size_t at, uint32_t rgb) {
  uint8_t *c = s->record + at;
  uint32_t old;
  memcpy(&old, c + 4, 4);
  memcpy(c + 4, &rgb, 4);
  memset(c, 0, 4);
  const uint32_t cmyk = jColorRGBtoCMYK((int)(rgb & 0xFF), (int)(rgb >> 8 & 0xFF), (int)(rgb >> 16 & 0xFF));
  uint32_t percent = 0;
  for (int shift = 24; shift >= 0; shift -= 8) percent |= ((cmyk >> shift & 0xFF) * 100 / 255) << shift;
  memcpy(c + 8, &percent, 4);
  return old;
}

ZmrDevSettings *SettingsCreate() {
  ZmrDevSettings *s = (ZmrDevSettings *)jMemAlloc(sizeof(ZmrDevSettings));
  if (!s) return NULL;
  s->items = ItemListCreate();
  if (!s->items) {
    jMemFree(s);
    return NULL;
  }
  PutFloat(s, ZMR_DEV_SCALE, 1.0f);
  PutFloat(s, ZMR_DEV_SCALE + 4, 1.0f);
  PutInt(s, ZMR_DEV_MARK, -1);
  PutInt(s, ZMR_DEV_MODE, 2);
  memset(s->record + ZMR_DEV_TABLE, 0xFF, 10000 * 4);
  PutFloat(s, 40708, 10.0f);
  PutInt(s, 40716, 1);
  PutFloat(s, 40728, 5.0f);
  SetColor(s, ZMR_DEV_PAPER_COLOR, 0xFFFFFF);
  SetColor(s, ZMR_DEV_INK_COLOR, 0);
  PutU16(s, ZMR_DEV_TOMBO_X_NUM, 1);
  PutU16(s, ZMR_DEV_TOMBO_Y_NUM, 1);
  return s;
}

void SettingsFree(ZmrDevSettings *s) {
  if (!s) return;
  if (s->owned) jMemFree(s->owned);
  ItemListFree(s->items);
  jMemFree(s);
}

// Writes bytes to a new temporary file; its path, or "" when it could not
// be made or written whole (the file is then removed).
std::string WriteTemporary(const char *bytes, uint32_t length) {
  char folder[MAX_PATH], path[MAX_PATH];
  DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder || !GetTempFileNameA(folder, "ZM3", 0, path)) return std::string();
  FtpFile *file = jFtpCreateFile(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (!file || file == FTP_INVALID_FILE) {
    DeleteFileA(path);
    return std::string();
  }
  uint32_t done = 0;
  while (done < length) {
    DWORD want = length - done < kSlice ? length - done : kSlice, wrote = 0;
    if (!jFtpWriteFile(file, bytes + done, want, &wrote, NULL) || wrote != want) break;
    done += wrote;
  }
  const bool closed = jFtpCloseHandle(file) != 0;
  if (done != length || !closed) {
    DeleteFileA(path);
    return std::string();
  }
  return path;
}

// The crop-mark cut values of the embedded store's \TOMBOCUT; a key that
// is missing keeps the record's value.
void ReadTomboCut(ZmrDevSettings *s, const std::vector<char> &text, uint32_t length) {
  const std::string path = WriteTemporary(text.data(), length);
  if (path.empty()) return;
  HREGS store = jRegsOpen(path.c_str());
  if (store) {
    if (jRegsOpenDirectory(store, "TOMBOCUT")) {
      const struct {
        const char *key;
        size_t at;
      } keys[] = {{"FLG", ZMR_DEV_TOMBO_FLG},
                  {"TYPE", ZMR_DEV_TOMBO_TYPE},
                  {"X_NUM", ZMR_DEV_TOMBO_X_NUM},
                  {"Y_NUM", ZMR_DEV_TOMBO_Y_NUM}};
      for (const auto &k : keys) {
        char value[REGS_VALUE_BUFFER];
        if (jRegsGetKey(store, k.key, value)) PutU16(s, k.at, (uint16_t)atoi(value));
      }
      jRegsOpenDirectory(store, "..");
    }
    jRegsClose(store);
  }
  DeleteFileA(path.c_str());
}

// A "dv12" chunk into a new object; NULL when a record is short or the
// item size is not 68.
ZmrDevSettings *ReadDeviceChunk(ZmrFile &file, const Chunk &chunk) {
  if (chunk.length < ZMR_DEV_RECORD_SIZE) return NULL;
  ZmrDevSettings *s = SettingsCreate();
  if (!s) return NULL;
  bool ok = file.Read(s->record, ZMR_DEV_RECORD_SIZE) == ZMR_DEV_RECORD_SIZE;
  // What the writer's pointers and states held means nothing here.
  PutInt(s, ZMR_DEV_MARK, -1);
  PutInt(s, ZMR_DEV_OWNED_SLOT, 0);
  PutInt(s, ZMR_DEV_STATE, 0);
  PutInt(s, ZMR_DEV_ITEMS_SLOT, 0);
  uint32_t count = 0, size = 0;
  ok = ok && file.position() + 8 <= chunk.end() && file.ReadU32(&count) && file.ReadU32(&size) &&
       size == ZMR_DEV_ITEM_SIZE && count <= (chunk.end() - file.position()) / ZMR_DEV_ITEM_SIZE;
  for (uint32_t i = 0; ok && i < count; ++i) {
    uint8_t item[ZMR_DEV_ITEM_SIZE];
    ok = file.Read(item, ZMR_DEV_ITEM_SIZE) == ZMR_DEV_ITEM_SIZE;
    if (ok) {
      item[ZMR_DEV_ITEM_NAME - 1] = '\0';  // the name stays terminated
      ok = ItemListAppend(s->items, item);
    }
  }
  if (!ok) {
    SettingsFree(s);
    return NULL;
  }
  uint32_t length = 0;
  if (ReadLength(file, chunk, &length) && length > 0) {
    std::vector<char> text;
    try {
      text.resize((size_t)length + 1);
    } catch (...) {
      return s;  // nothing more without memory for the store
    }
    if (file.Read(text.data(), length) == length) ReadTomboCut(s, text, length);
  }
  return s;
}

bool DocumentChunkSize(const char *tag, uint32_t *size) {
  if (strncmp(tag, "zm", 2) != 0) return false;
  const int version = atoi(tag + 2);
  if (!(tag[2] >= '0' && tag[2] <= '9' && tag[3] >= '0' && tag[3] <= '9')) return false;
  if (version == 40) *size = 40;
  else if (version == 41 || version == 42 || version == 50 || version == 51) *size = 44;
  else if (version >= 60 && version <= 66) *size = 42;
  else return false;
  return true;
}

// Reads one length-prefixed part of a "ds11" chunk; empty when its length
// is 0 or it does not fit.
bool ReadPart(ZmrFile &file, const Chunk &chunk, std::vector<char> *part) {
  uint32_t length = 0;
  if (!ReadLength(file, chunk, &length)) return false;
  if (length == 0) return true;
  part->resize(length);
  return file.Read(part->data(), length) == length;
}

}  // namespace

extern "C" ZmrDevSettings *jDorvaskLoadZMRDevOpen(const char *path) {
  return NoThrow<ZmrDevSettings *>(NULL, [&]() -> ZmrDevSettings * {
    ZmrFile file;
    char version[4];
    if (!file.Open(path, version)) return NULL;
    ZmrDevSettings *result = NULL;
    float extents[4] = {0, 0, 0, 0};
    EachChunk(file, [&](const Chunk &chunk) {
      uint32_t size = 0;
      if (memcmp(chunk.tag, "dv12", 4) == 0) {
        // The last device record decides.
        SettingsFree(result);
        result = ReadDeviceChunk(file, chunk);
      } else if (DocumentChunkSize(chunk.tag, &size) && chunk.length >= size) {
        uint8_t data[44];
        if (file.Read(data, size) == size) memcpy(extents, data + 16, sizeof extents);
      }
      return true;
    });
    if (result) return result;
    result = SettingsCreate();
    if (!result) return NULL;
    memcpy(result->record + ZMR_DEV_EXTENTS, extents, sizeof extents);
    memcpy(result->record + ZMR_DEV_AREA, extents + 2, 2 * sizeof(float));
    return result;
  });
}

extern "C" int jDorvaskLoadZMRDevClose(ZmrDevSettings *settings) {
  if (!settings) return 0;
  SettingsFree(settings);
  return 1;
}

extern "C" int jDorvaskLoadZMRDevSetting2(const char *path, MachineEntry *machine) {
  if (!path || !machine) return 0;
  return NoThrow(0, [&]() -> int {
    ZmrFile file;
    char version[4];
    if (!file.Open(path, version)) return 0;
    int result = 0;
    EachChunk(file, [&](const Chunk &chunk) {
      if (memcmp(chunk.tag, "ds11", 4) != 0) return true;
      std::vector<char> text, data;
      if (!ReadPart(file, chunk, &text) || !ReadPart(file, chunk, &data)) return true;
      // The machine's own settings first; the device layer decides what a
      // machine that is neither loaded nor opened takes. A machine that is
      // open already stays as it is (opening it again would lose its
      // driver context).
      if (!machine->driverContext && !jPdeviceLoadMachine(machine)) jPdeviceOpenMachine(machine);
      bool taken = true;
      if (!text.empty()) {
        text.push_back('\0');
        HREGS store = jRegsOpen("@temp_load");
        taken = store && jRegsClear(store) && jRegsOpenDirectory(store, "\\") &&
                jRegsImportDirectoryStream(store, text.data()) && jRegsOpenDirectory(store, "\\PARAM") &&
                jPdeviceSetupParam(machine, store);
        if (store) jRegsClose(store);
      }
      // The private data read from the file goes to the sized form, which
      // checks the block against its length.
      if (!data.empty()) taken = jPdeviceSetupParamData(machine, data.data(), (uint32_t)data.size()) && taken;
      if (taken && (!text.empty() || !data.empty())) result = 1;
      return true;
    });
    return result;
  });
}

extern "C" int jDorvaskLoadUI40(const char *path, void *out) {
  if (!path) return 0;
  return NoThrow(0, [&]() -> int {
    ZmrFile file;
    char version[4];
    if (!file.Open(path, version)) return 0;
    const char number[3] = {version[2], version[3], '\0'};
    if (strtol(number, NULL, 10) > 66) return 0;
    int result = 0;
    uint8_t block[ZMR_UI40_SIZE];
    EachChunk(file, [&](const Chunk &chunk) {
      if (memcmp(chunk.tag, "dp40", 4) != 0) return true;
      result = chunk.length == ZMR_UI40_SIZE && file.Read(block, ZMR_UI40_SIZE) == ZMR_UI40_SIZE ? 1 : 0;
      return false;  // the first one ends the scan
    });
    if (result && out) memcpy(out, block, ZMR_UI40_SIZE);
    return result;
  });
}
