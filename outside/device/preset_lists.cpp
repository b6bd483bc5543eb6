// Preset lists (named colour attributes with the owner's private data) and
// profile lists (names of profile files), each kept in a settings-store file:
//
//   <PRESETLIST>                 <PROFILELIST>
//       <ITEM_0000>                  FILE_0000 = name.icc
//           NAME = Plain             ...
//           <COLATTR> ... </COLATTR>
//           <DATA> ... </DATA>   (written by the owner's callback)
//       </ITEM_0000>
//   </PRESETLIST>
#include <memory>
#include <vector>

#include "device_internal.h"

// The data vector holds exactly the list's dataSize bytes, whichever way the item was made.
struct PresetItem {
  char name[DEVICE_NAME_SIZE];
  ColourAttributes attributes;
  std::vector<uint8_t> data;
};

// The callbacks and dataSize are fixed when the list is opened and apply to all its items. The
// capacity is checked when items are loaded or added.
struct PresetList {
  const void *owner;
  int32_t capacity;
  int32_t dataSize;
  PresetInitFunc init;
  void *second;
  PresetReadFunc read;
  PresetWriteFunc write;
  std::vector<PresetItem> items;
};

struct ProfileList {
  int32_t capacity;
  std::vector<std::string> names;
};

namespace {

// Fails only if the item's directory cannot be opened. A missing COLATTR or DATA directory leaves
// the defaults set here, so a partial item still loads.
bool ReadItem(PresetList *list, HREGS store, const char *dir, PresetItem *item) {
  char path[96];
  snprintf(path, sizeof path, "\\PRESETLIST\\%s", dir);
  if (!jRegsOpenDirectory(store, path)) return false;
  memset(item->name, 0, sizeof item->name);
  DeviceGetText(store, "NAME", item->name, sizeof item->name);
  jColAttrInit(&item->attributes);
  // The block gets its full size and is zeroed before the owner's init callback sees it, and init
  // runs before read.
  item->data.assign((size_t)list->dataSize, 0);
  list->init(item->data.data());
  if (jRegsOpenDirectory(store, "COLATTR")) jColAttrReadParam(store, &item->attributes, 0);
  // Opening COLATTR moved the store's current directory, so the item's path is opened again from
  // the root before DATA beside it.
  if (jRegsOpenDirectory(store, path) && jRegsOpenDirectory(store, "DATA")) list->read(store, item->data.data());
  return true;
}

}  // namespace

// The three callbacks are required here, which is why later code calls them without a test. The
// data size must be from 1 to 4096 bytes.
extern "C" HPRESETLIST jPresetListOpen(const void *owner, int32_t capacity, int32_t flags, int32_t dataSize,
                                       PresetInitFunc init, void *second, PresetReadFunc read,
                                       PresetWriteFunc write) {
  (void)flags;
  if (!init || !read || !write || capacity < 1 || dataSize < 1 || dataSize > 4096) return NULL;
  return NoThrow<HPRESETLIST>(NULL, [&] {
    return new PresetList{owner, capacity, dataSize, init, second, read, write, {}};
  });
}

extern "C" int jPresetListClose(HPRESETLIST list) {
  if (!list) return 0;
  delete list;
  return 1;
}

// Items are gathered in a local vector and swapped in at the end, so a store that cannot be opened
// leaves the list unchanged. A store without PRESETLIST gives an empty list and still returns 1.
extern "C" int jPresetListLoadFile(HPRESETLIST list, const char *path) {
  if (!list || !path) return 0;
  return NoThrow(0, [&] {
    ScopedStore s(jRegsOpen(path));
    if (!s) return 0;
    std::vector<PresetItem> items;
    if (jRegsOpenDirectory(s.get(), "\\PRESETLIST")) {
      int32_t count = jRegsEnumDirectory(s.get(), NULL);
      // The first call only counts; this buffer then takes the names in fixed slots, with entry i
      // at i * REGS_NAME_SLOT. The extra byte keeps the vector non-empty when the count is zero.
      std::vector<char> slots((size_t)(count > 0 ? count : 0) * REGS_NAME_SLOT + 1);
      if (count > 0) jRegsEnumDirectory(s.get(), slots.data());
      // Loading stops at the capacity and ignores the rest. An entry that fails to load is skipped
      // and does not use up a place.
      for (int32_t i = 0; i < count && (int32_t)items.size() < list->capacity; ++i) {
        PresetItem item;
        if (ReadItem(list, s.get(), &slots[(size_t)i * REGS_NAME_SLOT], &item)) items.push_back(item);
      }
    }
    list->items.swap(items);
    return 1;
  });
}

extern "C" int jPresetListSaveFile(HPRESETLIST list, const char *path) {
  if (!list || !path) return 0;
  return NoThrow(0, [&] {
    ScopedStore s(jRegsOpen(path));
    if (!s) return 0;
    // The store is emptied first, so that items of a longer earlier save do not remain behind the
    // new ones.
    jRegsClear(s.get());
    bool ok = jRegsOpenDirectory(s.get(), "\\PRESETLIST") != 0;
    for (size_t i = 0; i < list->items.size() && ok; ++i) {
      PresetItem &item = list->items[i];
      char dir[64];
      // Directories are numbered by position: after item 1 of three is deleted, the former item 2
      // is saved as ITEM_0001.
      snprintf(dir, sizeof dir, "\\PRESETLIST\\ITEM_%04u", (unsigned)i);
      ok = jRegsOpenDirectory(s.get(), dir) && jRegsSetKey(s.get(), "NAME", item.name) &&
           jRegsOpenDirectory(s.get(), "COLATTR") && jColAttrWriteParam(s.get(), &item.attributes, 0, 0, 2) &&
           jRegsOpenDirectory(s.get(), dir) && jRegsOpenDirectory(s.get(), "DATA") &&
           list->write(s.get(), item.data.data());
    }
    // The flush is reached only if every item was written.
    return ok && jRegsFlush(s.get()) ? 1 : 0;
  });
}

// Returns -1 for a null list, which sets it apart from an empty one with 0.
extern "C" int32_t jPresetListGetNum(HPRESETLIST list) { return list ? (int32_t)list->items.size() : -1; }

// Null output pointers are skipped. The data buffer must hold dataSize bytes and the name buffer
// DEVICE_NAME_SIZE, as both are copied whole.
extern "C" int jPresetListGetItem(HPRESETLIST list, int32_t index, ColourAttributes *attributes, void *data,
                                  char *name) {
  if (!list || index < 0 || index >= (int32_t)list->items.size()) return 0;
  const PresetItem &item = list->items[(size_t)index];
  if (attributes) *attributes = item.attributes;
  if (data) memcpy(data, item.data.data(), item.data.size());
  if (name) memcpy(name, item.name, sizeof item.name);
  return 1;
}

// Returns the new item's index, or -1 if the list is full or an argument is refused. Names are not
// compared, so duplicates can occur.
extern "C" int32_t jPresetListAddItem(HPRESETLIST list, const char *name, const ColourAttributes *attributes,
                                      const void *data) {
  if (!list || !name || !attributes || !data || attributes->size != (int32_t)sizeof(ColourAttributes)) return -1;
  if ((int32_t)list->items.size() >= list->capacity) return -1;
  return NoThrow(-1, [&] {
    PresetItem item;
    CopyTextField(item.name, sizeof item.name, name);
    item.attributes = *attributes;
    item.data.assign((const uint8_t *)data, (const uint8_t *)data + list->dataSize);
    list->items.push_back(item);
    return (int32_t)list->items.size() - 1;
  });
}

extern "C" int jPresetListSetName(HPRESETLIST list, int32_t index, const char *name) {
  if (!list || !name || index < 0 || index >= (int32_t)list->items.size()) return 0;
  CopyTextField(list->items[(size_t)index].name, DEVICE_NAME_SIZE, name);
  return 1;
}

// Later items move down by one, so indexes held for them are out of date.
extern "C" int jPresetListDelete(HPRESETLIST list, int32_t index) {
  if (!list || index < 0 || index >= (int32_t)list->items.size()) return 0;
  return NoThrow(0, [&] {
    list->items.erase(list->items.begin() + index);
    return 1;
  });
}

// The copy has its own items and data blocks but shares the owner pointer and callbacks.
HPRESETLIST PresetListClone(HPRESETLIST list) {
  if (!list) return NULL;
  return NoThrow<HPRESETLIST>(NULL, [&] { return new PresetList(*list); });
}

// Swaps rather than copies, so the source ends up with the old items. Lists of different dataSize
// are refused, because the callbacks would meet blocks of the wrong length.
bool PresetListTake(HPRESETLIST to, HPRESETLIST from) {
  if (!to || !from || to->dataSize != from->dataSize) return false;
  to->items.swap(from->items);
  return true;
}

// Exchanges two items and does not shift those between them: moving 0 to 3 also puts item 3 at 0.
bool PresetListMove(HPRESETLIST list, int32_t index, int32_t to) {
  const int32_t n = list ? (int32_t)list->items.size() : 0;
  if (index < 0 || index >= n || to < 0 || to >= n) return false;
  std::swap(list->items[(size_t)index], list->items[(size_t)to]);
  return true;
}

// The block still belongs to the list. The pointer must not be used once the item is deleted or
// the list is reloaded or closed.
void *PresetListData(HPRESETLIST list, int32_t index) {
  if (!list || index < 0 || index >= (int32_t)list->items.size()) return NULL;
  return list->items[(size_t)index].data.data();
}

std::string ProfileListName(HPFLIST list, int32_t index) {
  if (!list || index < 0 || index >= (int32_t)list->names.size()) return std::string();
  return list->names[(size_t)index];
}

extern "C" HPFLIST jPFListOpen(int32_t capacity) {
  if (capacity < 1) return NULL;
  return NoThrow<HPFLIST>(NULL, [&] { return new ProfileList{capacity, {}}; });
}

extern "C" int jPFListClose(HPFLIST list) {
  if (!list) return 0;
  delete list;
  return 1;
}

extern "C" int jPFListLoadListFile(HPFLIST list, const char *path) {
  if (!list || !path) return 0;
  return NoThrow(0, [&] {
    ScopedStore s(jRegsOpen(path));
    if (!s) return 0;
    std::vector<std::string> names;
    if (jRegsOpenDirectory(s.get(), "\\PROFILELIST")) {
      char value[REGS_VALUE_BUFFER];
      // Reading stops at the first missing number: with FILE_0000, FILE_0001 and FILE_0003 only
      // two names are loaded.
      for (int32_t i = 0; (int32_t)names.size() < list->capacity; ++i) {
        char key[16];
        snprintf(key, sizeof key, "FILE_%04d", i);
        if (!jRegsGetKey(s.get(), key, value)) break;
        names.push_back(value);
      }
    }
    list->names.swap(names);
    return 1;
  });
}

extern "C" int jPFListSaveListFile(HPFLIST list, const char *path) {
  if (!list || !path) return 0;
  return NoThrow(0, [&] {
    ScopedStore s(jRegsOpen(path));
    if (!s) return 0;
    jRegsClear(s.get());
    bool ok = jRegsOpenDirectory(s.get(), "\\PROFILELIST") != 0;
    for (size_t i = 0; i < list->names.size() && ok; ++i) {
      char key[16];
      // Numbering runs from 0 without gaps, as the loader needs.
      snprintf(key, sizeof key, "FILE_%04u", (unsigned)i);
      ok = jRegsSetKey(s.get(), key, list->names[i].c_str()) != 0;
    }
    return ok && jRegsFlush(s.get()) ? 1 : 0;
  });
}

extern "C" int32_t jPFListGetNum(HPFLIST list) { return list ? (int32_t)list->names.size() : -1; }
