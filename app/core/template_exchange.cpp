// Templates copied into new folders, exported to and imported from a
// chosen folder.
#include "template_exchange.h"

#include <string.h>

#include <string>

#include "app_helpers.h"
#include "no_throw.h"
#include "output_machines.h"
#include "template_internal.h"

namespace {

// Frees a template that never reached a list, with the folder made for it.
void Discard(ImportTemplate *t) {
  if (!t) return;
  // An empty folder field means none was set, so there is nothing on disk to delete. The folder
  // goes before the record that names it.
  if (t->folder[0]) TemplateFolderDelete(t, 1);
  TemplateFree(t);
}

// A new template in a new folder under parent, holding the source's set-up.
ImportTemplate *CopyOf(const ImportTemplate *source, const char *parent, const char *title, const char *owner) {
  char id[TEMPLATE_ID_SIZE];
  // The ID is picked against the folders under parent, so each copy must have its folder created
  // before the next ID is asked for.
  if (!TemplateFolderIdNew(id, parent, TEMPLATE_LIMIT)) return NULL;
  ImportTemplate *t = TemplateCreate();
  if (!t) return NULL;
  // The folder's place is checked before any content is copied into it. A failure at any of the
  // three steps discards the record and its folder together.
  if (!TemplateFolderCreate(t, parent, id) || !TemplateFolderIsInside(t, parent) || !TemplateCopyFrom(t, source)) {
    Discard(t);
    return NULL;
  }
  // Title and owner are set after the copy, so the arguments win over whatever came from the
  // source.
  TemplateSetTitle(t, title);
  TemplateSetOwner(t, owner);
  return t;
}

std::string TablePath(const char *folder) {
  std::string path = folder;
  // "C:\T" and "C:\T\" lead to the same table path.
  if (!path.empty() && path.back() != '\\') path += "\\";
  return path + TEMPLATE_TABLE_FILE;
}

}  // namespace

extern "C" int TemplateFolderIsInside(const ImportTemplate *tmpl, const char *parent) {
  if (!tmpl || !parent || !TemplateIdIsPlain(tmpl->id)) return 0;
  // The path the ID ought to have under parent is built in a scratch record and compared with the
  // actual one, ignoring case. The plain-ID check comes first because it bounds the length for the
  // strcpy.
  ImportTemplate expected = {};
  strcpy(expected.id, tmpl->id);
  if (!TemplateSetFolder(&expected, parent)) return 0;
  return lstrcmpiA(expected.folder, tmpl->folder) == 0 ? 1 : 0;
}

extern "C" ImportTemplate *TemplateCopyInto(TemplateList *list, const ImportTemplate *source, const char *parent,
                                            const char *title, const char *owner) {
  if (!list || !source || !parent || !title || !owner) return NULL;
  return NoThrowAt(__func__, (ImportTemplate *)NULL, [&]() -> ImportTemplate * {
    ImportTemplate *t = CopyOf(source, parent, title, owner);
    if (!t) return NULL;
    // On success the list owns the template, and the returned pointer is for looking at, not for
    // freeing.
    if (!TemplateListInsertSorted(list, t)) {
      Discard(t);
      return NULL;
    }
    return t;
  });
}

extern "C" int TemplateExportTo(ImportTemplate *const *templates, int count, const char *folder) {
  if (!templates || count < 0 || !folder || !jFilesTestFolder(folder)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    TemplateList *exported = TemplateListOpen();
    if (!exported) return 0;
    for (int i = 0; i < count; ++i) {
      const ImportTemplate *source = templates[i];
      if (!source) continue;
      // An exported copy has no owner, which makes it a shared template for whoever imports it. A
      // source that cannot be copied is skipped.
      ImportTemplate *t = CopyOf(source, folder, source->title, "");
      if (t && !TemplateListInsertSorted(exported, t)) Discard(t);
    }
    // The result is taken from the list, so skipped and failed templates are not counted.
    int done = TemplateListCount(exported);
    // Without its table the exported folders could not be imported, so they are deleted again and
    // the call reports 0.
    if (done > 0 && !TemplateListSave(exported, TablePath(folder).c_str())) {
      for (int i = 0; i < done; ++i) TemplateFolderDelete(TemplateListGet(exported, i), 1);
      done = 0;
    }
    TemplateListClose(exported);
    return done;
  });
}

extern "C" int TemplateImportFrom(const char *folder, const MachineList *machines, const char *templateFolder,
                                  TemplateList *shared, int *loaded) {
  if (loaded) *loaded = 0;
  if (!folder || !machines || !templateFolder || !shared || !jFilesTestFolder(folder)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    TemplateList *found = TemplateListOpen();
    if (!found) return 0;
    TemplateListLoad(found, TablePath(folder).c_str(), folder);
    const int count = TemplateListCount(found);
    // loaded counts what the table held and the return value what was taken over; the difference
    // is what was skipped or failed.
    if (loaded) *loaded = count > 0 ? count : 0;
    int imported = 0;
    for (int i = 0; i < count; ++i) {
      const ImportTemplate *source = TemplateListGet(found, i);
      // Only a folder right inside the chosen one is ever read.
      if (!TemplateFolderIsInside(source, folder)) continue;
      // A template whose machine is not among those known here is passed over.
      if (!MachineListFind(machines, source->mcn, NULL)) continue;
      if (TemplateCopyInto(shared, source, templateFolder, source->title, "")) ++imported;
    }
    TemplateListClose(found);
    return imported;
  });
}
