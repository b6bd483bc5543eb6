// IDM_EDIT_TOOLBAR: the toolbar's buttons edited in their dialog; after OK
// the toolbar is made anew from them and ini\tb_list.rgs rewritten.
#include <stdio.h>

#include "app_helpers.h"
#include "main_window_internal.h"
#include "no_throw.h"
#include "toolbar_edit_dialog.h"
#include "varnic.h"

// Lends the live button array to the dialog and takes only the new count back by hand; returns 1
// after OK, and 0 on cancel, with the toolbar window and the list file left as they were.
int ToolbarEditCommand(HWND window, AppContext *c) {
  return NoThrowAt(__func__, 0, [&] {
    MainWindowState &s = MainState();
    TBBUTTON entries[TOOLBAR_TABLE_COUNT];
    const char *labels[TOOLBAR_TABLE_COUNT];
    // Splits the table into two parallel arrays, so index i means the same button in both.
    for (int i = 0; i < TOOLBAR_TABLE_COUNT; ++i) {
      entries[i] = ToolbarButtonTable[i].button;
      labels[i] = ToolbarButtonTable[i].label;
    }
    ToolbarEditRecord record = {TOOLBAR_TABLE_COUNT, entries, labels, s.buttonCount, TOOLBAR_CAPACITY, s.buttons};
    const bool design = c->design && jSysDialogBeginDesign(window, c->design);
    const int ok = ToolbarEditDialog(window, &record);
    // Ended only if it was begun, and before the toolbar is made again.
    if (design) jSysDialogEndDesign();
    if (!ok) return 0;
    // The record holds a copy of the count, so it must be stored before the toolbar and the file
    // are made from it.
    s.buttonCount = record.count;
    if (c->parts.toolbar) DestroyWindow(c->parts.toolbar);
    c->parts.toolbar = MainToolbarCreate(window, c);
    SendMessageA(window, WM_SIZE, 0, 0);
    char path[MAX_PATH * 2];
    snprintf(path, sizeof path, "%s\\ini\\tb_list.rgs", c->programFolder);
    ToolbarListSave(path, ToolbarButtonTable, TOOLBAR_TABLE_COUNT, s.buttons, s.buttonCount);
    return 1;
  });
}
