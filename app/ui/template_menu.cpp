// The template menu: rebuilt from the TemplateIdTable whenever the user or
// the templates change, and its commands.
#include "template_menu.h"

#include <string.h>

#include "current_template.h"
#include "no_throw.h"

namespace {

// A fixed item of the popup, as found before the popup is emptied.
struct FixedItem {
  UINT state = 0;
  char text[64] = "";
};

// Looks the item up by command id, not by position. The text is copied into the item's own buffer,
// so it outlives the deletion of the menu item; at most 63 characters fit beside the terminator.
bool ReadItem(HMENU popup, UINT id, FixedItem *item) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING;
  info.dwTypeData = item->text;
  info.cch = sizeof item->text;
  if (!GetMenuItemInfoA(popup, id, FALSE, &info)) return false;
  item->state = info.fState;
  return true;
}

// With the by-position flag set, the current item count is the position just past the last item,
// so each call adds at the end.
void AppendItem(HMENU popup, UINT id, UINT state, const char *text) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING;
  info.fState = state;
  info.wID = id;
  info.dwTypeData = (LPSTR)text;
  InsertMenuItemA(popup, (UINT)GetMenuItemCount(popup), TRUE, &info);
}

void AppendSeparator(HMENU popup) { AppendMenuA(popup, MF_SEPARATOR, 0, NULL); }

// Both fixed items are read before anything is deleted, so a missing popup or item returns 0 with
// the menu untouched. Their state and text are then put back first and last around the templates.
int Build(TemplateIdTable *table, TemplateList *list, HMENU menuBar) {
  HMENU popup = GetSubMenu(menuBar, TEMPLATE_MENU_POSITION);
  FixedItem env, edit;
  if (!popup || !ReadItem(popup, IDM_TEMPLATE_ENV, &env) || !ReadItem(popup, IDM_EDIT_TEMPLATES, &edit)) return 0;
  while (GetMenuItemCount(popup) > 0)
    if (!DeleteMenu(popup, 0, MF_BYPOSITION)) return 0;
  AppendItem(popup, IDM_TEMPLATE_ENV, env.state, env.text);
  // The first template always opens a group: the environment machine's
  // owner stands before it.
  const char *owner = TEMPLATE_ENV_OWNER;
  // The command id carries the table index, not the menu row. If ids[1] is not found in the list,
  // entries 0 and 2 still get IDM_TEMPLATE_FIRST + 0 and + 2.
  for (int32_t i = 0; i < table->count && i < TEMPLATE_LIMIT; ++i) {
    const ImportTemplate *t = TemplateListFind(list, table->ids[i], NULL);
    if (!t) continue;  // the index stays the entry's
    // Only neighbours are compared, so the table's order decides the groups: owners A, A, B, A
    // give separators before the first, third and fourth item.
    if (strcmp(t->whose, owner) != 0) AppendSeparator(popup);
    owner = t->whose;
    AppendItem(popup, IDM_TEMPLATE_FIRST + (UINT)i, MFS_ENABLED, t->title);
  }
  AppendSeparator(popup);
  AppendItem(popup, IDM_EDIT_TEMPLATES, edit.state, edit.text);
  return 1;
}

}  // namespace

extern "C" int TemplateMenuBuild(TemplateIdTable *table, TemplateList *list, HMENU menuBar) {
  if (!table || !list || !menuBar) return 0;
  return NoThrowAt(__func__, 0, [&] { return Build(table, list, menuBar); });
}

extern "C" int TemplateMenuRebuild(AppContext *context, HMENU menuBar, HWND mainWindow) {
  if (!context) return 0;
  int ok = TemplateIdsRebuild(context);
  // The build stands left of && so that it runs even when the ids could not be rebuilt; either
  // failure still makes the result 0.
  ok = TemplateMenuBuild(context->templateIds, context->templates, menuBar) && ok;
  // Posted, not sent, so the new layout is made from the message loop after this call; it is
  // requested even when a step above failed.
  if (mainWindow) PostMessageA(mainWindow, WM_COMMAND, IDM_RELAYOUT, 0);
  return ok;
}

// A refused command returns 0 before any message goes out. Otherwise both messages are sent, so
// the checks are updated and the layout done, in that order, before this returns.
extern "C" int TemplateMenuChoose(AppContext *context, HWND mainWindow, UINT command) {
  if (!TemplateChoose(context, command)) return 0;
  if (mainWindow) {
    SendMessageA(mainWindow, WM_COMMAND, IDM_UPDATE_CHECKS, 0);
    SendMessageA(mainWindow, WM_COMMAND, IDM_RELAYOUT, 0);
  }
  return 1;
}
