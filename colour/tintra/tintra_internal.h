// Services the parts of Tintra share: the library state set at load time,
// the cross-process file lock "_TINTRA_MUTEX", ICC byte order and the
// signatures the reader knows.
#ifndef TINTRA_INTERNAL_H
#define TINTRA_INTERNAL_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "base.h"
#include "tintra.h"

static_assert(sizeof(IccHeader) == 128, "ICC header is 128 bytes");
static_assert(offsetof(IccHeader, dateTime) == 24, "date at 24");
static_assert(offsetof(IccHeader, magic) == 36, "magic at 36");
static_assert(offsetof(IccHeader, attributes) == 56, "attributes at 56");
static_assert(offsetof(IccHeader, intent) == 64, "intent at 64");
static_assert(offsetof(IccHeader, illuminant) == 68, "illuminant at 68");
static_assert(offsetof(IccHeader, creator) == 80, "creator at 80");
static_assert(offsetof(IccHeader, reserved) == 84, "reserved at 84");
static_assert(offsetof(IccCurve, entries) == 4, "curve entries follow the count");

// ---------------------------------------------------------------------
// Library state (set when the library is loaded, read-only afterwards)
// ---------------------------------------------------------------------

#define TINTRA_MUTEX_NAME "_TINTRA_MUTEX"

extern HINSTANCE gTintraInstance;         // dialog templates and text resources
extern char gTintraFolder[MAX_PATH];      // folder of Tintra.dll, no trailing backslash
extern char gTintraProfileFolder[MAX_PATH];  // profiles offered to the user
extern LangTable *gTintraLangTable;       // NULL: texts stay Japanese

// The profile folder that Tintra.ini ("<library folder>\ini\Tintra.ini",
// key PF_FOLDER of \INI) names, or the library folder itself.
void TintraReadProfileFolder(const char *libraryFolder, char *profileFolder);

// PF_FOLDER resolved: "." first is relative to the library folder, so is
// "@" first with the "@" removed; anything else is taken as it stands.
void TintraResolveProfileFolder(const char *libraryFolder, const char *value, char *profileFolder);

// The language table for an OEM language name: none for "" and "japanese",
// TEXT_CHINESE for "chinese", TEXT_ENGLISH for any other language.
LangTable *TintraLoadLangTable(HMODULE module, const char *language);

// Holds "_TINTRA_MUTEX" around one whole-file read or write of a profile,
// table or curve file. When the mutex cannot be opened the access goes on
// unlocked rather than failing.
class TintraFileLock {
 public:
  TintraFileLock();
  ~TintraFileLock();
  TintraFileLock(const TintraFileLock &) = delete;
  TintraFileLock &operator=(const TintraFileLock &) = delete;

 private:
  HANDLE mutex_;
};

// ---------------------------------------------------------------------
// ICC helpers
// ---------------------------------------------------------------------

// Reverses the bytes of each of `count` consecutive elements of `width`
// bytes, in place (the ICC byte order against the host's).
void IccReverseBytes(void *data, size_t count, size_t width);

enum IccTagKind { kIccTagNone, kIccTagLut, kIccTagCurve, kIccTagXYZ, kIccTagText, kIccTagDesc };
IccTagKind IccTagKindOf(uint32_t signature);

// D50, the ICC connection-space white.
extern const double kIccD50[3];

// A white point scaled by `scale` from an XYZ tag; D50 when the tag is
// missing or holds a value that is not positive.
void IccWhitePoint(const IccXYZ *tag, double scale, double *white);

// Frees a block of tag data (with the interpolation tables of a LUT).
void IccFreeTagData(uint32_t signature, void *data);

// ---------------------------------------------------------------------
// Tetrahedral interpolation in a cell of three inputs
// ---------------------------------------------------------------------

// The fractions ordered fa >= fb >= fc (first matching case wins, so ties
// take the earlier case) and the two inner corners A and B as bits x0 x1 x2
// (x0 the highest). The value is
//   (1 - fa) node000 + (fa - fb) nodeA + (fb - fc) nodeB + fc node111,
// evaluated as node000 + fa (A - 000) + fb (B - A) + fc (111 - B) so that
// equal nodes come back exactly.
struct TetraOrder {
  double fa, fb, fc;
  int cornerA, cornerB;

  TetraOrder(float f0, float f1, float f2) {
    if (f0 >= f1 && f1 >= f2) {
      Set(f0, f1, f2, 4, 6);
    } else if (f0 >= f2 && f2 >= f1) {
      Set(f0, f2, f1, 4, 5);
    } else if (f1 >= f0 && f0 >= f2) {
      Set(f1, f0, f2, 2, 6);
    } else if (f1 >= f2 && f2 >= f0) {
      Set(f1, f2, f0, 2, 3);
    } else if (f2 >= f0 && f0 >= f1) {
      Set(f2, f0, f1, 1, 5);
    } else {
      Set(f2, f1, f0, 1, 3);
    }
  }

  double Blend(double n000, double nA, double nB, double n111) const {
    return n000 + fa * (nA - n000) + fb * (nB - nA) + fc * (n111 - nB);
  }

 private:
  void Set(float a, float b, float c, int cornerA_, int cornerB_) {
    fa = a, fb = b, fc = c, cornerA = cornerA_, cornerB = cornerB_;
  }
};

// ---------------------------------------------------------------------
// Link grids
// ---------------------------------------------------------------------

// The 16-bit level of grid index j of a 17-point axis: 0, 4080, ..., 65280.
inline int LinkLevel16(int j) { return j * 65280 / (LINK_GRID_POINTS - 1); }

// Calls f(index, node) for every node of a 17-point grid of `inputs` axes,
// first input outermost; index holds the node's indices.
template <typename F>
void ForEachLinkNode(int inputs, F f) {
  int index[4] = {0, 0, 0, 0};
  size_t nodes = 1;
  for (int i = 0; i < inputs; ++i) nodes *= LINK_GRID_POINTS;
  for (size_t node = 0; node < nodes; ++node) {
    f((const int *)index, node);
    for (int i = inputs - 1; i >= 0 && ++index[i] == LINK_GRID_POINTS; --i) index[i] = 0;
  }
}

// ---------------------------------------------------------------------
// Built-in conversion tables (9 x 9 x 9 nodes, first input slowest)
// ---------------------------------------------------------------------

extern const uint8_t kBuiltinRgbToCmyk[729][4];
extern const uint8_t kBuiltinCmyToRgb[729][3];

// ---------------------------------------------------------------------
// Small utilities
// ---------------------------------------------------------------------

// Copies text into a buffer of `size` bytes, cutting without splitting a
// double-byte character. Returns false when the text had to be cut.
bool TintraCopyText(char *dst, size_t size, const char *src);

// A path field of a record: given when it is not empty and ends inside
// its 260 bytes.
inline bool TintraPathGiven(const char *field) { return field[0] && memchr(field, 0, MAX_PATH); }

// Shows the system wait cursor for its lifetime.
class TintraWaitCursor {
 public:
  TintraWaitCursor() : previous_(SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_WAIT))) {}
  ~TintraWaitCursor() { SetCursor(previous_); }
  TintraWaitCursor(const TintraWaitCursor &) = delete;
  TintraWaitCursor &operator=(const TintraWaitCursor &) = delete;

 private:
  HCURSOR previous_;
};

// Runs f(), turning any exception into `failure`.
template <typename T, typename F>
T TintraNoThrow(T failure, F f) {
  try {
    return f();
  } catch (...) {
    return failure;
  }
}

#endif
