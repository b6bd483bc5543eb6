// Drawing files that the tests of the image-extension host and of its
// callers read through Imbrel_Zmr, made from the drawing file's byte
// layouts. Those tests sit below the drawing reader and cannot make them,
// so the files are kept under tests/data and copied into
// testdata\imbrel_zmr of the program folder; the plug-in's tests check that
// the kept files are the ones made here (imbrel_zmr_fixtures FOLDER writes
// them again).
//
// Colours are device RGB; "top" is the high y of the paper (mm, y up).
#ifndef ZMR_FIXTURES_H
#define ZMR_FIXTURES_H

#include <stddef.h>

#include <string>

#include "zmr_writer.h"

// A closed rectangle filled with one RGB colour (R | G << 8 | B << 16).
Bytes FilledRect(int version, int type, uint32_t rgb, float x0, float y0, float x1, float y1);

struct ZmrFixture {
  const char *name;
  std::string (*make)();
};

// sign.zmr, corner.zmr and text.zmr, as imbrel_testing.h (import/imbrel)
// describes them to the tests that read them.
extern const ZmrFixture kZmrFixtures[];
extern const size_t kZmrFixtureCount;

#endif
