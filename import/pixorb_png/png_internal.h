// Pixorb_Png inside: the libpng reading and writing sessions (every libpng
// call runs behind one error return), the saver options and the dialog.
#ifndef PNG_INTERNAL_H
#define PNG_INTERNAL_H

#include "plugin_support.h"

#include <png.h>

extern PluginModule gPngPlugin;   // written only at library load and unload

// ---------------------------------------------------------------------
// Options (\IMGSAVER_PNG)
// ---------------------------------------------------------------------

struct PngSaveOptions {
  int compMode = 0;     // 0 none, 1 fast, 2 small
  int compFilter = 0;   // 1: try every row filter
  int pngAlpha = 0;     // 0: divide premultiplied colour by alpha
};

extern const char kPngSection[];   // "IMGSAVER_PNG"

// Reads the keys present in \IMGSAVER_PNG of the store; the others keep
// their values. `withAlpha` also reads PNG_ALPHA.
void PngOptionsFromStore(HREGS store, PngSaveOptions *options, bool withAlpha);
// The defaults of the plug-in's own settings file.
PngSaveOptions PngOptionsFromFile();
// Writes COMP_MODE and COMP_FILTER to the plug-in's own settings file.
bool PngOptionsToFile(const PngSaveOptions &options);

// ---------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------

struct PngSource;   // the file behind libpng's read callback

struct PngReader {
  png_structp png = NULL;
  png_infop info = NULL;
  PngSource *source = NULL;
  int width = 0, height = 0;
  int channels = 0;
  size_t rowBytes = 0;
  bool interlaced = false;
  bool failed = false;      // libpng reported an error: no more rows
  int nextRow = 0;          // the next row of the stream
  int xDpi = 0, yDpi = 0;
  uint8_t *image = NULL;    // interlaced files: every row, decoded at open
  uint8_t *scratch = NULL;  // one row, for rows skipped over
};

// Opens the file and reads the header with the transformations to 8-bit
// RGB or RGBA; interlaced images are decoded whole.
bool PngReaderOpen(PngReader *reader, const char *path);
// Decodes `count` rows of the stream into dst, `stride` bytes apart; the
// number of rows decoded.
int PngReaderRows(PngReader *reader, uint8_t *dst, int count, size_t stride);
void PngReaderClose(PngReader *reader);

// ---------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------

struct PngWriter {
  png_structp png = NULL;
  png_infop info = NULL;
  HANDLE file = INVALID_HANDLE_VALUE;
  bool failed = false;
};

// Starts a PNG of 8-bit samples: colour type PNG_COLOR_TYPE_GRAY, _RGB or
// _RGB_ALPHA, no interlace; the zlib level and filters from the options.
bool PngWriterStart(PngWriter *writer, HANDLE file, int width, int height, int colorType,
                    const PngSaveOptions &options);
bool PngWriterRow(PngWriter *writer, const uint8_t *row);
// Ends the PNG when `finish`, then frees libpng's structures.
bool PngWriterEnd(PngWriter *writer, bool finish);

#endif  // PNG_INTERNAL_H
