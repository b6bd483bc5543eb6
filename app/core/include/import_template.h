/*
 * Import templates: stored set-ups of one output machine each, used for
 * the jobs a user imports.
 *
 * An ImportTemplate (jMemAlloc'ed, zero-filled) names a machine, its port
 * and device, and owns a folder <Template>\<ID>:
 *
 *   setting.rgs   \TEMPLATE\PRINTER: the machine's parameters
 *   colattr\      the machine's colour attributes
 *   prtdrv.dev    the driver's private data (kept from 50 bytes on)
 *   temp\         scratch, only while settings are captured
 *
 * <Template>\table.rgs lists the templates: \MACHINE_TAMPLATE holds one
 * directory per template, named by its ID, with the keys ID, TITLE,
 * WHOSE, MCN, PORT and DEVICE. An ID becomes a folder name, so only plain
 * identifiers (letters, digits, "_", at most 31) are ever taken as IDs.
 *
 * The TemplateList (a ChainelList whose element data are the templates,
 * owned by the list) stays sorted by owner (WHOSE, a user ID; empty for a
 * template shared by all users; TEMPLATE_ENV_OWNER for TMPL_ENVMCN), with
 * a stable sort: shared ones first, each owner's together in their order.
 * The TemplateIdTable holds the IDs of the template menu in menu order.
 *
 * Every operation returns its failure value (0, -1 for counts and
 * lengths, NULL) for a missing argument. User-interface thread only.
 */
#ifndef IMPORT_TEMPLATE_H
#define IMPORT_TEMPLATE_H

#include <stdint.h>

#include "base.h"
#include "chainel.h"
#include "device.h"
#include "message_log.h"
#include "trnw6_commands.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TEMPLATE_ID_SIZE 32
#define TEMPLATE_PATH_SIZE 260
#define TEMPLATE_TABLE_FILE "table.rgs"
#define TEMPLATE_ENV_ID "TMPL_ENVMCN"
#define TEMPLATE_ENV_OWNER "__ENV_DUMMY_USER__"
#define TEMPLATE_LIMIT 1000              /* TMPL_0000 ... TMPL_0999; menu items */
#define TEMPLATE_DRIVER_DATA_MIN 50

#define TEMPLATE_MENU_POSITION 3         /* the template popup of the menu bar's menu */

typedef struct ImportTemplate {  /* jMemAlloc'ed */
  char id[TEMPLATE_ID_SIZE];
  char folder[260];
  char title[64];
  char whose[32];
  char mcn[260];
  char port[260];
  char device[260];
} ImportTemplate;

typedef ChainelList TemplateList;

typedef struct TemplateIdTable {
  int32_t count;
  char (*ids)[TEMPLATE_ID_SIZE];  /* jMemAlloc'ed, count entries; NULL when empty */
} TemplateIdTable;

/* ---------------------------------------------------------------------
 * One template
 * ------------------------------------------------------------------- */

ImportTemplate *TemplateCreate(void);
void TemplateFree(ImportTemplate *tmpl);                 /* NULL allowed */
int TemplateClear(ImportTemplate *tmpl);
/* The six keys in the store's current directory. */
int TemplateWriteKeys(HREGS store, const ImportTemplate *tmpl);
int TemplateReadKeys(HREGS store, ImportTemplate *tmpl);
/* Refuses an ID that is not a plain identifier of at most 31 bytes. */
int TemplateSetId(ImportTemplate *tmpl, const char *id);
/* folder = parent\ID; refuses an empty ID, an empty parent or a path of
 * 260 bytes or more. */
int TemplateSetFolder(ImportTemplate *tmpl, const char *parent);
int TemplateSetTitle(ImportTemplate *tmpl, const char *title);
int TemplateSetOwner(ImportTemplate *tmpl, const char *owner);
/* Copies the field into buffer (its field's size) when given; its length. */
int TemplateGetTitle(const ImportTemplate *tmpl, char *buffer);
int TemplateGetOwner(const ImportTemplate *tmpl, char *buffer);
/* <folder>\temp, \colattr, \setting.rgs, \prtdrv.dev (260 bytes); 0 while
 * the folder is not set. */
int TemplateTempPath(const ImportTemplate *tmpl, char *path);
int TemplateColattrPath(const ImportTemplate *tmpl, char *path);
int TemplateSettingPath(const ImportTemplate *tmpl, char *path);
int TemplateDriverDataPath(const ImportTemplate *tmpl, char *path);
/* setting.rgs open with \TEMPLATE\PRINTER current (emptied first when
 * asked); the caller closes it. NULL on failure. */
HREGS TemplatePrinterStoreOpen(const ImportTemplate *tmpl, int empty);

/* ---------------------------------------------------------------------
 * Its folder
 * ------------------------------------------------------------------- */

/* Creates parent\id and its colattr (each unless it exists) and sets ID
 * and folder. */
int TemplateFolderCreate(ImportTemplate *tmpl, const char *parent, const char *id);
/* Deletes what the folder holds and, with remove, the folder. */
int TemplateFolderDelete(ImportTemplate *tmpl, int remove);
/* The destination's folder becomes a copy of the source's, and MCN, PORT
 * and DEVICE are copied; on failure the destination folder is left empty. */
int TemplateCopyFrom(ImportTemplate *destination, const ImportTemplate *source);
/* The first TMPL_%04d below limit without a folder under parent
 * (TEMPLATE_ID_SIZE bytes). */
int TemplateFolderIdNew(char *id, const char *parent, int limit);

/* ---------------------------------------------------------------------
 * The list
 * ------------------------------------------------------------------- */

TemplateList *TemplateListOpen(void);
/* Frees every template, then the list; NULL allowed. */
void TemplateListClose(TemplateList *list);
int TemplateListClear(TemplateList *list);
int TemplateListCount(TemplateList *list);
ImportTemplate *TemplateListGet(TemplateList *list, int index);
/* Unlinks the template at index; the caller owns it. */
ImportTemplate *TemplateListRemove(TemplateList *list, int index);
/* The first template of exactly that ID (index to index when given). */
ImportTemplate *TemplateListFind(TemplateList *list, const char *id, int *index);
/* A new list holding the owner's templates, moved out in order. */
TemplateList *TemplateListExtractOwner(TemplateList *list, const char *owner);
/* 1 when the list took the template (and is sorted again). */
int TemplateListInsertSorted(TemplateList *list, ImportTemplate *tmpl);
/* Moves every template of second to list; second stays open and empty. */
int TemplateListMerge(TemplateList *list, TemplateList *second);
/* Appends the templates of table.rgs (path) with their folders under
 * folder (NULL: the folder of path); the number added, -1 when the file is
 * missing or cannot be read. A template without ID, or whose ID is no plain
 * identifier, is left out; the Ex form logs each one through log (may be
 * NULL), and a damaged file is moved aside (logged) rather than read. */
int TemplateListLoad(TemplateList *list, const char *path, const char *folder);
int TemplateListLoadEx(TemplateList *list, const char *path, const char *folder, LogHandlerFunc log,
                       intptr_t logContext);
/* Writes table.rgs whole with exactly the list's templates; 1 when written. */
int TemplateListSave(TemplateList *list, const char *path);
/* Gives the old owner's templates to the new owner (count to count). */
int TemplateListChangeOwner(TemplateList *list, const char *oldOwner, const char *newOwner, int *count);
/* Removes, deletes (with their folders) and frees the owner's templates;
 * refuses the empty owner, which would be the shared templates. */
int TemplateListDeleteOwner(TemplateList *list, const char *owner);
/* The first TMPL_%04d below limit that no template of the list has. */
int TemplateIdNew(char *id, TemplateList *list, int limit);

/* ---------------------------------------------------------------------
 * The machine of a template (the device layer's open machine)
 * ------------------------------------------------------------------- */

/* Gives the machine the template's port, device, parameters and private
 * data; the result of handing over the parameters, 0 when MCN is not the
 * machine's name. */
int TemplateApplyToMachine(const ImportTemplate *tmpl, MachineEntry *machine);
/* Stores the machine's current settings in the template and its folder. */
int TemplateCaptureMachine(ImportTemplate *tmpl, MachineEntry *machine);

/* ---------------------------------------------------------------------
 * The template menu's IDs
 * ------------------------------------------------------------------- */

TemplateIdTable *TemplateIdTableCreate(void);
void TemplateIdTableFree(TemplateIdTable *table);
/* The IDs of the owners' templates (owners in the given order, each
 * owner's in list order), then the shared ones. */
int TemplateIdTableBuild(TemplateIdTable *table, TemplateList *list, const char (*owners)[TEMPLATE_ID_SIZE],
                         int ownerCount);

#ifdef __cplusplus
}
#endif

#endif /* IMPORT_TEMPLATE_H */
