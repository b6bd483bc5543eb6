// Writing typed trees as text. Format 0 is the indented form (a "---" line,
// "key: value", quoted strings and block scalars, two spaces a level);
// format 1 the tag form ("key = value", children between <key> and </key>,
// four spaces a level). The tree is walked with an explicit stack of frames.
//
// A file is replaced whole: the dump goes to a temporary file in the same
// folder (named after the file), every write checked, and is then moved
// over the old file.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "coll_internal.h"
#include "dagg_internal.h"
#include "dict_internal.h"
#include "replacing_file.h"

namespace {

const size_t kFileChunk = 64 * 1024;
const char kSpaces[] = "                                ";

// Collects the dump's bytes after conversion, counting them, into a buffer
// (or nowhere, to measure) or a file.
class DumpWriter {
 public:
  DumpWriter(int format, int encoding, char *buffer, HANDLE file)
      : format_(format), encoding_(encoding), buffer_(buffer), file_(file) {}

  int Format() const { return format_; }
  bool Failed() const { return failed_; }
  uint64_t Count() const { return count_; }

  void Put(const char *text) { Put(text, strlen(text)); }

  void Put(const char *text, size_t length) {
    if (failed_ || length == 0) return;
    if (encoding_ == DAGG_ENCODING_BYTES || IsAscii(text, length)) {
      Emit(text, length);
    } else if (AnsiToUtf8(text, length, &converted_, &wide_)) {
      Emit(converted_.data(), converted_.size());
    } else {
      failed_ = true;
    }
  }

  void PutNumber(long long number) {
    char text[24];
    snprintf(text, sizeof text, "%lld", number);
    Put(text);
  }

  void Indent(int level) {
    size_t n = static_cast<size_t>(level) * (format_ == DAGG_FORMAT_INDENTED ? 2 : 4);
    while (n > 0) {
      size_t part = n < sizeof kSpaces - 1 ? n : sizeof kSpaces - 1;
      Emit(kSpaces, part);
      n -= part;
    }
  }

  // Writes what is left for the file; false when any write failed.
  bool Finish() {
    if (file_ && !failed_) WriteOut();
    return !failed_;
  }

 private:
  void Emit(const char *bytes, size_t length) {
    if (failed_) return;
    if (count_ + length > INT_MAX) {
      failed_ = true;
      return;
    }
    if (buffer_) memcpy(buffer_ + count_, bytes, length);
    count_ += length;
    if (file_) {
      pending_.insert(pending_.end(), bytes, bytes + length);
      if (pending_.size() >= kFileChunk) WriteOut();
    }
  }

  void WriteOut() {
    DWORD written = 0;
    DWORD size = static_cast<DWORD>(pending_.size());
    if (size > 0 && (!WriteFile(file_, pending_.data(), size, &written, NULL) || written != size))
      failed_ = true;
    pending_.clear();
  }

  int format_, encoding_;
  char *buffer_;
  HANDLE file_;
  uint64_t count_ = 0;
  bool failed_ = false;
  HeapVector<char> pending_, converted_;
  HeapVector<wchar_t> wide_;
};

bool PlainKey(const char *key) {
  for (const char *p = key; *p; ++p) {
    char c = *p;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return true;
}

// In single quotes, every quote inside doubled. A plain byte scan is right:
// the quote (0x27) is never the trail byte of a double-byte character.
void PutQuoted(DumpWriter *w, const char *text) {
  w->Put("'");
  for (const char *quote; (quote = strchr(text, '\'')) != NULL; text = quote + 1) {
    w->Put(text, static_cast<size_t>(quote - text) + 1);
    w->Put("'");
  }
  w->Put(text);
  w->Put("'");
}

void PutKey(DumpWriter *w, const char *key) {
  if (w->Format() == DAGG_FORMAT_INDENTED && !PlainKey(key))
    PutQuoted(w, key);
  else
    w->Put(key);
}

// 1.500000e+003: the exponent always with a sign and three digits.
void PutReal(DumpWriter *w, float value) {
  double v = value;
  char text[64];
  if (v > 1000.0 || v < 0.001) {
    snprintf(text, sizeof text, "%e", v);
    char *e = strchr(text, 'e');
    if (e && (e[1] == '+' || e[1] == '-')) {
      int exponent = atoi(e + 2);
      snprintf(e + 1, sizeof text - static_cast<size_t>(e + 1 - text), "%c%03d", e[1], exponent);
    }
  } else {
    snprintf(text, sizeof text, "%f", v);
  }
  w->Put(text);
}

// A string with line breaks (CR LF, CR or LF, each one break; bytes that no
// trail byte takes). Format 0 writes a block scalar, one line of the text a
// line at the continuation indentation; format 1 writes each break as \n.
void PutLines(DumpWriter *w, const char *text, int level) {
  bool block = w->Format() == DAGG_FORMAT_INDENTED;
  if (block) {
    char last = text[strlen(text) - 1];
    w->Put(last == '\r' || last == '\n' ? "|+" : "|-");
  }
  for (const char *p = text;;) {
    size_t line = strcspn(p, "\r\n");
    if (block) {
      w->Put("\n");
      w->Indent(level);
    }
    w->Put(p, line);
    p += line;
    if (!*p) break;
    p += p[0] == '\r' && p[1] == '\n' ? 2 : 1;
    if (!block) w->Put("\\n");
  }
}

void PutValue(DumpWriter *w, const void *block, int type, int level) {
  bool indented = w->Format() == DAGG_FORMAT_INDENTED;
  int32_t number;
  switch (type) {
    case DAGG_TYPE_NULL:
      if (indented) w->Put("null");
      break;
    case DAGG_TYPE_BOOLEAN:
      memcpy(&number, block, sizeof number);
      if (indented)
        w->Put(number ? "true" : "false");
      else
        w->PutNumber(number);
      break;
    case DAGG_TYPE_INTEGER:
      memcpy(&number, block, sizeof number);
      w->PutNumber(number);
      break;
    case DAGG_TYPE_REAL: {
      float real;
      memcpy(&real, block, sizeof real);
      PutReal(w, real);
      break;
    }
    default: {
      const char *text = static_cast<const char *>(block);
      if (strpbrk(text, "\r\n"))
        PutLines(w, text, level);
      else if (indented)
        PutQuoted(w, text);
      else
        w->Put(text);
    }
  }
}

// The name of an entry: a map key, or the element number in a sequence.
struct EntryName {
  const char *key;  // NULL for an element
  int element;
};

void PutElementName(DumpWriter *w, const EntryName &name) {
  if (name.key) {
    w->Put(name.key);
  } else {
    w->Put("ELEM_");
    w->PutNumber(name.element);
  }
}

// The line that starts an entry, up to its value or child.
void PutEntryStart(DumpWriter *w, int level, const EntryName &name, bool child) {
  w->Indent(level);
  if (w->Format() == DAGG_FORMAT_INDENTED) {
    if (name.key) {
      PutKey(w, name.key);
      w->Put(": ");
    } else {
      w->Put("- ");
    }
    if (child) w->Put("\n");
  } else if (child) {
    w->Put("<");
    PutElementName(w, name);
    w->Put(">\n");
  } else {
    PutElementName(w, name);
    w->Put(" = ");
  }
}

void PutValueEntry(DumpWriter *w, int level, const EntryName &name, const void *block, uint32_t tag) {
  PutEntryStart(w, level, name, false);
  PutValue(w, block, EntryType(tag), level + 1);
  w->Put("\n");
}

struct Frame {
  const DaggNode *node;
  int level;  // of the node's entries
  int next;   // the next child (map) or element (sequence) number
  const CollNode *element;
  HeapVector<const DictNode *> children;
  bool closes;  // a closing tag follows (format 1)
  EntryName name;
};

void Enter(DumpWriter *w, HeapVector<Frame> *stack, const DaggNode *node, int level, bool closes,
           const EntryName &name) {
  stack->push_back(Frame());
  Frame &f = stack->back();
  f.node = node;
  f.level = level;
  f.next = 0;
  f.closes = closes && w->Format() == DAGG_FORMAT_TAGGED;
  f.name = name;
  if (node->mode == DAGG_MODE_MAP) {
    MapListing(node, false, &f.children);
    for (const DictNode *n : f.children) PutValueEntry(w, level, EntryName{n->key, 0}, n->value, n->tag);
    MapListing(node, true, &f.children);
  } else {
    f.element = static_cast<const Coll *>(node->container)->sentinel->next;
  }
}

// Throws std::bad_alloc.
void DumpTree(DumpWriter *w, const DaggNode *root) {
  if (w->Format() == DAGG_FORMAT_INDENTED) w->Put("---\n");
  HeapVector<Frame> stack;
  Enter(w, &stack, root, 0, false, EntryName{NULL, 0});
  while (!stack.empty() && !w->Failed()) {
    Frame &f = stack.back();
    const DaggNode *child = NULL;
    EntryName name = {NULL, 0};
    if (f.node->mode == DAGG_MODE_MAP) {
      if (f.next < static_cast<int>(f.children.size())) {
        const DictNode *n = f.children[f.next++];
        child = static_cast<const DaggNode *>(n->value);
        name.key = n->key;
      }
    } else {
      const CollNode *sentinel = static_cast<const Coll *>(f.node->container)->sentinel;
      while (!child && f.element != sentinel) {
        const CollNode *e = f.element;
        f.element = e->next;
        name.element = f.next++;
        if (EntryType(e->tag) == DAGG_TYPE_CHILD)
          child = static_cast<const DaggNode *>(e->value);
        else
          PutValueEntry(w, f.level, name, e->value, e->tag);
      }
    }
    if (child) {
      int level = f.level;
      PutEntryStart(w, level, name, true);
      Enter(w, &stack, child, level + 1, true, name);  // f is gone from here on
      continue;
    }
    if (f.closes) {
      w->Indent(f.level - 1);
      w->Put("</");
      PutElementName(w, f.name);
      w->Put(">\n");
    }
    stack.pop_back();
  }
}

bool ArgumentsValid(int format, int encoding) {
  return (format == DAGG_FORMAT_INDENTED || format == DAGG_FORMAT_TAGGED) &&
         (encoding == DAGG_ENCODING_UTF8 || encoding == DAGG_ENCODING_BYTES);
}

// Dumps into a temporary file beside path (named after it) and moves it
// over path.
int DumpReplacing(const DaggNode *node, const char *path, int format, int encoding) {
  ReplacingFile file;
  if (!file.Open(path)) return 0;
  bool written;
  uint64_t count = 0;
  try {
    DumpWriter w(format, encoding, NULL, file.handle());
    DumpTree(&w, node);
    written = w.Finish();
    count = w.Count();
  } catch (const std::bad_alloc &) {
    written = false;
  }
  return written && file.Commit() ? static_cast<int>(count) : 0;
}

}  // namespace

extern "C" int jDaggDumpFile(DaggNode *node, const char *path, int format, int encoding) {
  const DaggNode *root = AsNode(node);
  if (!root || !path || !*path || !ArgumentsValid(format, encoding)) return 0;
  // Serialised with other writers when some program has created the mutex;
  // this library never creates it.
  HANDLE mutex = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, "DURUD_ORUZ");
  if (mutex) WaitForSingleObject(mutex, INFINITE);
  int count = DumpReplacing(root, path, format, encoding);
  if (mutex) {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  return count;
}

extern "C" int jDaggDumpBuffer(DaggNode *node, char *buffer, int, int format, int encoding) {
  const DaggNode *root = AsNode(node);
  if (!root || !ArgumentsValid(format, encoding)) return 0;
  try {
    DumpWriter w(format, encoding, buffer, NULL);
    DumpTree(&w, root);
    return w.Finish() ? static_cast<int>(w.Count()) : 0;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}
