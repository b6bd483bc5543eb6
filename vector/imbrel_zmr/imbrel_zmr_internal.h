// Inside Imbrel_Zmr: the plug-in's one file type, the type test of the
// path exports, the \IMBREL_ZMR keys read into the font settings, and the
// matrix that lands a drawing's paper on the caller's target rectangle.
// The exports (imbrel_zmr.cpp) are thin calls of these and of Zmrbind.
#ifndef IMBREL_ZMR_INTERNAL_H
#define IMBREL_ZMR_INTERNAL_H

#include <windows.h>

#include "base.h"
#include "image_plugin.h"
#include "scoped_handle.h"
#include "zmrbind.h"

// The type record: DLL is the module path once ZmrTypeFill has run (at
// process attach), empty before.
const FileTypeRecord &ZmrType();
// Fills the record for the module; false when its path does not fit.
bool ZmrTypeFill(HMODULE module);

// The name part of the type test: the file name's extension (from its
// last dot, two characters or more) matches a FILTER piece of the type
// without regard to case.
bool ZmrNameMatchesType(const char *path);

// Zmrbind.dll of the program folder (the folder that holds the plug-in's
// folder Imbx), loaded by its full path and bound for one request. The
// host loads this plug-in by its full path; a Zmrbind bound at link time
// would be looked for beside the plug-in (in Imbx), in the system folders
// and in the current folder only, never in the program folder.
class ZmrLibrary {
 public:
  ZmrLibrary();
  ZmrLibrary(const ZmrLibrary &) = delete;
  ZmrLibrary &operator=(const ZmrLibrary &) = delete;
  bool ok() const { return isValidFile && getPaper && loadPreview && registObject; }
  // The type test of the path exports: the name part, then the container.
  bool PassesTypeTest(const char *path) const;

  int (*isValidFile)(const char *path) = nullptr;
  int (*getPaper)(const char *path, float *rect) = nullptr;
  int (*loadPreview)(const char *path, void *pixels, int *width, int *height) = nullptr;
  int (*registObject)(const char *path, HGDC gdc, const ZmrMatrix *matrix, ZmrFontSettings *settings) = nullptr;

 private:
  ScopedModule module_;
};

// The font settings of one drawing call: the defaults, then the keys of
// \IMBREL_ZMR that the store holds (none when store is NULL, not a store,
// or lacks the directory). fontTable is left NULL.
void ZmrReadFontSettings(HREGS store, ZmrFontSettings *settings);

// M x P, where P maps the paper rectangle (x0, y0, x1, y1 in mm) onto the
// target rectangle. false for a paper of zero width or height, or when the
// scale is not a finite number.
bool ZmrPaperMatrix(const float *paper, float x0, float y0, float x1, float y1, const ZmrMatrix &m, ZmrMatrix *out);

#endif
