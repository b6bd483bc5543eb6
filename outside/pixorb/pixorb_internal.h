// Inside the loader host: the plug-in registry, the TIFF reader and the
// records behind the reading and writing handles.
#ifndef PIXORB_INTERNAL_H
#define PIXORB_INTERNAL_H

#include "pixorb.h"
#include "image_plugin_util.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// One loaded plug-in and its exports (NULL where it has none).
struct PluginEntry {
  HMODULE module = NULL;
  std::string path;
  std::vector<FileTypeRecord> types;
  ImgIsPathAvailableFunc ldIsPathAvailable = NULL;
  ImgCreateInstanceFunc ldCreateInstance = NULL;
  ImgSetupFunc ldSetup = NULL;
  ImgSetupDlgFunc ldSetupDlg = NULL;
  ImgOpenImageFunc ldOpenImage = NULL;
  ImgReadImageBitsFunc ldReadImageBits = NULL;
  ImgCloseFunc ldClose = NULL;
  ImgSetContinueFunc ldSetContinue = NULL;
  ImgIsPathAvailableFunc svIsPathAvailable = NULL;
  ImgCreateInstanceFunc svCreateInstance = NULL;
  ImgOpenImageFunc svOpenImage = NULL;
  ImgWriteImageBitsFunc svWriteImageBits = NULL;
  ImgCloseFunc svClose = NULL;

  bool CanRead() const {
    return ldIsPathAvailable && ldCreateInstance && ldOpenImage && ldReadImageBits && ldClose;
  }
  bool CanWrite() const {
    return svIsPathAvailable && svCreateInstance && svOpenImage && svWriteImageBits && svClose;
  }
};

// The plug-ins of the host's folder, loaded once per process.
const std::vector<PluginEntry> &PixorbPlugins();
// The host's own file type (TIFF).
const FileTypeRecord &PixorbTiffType();
bool PixorbIsTiffPath(const char *path);

// Uncompressed TIFF (classic, either byte order): bilevel, gray, RGB, RGBA
// and CMYK in strips, samples interleaved.
class TiffReader {
 public:
  bool Open(const char *path, ImageInstanceHeader *head);
  // Row r into dst (head bytes per row); false on a read failure.
  bool ReadRow(int row, uint8_t *dst);

 private:
  bool ReadDirectory();
  uint32_t Get32(const uint8_t *p) const;
  uint16_t Get16(const uint8_t *p) const;
  bool ReadArray(uint16_t type, uint32_t count, const uint8_t *field, std::vector<uint32_t> *out);

  PluginFile file_;
  bool bigEndian_ = false;
  uint32_t width_ = 0, height_ = 0, rowsPerStrip_ = 0;
  uint16_t bits_ = 1, samples_ = 1, photometric_ = 0, compression_ = 1, planar_ = 1, unit_ = 2;
  double xRes_ = 0, yRes_ = 0;
  std::vector<uint32_t> stripOffsets_, stripCounts_;
  size_t rowBytes_ = 0;
  bool invert_ = false;
};

const uint32_t kImageMagic = 0x49585250;   // "PRXI"
const uint32_t kSaverMagic = 0x53585250;   // "PRXS"

#endif  // PIXORB_INTERNAL_H
