// The user table: its places, growth, search, the visible IDs of a user,
// and the file user_list.rgs (read whole, with plain passwords turned into
// their stored form; written whole through the store's replacing write).
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "no_throw.h"
#include "store_dirs.h"
#include "store_values.h"
#include "user_internal.h"
#include "user_table.h"

namespace {

const char kListDirectory[] = "\\USER_LIST";

void Empty(UserRecord *record) {
  memset(record, 0, sizeof *record);
  record->level = USER_LEVEL_EMPTY;
}

bool Usable(const UserTable *t) { return t && t->records && t->count >= 0 && t->count <= t->capacity; }

bool MakeRoom(UserTable *t) { return t->count < t->capacity || UserTableGrow(t, t->capacity); }

// LEVEL as stored: exactly "0", "1" or "2", or "-1" for an empty place
// (what a user without LEVEL is saved as). Anything else (empty, text,
// another number) is no level; reading it as a number would turn "x" into
// 0, the general administrator.
bool ParseLevel(const char *text, int32_t *level) {
  if ((text[0] == '0' || text[0] == '1' || text[0] == '2') && text[1] == '\0') {
    *level = text[0] - '0';
    return true;
  }
  if (strcmp(text, "-1") == 0) {
    *level = USER_LEVEL_EMPTY;
    return true;
  }
  return false;
}

void ReadText(HREGS store, const char *key, char *field, int size) {
  char value[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, key, value)) StrCopyN(field, size, value);
}

int32_t Load(const char *path, UserTable *t, UserLoadReport *report) {
  t->count = 0;
  UserTableReset(t);
  report->fileState = SettingsFileCheck(path);
  if (report->fileState != SETTINGS_FILE_WHOLE) return 0;
  ScopedStore store(jRegsOpen(path));
  if (!store) {
    report->fileState = SETTINGS_FILE_UNREADABLE;
    return 0;
  }
  // Every save writes the directory, also for no users: a file without it
  // is not a user list (a truncated or foreign file).
  std::vector<std::string> names;
  if (!StoreSubdirectories(store.get(), kListDirectory, &names)) {
    report->fileState = SETTINGS_FILE_DAMAGED;
    return 0;
  }
  for (const std::string &name : names) {
    if (!jRegsOpenDirectory(store.get(), (kListDirectory + ("\\" + name)).c_str())) continue;
    UserRecord r;
    Empty(&r);
    ReadText(store.get(), "ID", r.id, sizeof r.id);
    ReadText(store.get(), "PWD", r.pwd, sizeof r.pwd);
    ReadText(store.get(), "NAME", r.name, sizeof r.name);
    ReadText(store.get(), "OPTION", r.option, sizeof r.option);
    // Without LEVEL the user stays an empty place (USER_LEVEL_EMPTY).
    char level[REGS_VALUE_BUFFER] = "";
    if (jRegsGetKey(store.get(), "LEVEL", level) && !ParseLevel(level, &r.level)) {
      r.level = USER_LEVEL_USER;
      ++report->levelsDefaulted;
    }
    if (UserPasswordIsPlain(r.pwd)) {
      // The password itself stood in the file: from now on only its hash.
      std::string plain = r.pwd;
      if (UserPasswordSet(&r, plain.c_str())) ++report->converted;
      SecureZeroMemory(&plain[0], plain.size());
    }
    bool added = UserTableAppend(t, &r) != 0;
    SecureZeroMemory(&r, sizeof r);
    if (!added) break;
  }
  return t->count;
}

int Save(const char *path, const UserTable *t) {
  ScopedStore store(jRegsOpen(path));
  if (!store) return 0;
  jRegsClear(store.get());
  if (!jRegsOpenDirectory(store.get(), kListDirectory)) return 0;
  for (int32_t i = 0; i < t->count; ++i) {
    const UserRecord &r = t->records[i];
    // The directory is named after the ID; a user whose ID cannot name
    // one, or whose ID came twice, still keeps a directory of its own.
    std::string name = r.id;
    jRegsOpenDirectory(store.get(), kListDirectory);
    if (!UserIdIsValid(r.id) || jRegsGetDirectoryIndex(store.get(), r.id) >= 0) {
      for (int n = i;; ++n) {
        name = "USER_" + std::to_string(n);
        if (jRegsGetDirectoryIndex(store.get(), name.c_str()) < 0) break;
      }
    }
    std::string directory = std::string(kListDirectory) + "\\" + name;
    if (!jRegsOpenDirectory(store.get(), directory.c_str())) return 0;
    if (!jRegsSetKey(store.get(), "ID", r.id) || !jRegsSetKey(store.get(), "PWD", r.pwd) ||
        !jRegsSetKey(store.get(), "NAME", r.name))
      return 0;
    StoreSetNumber(store.get(), "LEVEL", r.level);
    if (!jRegsSetKey(store.get(), "OPTION", r.option)) return 0;
  }
  return jRegsFlush(store.get()) ? 1 : 0;
}

}  // namespace

extern "C" int UserTableReset(UserTable *table) {
  if (!table || !table->records) return 0;
  for (int32_t i = 0; i < table->capacity; ++i) Empty(&table->records[i]);
  return 1;
}

extern "C" int32_t UserTableCount(const UserTable *table) { return Usable(table) ? table->count : -1; }

extern "C" UserRecord *UserTableGet(UserTable *table, int32_t index, UserRecord *copy) {
  if (!Usable(table) || index < 0 || index >= table->count) return NULL;
  if (copy) *copy = table->records[index];
  return &table->records[index];
}

extern "C" int32_t UserTableFind(const UserTable *table, const char *id, UserRecord *copy) {
  if (!Usable(table) || !id) return -1;
  for (int32_t i = 0; i < table->count; ++i) {
    if (strcmp(table->records[i].id, id) == 0) {
      if (copy) *copy = table->records[i];
      return i;
    }
  }
  return -1;
}

extern "C" int UserTableGrow(UserTable *table, int32_t more) {
  if (!Usable(table) || more < 1 || more > 0x100000 - table->capacity) return 0;
  int32_t capacity = table->capacity + more;
  UserRecord *records = (UserRecord *)jMemAlloc((DWORD)(sizeof(UserRecord) * (size_t)capacity));
  if (!records) return 0;
  memcpy(records, table->records, sizeof(UserRecord) * (size_t)table->capacity);
  for (int32_t i = table->capacity; i < capacity; ++i) Empty(&records[i]);
  SecureZeroMemory(table->records, sizeof(UserRecord) * (size_t)table->capacity);
  jMemFree(table->records);
  table->records = records;
  table->capacity = capacity;
  return 1;
}

extern "C" int UserTableAppend(UserTable *table, const UserRecord *record) {
  return table ? UserTableInsert(table, table->count, record) : 0;
}

extern "C" int UserTableInsert(UserTable *table, int32_t index, const UserRecord *record) {
  if (!Usable(table) || !record || index < 0 || index > table->count) return 0;
  UserRecord copy = *record;  // the record may lie inside the table
  if (!MakeRoom(table)) return 0;
  memmove(&table->records[index + 1], &table->records[index],
          sizeof(UserRecord) * (size_t)(table->count - index));
  table->records[index] = copy;
  ++table->count;
  SecureZeroMemory(&copy, sizeof copy);
  return 1;
}

extern "C" int UserTableRemove(UserTable *table, int32_t index) {
  if (!Usable(table) || index < 0 || index >= table->count) return 0;
  memmove(&table->records[index], &table->records[index + 1],
          sizeof(UserRecord) * (size_t)(table->count - index - 1));
  --table->count;
  Empty(&table->records[table->count]);
  return 1;
}

extern "C" int32_t UserTableLoadEx(const char *path, UserTable *table, UserLoadReport *report) {
  UserLoadReport scratch;
  if (!report) report = &scratch;
  memset(report, 0, sizeof *report);
  report->fileState = SETTINGS_FILE_UNREADABLE;
  if (!path || !*path || !Usable(table)) return -1;
  return NoThrowAt(__func__, (int32_t)0, [&] { return Load(path, table, report); });
}

extern "C" int32_t UserTableLoad(const char *path, UserTable *table) { return UserTableLoadEx(path, table, NULL); }

extern "C" int UserTableSave(const char *path, const UserTable *table) {
  if (!path || !*path || !Usable(table)) return 0;
  return NoThrowAt(__func__, 0, [&] { return Save(path, table); });
}

extern "C" int32_t UserVisibleIds(const UserTable *table, const UserRecord *user, char (*ids)[USER_ID_SIZE]) {
  if (!Usable(table) || !user) return -1;
  int32_t self = UserTableFind(table, user->id, NULL);
  if (self < 0) return 0;
  int32_t level = table->records[self].level, n = 0;
  auto add = [&](const UserRecord &r) {
    if (ids) StrCopyN(ids[n], USER_ID_SIZE, r.id);
    ++n;
  };
  add(table->records[self]);
  if (level != USER_LEVEL_GENERAL_ADMIN && level != USER_LEVEL_ADMIN) return n;
  for (int32_t i = 0; i < table->count; ++i) {
    const UserRecord &r = table->records[i];
    if (i == self || (level == USER_LEVEL_ADMIN && r.level == USER_LEVEL_GENERAL_ADMIN)) continue;
    add(r);
  }
  return n;
}

// An identifier of the helpers' kind that may also hold "-".
extern "C" int UserIdIsValid(const char *id) {
  if (!id || !*id || strlen(id) >= USER_ID_SIZE) return 0;
  char plain[USER_ID_SIZE];
  strcpy(plain, id);
  for (char *p = plain; *p; ++p)
    if (*p == '-') *p = '_';
  return StrIsIdent(plain);
}

extern "C" const char *UserLevelName(int32_t level) {
  switch (level) {
    case USER_LEVEL_GENERAL_ADMIN:
      return "総合管理者";
    case USER_LEVEL_ADMIN:
      return "管理者";
    case USER_LEVEL_USER:
      return "利用者";
  }
  return "";
}
