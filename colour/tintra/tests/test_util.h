// Helpers shared by Tintra's tests (beside common/testing's temporary
// folders, whole-file helpers and leak check): a builder of small ICC
// profile files (well-formed or deliberately broken) and the folder of the
// system's real profiles.
#ifndef TINTRA_TEST_UTIL_H
#define TINTRA_TEST_UTIL_H

#include <windows.h>

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "base.h"
#include "tintra.h"
#include "suite_testing.h"


// ---------------------------------------------------------------------
// ICC files
// ---------------------------------------------------------------------

inline uint32_t Sig(const char *s) { return TINTRA_SIG(s[0], s[1], s[2], s[3]); }

// Writes numbers in the ICC byte order (or the host's, for the files
// whose magic is not "acsp" as it lies in the file).
class IccBytes {
 public:
  explicit IccBytes(bool bigEndian = true) : big_(bigEndian) {}
  IccBytes &U8(unsigned v) {
    s_ += (char)(uint8_t)v;
    return *this;
  }
  IccBytes &U16(unsigned v) {
    if (big_) return U8(v >> 8).U8(v);
    return U8(v).U8(v >> 8);
  }
  IccBytes &U32(uint32_t v) {
    if (big_) return U16(v >> 16).U16(v & 0xFFFF);
    return U16(v & 0xFFFF).U16(v >> 16);
  }
  IccBytes &Fixed(double v) { return U32((uint32_t)(int32_t)(v * 65536.0 + (v < 0 ? -0.5 : 0.5))); }
  IccBytes &Raw(const std::string &bytes) {
    s_ += bytes;
    return *this;
  }
  const std::string &str() const { return s_; }

 private:
  bool big_;
  std::string s_;
};

// Tag bodies, type signature first.
struct IccTag {
  static std::string Xyz(double x, double y, double z, bool big = true) {
    return IccBytes(big).U32(Sig("XYZ ")).U32(0).Fixed(x).Fixed(y).Fixed(z).str();
  }
  static std::string Curve(const std::vector<uint16_t> &entries, bool big = true) {
    IccBytes b(big);
    b.U32(Sig("curv")).U32(0).U32((uint32_t)entries.size());
    for (uint16_t e : entries) b.U16(e);
    return b.str();
  }
  static std::string Text(const std::string &text, bool big = true) {
    return IccBytes(big).U32(Sig("text")).U32(0).Raw(text).Raw(std::string(1, '\0')).str();
  }
  static std::string Desc(const std::string &text, bool big = true) {
    IccBytes b(big);
    b.U32(Sig("desc")).U32(0).U32((uint32_t)text.size() + 1).Raw(text).U8(0);
    return b.Raw(std::string(78, '\0')).str();
  }
  // An 8-bit or 16-bit LUT; the tables are given entry by entry.
  static std::string Lut(int precision, int inputs, int outputs, int grid, const std::vector<double> &matrix,
                         const std::vector<unsigned> &inTables, const std::vector<unsigned> &clut,
                         const std::vector<unsigned> &outTables, int inLength, int outLength, bool big = true) {
    IccBytes b(big);
    b.U32(Sig(precision == 1 ? "mft1" : "mft2")).U32(0).U8(inputs).U8(outputs).U8(grid).U8(0);
    for (double m : matrix) b.Fixed(m);
    if (precision == 2) b.U16(inLength).U16(outLength);
    for (const auto *array : {&inTables, &clut, &outTables})
      for (unsigned v : *array) precision == 1 ? b.U8(v) : b.U16(v);
    return b.str();
  }
};

inline std::vector<double> IdentityMatrix() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

// Identity tables of `count` channels and `length` entries each.
inline std::vector<unsigned> IdentityTables(int count, int length, int precision) {
  std::vector<unsigned> t;
  unsigned max = precision == 1 ? 255 : 65535;
  for (int c = 0; c < count; ++c)
    for (int j = 0; j < length; ++j) t.push_back((unsigned)((uint64_t)j * max / (length - 1)));
  return t;
}

// A CLUT whose nodes are f(node indices, output) on a grid of `grid`
// points; the first input varies slowest.
template <typename F>
std::vector<unsigned> MakeClut(int inputs, int outputs, int grid, F f) {
  std::vector<unsigned> clut;
  int nodes = 1;
  for (int i = 0; i < inputs; ++i) nodes *= grid;
  for (int n = 0; n < nodes; ++n) {
    int index[4] = {0, 0, 0, 0}, rest = n;
    for (int i = inputs - 1; i >= 0; --i) {
      index[i] = rest % grid;
      rest /= grid;
    }
    for (int o = 0; o < outputs; ++o) clut.push_back(f(index, o));
  }
  return clut;
}

// A profile file: header fields, then tags in the given order. The tag
// table can be bent for the tests of broken files.
class IccFile {
 public:
  uint32_t deviceClass = Sig("prtr"), colorSpace = Sig("CMYK"), pcs = Sig("Lab ");
  double illuminant[3] = {0.9642, 1.0, 0.8249};
  bool bigEndian = true;

  IccFile &Add(const char *signature, const std::string &body) {
    tags_.push_back({Sig(signature), body});
    return *this;
  }

  // The file's bytes; `countOverride` >= 0 replaces the tag count and
  // `entryEdit` may change each table entry (signature, offset, size).
  std::string Bytes(int64_t countOverride = -1,
                    void (*entryEdit)(size_t, uint32_t *, uint32_t *, uint32_t *) = NULL) const {
    std::vector<uint32_t> offsets;
    std::string data;
    uint32_t at = 128 + 4 + 12 * (uint32_t)tags_.size();
    for (const auto &t : tags_) {
      offsets.push_back(at + (uint32_t)data.size());
      data += t.body;
      while (data.size() % 4) data += '\0';
    }
    IccBytes h(bigEndian);
    h.U32(at + (uint32_t)data.size()).U32(0).U32(0x02100000).U32(deviceClass).U32(colorSpace).U32(pcs);
    for (int i = 0; i < 6; ++i) h.U16(i + 1);
    h.U32(Sig("acsp")).U32(Sig("MSFT")).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
    for (double v : illuminant) h.Fixed(v);
    h.U32(0).Raw(std::string(44, '\0'));
    h.U32(countOverride >= 0 ? (uint32_t)countOverride : (uint32_t)tags_.size());
    for (size_t i = 0; i < tags_.size(); ++i) {
      uint32_t sig = tags_[i].signature, offset = offsets[i], size = (uint32_t)tags_[i].body.size();
      if (entryEdit) entryEdit(i, &sig, &offset, &size);
      h.U32(sig).U32(offset).U32(size);
    }
    return h.str() + data;
  }

  bool Write(const std::string &path) const { return WriteBytes(path, Bytes()); }

 private:
  struct Tag {
    uint32_t signature;
    std::string body;
  };
  std::vector<Tag> tags_;
};

// ---------------------------------------------------------------------
// The system's real profiles
// ---------------------------------------------------------------------

// The folder of Debian's ghostscript profiles as Wine sees it, or the
// folder named by TINTRA_ICC_FOLDER.
inline std::string RealProfileFolder() {
  const char *folder = getenv("TINTRA_ICC_FOLDER");
  return folder && *folder ? folder : "Z:\\usr\\share\\color\\icc\\ghostscript";
}

inline std::string RealProfile(const char *name) { return RealProfileFolder() + "\\" + name; }

#define REQUIRE_REAL_PROFILE(path)                                                                       \
  do {                                                                                                   \
    if (GetFileAttributesA((path).c_str()) == INVALID_FILE_ATTRIBUTES)                                   \
      GTEST_SKIP() << "profile " << (path) << " is absent (install ghostscript or set TINTRA_ICC_FOLDER)"; \
  } while (0)

#endif
