// The text form of tables on a 17-point grid (Tintra's lookup tables and
// Vallo's target table): the grid's levels, and the integers of a data
// line.
//
//   #begindata
//   0<TAB>16<TAB>32<TAB>0<TAB>255<TAB>240<TAB>224     input levels, outputs
#ifndef LUT_TEXT_H
#define LUT_TEXT_H

// Level of grid index v: 0, 16, ..., 240, 255.
inline int LutLevel(int v) { return 16 * v - v / 16; }

// Grid index of an input level; -1 outside 0..255.
inline int LutIndexOf(int level) { return level < 0 || level > 255 ? -1 : (level + level / 255) / 16; }

// Up to `count` integers separated by runs of tabs, blanks and commas, each
// held to -limit..limit; the ones missing read as 0.
void LutReadIntegers(const char *line, int *out, int count, int limit);

#endif
