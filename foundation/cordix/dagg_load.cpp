// Reading the tag form (format 1) back into a tree of maps and strings.
// Lines end at LF, CR, CR LF, LF CR or a zero byte and may be of any length.
// A line that breaks a rule ends the reading; the tree read so far is kept
// when every opened tag was closed, else the load fails.
#include <string.h>
#include "dagg_internal.h"
#include "no_throw.h"
#include "scoped_handle.h"

namespace {

const size_t kFileChunk = 64 * 1024;
const size_t kFirstLineSize = 512;

// Bytes from a buffer, or from a file chunk by chunk.
class ByteSource {
 public:
  ByteSource(const char *data, size_t length) : data_(data), length_(length) {}
  explicit ByteSource(HANDLE file) : file_(file) { chunk_.resize(kFileChunk); }

  bool Failed() const { return failed_; }

  // The next byte, or -1 at the end of the input.
  int Peek() {
    if (position_ == length_ && !Refill()) return -1;
    return static_cast<unsigned char>(data_[position_]);
  }
  int Get() {
    int c = Peek();
    if (c >= 0) ++position_;
    return c;
  }

  // Reads one line without its end into line (zero-terminated); false at
  // the end of the input.
  bool ReadLine(HeapVector<char> *line) {
    line->clear();
    int c = Get();
    if (c < 0) return false;
    while (c >= 0 && c != '\n' && c != '\r' && c != 0) {
      line->push_back(static_cast<char>(c));
      c = Get();
    }
    if ((c == '\r' && Peek() == '\n') || (c == '\n' && Peek() == '\r')) Get();
    line->push_back('\0');
    return true;
  }

 private:
  bool Refill() {
    if (!file_ || failed_) return false;
    DWORD read = 0;
    if (!ReadFile(file_, chunk_.data(), static_cast<DWORD>(chunk_.size()), &read, NULL)) {
      failed_ = true;
      return false;
    }
    data_ = chunk_.data();
    length_ = read;
    position_ = 0;
    return read > 0;
  }

  const char *data_ = NULL;
  size_t length_ = 0;
  size_t position_ = 0;
  HANDLE file_ = NULL;
  bool failed_ = false;
  HeapVector<char> chunk_;
};

// The maps opened and not yet closed, with the names they were opened under.
class Loader {
 public:
  explicit Loader(DaggNode *root) : current_(root) {}

  int Depth() const { return depth_; }

  // Takes one line (zero-terminated, after conversion); false when it
  // breaks a rule.
  bool Take(char *line) {
    size_t indent = strspn(line, " ");
    char *rest = line + indent;
    size_t length = strlen(rest);
    if (length == 0 || indent % 4 != 0) return false;
    bool tag = length >= 3 && rest[0] == '<' && rest[length - 1] == '>';
    if (static_cast<int>(indent) == depth_) {
      if (tag && rest[1] != '/') {
        rest[length - 1] = '\0';
        if (NameValid(rest + 1)) return Open(rest + 1);
        rest[length - 1] = '>';
      }
      return Value(rest);
    }
    if (static_cast<int>(indent) == depth_ - 4 && tag && rest[1] == '/') {
      rest[length - 1] = '\0';
      return Close(rest + 2);
    }
    return false;
  }

 private:
  // A tag met again reopens the map it opened before.
  bool Open(const char *name) {
    DaggNode *child = jDmapGetChild(current_, name);
    if (!child) {
      if (MapEntry(current_, name)) return false;  // holds a value
      child = NodeCreate(DAGG_MODE_MAP);
      if (!child) return false;
      if (!MapAdopt(current_, name, child)) {
        NodeDestroy(child);
        return false;
      }
    }
    starts_.push_back(names_.size());
    names_.insert(names_.end(), name, name + strlen(name) + 1);
    current_ = child;
    depth_ += 4;
    return true;
  }

  bool Close(const char *name) {
    if (!NameValid(name) || starts_.empty()) return false;
    size_t start = starts_.back();
    if (lstrcmpA(name, names_.data() + start) != 0) return false;
    names_.resize(start);
    starts_.pop_back();
    current_ = current_->parent;
    depth_ -= 4;
    return true;
  }

  bool Value(char *rest) {
    char *separator = strstr(rest, " = ");
    if (!separator) return false;
    *separator = '\0';
    if (!NameValid(rest)) return false;
    return MapSet(current_, rest, separator + 3, DAGG_TYPE_STRING) != 0;
  }

  DaggNode *current_;
  int depth_ = 0;
  HeapVector<char> names_;
  HeapVector<size_t> starts_;
};

DaggNode *Load(ByteSource *source, int encoding) {
  DaggNode *root = NodeCreate(DAGG_MODE_MAP);
  if (!root) return NULL;
  bool complete;
  try {
    Loader loader(root);
    HeapVector<char> raw, converted;
    HeapVector<wchar_t> wide;
    raw.reserve(kFirstLineSize);
    while (source->ReadLine(&raw)) {
      char *line = raw.data();
      size_t length = raw.size() - 1;
      if (encoding == DAGG_ENCODING_UTF8 && !IsAscii(line, length)) {
        if (!Utf8ToAnsi(line, length, &converted, &wide)) break;
        converted.push_back('\0');
        line = converted.data();
      }
      if (!loader.Take(line)) break;
    }
    complete = !source->Failed() && loader.Depth() == 0;
  } catch (const std::bad_alloc &) {
    complete = false;
  }
  if (!complete) {
    NodeDestroy(root);
    return NULL;
  }
  return root;
}

bool ArgumentsValid(int format, int encoding) {
  return format == DAGG_FORMAT_TAGGED && (encoding == DAGG_ENCODING_UTF8 || encoding == DAGG_ENCODING_BYTES);
}

}  // namespace

extern "C" DaggNode *jDaggLoadFile(const char *path, int format, int encoding) {
  if (!path || !ArgumentsValid(format, encoding)) return NULL;
  ScopedFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
  if (!file) return NULL;
  return NoThrow<DaggNode *>(NULL, [&] {
    ByteSource source(file.get());
    return Load(&source, encoding);
  });
}

extern "C" DaggNode *jDaggLoadBuffer(const char *text, int length, int format, int encoding) {
  if (!text || length <= 0 || !ArgumentsValid(format, encoding)) return NULL;
  if (text[length - 1] != '\0') return NULL;
  ByteSource source(text, static_cast<size_t>(length) - 1);
  return Load(&source, encoding);
}
