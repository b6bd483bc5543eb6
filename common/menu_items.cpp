// Menu trimming: the depth-first walk that removes one item by its text
// and tidies the separators around it.
#include "menu_items.h"

#include <string.h>

#include <string>

namespace {

// Separators counted while walking; kept across walks and menus as the
// trimming of one window is a series of walks. User-interface thread only.
int gSeparatorCount = 0;

struct FrameSearch {
  HMENU menu;
  HWND frame;
};

BOOL CALLBACK FindFrame(HWND window, LPARAM param) {
  FrameSearch *s = (FrameSearch *)param;
  if (GetMenu(window) == s->menu) {
    s->frame = window;
    return FALSE;
  }
  return TRUE;
}

void Redraw(HMENU root) {
  FrameSearch s = {root, NULL};
  EnumThreadWindows(GetCurrentThreadId(), FindFrame, (LPARAM)&s);
  if (s.frame) DrawMenuBar(s.frame);
}

std::string ItemText(HMENU menu, int position) {
  int length = GetMenuStringA(menu, (UINT)position, NULL, 0, MF_BYPOSITION);
  if (length <= 0) return std::string();
  std::string text((size_t)length + 1, '\0');
  GetMenuStringA(menu, (UINT)position, &text[0], length + 1, MF_BYPOSITION);
  text.resize(strlen(text.c_str()));
  return text;
}

bool IsSeparator(HMENU menu, int position) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  return GetMenuItemInfoA(menu, (UINT)position, TRUE, &info) && (info.fType & MFT_SEPARATOR);
}

// The tidy-up on the item that now stands at position (none: nothing).
void Tidy(HMENU root, HMENU menu, int position) {
  const int count = GetMenuItemCount(menu);
  if (position >= count) return;
  if (!IsSeparator(menu, position)) {
    gSeparatorCount = 0;
    return;
  }
  gSeparatorCount += position == count - 1 ? 2 : 1;
  if (gSeparatorCount >= 2) {
    DeleteMenu(menu, (UINT)position, MF_BYPOSITION);
    Redraw(root);
    gSeparatorCount = 0;
  }
}

// true once the item of the text was removed: the walk ends.
bool Walk(HMENU root, HMENU menu, const char *text) {
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    HMENU sub = GetSubMenu(menu, position);
    if (sub) {
      if (TextContainsWhole(ItemText(menu, position).c_str(), text)) {
        DeleteMenu(menu, (UINT)position, MF_BYPOSITION);  // destroys the submenu too
        Redraw(root);
        return true;
      }
      if (Walk(root, sub, text)) return true;
      gSeparatorCount = 0;  // a popup is no separator
      continue;
    }
    bool removed = false;
    if (!IsSeparator(menu, position) && TextContainsWhole(ItemText(menu, position).c_str(), text)) {
      DeleteMenu(menu, (UINT)position, MF_BYPOSITION);
      Redraw(root);
      removed = true;
    }
    Tidy(root, menu, position);
    if (removed) return true;
  }
  return false;
}

}  // namespace

extern "C" int TextContainsWhole(const char *text, const char *part) {
  if (!text || !part) return 0;
  const size_t n = strlen(part);
  for (const char *p = text;; p += IsDBCSLeadByte((BYTE)*p) && p[1] ? 2 : 1) {
    if (strncmp(p, part, n) == 0) return 1;
    if (!*p) return 0;
  }
}

extern "C" int MenuRemoveItemsByText(HMENU menu, const char *text) {
  if (!menu || !IsMenu(menu) || !text || !*text) return 0;
  return Walk(menu, menu, text) ? 1 : 0;
}
