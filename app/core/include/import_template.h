/*
 * Import templates in memory: the TemplateList (a ChainelList whose
 * element data are ImportTemplate records, owned by the list) and the
 * TemplateIdTable of the template menu.
 */
#ifndef IMPORT_TEMPLATE_H
#define IMPORT_TEMPLATE_H

#include <stdint.h>

#include "chainel.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TEMPLATE_ID_SIZE 32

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

TemplateList *TemplateListOpen(void);
/* Frees every template, then the list; NULL allowed. */
void TemplateListClose(TemplateList *list);

TemplateIdTable *TemplateIdTableCreate(void);
void TemplateIdTableFree(TemplateIdTable *table);

#ifdef __cplusplus
}
#endif

#endif /* IMPORT_TEMPLATE_H */
