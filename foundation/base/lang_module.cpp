// Finds a module's language resources and builds its language table. The
// resource data carries no NUL of its own, so each is copied with one.
#include "lang_module.h"
#include "no_throw.h"
#include <ctype.h>
#include <string.h>
#include <string>

namespace {

// Copies named resources out of a module and feeds the Japanese text and the wanted language's
// text to jRegsLangLoad. A NULL table means that no translation applies: the language is unset or
// Japanese, or a needed resource is missing.
bool ResourceText(HMODULE module, const char *name, std::string *text) {
  HRSRC info = FindResourceA(module, name, MAKEINTRESOURCEA(23));
  if (!info) return false;
  HGLOBAL data = LoadResource(module, info);
  DWORD size = SizeofResource(module, info);
  const char *bytes = data ? (const char *)LockResource(data) : NULL;
  if (!bytes) return false;
  text->assign(bytes, size);
  return true;
}

}  // namespace

extern "C" LangTable *LangLoadModuleTableFor(HMODULE module, const char *language, const char *fallback) {
  if (!language || !*language || strcmp(language, "japanese") == 0) return NULL;
  return NoThrow<LangTable *>(NULL, [&]() -> LangTable * {
    std::string japanese, target;
    if (!ResourceText(module, "TEXT_JAPANESE", &japanese)) return NULL;
    // Only 1 to 32 lowercase letters are turned into a resource name, "english" into
    // "TEXT_ENGLISH"; anything else goes straight to the fallback.
    bool plain = strlen(language) <= 32 && strspn(language, "abcdefghijklmnopqrstuvwxyz") == strlen(language);
    std::string name = "TEXT_";
    for (const char *p = language; plain && *p; ++p) name += (char)toupper((unsigned char)*p);
    // The fallback is a complete resource name, used as given, and is also tried when the
    // language's own resource is absent.
    if (!(plain && ResourceText(module, name.c_str(), &target)) &&
        !(fallback && ResourceText(module, fallback, &target)))
      return NULL;
    return jRegsLangLoad(japanese.c_str(), target.c_str());
  });
}

extern "C" LangTable *LangLoadModuleTable(HMODULE module) {
  return LangLoadModuleTableFor(module, jOemText(1), NULL);
}
