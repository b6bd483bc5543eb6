// Services the parts of Tintra share: the library state set at load time,
// the cross-process file lock "_TINTRA_MUTEX", ICC byte order and the
// signatures the reader knows.
#ifndef TINTRA_INTERNAL_H
#define TINTRA_INTERNAL_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "base.h"
#include "no_throw.h"
#include "replacing_file.h"
#include "scoped_handle.h"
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

// Reverses the header fields of a 128-byte ICC header between the ICC
// byte order and the host's, in place.
void IccReverseHeader(void *header);

// A new 8-bit LUT tag (one jMemAlloc block) with the identity matrix,
// identity input and output tables and a zeroed CLUT; NULL when memory
// runs out.
IccLut *IccNewLut8(int inputs, int outputs, int gridPoints);

// Binds a block to a profile, freeing it when the bind fails; false for a
// NULL block or a failed bind.
bool IccBindBlock(IccProfile *profile, const char *signature, void *data);

// A zero-terminated copy of `length` bytes of text in a jMemAlloc block,
// for binding as a text tag; NULL when memory runs out.
char *IccTextBlock(const char *text, size_t length);

// The bytes of one tag's data element as the writers lay it out (type
// signature first, ICC byte order); false for data of an unknown kind.
bool IccTagElement(uint32_t signature, const void *data, std::string *element);

// Reverses the bytes of each of `count` consecutive elements of `width`
// bytes, in place (the ICC byte order against the host's).
void IccReverseBytes(void *data, size_t count, size_t width);

enum IccTagKind { kIccTagNone, kIccTagLut, kIccTagCurve, kIccTagXYZ, kIccTagText, kIccTagDesc };
IccTagKind IccTagKindOf(uint32_t signature);

// The roles a profile takes in a link. A source turns device values into
// the connection space (input, display, output and colour-space classes);
// an output profile also turns the connection space back into device
// values (display, output and colour-space classes); a printer is an output
// class profile.
enum class ProfileRole { kSource, kOutput, kPrinter };

const uint32_t kIccSpaceRgb = TINTRA_SIG('R', 'G', 'B', ' ');
const uint32_t kIccSpaceCmyk = TINTRA_SIG('C', 'M', 'Y', 'K');

// True when the header's data colour space is `space` and its class fits
// the role.
bool IccFitsRole(const IccProfile *profile, uint32_t space, ProfileRole role);

// The same for the profile file at path; false when its header cannot be
// read. On a mismatch the thread's last error is ERROR_INVALID_COLORSPACE.
bool IccFileFitsRole(const char *path, uint32_t space, ProfileRole role);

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
// Packed CMYK grids (PackedCmyk nodes, K index fastest)
// ---------------------------------------------------------------------

inline uint32_t PackCmyk(int c, int m, int y, int k) {
  return (uint32_t)c << 24 | (uint32_t)(m & 0xFF) << 16 | (uint32_t)(y & 0xFF) << 8 | (uint32_t)(k & 0xFF);
}
inline int PackedChannel(uint32_t node, int channel) { return (int)(node >> (24 - 8 * channel)) & 0xFF; }

// Quadrilinear interpolation in a grid of `points` per axis whose index v
// stands for the level step x v (the last index for 255): per channel the
// cell v / step, the fraction v mod step and the width step (step - 1 for
// the last cell). Each output is the weighted sum of the corner bytes x 16
// over the product of the widths, truncating: 0..4080. Inputs are clamped
// to 0..255.
template <int kPoints, int kStep>
void PackedQuadrilinear(const uint32_t *grid, int *values) {
  int cell[4], frac[4], width[4];
  for (int ch = 0; ch < 4; ++ch) {
    int v = values[ch] < 0 ? 0 : values[ch] > 255 ? 255 : values[ch];
    cell[ch] = v / kStep;
    if (cell[ch] > kPoints - 2) cell[ch] = kPoints - 2;
    frac[ch] = v - cell[ch] * kStep;
    width[ch] = cell[ch] == kPoints - 2 ? 255 - cell[ch] * kStep : kStep;
  }
  int64_t sum[4] = {0, 0, 0, 0};
  for (int corner = 0; corner < 16; ++corner) {
    int64_t weight = 1;
    size_t node = 0;
    for (int ch = 0; ch < 4; ++ch) {
      int up = (corner >> (3 - ch)) & 1;
      weight *= up ? frac[ch] : width[ch] - frac[ch];
      node = node * kPoints + cell[ch] + up;
    }
    if (weight == 0) continue;
    uint32_t n = grid[node];
    for (int ch = 0; ch < 4; ++ch) sum[ch] += weight * PackedChannel(n, ch);
  }
  int64_t volume = (int64_t)width[0] * width[1] * width[2] * width[3];
  for (int ch = 0; ch < 4; ++ch) values[ch] = (int)(sum[ch] * 16 / volume);
}

// ---------------------------------------------------------------------
// Tone curves
// ---------------------------------------------------------------------

// The flags and values of channel `ch` of a tone curve's table.
inline int16_t *ToneFlags(const ToneCurve *curve, int ch) { return curve->table + ch * 2 * TONE_TABLE_ENTRIES; }
inline int16_t *ToneValues(const ToneCurve *curve, int ch) { return ToneFlags(curve, ch) + TONE_TABLE_ENTRIES; }

// The 256-entry table of the spline through `count` points, each value
// clamped to 0..maximum.
void ToneSplineTable(const TonePoint *points, int count, int maximum, int *table);

// The 256-entry table of a correction-profile curve: the spline through
// its flagged nodes, clamped to 0..255.
void CmykCurveTable(const uint8_t *values, const uint8_t *flags, int *table);

// ---------------------------------------------------------------------
// Calibration curves
// ---------------------------------------------------------------------

// The bytes of a set of `channels` channel records.
size_t CalibSetSize(int channels);

// A number format of a set that the library prints with: "%.Nf" with
// one digit N and nothing else.
bool CalibNumberFormatOk(const char *format);

// The calibration spline and straight-line evaluation of `n` points.
float CalibSpline(const CalibPoint *points, int n, float x);
float CalibLinear(const CalibPoint *points, int n, float x);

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

// A text file read whole (others may read it meanwhile) and handed out
// line by line as jFilesGets does: lines end at CR, LF or a zero byte,
// empty lines are skipped, and a line longer than size - 1 bytes comes in
// pieces.
class TintraTextFile {
 public:
  explicit TintraTextFile(const char *path);
  bool IsOpen() const { return open_; }
  const std::string &Bytes() const { return data_; }
  void Rewind() { position_ = 0; }
  bool Next(char *line, size_t size);

 private:
  std::string data_;
  size_t position_ = 0;
  bool open_ = false;
};

// The extension of a path (from its last dot after the last separator,
// dot included), or "" when it has none.
const char *TintraPathExtension(const char *path);

// Separation of a CMYK grid node (indices c, m, y, k): mode 1 keeps pure
// primaries to their own ink, mode 2 also pure secondaries.
void TintraSeparateCmyk(int mode, const int *index, int *v);

// True when the text ends with a backslash that is a character of its own
// (not the trail byte of a double-byte character).
bool TintraEndsWithBackslash(const char *text);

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

#endif
