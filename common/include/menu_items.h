// Menu trimming: removing the first item whose text holds a given text.
#ifndef SUITE_MENU_ITEMS_H
#define SUITE_MENU_ITEMS_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Walks the menu depth first by position and removes the first popup (with
// its submenu) or command item whose text contains the text (a match never
// starts on a trail byte), then stops. At each command position visited,
// the item now standing there is tidied: a separator that follows another
// separator, or stands last in its menu, is removed too. The running
// separator count is kept across calls (user-interface thread only). The
// menu bar of the window of this thread that owns the menu is redrawn
// after each removal. 1 when an item of the text was removed, else 0.
int MenuRemoveItemsByText(HMENU menu, const char *text);

// 1 when text holds part at a character boundary (double-byte characters
// are never split); an empty part is found in any text.
int TextContainsWhole(const char *text, const char *part);

#ifdef __cplusplus
}
#endif

#endif
