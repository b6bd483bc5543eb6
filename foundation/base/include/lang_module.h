// Building a module's language table from its own text resources.
#ifndef LANG_MODULE_H
#define LANG_MODULE_H

#include "base.h"

#ifdef __cplusplus
extern "C" {
#endif

// The table for the language named by line 1 of Base.oem, from the module's
// TEXT_JAPANESE resource and the resource TEXT_<LANGUAGE> (type 23); NULL
// for Japanese, for a language the module carries no resource for, or when
// the table cannot be built. Release it with jRegsLangRelease.
LangTable *LangLoadModuleTable(HMODULE module);

// The same for a given language name. When the module carries no resource
// for that language (or the name is no plain language name), the resource
// named by fallback is used instead ("TEXT_ENGLISH" for a module that shows
// English for every language but Japanese); NULL fallback means no table.
LangTable *LangLoadModuleTableFor(HMODULE module, const char *language, const char *fallback);

#ifdef __cplusplus
}
#endif

#endif
