// The exports of Zmrbind: container test, preview picture, paper
// rectangle, and reading and drawing a whole drawing.
#include <limits.h>

#include "no_throw.h"
#include "zmrbind_text.h"

namespace {

// The document chunk's header (the first chunk with a version tag).
bool FindDocument(const ZmrFile &file, int *version, ZmrSpan *data) {
  bool found = false;
  ZmrWalkChunks(file, [&](const ZmrChunk &chunk) {
    int v = ZmrVersionIndex(chunk.tag);
    if (v < 0) return true;
    *version = v;
    *data = chunk.data;
    found = true;
    return false;
  });
  return found;
}

// The fonts registered into the settings' table for one drawing, freed
// (and the table reset) when the drawing ends, however it ends.
class FontsOfDrawing {
 public:
  explicit FontsOfDrawing(ZmrFontSettings *settings) : settings_(settings) {
    if (!settings_) return;
    // The caller's fields need not be terminated.
    std::string folder(settings->fontFolder, strnlen(settings->fontFolder, sizeof settings->fontFolder));
    std::string list(settings->fontListFile, strnlen(settings->fontListFile, sizeof settings->fontListFile));
    settings_->fontTable = ZmrRegisterFonts(folder.c_str(), list.c_str(), settings->fontListDecoding);
  }
  ~FontsOfDrawing() {
    if (!settings_) return;
    jFontEnd(static_cast<FontTable *>(settings_->fontTable));
    settings_->fontTable = nullptr;
  }
  FontsOfDrawing(const FontsOfDrawing &) = delete;
  FontsOfDrawing &operator=(const FontsOfDrawing &) = delete;

 private:
  ZmrFontSettings *settings_;
};

}  // namespace

extern "C" int jZmrIsValidFile(const char *path) {
  if (!path) return 0;
  return NoThrow(0, [&] {
    ZmrFile file;
    return ZmrLoadFile(path, &file) == kZmrOk ? 1 : 0;
  });
}

extern "C" int jZmrLoadPreviewBitmap(const char *path, void *pixels, int *width, int *height) {
  if (!path) return 0;
  return NoThrow(0, [&] {
    ZmrFile file;
    if (ZmrLoadFile(path, &file) != kZmrOk) return 0;
    ZmrSpan preview;
    uint32_t length = 0;
    bool found = false;
    ZmrWalkChunks(file, [&](const ZmrChunk &chunk) {
      if (memcmp(chunk.tag, "PREV", 4) != 0) return true;
      preview = chunk.data;
      length = chunk.length;
      found = true;
      return false;
    });
    if (!found || length <= 4) return 0;
    int16_t w, h;
    if (!preview.Get(&w) || !preview.Get(&h)) return 0;
    // Negative sizes are damage, not sizes.
    if (w <= 0 || h <= 0) return 0;
    if (width) *width = w;
    if (height) *height = h;
    if ((uint64_t)length != (uint64_t)w * h * 4 + 4) return 0;
    // The pixels must be in the file, even when only the size is asked:
    // the sizes in a chunk cut by the file's end are not to be trusted.
    if (preview.Left() < length - 4) return 0;
    // Rows of 24 bits are smaller than the chunk's 32-bit pixels, so the
    // size fits in an int once the chunk fits in the file.
    const uint64_t stride = ((uint64_t)w * 3 + 3) / 4 * 4;
    const uint64_t size = stride * (uint64_t)h;
    if (size > (uint64_t)length || size > (uint64_t)INT_MAX) return 0;
    const int result = (int)size;
    if (!pixels) return result;
    uint8_t *out = static_cast<uint8_t *>(pixels);
    const uint8_t *in = preview.data + preview.pos;
    for (int y = 0; y < h; ++y) {
      uint8_t *row = out + (size_t)y * (size_t)stride;
      for (int x = 0; x < w; ++x, in += 4) {
        row[3 * x] = in[2];
        row[3 * x + 1] = in[1];
        row[3 * x + 2] = in[0];
      }
    }
    return result;
  });
}

extern "C" int jZmrGetPaper(const char *path, float *rect) {
  if (!path || !rect) return 0;
  return NoThrow(0, [&] {
    ZmrFile file;
    if (ZmrLoadFile(path, &file) != kZmrOk) return 0;
    int version;
    ZmrSpan data;
    if (!FindDocument(file, &version, &data)) return 0;
    size_t header = version == 0 ? 40 : version <= 4 ? 44 : 42;
    if (data.size < header) return 0;
    float x = ZmrF32(data.data + 16), y = ZmrF32(data.data + 20);
    float w = ZmrF32(data.data + 24), h = ZmrF32(data.data + 28);
    rect[0] = x;
    rect[1] = y;
    rect[2] = x + w;
    rect[3] = y + h;
    return 1;
  });
}

extern "C" int jZmrRegistObject(const char *path, HGDC gdc, const ZmrMatrix *matrix, ZmrFontSettings *settings) {
  if (!path || !gdc) return 0;
  return NoThrow(0, [&] {
    ZmrFile file;
    if (ZmrLoadFile(path, &file) != kZmrOk) return 0;
    ZmrTree tree;
    if (ZmrReadTree(file, &tree) != kZmrOk) return 0;
    // Fonts only for numbered groups; they live until the drawing ends.
    FontsOfDrawing fonts(tree.textGroups > 0 ? settings : nullptr);
    ZmrDraw draw{gdc, matrix ? *matrix : ZmrMatrix{1, 0, 0, 1, 0, 0}, settings, &tree};
    return ZmrDrawTree(draw);
  });
}
