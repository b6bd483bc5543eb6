// Character codes: 16-bit Shift-JIS codes of code page 932 and the row and
// cell (ku-ten) of JIS X 0208 that index the font files. The code page's
// extension codes 0xFA40..0xFC4B land in rows 13 and 89 to 92, where the
// same characters stand in the NEC-selected rows.
#include "font_internal.h"

namespace {

bool IsLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// One run of extension codes and where its first code lands.
struct ExtensionRun {
  uint16_t first, last;
  int32_t row, cell;  // cell of the first code; the run counts up
};
const ExtensionRun kSingleRuns[] = {
    {0xFA40, 0xFA49, 92, 81}, {0xFA4A, 0xFA53, 13, 21}, {0xFA54, 0xFA57, 92, 91},
    {0xFA58, 0xFA58, 13, 74}, {0xFA59, 0xFA59, 13, 66}, {0xFA5A, 0xFA5A, 13, 68},
    {0xFA5B, 0xFA5B, 13, 90},
};
// The rest of the extension, 0xFA5C on, filled consecutively from row 89
// cell 1: these runs in order, 94 cells a row.
const ExtensionRun kConsecutiveRuns[] = {
    {0xFA5C, 0xFA7E, 0, 0}, {0xFA80, 0xFAFC, 0, 0}, {0xFB40, 0xFB7E, 0, 0},
    {0xFB80, 0xFBFC, 0, 0}, {0xFC40, 0xFC4B, 0, 0},
};

bool Extension(unsigned code, int32_t *row, int32_t *cell) {
  for (const ExtensionRun &r : kSingleRuns)
    if (code >= r.first && code <= r.last) {
      *row = r.row;
      *cell = r.cell + (int32_t)(code - r.first);
      return true;
    }
  int32_t n = 0;
  for (const ExtensionRun &r : kConsecutiveRuns) {
    if (code >= r.first && code <= r.last) {
      n += (int32_t)(code - r.first);
      *row = 89 + n / 94;
      *cell = n % 94 + 1;
      return true;
    }
    n += r.last - r.first + 1;
  }
  return false;
}

}  // namespace

extern "C" int jFontSJISToKuTen(uint16_t code, int32_t *row, int32_t *cell) {
  unsigned lead = code >> 8, trail = code & 0xFF;
  int32_t r = 0, c = code;
  if (IsLeadByte(lead) && !Extension(code, &r, &c)) {
    if (!IsTrailByte(trail)) {
      r = c = -0x20;  // no JIS bytes: both 0, less 0x20
    } else {
      int32_t pair = (int32_t)(lead <= 0x9F ? lead - 0x81 : lead - 0xC1);
      if (trail >= 0x9F) {
        r = 2 * pair + 2;
        c = (int32_t)trail - 0x9E;
      } else {
        r = 2 * pair + 1;
        c = (int32_t)trail - (trail >= 0x80 ? 0x40 : 0x3F);
      }
    }
  }
  if (row) *row = r;
  if (cell) *cell = c;
  return 1;
}

extern "C" int jFontKuTenToSJIS(uint16_t *code, int32_t row, int32_t cell) {
  if (!code) return 1;
  if (row == 0) {
    *code = (uint16_t)cell;
    return 1;
  }
  int32_t lead = 0x81 + (row - 1) / 2;
  if (lead > 0x9F) lead += 0x40;
  int32_t trail;
  if (row & 1) {
    trail = cell + 0x3F;
    if (trail >= 0x7F) trail += 1;
  } else {
    trail = cell + 0x9E;
  }
  *code = (uint16_t)(lead * 256 + trail);
  return 1;
}
