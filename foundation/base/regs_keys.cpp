// Navigation and editing of a settings store: the current directory by
// path, keys of the current directory, its children (listing, order, state,
// deletion) and copies between stores. Directories and keys are found by
// their text and indentation alone: a direct line of the current directory
// at depth d starts with exactly 4 x d blanks followed by a non-blank.
#include "regs_internal.h"
#include <stdio.h>
#include <stdlib.h>

namespace {

const char kStatus[] = ":STATUS = ";

bool StartsWith(const char *text, const char *prefix, size_t len) {
  return strncmp(text, prefix, len) == 0;
}

bool HasAny(const char *text, const char *chars) { return strpbrk(text, chars) != NULL; }

// Key names hold no blank, "<", ">", "=" and no line break.
bool ValidKeyName(const char *name) { return name && *name && !HasAny(name, " <>=\r\n"); }

bool ValidPath(const char *path) { return path && *path && path[0] != '/' && !HasAny(path, "<>=\r\n"); }

// Byte length of the first name of a path: up to the first backslash,
// passing over double-byte characters whole.
size_t NameLength(const char *p) {
  size_t i = 0;
  while (p[i] && p[i] != '\\') i += (IsDBCSLeadByte((BYTE)p[i]) && p[i + 1]) ? 2 : 1;
  return i;
}

// The current path cut before its last backslash ("" for a first-level
// directory and for the root).
std::string ParentPath(const RegsStore *s) {
  const char *path = s->currentDir;
  size_t cut = 0;
  for (size_t i = 0; path[i]; i += (IsDBCSLeadByte((BYTE)path[i]) && path[i + 1]) ? 2 : 1)
    if (path[i] == '\\') cut = i;
  return std::string(path, cut);
}

// Enters child `name` of the current directory, creating it last when missing.
bool EnterChild(RegsStore *s, const char *name, size_t len) {
  size_t pathLen = strlen(s->currentDir);
  bool atRoot = (s->depth == 0);
  if (pathLen + (atRoot ? 0 : 1) + len >= sizeof s->currentDir) return false;
  int32_t open, close;
  if (!RegsFindChild(s, name, len, &open, &close)) {
    std::string indent = RegsIndent(s->depth), n(name, len);
    std::vector<std::string> block = {indent + "<" + n + ">", indent + "</" + n + ">"};
    if (block[1].size() > REGS_LINE_MAX) return false;
    open = s->closeLine;
    if (!RegsInsertLines(s, open, block)) return false;
    close = open + 1;
  }
  s->openLine = open;
  s->closeLine = close;
  s->depth += 1;
  if (!atRoot) strcat(s->currentDir, "\\");
  strncat(s->currentDir, name, len);
  return true;
}

// Enters an absolute path ("\A\B") that names existing directories.
void EnterAbsolute(RegsStore *s, const std::string &path);

void EnterParent(RegsStore *s) {
  std::string parent = ParentPath(s);
  if (parent.empty())
    RegsEnterRoot(s);
  else
    EnterAbsolute(s, parent);
}

// Result of walking a path: refused at its first name, stopped at a later
// name, or walked whole.
enum class Walk { kRefused, kPartial, kWhole };

Walk OpenPath(RegsStore *s, const char *path) {
  std::string rest = path;
  bool entered = false;
  for (;;) {
    if (rest.compare(0, 2, "..") == 0) {
      if (rest.size() == 2) {
        EnterParent(s);
        return Walk::kWhole;
      }
      rest = ParentPath(s) + rest.substr(2);
    }
    if (!rest.empty() && rest[0] == '\\') {
      RegsEnterRoot(s);
      rest.erase(0, 1);
    }
    size_t len = NameLength(rest.c_str());
    if (len == 0) return Walk::kWhole;
    if (!EnterChild(s, rest.c_str(), len)) return entered ? Walk::kPartial : Walk::kRefused;
    entered = true;
    if (len == rest.size()) return Walk::kWhole;
    rest.erase(0, len + 1);
  }
}

void EnterAbsolute(RegsStore *s, const std::string &path) { OpenPath(s, path.c_str()); }

int StateOfOpeningLine(const RegsStore *s) { return s->openLine < 0 ? 0 : RegsBlockState(s, s->openLine); }

struct Child {
  std::string name;
  int32_t open;
};

std::vector<Child> ListChildren(RegsStore *s) {
  std::vector<Child> children;
  for (int32_t i = s->openLine + 1; i < s->closeLine; ++i) {
    const char *t = RegsDirectText(s->lines[i], s->depth);
    if (!t || t[0] != '<' || t[1] == '/') continue;
    const char *gt = strchr(t + 1, '>');
    children.push_back({std::string(t + 1, gt ? (size_t)(gt - t - 1) : strlen(t + 1)), i});
  }
  return children;
}

}  // namespace

std::string RegsIndent(int32_t depth) { return std::string((size_t)depth * 4, ' '); }

const char *RegsDirectText(const char *line, int32_t depth) {
  if (!line) return NULL;
  int32_t blanks = depth * 4;
  for (int32_t i = 0; i < blanks; ++i)
    if (line[i] != ' ') return NULL;
  char c = line[blanks];
  return (c == ' ' || c == '\0') ? NULL : line + blanks;
}

int32_t RegsFindKey(RegsStore *s, const char *name) {
  size_t len = strlen(name);
  for (int32_t i = s->openLine + 1; i < s->closeLine; ++i) {
    const char *t = RegsDirectText(s->lines[i], s->depth);
    if (t && StartsWith(t, name, len) && StartsWith(t + len, " = ", 3)) return i;
  }
  return -1;
}

bool RegsFindChild(RegsStore *s, const char *name, size_t nameLen, int32_t *open, int32_t *close) {
  int32_t candidate = -1;
  for (int32_t i = s->openLine + 1; i < s->closeLine; ++i) {
    const char *t = RegsDirectText(s->lines[i], s->depth);
    if (!t || t[0] != '<') continue;
    if (t[1] == '/') {
      // A closing line without an opening line before it is passed over.
      if (candidate >= 0 && StartsWith(t + 2, name, nameLen) && t[2 + nameLen] == '>') {
        *open = candidate;
        *close = i;
        return true;
      }
    } else if (StartsWith(t + 1, name, nameLen) && t[1 + nameLen] == '>') {
      candidate = i;
    }
  }
  return false;
}

int RegsBlockState(const RegsStore *s, int32_t open) {
  const char *gt = strchr(s->lines[open], '>');
  if (!gt || strncmp(gt + 1, kStatus, sizeof kStatus - 1) != 0) return 0;
  return atoi(gt + 1 + sizeof kStatus - 1);
}

int RegsSetBlockState(RegsStore *s, int32_t open, int state) {
  const int old = RegsBlockState(s, open);
  return NoThrow(old, [&] {
    const char *line = s->lines[open];
    const char *gt = strchr(line, '>');
    std::string copy = line;
    if (gt && strncmp(gt + 1, kStatus, sizeof kStatus - 1) == 0) copy.assign(line, (size_t)(gt - line + 1));
    if (state != 0) copy += kStatus + std::to_string(state);
    if (copy.size() <= REGS_LINE_MAX) RegsReplaceLine(s, open, copy.c_str());
    return old;
  });
}

void RegsDeleteBlock(RegsStore *s, int32_t first, int32_t last) {
  for (int32_t i = first; i <= last; ++i) RegsClearLine(s, i);
  RegsPackLines(s);
  RegsEnterRoot(s);
}

int RegsListNames(RegsStore *s, char *slots, bool keys) {
  int count = 0;
  for (int32_t i = s->openLine + 1; i < s->closeLine; ++i) {
    const char *t = RegsDirectText(s->lines[i], s->depth);
    if (!t) continue;
    const char *name;
    size_t len;
    if (keys) {
      if (t[0] == '<') continue;
      const char *sep = strstr(t, " = ");
      name = t;
      len = sep ? (size_t)(sep - t) : strlen(t);
    } else {
      if (t[0] != '<' || t[1] == '/') continue;
      const char *gt = strchr(t + 1, '>');
      name = t + 1;
      len = gt ? (size_t)(gt - name) : strlen(name);
    }
    if (slots) CopyTextPart(slots + (size_t)count * REGS_NAME_SLOT, REGS_NAME_SLOT, name, len);
    ++count;
  }
  return count;
}

extern "C" int jRegsOpenDirectory(HREGS store, const char *path) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s || !ValidPath(path)) return 0;
  return NoThrow(0, [&] { return OpenPath(s, path) == Walk::kRefused ? 0 : 1; });
}

extern "C" int jRegsGetKey(HREGS store, const char *name, char *value) {
  if (value) value[0] = '\0';
  RegsStore *s = RegsResolveHandle(store);
  if (!s || !ValidKeyName(name)) return 0;
  int32_t i = RegsFindKey(s, name);
  if (i < 0) return 0;
  if (value) {
    const char *v = RegsDirectText(s->lines[i], s->depth) + strlen(name) + 3;
    CopyTextField(value, REGS_VALUE_BUFFER, v);
  }
  return 1;
}

// The new line is built before the old one goes, so a failure keeps the
// key as it was. A value holding a line break would split the line in the
// file and is refused, like a line longer than the format allows.
extern "C" int jRegsSetKey(HREGS store, const char *name, const char *value) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s || !ValidKeyName(name)) return 0;
  return NoThrow(0, [&] {
    int32_t found = RegsFindKey(s, name);
    if (!value) {
      if (found >= 0 && RegsRemoveLine(s, found)) --s->closeLine;
      return 1;
    }
    if (HasAny(value, "\r\n")) return 0;
    std::string line = RegsIndent(s->depth) + name + " = " + value;
    if (line.size() > REGS_LINE_MAX) return 0;
    if (found >= 0) return RegsReplaceLine(s, found, line.c_str());
    if (!RegsInsertLine(s, s->closeLine, line.c_str())) return 0;
    ++s->closeLine;
    return 1;
  });
}

extern "C" int jRegsDeleteKey(HREGS store, const char *name) { return jRegsSetKey(store, name, NULL); }

extern "C" int jRegsEnumKey(HREGS store, char *slots) {
  RegsStore *s = RegsResolveHandle(store);
  return s ? RegsListNames(s, slots, true) : 0;
}

extern "C" int jRegsEnumDirectory(HREGS store, char *slots) {
  RegsStore *s = RegsResolveHandle(store);
  return s ? RegsListNames(s, slots, false) : 0;
}

extern "C" int jRegsGetDirectoryNameByIndex(HREGS store, char *name, int index) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s || !name) return 0;
  return NoThrow(0, [&] {
    std::vector<Child> children = ListChildren(s);
    if (index < 0 || index >= (int)children.size()) return 0;
    const std::string &n = children[(size_t)index].name;
    CopyTextField(name, REGS_NAME_SLOT, n.c_str());
    return 1;
  });
}

extern "C" int jRegsGetDirectoryIndex(HREGS store, const char *name) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s || !name) return -1;
  return NoThrow(-1, [&] {
    std::vector<Child> children = ListChildren(s);
    for (size_t i = 0; i < children.size(); ++i)
      if (children[i].name == name) return (int)i;
    return -1;
  });
}

extern "C" int jRegsSetDirectoryIndex(HREGS store, const char *name, int index) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s || !name || index < 0) return 0;
  return NoThrow(0, [&] {
    std::vector<Child> children = ListChildren(s);
    int c = (int)children.size(), p = -1;
    for (int i = 0; i < c && p < 0; ++i)
      if (children[(size_t)i].name == name) p = i;
    if (p < 0) return 0;
    int t = index <= p ? index : index + 1;
    int32_t target = t < c ? children[(size_t)t].open : s->closeLine;
    int32_t open, close;
    if (RegsFindChild(s, name, strlen(name), &open, &close) && target != open && target != close &&
        target != close + 1)
      RegsMoveBlock(s, open, close, target);
    return 1;
  });
}

// Only a path that was entered whole is deleted: a name that could not be
// entered must not leave its parent to be deleted in its place.
extern "C" int jRegsDeleteDirectory(HREGS store, const char *path) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s || !ValidPath(path)) return 0;
  return NoThrow(0, [&] {
    if (OpenPath(s, path) != Walk::kWhole) {
      RegsEnterRoot(s);
      return 0;
    }
    if (s->openLine < 0)
      RegsDeleteBlock(s, 0, s->lineCount - 1);
    else
      RegsDeleteBlock(s, s->openLine, s->closeLine);
    return 1;
  });
}

extern "C" int jRegsGetDirectoryState(HREGS store, const char *path) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s) return 0;
  if (ValidPath(path)) NoThrow(Walk::kRefused, [&] { return OpenPath(s, path); });
  return StateOfOpeningLine(s);
}

extern "C" int jRegsSetDirectoryState(HREGS store, const char *path, int state) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s) return 0;
  return NoThrow(0, [&] {
    if (ValidPath(path) && OpenPath(s, path) != Walk::kWhole) return StateOfOpeningLine(s);
    if (s->openLine < 0) return 0;
    return RegsSetBlockState(s, s->openLine, state);
  });
}

extern "C" int jRegsCopyRegs(HREGS destination, HREGS source) {
  RegsStore *d = RegsResolveHandle(destination), *src = RegsResolveHandle(source);
  if (!d || !src) return 0;
  return NoThrow(0, [&] {
    std::vector<std::string> copied;
    size_t strip = (size_t)src->depth * 4;
    std::string indent = RegsIndent(d->depth);
    for (int32_t i = src->openLine + 1; i < src->closeLine; ++i) {
      const char *line = src->lines[i];
      size_t len = strlen(line);
      copied.push_back(indent + (line + (len < strip ? len : strip)));
    }
    if (!RegsInsertLines(d, d->closeLine, copied)) return 0;
    d->closeLine += (int32_t)copied.size();
    return 1;
  });
}
