// Text layout: a text record turned into glyph objects, one path child of
// the text node per character, by the line layout or the frame layout.
#include "zmrbind_text.h"

bool ZmrNextLine(const std::string &text, size_t *pos, char *line) {
  (void)text;
  (void)pos;
  if (line) line[0] = 0;
  return false;
}

int ZmrLayoutText(ZmrNode *node, FontHandle *font) {
  (void)node;
  (void)font;
  return 0;
}
