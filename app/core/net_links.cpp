// Net.add, the link file of the web-link bar: lines of "caption,address"
// with ";" comments.
#include "net_links.h"

#include <windows.h>
#include <string.h>

#include <string>

#include "base.h"
#include "no_throw.h"
#include "scoped_handle.h"
#include "text_field.h"

namespace {

// The byte index of the first c outside double-byte characters, or npos.
size_t Find(const std::string &text, char c, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i) {
    // A lead byte at the very end has no partner and is compared like a single character.
    if (IsDBCSLeadByte((BYTE)text[i]) && i + 1 < text.size()) {
      ++i;
      continue;
    }
    if (text[i] == c) return i;
  }
  return std::string::npos;
}

}  // namespace

// "Home,addr,x;note" gives caption "Home" and address "addr". Blanks are kept, a line without a
// comma is all caption, and a line that is only a comment gives two empty fields and still returns
// 1.
extern "C" int NetLinkParseLine(const char *line, NetLinkEntry *link) {
  if (!line || !link) return 0;
  return NoThrowAt(__func__, 0, [&] {
    std::string text = line;
    // The comment is cut first, so commas inside it do not count.
    size_t comment = Find(text, ';');
    if (comment != std::string::npos) text.resize(comment);
    std::string caption = text, address;
    size_t comma = Find(text, ',');
    if (comma != std::string::npos) {
      caption = text.substr(0, comma);
      size_t next = Find(text, ',', comma + 1);
      address = text.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
    }
    CopyTextField(link->caption, sizeof link->caption, caption.c_str());
    CopyTextField(link->address, sizeof link->address, address.c_str());
    return 1;
  });
}

// Returns -1 when the file cannot be opened and 0 when it has no lines. The array must have room
// for NET_LINK_MAX entries.
extern "C" int NetLinksRead(const char *path, NetLinkEntry *links) {
  if (!path || !links) return -1;
  ScopedFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
  if (!file) return -1;
  int count = 0;
  char line[300];
  while (count < NET_LINK_MAX && jFilesGets(file.get(), line, sizeof line) > 0)
    if (NetLinkParseLine(line, &links[count])) ++count;
  return count;
}
