// Dialog templates in memory.
#include "dialog_template.h"

// Builds a dialog template as one growing byte buffer, bytes_, in the layout Windows reads. The
// constructor writes the header, menu, class, caption and font in that fixed order; DS_SETFONT is
// forced on because the point size and face name are always written. Each Item call then appends
// one control through Begin, its class and End, which also raises the count in the header. Items
// therefore follow in call order, and that header must stay at the start of the buffer.
DialogTemplate::DialogTemplate(const char *caption, short cx, short cy, DWORD style, const char *face,
                               WORD points) {
  DLGTEMPLATE t = {};
  t.style = style | DS_SETFONT;
  t.cx = cx;
  t.cy = cy;
  Put(&t, sizeof t);
  Word(0);  // no menu
  Word(0);  // the standard class
  Text(caption);
  Word(points);
  Text(face);
}

void DialogTemplate::Item(WORD id, WORD atom, DWORD style, short x, short y, short cx, short cy,
                          const char *text) {
  Begin(id, style, x, y, cx, cy);
  // 0xFFFF announces a predefined class atom in the next word, where the other overload writes a
  // class name.
  Word(0xFFFF);
  Word(atom);
  End(text);
}

void DialogTemplate::Item(WORD id, const char *className, DWORD style, short x, short y, short cx, short cy,
                          const char *text) {
  Begin(id, style, x, y, cx, cy);
  Text(className);
  End(text);
}

void DialogTemplate::Begin(WORD id, DWORD style, short x, short y, short cx, short cy) {
  // Item headers start on a 4-byte boundary: after 30 bytes, two zeros are added.
  Align();
  DLGITEMTEMPLATE t = {};
  t.style = style | WS_CHILD | WS_VISIBLE;
  t.x = x;
  t.y = y;
  t.cx = cx;
  t.cy = cy;
  t.id = id;
  Put(&t, sizeof t);
}

void DialogTemplate::End(const char *text) {
  Text(text);
  Word(0);  // no creation data
  ++((DLGTEMPLATE *)bytes_.data())->cdit;
}

void DialogTemplate::Put(const void *p, size_t n) {
  bytes_.insert(bytes_.end(), (const uint8_t *)p, (const uint8_t *)p + n);
}

void DialogTemplate::Align() {
  while (bytes_.size() % 4) bytes_.push_back(0);
}

void DialogTemplate::Text(const char *text) {
  // The length includes the terminator; if conversion fails, a lone zero still keeps the layout
  // intact.
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
  std::vector<WCHAR> wide((size_t)(n > 0 ? n : 1), 0);
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  Put(wide.data(), wide.size() * sizeof(WCHAR));
}
