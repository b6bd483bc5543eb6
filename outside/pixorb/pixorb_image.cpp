// Reading handles: each wraps one plug-in loader instance (whose head the
// host reads directly) or the host's own TIFF reader. Rows asked one after
// the other are read ahead in bands (one call into the plug-in for many
// rows); a row asked out of sequence is read alone. The band read last is
// kept, so that a row can be asked for again; a row behind the last one
// asked is read from the loader again.
#include "pixorb_internal.h"
#include "no_throw.h"
#include "text_field.h"

namespace {

// Rows of a band, and the most bytes a band may hold.
const int kBandRows = 256;
const size_t kBandBytes = 16u << 20;

}  // namespace

struct PixorbImage {
  uint32_t magic = kImageMagic;
  const PluginEntry *plugin = NULL;
  ImageInstanceHeader *instance = NULL;   // the plug-in's, or `tiffHead`
  ImageInstanceHeader tiffHead;
  std::unique_ptr<TiffReader> tiff;
  bool open = false;
  // The band held: rows bandFirst .. bandFirst + bandCount - 1.
  std::vector<uint8_t> band;
  int bandCapacity = 1;   // rows the band buffer holds
  int bandFirst = 0;
  int bandCount = 0;
  int lastAsked = -1;     // the row asked last (sequence detection)
};

namespace {

PixorbImage *Valid(PixorbImage *image) {
  return image && image->magic == kImageMagic ? image : NULL;
}

PixorbImage *Create(const char *path) {
  if (!path || strlen(path) >= sizeof(ImageInstanceHeader::path)) return NULL;
  std::unique_ptr<PixorbImage> image(new PixorbImage());
  memset(&image->tiffHead, 0, sizeof(image->tiffHead));
  for (const PluginEntry &plugin : PixorbPlugins()) {
    if (!plugin.CanRead() || !plugin.ldIsPathAvailable(path)) continue;
    ImageInstanceHeader *instance = plugin.ldCreateInstance(path);
    if (!instance) continue;
    image->plugin = &plugin;
    image->instance = instance;
    return image.release();
  }
  if (!PixorbIsTiffPath(path)) return NULL;
  CopyTextField(image->tiffHead.path, sizeof(image->tiffHead.path), path);
  image->tiff.reset(new TiffReader());
  image->instance = &image->tiffHead;
  return image.release();
}

// A head field of an open image; 0 otherwise.
template <class F>
int HeadField(PixorbImage *image, F field) {
  image = Valid(image);
  return image && image->open ? field(*image->instance) : 0;
}

}  // namespace

extern "C" {

PixorbImage *jPixorb_CreateInstance(const char *path) {
  return NoThrow<PixorbImage *>(NULL, [&] { return Create(path); });
}

int jPixorb_Setup(PixorbImage *image, void *store) {
  image = Valid(image);
  if (!image || !store) return 0;
  if (image->plugin && image->plugin->ldSetup) return image->plugin->ldSetup(image->instance, store);
  return 1;
}

int jPixorb_SetupDlg(HWND owner, const char *path) {
  if (!path) return 0;
  return NoThrow(0, [&] {
    for (const PluginEntry &plugin : PixorbPlugins()) {
      if (!plugin.CanRead() || !plugin.ldIsPathAvailable(path)) continue;
      return plugin.ldSetupDlg ? plugin.ldSetupDlg(owner, (LPARAM)path) : 1;
    }
    return PixorbIsTiffPath(path) ? 1 : 0;
  });
}

int jPixorb_SetContinue(PixorbImage *image, ImgContinueFunc poll, intptr_t handle) {
  image = Valid(image);
  if (!image) return 0;
  if (image->plugin && image->plugin->ldSetContinue) return image->plugin->ldSetContinue(image->instance, poll, handle);
  return 1;
}

int jPixorb_OpenImage(PixorbImage *image) {
  image = Valid(image);
  if (!image || image->open) return 0;
  return NoThrow(0, [&] {
    bool ok = image->tiff ? image->tiff->Open(image->tiffHead.path, &image->tiffHead)
                          : image->plugin->ldOpenImage(image->instance) != 0;
    const ImageInstanceHeader &head = *image->instance;
    // The head must describe rows the host can hold.
    size_t packed = PackedRowBytes(head.width, ColorSpaceBits(head.colorSpace));
    if (!ok || head.height <= 0 || packed == 0 || head.bytesPerRow < (int32_t)packed) return 0;
    size_t rowBytes = (size_t)head.bytesPerRow;
    image->bandCapacity = (int)std::max<size_t>(1, std::min<size_t>(kBandRows, kBandBytes / rowBytes));
    image->band.assign(rowBytes * (size_t)image->bandCapacity, 0);
    image->bandCount = 0;
    image->lastAsked = -1;
    image->open = true;
    return 1;
  });
}

PixorbImage *jPixorb_Open(const char *path) {
  PixorbImage *image = jPixorb_CreateInstance(path);
  if (image && !jPixorb_OpenImage(image)) {
    jPixorb_Close(image);
    return NULL;
  }
  return image;
}

int jPixorb_GetImageWidth(PixorbImage *image) {
  return HeadField(image, [](const ImageInstanceHeader &h) { return h.width; });
}
int jPixorb_GetImageHeight(PixorbImage *image) {
  return HeadField(image, [](const ImageInstanceHeader &h) { return h.height; });
}
int jPixorb_GetImageLength(PixorbImage *image) {
  return HeadField(image, [](const ImageInstanceHeader &h) { return h.bytesPerRow; });
}
int jPixorb_GetXResolution(PixorbImage *image) {
  return HeadField(image, [](const ImageInstanceHeader &h) { return h.xResolution; });
}
int jPixorb_GetYResolution(PixorbImage *image) {
  return HeadField(image, [](const ImageInstanceHeader &h) { return h.yResolution; });
}
int jPixorb_GetColorSpace(PixorbImage *image) {
  return HeadField(image, [](const ImageInstanceHeader &h) { return h.colorSpace; });
}

const void *jPixorb_ReadImage(PixorbImage *image, int row, void *buffer) {
  image = Valid(image);
  if (!image || !image->open || row < 0 || row >= image->instance->height) return NULL;
  return NoThrow<const void *>(NULL, [&]() -> const void * {
    size_t rowBytes = (size_t)image->instance->bytesPerRow;
    // A row behind the one asked last goes back to the loader, as it always
    // did (a loader that reads forward only refuses it).
    bool held = row >= image->lastAsked && row >= image->bandFirst && row < image->bandFirst + image->bandCount;
    bool sequential = row == image->lastAsked + 1;
    image->lastAsked = row;
    if (!held) {
      image->bandCount = 0;
      int rows = 1;
      if (image->tiff) {
        if (!image->tiff->ReadRow(row, image->band.data())) return NULL;
      } else {
        // A sequential reader gets the rows ahead in the same call; a
        // reader that jumps is not made to read rows it skips.
        int want = sequential ? std::min(image->bandCapacity, image->instance->height - row) : 1;
        rows = image->plugin->ldReadImageBits(image->instance, row, row + want, image->band.data());
        if (rows < 1 || rows > want) return NULL;
      }
      image->bandFirst = row;
      image->bandCount = rows;
    }
    const uint8_t *bytes = image->band.data() + (size_t)(row - image->bandFirst) * rowBytes;
    if (!buffer) return bytes;
    memcpy(buffer, bytes, rowBytes);
    return buffer;
  });
}

int jPixorb_Close(PixorbImage *image) {
  image = Valid(image);
  if (!image) return 0;
  if (image->plugin && image->instance) image->plugin->ldClose(image->instance);
  image->magic = 0;
  delete image;
  return 1;
}

}  // extern "C"
