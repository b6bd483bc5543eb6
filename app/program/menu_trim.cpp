// The installation's tailoring of the main window: menu items removed by
// ini\Menu.ini, the toolbar's buttons and their order kept in
// ini\tb_list.rgs, and the status bar's hand-on of the auto-output click.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "menu_items.h"
#include "no_throw.h"
#include "trnw6.h"
#include "window_layer.h"

namespace {

// Tailors the main window's menu and toolbar from small settings files read through the jRegs
// functions. The removal list serves both a whole menu at once and the question whether a single
// text is listed. The toolbar functions translate between stored names and TBBUTTON records with a
// table given by the caller, matching by name when loading and by command number when saving. The
// status bar procedure stands apart and only passes commands up to the parent window.
const char kMenuIni[] = "Menu.ini";
const char kDeleteDir[] = "\\MENU_EDIT\\DELETE";
const char kButtonDir[] = "\\TOOLBAR_BTN_LIST";

// The texts of \MENU_EDIT\DELETE: MENU_000, MENU_001, ... up to the first
// missing or empty key.
std::vector<std::string> ListedTexts(HREGS store) {
  std::vector<std::string> texts;
  if (!jRegsOpenDirectory(store, kDeleteDir)) return texts;
  // The numbering must have no gap: with MENU_000, MENU_001 and MENU_003 present, only the first
  // two texts are returned.
  for (int i = 0; i < 1000; ++i) {
    char key[16], value[REGS_VALUE_BUFFER];
    snprintf(key, sizeof key, "MENU_%03d", i);
    if (!jRegsGetKey(store, key, value) || !value[0]) break;
    texts.push_back(value);
  }
  return texts;
}

bool FileExists(const char *path) { return path && *path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

TBBUTTON Button(int image, int command, BYTE style) {
  TBBUTTON b = {};
  // For a separator the toolbar control reads iBitmap as a width in pixels, not as an image
  // number.
  b.iBitmap = image;
  b.idCommand = command;
  b.fsState = TBSTATE_ENABLED;
  b.fsStyle = style;
  return b;
}

}  // namespace

// Row 0 is the separator with command 0; each later row uses the image one below its own index, so
// row 14 has image 13. The names are what the list file stores, so a changed name no longer
// matches lists already saved.
ToolbarButtonEntry ToolbarButtonTable[TOOLBAR_TABLE_COUNT] = {
    {Button(0, 0, BTNS_SEP), "BTNS_SEP", ""},
    {Button(0, IDM_IMPORT, BTNS_AUTOSIZE), "IDM_IMPORT", ""},
    {Button(1, IDM_DELETE, BTNS_AUTOSIZE), "IDM_DELETE", ""},
    {Button(2, IDM_PRINT, BTNS_AUTOSIZE), "IDM_PRINT", ""},
    {Button(3, IDM_PRERIP, BTNS_AUTOSIZE), "IDM_PRERIP", ""},
    {Button(4, IDM_SETRIP, BTNS_AUTOSIZE), "IDM_SETRIP", ""},
    {Button(5, IDM_SETPRINT, BTNS_AUTOSIZE), "IDM_SETPRINT", ""},
    {Button(6, IDM_SETUP_MCN, BTNS_AUTOSIZE), "IDM_SETUP_MCN", ""},
    {Button(7, IDM_READY, BTNS_AUTOSIZE), "IDM_READY", ""},
    {Button(8, IDM_FINISH, BTNS_AUTOSIZE), "IDM_FINISH", ""},
    {Button(9, IDM_MALIGN, BTNS_AUTOSIZE), "IDM_MALIGN", ""},
    {Button(10, IDM_UP, BTNS_AUTOSIZE), "IDM_UP", ""},
    {Button(11, IDM_DOWN, BTNS_AUTOSIZE), "IDM_DOWN", ""},
    {Button(12, IDM_TOP, BTNS_AUTOSIZE), "IDM_TOP", ""},
    {Button(13, IDM_BOTTOM, BTNS_AUTOSIZE), "IDM_BOTTOM", ""},
};

// Values are row indexes of ToolbarButtonTable: 1, 2, 0 gives import, delete, separator. Inserting
// a row in the middle of the table shifts every later index here.
const int ToolbarDefaultOrder[TOOLBAR_DEFAULT_COUNT] = {1, 2, 0, 3, 4, 5, 6, 7, 0, 8, 9, 0, 10, 0, 11, 12, 13, 14};

extern "C" int MenuIniApply(HWND mainWindow, HMENU menu) {
  AppContext *c = AppContextGet(mainWindow);
  if (!c) return 0;
  return NoThrowAt(__func__, 1, [&] {
    char path[MAX_PATH * 2];
    snprintf(path, sizeof path, "%s\\ini\\%s", c->programFolder, kMenuIni);
    // With no menu or no file there is nothing to remove, which counts as success; 0 is kept for a
    // window without a context.
    if (!menu || !FileExists(path)) return 1;
    HREGS store = jRegsOpen(path);
    if (!store) return 1;
    for (const std::string &text : ListedTexts(store)) MenuRemoveItemsByText(menu, text.c_str());
    jRegsClose(store);  // never written
    return 1;
  });
}

extern "C" int MenuItemIsDeleted(const char *menuIniPath, const char *text) {
  if (!text || !FileExists(menuIniPath)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    HREGS store = jRegsOpen(menuIniPath);
    if (!store) return 0;
    int found = 0;
    for (const std::string &listed : ListedTexts(store))
      if (listed == text) {
        found = 1;
        break;
      }
    jRegsClose(store);
    return found;
  });
}

extern "C" int ToolbarListLoad(const char *path, const ToolbarButtonEntry *table, int entries, TBBUTTON *buttons,
                               int capacity, int *count) {
  if (!FileExists(path) || !table || entries <= 0 || !buttons || capacity <= 0) return 0;
  return NoThrowAt(__func__, 0, [&] {
    HREGS store = jRegsOpen(path);
    if (!store) return 0;
    int n = 0;
    if (jRegsOpenDirectory(store, kButtonDir)) {
      // The call with NULL only counts; the second call fills fixed-width slots, so name i starts
      // at i * REGS_NAME_SLOT.
      const int children = jRegsEnumDirectory(store, NULL);
      std::vector<char> names((size_t)(children > 0 ? children : 0) * REGS_NAME_SLOT + 1, '\0');
      if (children > 0) jRegsEnumDirectory(store, names.data());
      for (int i = 0; i < children && n < capacity; ++i) {
        char dir[REGS_NAME_SLOT * 2 + 32], id[REGS_VALUE_BUFFER];
        char name[REGS_NAME_SLOT];
        StrCopyN(name, sizeof name, &names[(size_t)i * REGS_NAME_SLOT]);
        snprintf(dir, sizeof dir, "%s\\%s", kButtonDir, name);
        if (!jRegsOpenDirectory(store, dir) || !jRegsGetKey(store, "ID", id)) continue;
        id[TOOLBAR_NAME_SIZE - 1] = '\0';
        for (int e = 0; e < entries; ++e)
          if (strcmp(table[e].name, id) == 0) {
            // Image, style and state come from the table, the file supplies only the name. Unknown
            // names are skipped without leaving a hole, and repeats are kept, as separators need.
            buttons[n++] = table[e].button;
            break;
          }
      }
    }
    jRegsClose(store);
    // Set even when nothing matched, but left untouched by the early exits above.
    if (count) *count = n;
    return n > 0 ? 1 : 0;
  });
}

extern "C" int ToolbarListSave(const char *path, const ToolbarButtonEntry *table, int entries, const TBBUTTON *buttons,
                               int count) {
  if (!path || !*path || !table || entries <= 0 || !buttons || count <= 0) return 0;
  return NoThrowAt(__func__, 0, [&] {
    HREGS store = jRegsOpen(path);
    if (!store) return 0;
    // Without this, saving six buttons over a list of ten would leave BTN_006 to BTN_009 behind to
    // be loaded again.
    jRegsClear(store);
    for (int i = 0; i < count; ++i) {
      const ToolbarButtonEntry *entry = NULL;
      for (int e = 0; e < entries && !entry; ++e)
        if (table[e].button.idCommand == buttons[i].idCommand) entry = &table[e];
      if (!entry) continue;  // its number stays unused
      char dir[64];
      snprintf(dir, sizeof dir, "%s\\BTN_%03d", kButtonDir, i);
      if (jRegsOpenDirectory(store, dir)) jRegsSetKey(store, "ID", entry->name);
    }
    const int written = jRegsFlush(store);
    jRegsClose(store);
    return written ? 1 : 0;
  });
}

extern "C" LRESULT CALLBACK StatusBarSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Posted, not sent, so the parent handles the command from its message loop after this procedure
  // has returned.
  if (message == WM_COMMAND) PostMessageA(GetParent(window), WM_COMMAND, wParam, lParam);
  return WindowSubclassSlotNext(window, WindowSlot::UserData(), message, wParam, lParam);
}
