// One import template: its fields and keys, the paths inside its folder,
// the printer store, and the folder itself (creation, deletion, copy, a
// free TMPL_%04d name).
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "app_helpers.h"
#include "import_template.h"
#include "no_throw.h"
#include "store_values.h"
#include "template_internal.h"

namespace {

// Ties a store key to a text field of ImportTemplate by byte offset and size, so that writing and
// reading run over one table and cannot drift apart. The folder is not among the keys:
// TemplateSetFolder derives it from a parent and the id, so the id has to be set first, and the
// path functions and the printer store then build on it. Functions answer bad input with 0, NULL
// or -1.
struct TemplateKey {
  const char *name;
  size_t offset, size;
};

// The size comes from the field itself, so the bound used in TemplateReadKeys follows when an
// array in the struct is resized.
#define KEY(name, field) {name, offsetof(ImportTemplate, field), sizeof(ImportTemplate::field)}
// In the order they are written.
const TemplateKey kKeys[] = {KEY("ID", id),   KEY("TITLE", title), KEY("WHOSE", whose),
                             KEY("MCN", mcn), KEY("PORT", port),   KEY("DEVICE", device)};
#undef KEY

char *Field(ImportTemplate *t, const TemplateKey &k) { return reinterpret_cast<char *>(t) + k.offset; }
const char *Field(const ImportTemplate *t, const TemplateKey &k) {
  return reinterpret_cast<const char *>(t) + k.offset;
}

// parent\name, 0 when it would not fit in 260 bytes.
int JoinPath(char *path, const char *parent, const char *name) {
  // An empty parent would otherwise give "\name", a path at the root of the current drive.
  if (!parent[0] || !name[0]) return 0;
  std::string joined = parent;
  const char *last = NULL;
  // Walks by character because in a double-byte code page the second byte of a character can equal
  // a backslash. "C:\data\" gets no second separator, "C:\data" gains one.
  for (const char *p = parent; *p; p = CharNextA(p)) last = p;
  if (!(last && *last == '\\' && last + 1 == parent + strlen(parent))) joined += "\\";
  joined += name;
  // The terminator needs a byte too, so 259 characters are the longest result. On refusal path is
  // not touched.
  if (joined.size() >= TEMPLATE_PATH_SIZE) return 0;
  memcpy(path, joined.c_str(), joined.size() + 1);
  return 1;
}

int FolderPath(const ImportTemplate *t, const char *name, char *path) {
  if (!t || !path) return 0;
  // Emptied first, so a caller that ignores a 0 finds an empty string and not old bytes.
  path[0] = '\0';
  return JoinPath(path, t->folder, name);
}

int CopyInto(char *field, int size, const char *text) {
  StrCopyN(field, size, text);
  return 1;
}

// Returns the field's length even without a buffer, so NULL just asks for the length. The size is
// the field's own, so the buffer has to be as large as the field.
int GetInto(const char *field, int size, char *buffer) {
  if (buffer) StrCopyN(buffer, size, field);
  return (int)strlen(field);
}

}  // namespace

bool TemplateFolderExists(const char *path) {
  DWORD a = path && *path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  // INVALID_FILE_ATTRIBUTES has every bit set and would pass the directory test alone, hence the
  // first comparison.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The strict bound leaves room for the terminator, which the strcpy in TemplateSetId relies on.
bool TemplateIdIsPlain(const char *id) { return id && strlen(id) < TEMPLATE_ID_SIZE && StrIsIdent(id); }

extern "C" ImportTemplate *TemplateCreate(void) { return (ImportTemplate *)jMemAlloc(sizeof(ImportTemplate)); }

extern "C" void TemplateFree(ImportTemplate *tmpl) {
  if (tmpl) jMemFree(tmpl);
}

extern "C" int TemplateClear(ImportTemplate *tmpl) {
  if (!tmpl) return 0;
  memset(tmpl, 0, sizeof *tmpl);
  return 1;
}

extern "C" int TemplateWriteKeys(HREGS store, const ImportTemplate *tmpl) {
  if (!store || !tmpl) return 0;
  int ok = 1;
  // A key that fails does not stop the others; 0 means that at least one was not written.
  for (const TemplateKey &k : kKeys) ok &= jRegsSetKey(store, k.name, Field(tmpl, k)) ? 1 : 0;
  return ok;
}

// A key absent from the store leaves its field as it was, and the result is still 1. Clear the
// template first if old values must not survive.
extern "C" int TemplateReadKeys(HREGS store, ImportTemplate *tmpl) {
  if (!store || !tmpl) return 0;
  char value[REGS_VALUE_BUFFER];
  for (const TemplateKey &k : kKeys)
    if (jRegsGetKey(store, k.name, value)) StrCopyN(Field(tmpl, k), (int)k.size, value);
  return 1;
}

extern "C" int TemplateSetId(ImportTemplate *tmpl, const char *id) {
  if (!tmpl || !TemplateIdIsPlain(id)) return 0;
  strcpy(tmpl->id, id);
  return 1;
}

extern "C" int TemplateSetFolder(ImportTemplate *tmpl, const char *parent) {
  if (!tmpl || !parent || !tmpl->id[0] || strlen(parent) >= TEMPLATE_PATH_SIZE) return 0;
  return JoinPath(tmpl->folder, parent, tmpl->id);
}

extern "C" int TemplateSetTitle(ImportTemplate *tmpl, const char *title) {
  return tmpl && title ? CopyInto(tmpl->title, sizeof tmpl->title, title) : 0;
}

extern "C" int TemplateSetOwner(ImportTemplate *tmpl, const char *owner) {
  return tmpl && owner ? CopyInto(tmpl->whose, sizeof tmpl->whose, owner) : 0;
}

// -1 marks a NULL template, since 0 is the length of an empty title.
extern "C" int TemplateGetTitle(const ImportTemplate *tmpl, char *buffer) {
  return tmpl ? GetInto(tmpl->title, sizeof tmpl->title, buffer) : -1;
}

extern "C" int TemplateGetOwner(const ImportTemplate *tmpl, char *buffer) {
  return tmpl ? GetInto(tmpl->whose, sizeof tmpl->whose, buffer) : -1;
}

extern "C" int TemplateTempPath(const ImportTemplate *tmpl, char *path) { return FolderPath(tmpl, "temp", path); }
extern "C" int TemplateColattrPath(const ImportTemplate *tmpl, char *path) {
  return FolderPath(tmpl, "colattr", path);
}
extern "C" int TemplateSettingPath(const ImportTemplate *tmpl, char *path) {
  return FolderPath(tmpl, "setting.rgs", path);
}
extern "C" int TemplateDriverDataPath(const ImportTemplate *tmpl, char *path) {
  return FolderPath(tmpl, "prtdrv.dev", path);
}

// The caller owns the returned store; until release() hands it over, ScopedStore covers each early
// return. Capturing passes empty = 1 so that values of an earlier capture do not mix with the new
// ones, applying passes 0.
extern "C" HREGS TemplatePrinterStoreOpen(const ImportTemplate *tmpl, int empty) {
  char path[TEMPLATE_PATH_SIZE];
  if (!TemplateSettingPath(tmpl, path)) return NULL;
  return NoThrowAt(__func__, (HREGS)NULL, [&]() -> HREGS {
    ScopedStore store(jRegsOpen(path));
    if (!store) return NULL;
    if (empty) jRegsDeleteDirectory(store.get(), "\\TEMPLATE\\PRINTER");
    if (!jRegsOpenDirectory(store.get(), "\\TEMPLATE\\PRINTER")) return NULL;
    return store.release();
  });
}

extern "C" int TemplateFolderCreate(ImportTemplate *tmpl, const char *parent, const char *id) {
  if (!tmpl || !parent || !jFilesTestFolder(parent) || !TemplateIdIsPlain(id)) return 0;
  char folder[TEMPLATE_PATH_SIZE];
  if (!JoinPath(folder, parent, id)) return 0;
  // The folder is made before the template is changed, so a failure here leaves its id and folder
  // as they were. A folder that already exists is accepted.
  if (!TemplateFolderExists(folder) && !CreateDirectoryA(folder, NULL)) return 0;
  if (!TemplateSetId(tmpl, id) || !TemplateSetFolder(tmpl, parent)) return 0;
  char colattr[TEMPLATE_PATH_SIZE];
  if (!TemplateColattrPath(tmpl, colattr)) return 0;
  return TemplateFolderExists(colattr) || CreateDirectoryA(colattr, NULL) ? 1 : 0;
}

extern "C" int TemplateFolderDelete(ImportTemplate *tmpl, int remove) {
  if (!tmpl || !TemplateFolderExists(tmpl->folder)) return 0;
  int deleted = FolderDeleteContents(tmpl->folder);
  if (!remove) return deleted;
  // RemoveDirectoryA succeeds only on an empty folder, so its result also covers the deletion
  // above.
  return RemoveDirectoryA(tmpl->folder) ? 1 : 0;
}

extern "C" int TemplateCopyFrom(ImportTemplate *destination, const ImportTemplate *source) {
  // The destination is emptied before copying, so the same folder on both sides would lose the
  // source. The comparison ignores case, as Windows file names do.
  if (!destination || !source || !TemplateFolderExists(destination->folder) ||
      !TemplateFolderExists(source->folder) || lstrcmpiA(destination->folder, source->folder) == 0)
    return 0;
  if (!FolderDeleteContents(destination->folder) || !FolderCopy(destination->folder, source->folder, NULL)) {
    // Leaves an empty folder and not half a copy; the destination's former contents are gone
    // either way.
    FolderDeleteContents(destination->folder);
    return 0;
  }
  // Only the machine fields follow the files; id, title, owner and folder stay the destination's.
  strcpy(destination->mcn, source->mcn);
  strcpy(destination->port, source->port);
  strcpy(destination->device, source->device);
  return 1;
}

// Finds a name but does not reserve it. With TMPL_0000 and TMPL_0001 taken the result is
// TMPL_0002, or 0 if limit is 2. The cap of 10000 keeps the number at four digits, and id needs
// TEMPLATE_ID_SIZE bytes.
extern "C" int TemplateFolderIdNew(char *id, const char *parent, int limit) {
  if (!id || !parent || !jFilesTestFolder(parent)) return 0;
  for (int i = 0; i < limit && i < 10000; ++i) {
    char name[TEMPLATE_ID_SIZE], folder[TEMPLATE_PATH_SIZE];
    snprintf(name, sizeof name, "TMPL_%04d", i);
    // All candidates have the same length, so if one does not fit, none will.
    if (!JoinPath(folder, parent, name)) return 0;
    // A plain file of that name counts as taken too.
    if (GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES) {
      strcpy(id, name);
      return 1;
    }
  }
  return 0;
}
