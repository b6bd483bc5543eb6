// Inside Imbrel_Zmr: the plug-in's one file type, the type test of the
// path exports, the \IMBREL_ZMR keys read into the font settings, and the
// matrix that lands a drawing's paper on the caller's target rectangle.
// The exports (imbrel_zmr.cpp) are thin calls of these and of Zmrbind.
#ifndef IMBREL_ZMR_INTERNAL_H
#define IMBREL_ZMR_INTERNAL_H

#include <windows.h>

#include "base.h"
#include "image_plugin.h"
#include "zmrbind.h"

// The type record: DLL is the module path once ZmrTypeFill has run (at
// process attach), empty before.
const FileTypeRecord &ZmrType();
// Fills the record for the module; false when its path does not fit.
bool ZmrTypeFill(HMODULE module);

// The type test of the path exports: the file name's extension (from its
// last dot, two characters or more) matches a FILTER piece of the type
// without regard to case, and the file is a valid drawing container.
bool ZmrPassesTypeTest(const char *path);

// The font settings of one drawing call: the defaults, then the keys of
// \IMBREL_ZMR that the store holds (none when store is NULL, not a store,
// or lacks the directory). fontTable is left NULL.
void ZmrReadFontSettings(HREGS store, ZmrFontSettings *settings);

// M x P, where P maps the paper rectangle (x0, y0, x1, y1 in mm) onto the
// target rectangle. false for a paper of zero width or height, or when the
// scale is not a finite number.
bool ZmrPaperMatrix(const float *paper, float x0, float y0, float x1, float y1, const ZmrMatrix &m, ZmrMatrix *out);

#endif
