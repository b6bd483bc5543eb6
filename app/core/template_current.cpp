// The current template of the logged-in user and the template menu's IDs.
#include "current_template.h"

#include <string.h>

#include <vector>

#include "app_helpers.h"
#include "no_throw.h"

namespace {

// The user's option field holds the ID of the chosen template, or TEMPLATE_ENV_ID when the
// environment's own output settings apply.
char *Option(AppContext *c) { return c->env.loginUser.option; }

bool InTable(const TemplateIdTable *t, const char *id) {
  for (int32_t i = 0; t && i < t->count; ++i)
    if (strcmp(t->ids[i], id) == 0) return true;
  return false;
}

int Rebuild(AppContext *c) {
  // The first call, without a buffer, just counts the IDs; the second fills the buffer sized from
  // that count.
  int32_t n = UserVisibleIds(c->users, &c->env.loginUser, NULL);
  std::vector<char> owners((size_t)(n > 0 ? n : 1) * USER_ID_SIZE, '\0');
  if (n > 0) n = UserVisibleIds(c->users, &c->env.loginUser, (char(*)[USER_ID_SIZE])owners.data());
  // The cast hands user IDs over as template-sized rows, so USER_ID_SIZE and TEMPLATE_ID_SIZE must
  // stay equal.
  int ok = TemplateIdTableBuild(c->templateIds, c->templates, (const char(*)[TEMPLATE_ID_SIZE])owners.data(),
                                n > 0 ? n : 0);
  // A choice that is no longer in the menu falls back to the environment, also when the build
  // failed.
  if (!InTable(c->templateIds, Option(c))) StrCopyN(Option(c), USER_OPTION_SIZE, TEMPLATE_ENV_ID);
  return ok;
}

}  // namespace

extern "C" int TemplateIdsRebuild(AppContext *context) {
  if (!context || !context->templateIds || !context->templates) return 0;
  return NoThrowAt(__func__, 0, [&] { return Rebuild(context); });
}

extern "C" int TemplateChoose(AppContext *c, UINT command) {
  if (!c) return 0;
  if (command == IDM_TEMPLATE_ENV) {
    if (!c->templates) return 0;
    StrCopyN(Option(c), USER_OPTION_SIZE, TEMPLATE_ENV_ID);
    return 1;
  }
  const TemplateIdTable *t = c->templateIds;
  if (!t || command < IDM_TEMPLATE_FIRST || command >= IDM_TEMPLATE_FIRST + TEMPLATE_LIMIT) return 0;
  int32_t i = (int32_t)(command - IDM_TEMPLATE_FIRST);
  // A command can lie in the menu's range and still be past the end of the current table.
  if (i >= t->count) return 0;
  StrCopyN(Option(c), USER_OPTION_SIZE, t->ids[i]);
  // The logged-in user is held apart from the user table, so the choice is written to both; a user
  // missing from the table keeps it in the login record alone.
  UserRecord *stored = UserTableGet(c->users, UserTableFind(c->users, c->env.loginUser.id, NULL), NULL);
  if (stored) StrCopyN(stored->option, sizeof stored->option, t->ids[i]);
  return 1;
}

extern "C" int TemplateIsChosen(const AppContext *c, UINT command) {
  if (!c) return 0;
  const char *option = c->env.loginUser.option;
  if (command == IDM_TEMPLATE_ENV) return strcmp(option, TEMPLATE_ENV_ID) == 0;
  const TemplateIdTable *t = c->templateIds;
  if (!t || command < IDM_TEMPLATE_FIRST) return 0;
  int32_t i = (int32_t)(command - IDM_TEMPLATE_FIRST);
  return i < t->count && i < TEMPLATE_LIMIT && strcmp(t->ids[i], option) == 0;
}

// Returns NULL when no template in the list carries the chosen ID; the caption below then shows
// the text for the environment's output device.
extern "C" ImportTemplate *TemplateCurrent(AppContext *c) {
  return c ? TemplateListFind(c->templates, c->env.loginUser.option, NULL) : NULL;
}

extern "C" int TemplateCurrentCaption(AppContext *c, char *text, int size) {
  if (!c || !text || size < 1) return 0;
  const ImportTemplate *t = TemplateCurrent(c);
  StrCopyN(text, size, t ? t->title : AppLangConv("環境設定の出力機器"));
  return 1;
}
