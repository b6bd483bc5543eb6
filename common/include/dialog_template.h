// A dialog template built in memory, for dialogs whose texts are chosen at
// run time (the language table) or that live in a library without
// resources: DLGTEMPLATE, then each DLGITEMTEMPLATE on a DWORD boundary,
// texts and class names in UTF-16 converted from the ANSI code page.
//
//   DLGTEMPLATE      style, item count, x, y, cx, cy (dialog units)
//   WORD 0, WORD 0   no menu, the standard dialog class
//   WCHAR[]          caption
//   WORD, WCHAR[]    point size and face (DS_SETFONT)
//   items            DLGITEMTEMPLATE, class (0xFFFF + atom, or a name),
//                    text, WORD 0 (no creation data)
#ifndef SUITE_DIALOG_TEMPLATE_H
#define SUITE_DIALOG_TEMPLATE_H

#include <windows.h>
#include <stdint.h>

#include <vector>

// Atoms of the system's control classes.
#define DIALOG_BUTTON 0x0080
#define DIALOG_EDIT 0x0081
#define DIALOG_STATIC 0x0082
#define DIALOG_LISTBOX 0x0083
#define DIALOG_COMBOBOX 0x0085

class DialogTemplate {
 public:
  // DS_SETFONT is added to style; WS_CHILD | WS_VISIBLE to every item's.
  DialogTemplate(const char *caption, short cx, short cy,
                 DWORD style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, const char *face = "MS UI Gothic",
                 WORD points = 9);
  // A control of a system class by its atom.
  void Item(WORD id, WORD atom, DWORD style, short x, short y, short cx, short cy, const char *text);
  // A control of a named window class ("SysListView32").
  void Item(WORD id, const char *className, DWORD style, short x, short y, short cx, short cy,
            const char *text);
  const DLGTEMPLATE *Get() const { return (const DLGTEMPLATE *)bytes_.data(); }

 private:
  void Begin(WORD id, DWORD style, short x, short y, short cx, short cy);
  void End(const char *text);
  void Put(const void *p, size_t n);
  void Word(WORD w) { Put(&w, sizeof w); }
  void Align();
  void Text(const char *text);
  std::vector<uint8_t> bytes_;
};

#endif
