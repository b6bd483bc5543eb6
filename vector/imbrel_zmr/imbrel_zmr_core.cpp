// The drawing file type offered to the image-extension host, the type test,
// the loader option keys of \IMBREL_ZMR, the paper-to-target matrix and
// Zmrbind bound from the program folder.
#include <stdint.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "image_plugin_util.h"
#include "imbrel_zmr_internal.h"
#include "settings_store.h"
#include "text_field.h"

namespace {

// Written once at process attach, read-only afterwards.
FileTypeRecord gType = {"", "ZMR", "(*.zmr)", "*.zmr"};

// A decimal key value (0 when the text holds no number); values outside
// the 32-bit range are held at its ends.
int32_t DecimalKey(const char *text) {
  // strtoll itself stops at the ends of the 64-bit range, so even a very long digit string reaches
  // the limits below in order.
  long long v = strtoll(text, nullptr, 10);
  if (v > INT32_MAX) v = INT32_MAX;
  // The low end is one above INT32_MIN because the page key has 1 subtracted afterwards:
  // "-9999999999" becomes -2147483647, and minus 1 still fits.
  if (v < INT32_MIN + 1) v = INT32_MIN + 1;
  return (int32_t)v;
}

}  // namespace

const FileTypeRecord &ZmrType() { return gType; }

// Must succeed before a ZmrLibrary is made, since the constructor derives the program folder from
// gType.DLL.
bool ZmrTypeFill(HMODULE module) {
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(module, self, sizeof self);
  // GetModuleFileNameA returns 0 on failure and the buffer size when it had to truncate, so a cut
  // path is refused too.
  if (n == 0 || n >= sizeof self) return false;
  return CopyTextField(gType.DLL, sizeof gType.DLL, self) == 1;
}

bool ZmrNameMatchesType(const char *path) { return path && PluginPathMatches(&gType, 1, path) == 1; }

// Each early return leaves the function pointers null, which ok() reports; the constructor itself
// signals nothing.
ZmrLibrary::ZmrLibrary() {
  // <program folder>\Imbx\Imbrel_Zmr.dll -> <program folder>\Zmrbind.dll
  char path[MAX_PATH];
  if (CopyTextField(path, sizeof path, gType.DLL) != 1) return;
  // The first pass removes the file name, the second the folder Imbx; a path with too few
  // separators ends the binding.
  for (int level = 0; level < 2; ++level) {
    int slash = PluginLastSeparator(path);
    if (slash < 0) return;
    path[slash] = '\0';
  }
  const char kName[] = "\\Zmrbind.dll";
  // sizeof kName is 13 and includes the terminator, so a folder of up to 247 characters fits the
  // 260-byte buffer.
  if (strlen(path) + sizeof kName > sizeof path) return;
  strcat(path, kName);
  // With this flag the search for the DLL's own dependencies starts in its folder, the program
  // folder.
  module_.reset(LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module_) return;
  HMODULE m = module_.get();
  // An export that is not found leaves its pointer null, and ok() then turns down the whole
  // library.
  isValidFile = reinterpret_cast<decltype(isValidFile)>(reinterpret_cast<void *>(GetProcAddress(m, "jZmrIsValidFile")));
  getPaper = reinterpret_cast<decltype(getPaper)>(reinterpret_cast<void *>(GetProcAddress(m, "jZmrGetPaper")));
  loadPreview =
      reinterpret_cast<decltype(loadPreview)>(reinterpret_cast<void *>(GetProcAddress(m, "jZmrLoadPreviewBitmap")));
  registObject =
      reinterpret_cast<decltype(registObject)>(reinterpret_cast<void *>(GetProcAddress(m, "jZmrRegistObject")));
}

// The order matters: ok() guards the call through isValidFile, and the name is checked before the
// container.
bool ZmrLibrary::PassesTypeTest(const char *path) const {
  return ok() && ZmrNameMatchesType(path) && isValidFile(path) == 1;
}

void ZmrReadFontSettings(HREGS store, ZmrFontSettings *settings) {
  // Clearing first makes both font paths empty strings, the result when their keys are missing.
  memset(settings, 0, sizeof *settings);
  settings->targetPage = 0;
  settings->fontListDecoding = 1;
  settings->fontTable = nullptr;
  if (!IsSettingsStoreHandle(store) || jRegsOpenDirectory(store, "\\IMBREL_ZMR") != 1) return;
  char value[REGS_VALUE_BUFFER];
  // The store counts pages from 1, the drawing from 0.
  if (jRegsGetKey(store, "TARGET_PAGE", value) == 1) settings->targetPage = DecimalKey(value) - 1;
  if (jRegsGetKey(store, "FONT_DIR", value) == 1)
    CopyTextField(settings->fontFolder, sizeof settings->fontFolder, value);
  if (jRegsGetKey(store, "FONT_INI", value) == 1)
    CopyTextField(settings->fontListFile, sizeof settings->fontListFile, value);
  if (jRegsGetKey(store, "FONT_DECODE", value) == 1) settings->fontListDecoding = DecimalKey(value);
}

// A point maps as x' = a*x + b*y + e and y' = c*x + d*y + f, with P applied before m. Paper (10,
// 20)-(110, 70) on target (0, 0)-(200, 100) gives scales of 2 and offsets -20 and -40. On false,
// out is untouched.
bool ZmrPaperMatrix(const float *paper, float x0, float y0, float x1, float y1, const ZmrMatrix &m, ZmrMatrix *out) {
  float px0 = paper[0], py0 = paper[1], px1 = paper[2], py1 = paper[3];
  if (px1 == px0 || py1 == py0) return false;
  float sx = (x1 - x0) / (px1 - px0), sy = (y1 - y0) / (py1 - py0);
  float tx = x0 - px0 * sx, ty = y0 - py0 * sy;
  // A NaN in the paper passes the equality test above, as NaN equals nothing, and is caught here.
  if (!isfinite(sx) || !isfinite(sy) || !isfinite(tx) || !isfinite(ty)) return false;
  out->a = m.a * sx;
  out->b = m.b * sy;
  out->c = m.c * sx;
  out->d = m.d * sy;
  out->e = m.a * tx + m.b * ty + m.e;
  out->f = m.c * tx + m.d * ty + m.f;
  return true;
}
