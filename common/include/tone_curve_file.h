// Tone-curve files (*.tc) of the separation: one text line a channel,
//
//   TONE c = v0,v16,v32,...,v240,v255
//
// for the channels c, m, y and k (the six leading characters compared
// without regard to case), each with 17 values for the inputs 0, 16, ...
// 240 and 255: an output level 0 ... 4080, or "+" for no control point.
// Before each value blanks, commas and equals signs are passed over; a line
// that ends early gives 0 for the remaining inputs; a later line of the
// same channel replaces the earlier one. Other lines are ignored.
#ifndef SUITE_TONE_CURVE_FILE_H
#define SUITE_TONE_CURVE_FILE_H

#define TONE_FILE_POINTS 17
#define TONE_FILE_NO_POINT (-1)

struct ToneCurveFile {
  int value[4][TONE_FILE_POINTS];  // C, M, Y, K; TONE_FILE_NO_POINT for "+"
  int present[4];                  // 1 for a channel that has a TONE line
};

// The input of value index k: 16 k, or 255 for the last.
inline int ToneFileInput(int k) { return k < 16 ? k * 16 : 255; }

// Reads the file's TONE lines (lines of at most 255 characters); false
// when it cannot be opened. Channels without a line are not present.
bool ToneCurveFileRead(const char *path, ToneCurveFile *curves);

// Writes a line for every channel through a temporary file; false on
// failure (the old file then stays).
bool ToneCurveFileWrite(const char *path, const ToneCurveFile *curves);

#endif
