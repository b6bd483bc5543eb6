// Language tables: the Japanese text resource and the current language's
// resource of one module, paired line by line through their keys, so that
// a Japanese text can be looked up and its translation returned.
#include "regs_internal.h"

struct LangPair {
  const char *source;  // points into a line of the source store; NULL when none
  const char *target;  // points into a line of the target store; NULL when none
};

struct LangTable {
  HREGS sourceStore;
  HREGS targetStore;
  char targetLanguage[64];
  int32_t pairCount;
  LangPair *pairs;
};

namespace {

// Resolves the escapes \\ \n \r \t \" and \' (a comma) in place.
void LangUnescape(char *line) {
  char *out = line;
  for (const char *p = line; *p;) {
    if (p[0] == '\\' && p[1]) {
      char c = 0;
      switch (p[1]) {
        case '\\': c = '\\'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case '"': c = '"'; break;
        case '\'': c = ','; break;
        default: break;
      }
      if (c) {
        *out++ = c;
        p += 2;
        continue;
      }
    }
    // Double-byte characters are copied whole: a trail byte may be 0x5C.
    if (IsDBCSLeadByte((BYTE)*p) && p[1]) *out++ = *p++;
    *out++ = *p++;
  }
  *out = '\0';
}

HREGS LoadResourceStore(const char *text) {
  if (!text) return NULL;
  HREGS store = RegsNewStore();
  if (!store) return NULL;
  if (!jRegsImportDirectoryStream(store, text)) {
    jRegsClose(store);
    return NULL;
  }
  for (int32_t i = 0; i < store->lineCount; ++i) LangUnescape(store->lines[i]);
  return store;
}

}  // namespace

extern "C" LangTable *jRegsLangLoad(const char *japanese, const char *target) {
  LangTable *table = (LangTable *)jMemAlloc(sizeof(LangTable));
  if (!table) return NULL;
  table->sourceStore = LoadResourceStore(japanese);
  table->targetStore = table->sourceStore ? LoadResourceStore(target) : NULL;
  if (!table->targetStore) {
    jRegsLangRelease(table);
    return NULL;
  }
  const char *lt = strchr(target, '<');
  if (lt) {
    const char *gt = strchr(lt + 1, '>');
    CopyTextPart(table->targetLanguage, sizeof table->targetLanguage, lt + 1,
                 gt ? (size_t)(gt - lt - 1) : strlen(lt + 1));
  }
  RegsStore *src = table->sourceStore, *dst = table->targetStore;
  table->pairCount = src->lineCount;
  table->pairs = (LangPair *)jMemAlloc((DWORD)(sizeof(LangPair) * (size_t)(src->lineCount + 1)));
  if (!table->pairs) {
    jRegsLangRelease(table);
    return NULL;
  }
  for (int32_t i = 0; i < src->lineCount; ++i) {
    const char *line = src->lines[i];
    const char *sep = strstr(line, " = ");
    if (!sep) continue;
    size_t keyLen = (size_t)(sep - line) + 3;
    table->pairs[i].source = sep + 3;
    for (int32_t j = 0; j < dst->lineCount; ++j) {
      if (strncmp(dst->lines[j], line, keyLen) == 0) {
        table->pairs[i].target = dst->lines[j] + keyLen;
        break;
      }
    }
  }
  return table;
}

extern "C" const char *jRegsLangConv(const LangTable *table, const char *text) {
  if (!table || table->pairCount <= 0 || !text) return text;
  for (int32_t i = 0; i < table->pairCount; ++i) {
    const LangPair &pair = table->pairs[i];
    if (pair.source && strcmp(pair.source, text) == 0) return pair.target ? pair.target : text;
  }
  return text;
}

extern "C" void jRegsLangRelease(LangTable *table) {
  if (!table) return;
  if (table->sourceStore) jRegsClose(table->sourceStore);
  if (table->targetStore) jRegsClose(table->targetStore);
  if (table->pairs) jMemFree(table->pairs);
  jMemFree(table);
}

extern "C" const char *jRegsLangGetDstLanguage(const LangTable *table) {
  return table ? table->targetLanguage : "japanese";
}
