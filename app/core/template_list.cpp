// The template list: a ChainelList of ImportTemplate records kept sorted by
// owner; table.rgs read and written; owners changed and deleted; new IDs;
// and the IDs of the template menu.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "import_template.h"
#include "no_throw.h"
#include "settings_file.h"
#include "store_dirs.h"
#include "store_values.h"
#include "template_internal.h"

namespace {

// The spelling is part of the file format. Load and Save share it, and changing it would leave
// tables already written unread.
const char kTableDirectory[] = "\\MACHINE_TAMPLATE";

ImportTemplate *At(ExtElem *elem) { return (ImportTemplate *)jExtElemGetData(elem); }

// Above 0 puts B first: owners in the system's case-sensitive order, a
// missing record first; the sort is stable.
int CompareOwners(intptr_t a, intptr_t b, intptr_t) {
  const ImportTemplate *ta = (const ImportTemplate *)a, *tb = (const ImportTemplate *)b;
  // A missing A keeps its place (0) and a missing B moves ahead (1), so missing records collect at
  // the front.
  if (!ta || !tb) return !ta ? 0 : 1;
  return lstrcmpA(ta->whose, tb->whose);
}

int Sort(TemplateList *list) { return jChainelSort(list, CompareOwners, 0); }

// Appends a template without sorting; the list then owns it.
bool Append(TemplateList *list, ImportTemplate *t) {
  ExtElem *elem = jExtElemCreate();
  if (!elem) return false;
  jExtElemSetData(elem, (intptr_t)t);
  if (jChainelAppendElem(list, elem) < 0) {
    // The element lets go of the template before it is destroyed: after a failure the template
    // still belongs to the caller.
    jExtElemSetData(elem, 0);
    jExtElemDestroy(elem);
    return false;
  }
  return true;
}

void Log(LogHandlerFunc log, intptr_t context, int32_t level, const std::string &text) {
  if (log) log(context, level, text.c_str());
}

// A value from the file as it may stand in a log line: cut, never split.
std::string Shown(const char *value) {
  char cut[48];
  StrCopyN(cut, sizeof cut, value);
  return cut;
}

// Returns the number of templates added, or -1 when the file could not be used at all. The
// templates' folders are placed under folder if given, otherwise under the directory of path.
int Load(TemplateList *list, const char *path, const char *folder, LogHandlerFunc log, intptr_t logContext) {
  char parent[TEMPLATE_PATH_SIZE] = "", name[MAX_PATH] = "";
  if (folder) {
    if (!jFilesTestFolder(folder)) return -1;
    StrCopyN(parent, sizeof parent, folder);
  } else {
    jFilesSplitPath(path, parent, name);
  }
  switch (SettingsFileCheck(path)) {
    case SETTINGS_FILE_MISSING:
      return -1;
    case SETTINGS_FILE_DAMAGED: {
      // Read as far as it goes and then saved, it would lose every template
      // after the damage: it goes aside whole and the list starts empty.
      char kept[MAX_PATH] = "";
      int moved = SettingsFileKeepAside(path, kept, sizeof kept);
      Log(log, logContext, LOG_ERROR,
          moved ? "取込テンプレートの一覧 " + std::string(path) + " は壊れています。" + kept + " に移しました。"
                : "取込テンプレートの一覧 " + std::string(path) + " は壊れています。");
      return -1;
    }
    case SETTINGS_FILE_UNREADABLE:
      Log(log, logContext, LOG_ERROR, "取込テンプレートの一覧 " + std::string(path) + " を読めません。");
      return -1;
  }
  ScopedStore store(jRegsOpen(path));
  if (!store) return -1;
  std::vector<std::string> names;
  // The result is not needed: a store without the table directory gives no names, and Load returns
  // 0.
  StoreSubdirectories(store.get(), kTableDirectory, &names);
  int added = 0;
  for (const std::string &name : names) {
    if (!jRegsOpenDirectory(store.get(), (kTableDirectory + ("\\" + name)).c_str())) continue;
    // The ID names the template's folder: only a plain identifier, read
    // whole (a cut one would name another folder).
    char id[REGS_VALUE_BUFFER] = "";
    jRegsGetKey(store.get(), "ID", id);
    if (!id[0]) continue;
    if (!TemplateIdIsPlain(id)) {
      Log(log, logContext, LOG_WARN,
          "IDが正しくない取込テンプレートを読み込みませんでした <ID: " + Shown(id) + ">");
      continue;
    }
    ImportTemplate *t = TemplateCreate();
    // Templates added before this point stay in the list and are counted.
    if (!t) break;
    TemplateReadKeys(store.get(), t);
    // Until Append succeeds the record belongs to this loop, which must free it. Append does not
    // sort; the order is that of the file, which Save writes in list order.
    if (!TemplateSetFolder(t, parent) || !Append(list, t)) {
      TemplateFree(t);
      continue;
    }
    ++added;
  }
  return added;
}

int Save(TemplateList *list, const char *path) {
  ScopedStore store(jRegsOpen(path));
  if (!store) return 0;
  // The store is rebuilt from nothing, so templates removed from the list also vanish from the
  // file.
  jRegsClear(store.get());
  for (ExtElem *e = jChainelGetFirst(list); e; e = jExtElemGetNext(e)) {
    const ImportTemplate *t = At(e);
    if (!t) continue;
    // The ID is the directory name, so IDs must be unique within a list; two equal ones would
    // write to the same directory.
    std::string directory = std::string(kTableDirectory) + "\\" + t->id;
    // A failure here returns before the flush.
    if (!jRegsOpenDirectory(store.get(), directory.c_str()) || !TemplateWriteKeys(store.get(), t)) return 0;
  }
  return jRegsFlush(store.get()) ? 1 : 0;
}

}  // namespace

extern "C" int TemplateListClear(TemplateList *list) {
  if (!list) return 0;
  while (ExtElem *elem = jChainelRemoveElem(list, 0)) {
    TemplateFree(At(elem));
    jExtElemDestroy(elem);
  }
  return 1;
}

extern "C" int TemplateListCount(TemplateList *list) { return list ? jChainelGetNum(list) : -1; }

extern "C" ImportTemplate *TemplateListGet(TemplateList *list, int index) {
  return list ? At(jChainelGetElem(list, index)) : NULL;
}

// The record passes to the caller, who must free it or put it into another list.
extern "C" ImportTemplate *TemplateListRemove(TemplateList *list, int index) {
  if (!list) return NULL;
  ExtElem *elem = jChainelRemoveElem(list, index);
  ImportTemplate *t = At(elem);
  jExtElemDestroy(elem);
  return t;
}

// An empty ID finds nothing. The index counts elements without a record too, so it fits
// TemplateListGet and TemplateListRemove.
extern "C" ImportTemplate *TemplateListFind(TemplateList *list, const char *id, int *index) {
  if (index) *index = -1;
  if (!list || !id || !*id) return NULL;
  int i = 0;
  for (ExtElem *e = jChainelGetFirst(list); e; e = jExtElemGetNext(e), ++i) {
    ImportTemplate *t = At(e);
    if (t && strcmp(t->id, id) == 0) {
      if (index) *index = i;
      return t;
    }
  }
  return NULL;
}

// Moves the owner's templates out into a new list, which the caller must close or merge back. With
// owners "", "A", "A", "B" and owner "A", the search stops at index 1, two elements are taken from
// there, and "B" ends the run. An owner without templates yields an empty list, not NULL.
extern "C" TemplateList *TemplateListExtractOwner(TemplateList *list, const char *owner) {
  if (!list || !owner) return NULL;
  TemplateList *out = TemplateListOpen();
  if (!out) return NULL;
  int i = 0;
  for (ExtElem *e = jChainelGetFirst(list); e; e = jExtElemGetNext(e), ++i) {
    const ImportTemplate *t = At(e);
    if (t && strcmp(t->whose, owner) == 0) break;
  }
  // The owner's run: the list is sorted by owner.
  while (ExtElem *e = jChainelGetElem(list, i)) {
    // The index stays put, since removing an element brings the next one to the same place.
    const ImportTemplate *t = At(e);
    if (!t || strcmp(t->whose, owner) != 0) break;
    jChainelRemoveElem(list, i);
    if (jChainelAppendElem(out, e) < 0) {  // no room: back where it was
      jChainelInsertElem(list, i, e);
      break;
    }
  }
  return out;
}

extern "C" int TemplateListInsertSorted(TemplateList *list, ImportTemplate *tmpl) {
  // When this fails the template has not been taken over and the caller still has to free it.
  if (!list || !tmpl || !Append(list, tmpl)) return 0;
  Sort(list);
  return 1;
}

extern "C" int TemplateListMerge(TemplateList *list, TemplateList *second) {
  // Merging a list with itself would move its head to its end without stopping.
  if (!list || !second || list == second) return 0;
  int moved = 0, ok = 1;
  while (ExtElem *e = jChainelRemoveElem(second, 0)) {
    if (jChainelAppendElem(list, e) < 0) {
      // The element that found no room returns to the front of second. Those moved before it stay
      // in list, so no record is lost or held twice.
      jChainelInsertElem(second, 0, e);
      ok = 0;
      break;
    }
    ++moved;
  }
  // The sort runs after a partial move as well, because the search for an owner's run relies on
  // the order.
  if (moved) Sort(list);
  return ok;
}

extern "C" int TemplateListLoadEx(TemplateList *list, const char *path, const char *folder, LogHandlerFunc log,
                                  intptr_t logContext) {
  if (!list || !path || !*path) return -1;
  return NoThrowAt(__func__, -1, [&] { return Load(list, path, folder, log, logContext); });
}

extern "C" int TemplateListLoad(TemplateList *list, const char *path, const char *folder) {
  return TemplateListLoadEx(list, path, folder, NULL, 0);
}

extern "C" int TemplateListSave(TemplateList *list, const char *path) {
  if (!list || !path || !*path) return 0;
  return NoThrowAt(__func__, 0, [&] { return Save(list, path); });
}

extern "C" int TemplateListChangeOwner(TemplateList *list, const char *oldOwner, const char *newOwner, int *count) {
  if (count) *count = 0;
  if (!list || !oldOwner || !newOwner) return 0;
  // Equal names are a success with a count of 0, even when both are empty.
  if (strcmp(oldOwner, newOwner) == 0) return 1;
  // The empty owner marks shared templates; they can be neither given to a user nor made from a
  // user's templates here.
  if (!*oldOwner || !*newOwner) return 0;
  int changed = 0;
  for (ExtElem *e = jChainelGetFirst(list); e; e = jExtElemGetNext(e)) {
    ImportTemplate *t = At(e);
    if (t && strcmp(t->whose, oldOwner) == 0) {
      TemplateSetOwner(t, newOwner);
      ++changed;
    }
  }
  // Sorting waits until the walk is over, as it would move elements under the loop.
  if (changed) Sort(list);
  if (count) *count = changed;
  return 1;
}

extern "C" int TemplateListDeleteOwner(TemplateList *list, const char *owner) {
  // An empty owner is refused, which keeps the shared templates from being deleted by this call.
  if (!list || !owner || !*owner) return 0;
  for (int i = 0; i < jChainelGetNum(list);) {
    const ImportTemplate *t = At(jChainelGetElem(list, i));
    if (!t || strcmp(t->whose, owner) != 0) {
      ++i;
      continue;
    }
    // i is not advanced after a removal, because the next element now has this index. The folder
    // is deleted while the record still names it.
    ImportTemplate *removed = TemplateListRemove(list, i);
    TemplateFolderDelete(removed, 1);
    TemplateFree(removed);
  }
  return 1;
}

extern "C" int TemplateIdNew(char *id, TemplateList *list, int limit) {
  if (!id || !list) return 0;
  // Gives the lowest free number: with TMPL_0000 and TMPL_0002 taken the result is TMPL_0001. The
  // cap of 10000 keeps the number to four digits. id needs room for 10 bytes.
  for (int i = 0; i < limit && i < 10000; ++i) {
    char name[TEMPLATE_ID_SIZE];
    snprintf(name, sizeof name, "TMPL_%04d", i);
    if (!TemplateListFind(list, name, NULL)) {
      strcpy(id, name);
      return 1;
    }
  }
  return 0;
}

extern "C" int TemplateIdTableBuild(TemplateIdTable *table, TemplateList *list,
                                    const char (*owners)[TEMPLATE_ID_SIZE], int ownerCount) {
  if (!table || !list || (ownerCount > 0 && !owners)) return 0;
  // The old table is dropped first, so pointers into its IDs end here, and an early return leaves
  // a valid empty table.
  if (table->ids) jMemFree(table->ids);
  table->ids = NULL;
  table->count = 0;
  // No more IDs than the list has records can be written; the loop in take stops at this bound.
  int room = jChainelGetNum(list);
  if (room <= 0) return 1;
  table->ids = (char(*)[TEMPLATE_ID_SIZE])jMemAlloc((DWORD)((size_t)room * TEMPLATE_ID_SIZE));
  if (!table->ids) return 0;
  // Each owner's run, then the shared one; an owner named twice adds
  // nothing the second time that would not fit.
  auto take = [&](const char *owner) {
    // The run is taken out just to be read, then merged back, so the list must not be walked by
    // anyone else meanwhile. As the whole run returns and the sort is stable, the order within an
    // owner is kept.
    TemplateList *run = TemplateListExtractOwner(list, owner);
    if (!run) return false;
    for (ExtElem *e = jChainelGetFirst(run); e && table->count < room; e = jExtElemGetNext(e))
      if (const ImportTemplate *t = At(e)) strcpy(table->ids[table->count++], t->id);
    TemplateListMerge(list, run);
    TemplateListClose(run);
    return true;
  };
  // The table follows the order of owners, not of the list: with T1 shared, T2 of "A" and T3 of
  // "B", the owners "B", "A" give T3, T2, T1. Empty names are skipped because they would bring the
  // shared run in early.
  for (int i = 0; i < ownerCount; ++i)
    if (owners[i][0] && !take(owners[i])) return 0;
  return take("") ? 1 : 0;
}
