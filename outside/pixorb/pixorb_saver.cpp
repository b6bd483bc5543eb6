// Writing handles: each wraps one plug-in saver instance. The plug-ins take
// rows in ascending order only; rows that arrive ahead of their turn (the
// rasterizer hands a half-turned page over in blocks, the lowest block
// first) wait in a spool file beside the output and are written as soon as
// the rows before them are.
#include "pixorb_internal.h"
#include "no_throw.h"

#include <new>

struct PixorbSaver {
  uint32_t magic = kSaverMagic;
  const PluginEntry *plugin = NULL;
  ImageInstanceHeader *instance = NULL;
  bool open = false;
  int next = 0;                      // the next row the plug-in expects
  std::vector<bool> spooled;         // rows waiting in the spool file
  int spooledCount = 0;
  PluginFile spool;
  std::string spoolPath;
  std::vector<uint8_t> row;
};

namespace {

PixorbSaver *Valid(PixorbSaver *saver) {
  return saver && saver->magic == kSaverMagic ? saver : NULL;
}

bool HeadSettable(PixorbSaver *saver) { return saver && !saver->open; }

bool OpenSpool(PixorbSaver *s) {
  if (s->spool.IsOpen()) return true;
  s->spoolPath = std::string(s->instance->path) + ".rows";
  if (s->spoolPath.size() >= MAX_PATH || !s->spool.Create(s->spoolPath.c_str())) return false;
  s->spooled.assign((size_t)s->instance->height, false);
  return true;
}

void DropSpool(PixorbSaver *s) {
  if (!s->spoolPath.empty()) {
    s->spool.Close();
    DeleteFileA(s->spoolPath.c_str());
    s->spoolPath.clear();
  }
}

uint64_t SpoolOffset(const PixorbSaver *s, int row) {
  return (uint64_t)row * (uint64_t)s->instance->bytesPerRow;
}

bool WriteThrough(PixorbSaver *s, int row, const void *bits) {
  if (s->plugin->svWriteImageBits(s->instance, row, bits) != 1) return false;
  s->next = row + 1;
  return true;
}

// Hands on every spooled row that is now next in line.
bool Drain(PixorbSaver *s, bool toEnd) {
  while (s->spooledCount > 0 && s->next < s->instance->height) {
    if (!s->spooled[(size_t)s->next]) {
      if (!toEnd) return true;
      ++s->next;   // the plug-in writes the gap blank
      continue;
    }
    int row = s->next;
    if (!s->spool.ReadAt(SpoolOffset(s, row), s->row.data(), s->row.size())) return false;
    s->spooled[(size_t)row] = false;
    --s->spooledCount;
    if (!WriteThrough(s, row, s->row.data())) return false;
  }
  return true;
}

}  // namespace

extern "C" {

PixorbSaver *jImgSaver_CreateInstance(const char *path) {
  if (!path) return NULL;
  return NoThrow<PixorbSaver *>(NULL, [&]() -> PixorbSaver * {
    for (const PluginEntry &plugin : PixorbPlugins()) {
      if (!plugin.CanWrite() || !plugin.svIsPathAvailable(path)) continue;
      ImageInstanceHeader *instance = plugin.svCreateInstance(path);
      if (!instance) continue;
      PixorbSaver *saver = new (std::nothrow) PixorbSaver();
      // Without memory for the handle the plug-in's instance goes back.
      if (!saver) {
        plugin.svClose(instance);
        return NULL;
      }
      saver->plugin = &plugin;
      saver->instance = instance;
      return saver;
    }
    return NULL;
  });
}

int jImgSaver_SetImageWidth(PixorbSaver *saver, int width) {
  saver = Valid(saver);
  if (!HeadSettable(saver)) return 0;
  saver->instance->width = width;
  return 1;
}

int jImgSaver_SetImageHeight(PixorbSaver *saver, int height) {
  saver = Valid(saver);
  if (!HeadSettable(saver)) return 0;
  saver->instance->height = height;
  return 1;
}

int jImgSaver_SetColorSpace(PixorbSaver *saver, int colorSpace) {
  saver = Valid(saver);
  if (!HeadSettable(saver)) return 0;
  saver->instance->colorSpace = colorSpace;
  return 1;
}

int jImgSaver_SetResolution(PixorbSaver *saver, int xDpi, int yDpi) {
  saver = Valid(saver);
  if (!HeadSettable(saver)) return 0;
  saver->instance->xResolution = xDpi;
  saver->instance->yResolution = yDpi;
  return 1;
}

int jImgSaver_OpenImage(PixorbSaver *saver) {
  saver = Valid(saver);
  if (!HeadSettable(saver)) return 0;
  return NoThrow(0, [&] {
    if (saver->plugin->svOpenImage(saver->instance) != 1 || saver->instance->bytesPerRow <= 0) return 0;
    saver->row.assign((size_t)saver->instance->bytesPerRow, 0);
    saver->open = true;
    return 1;
  });
}

int jImgSaver_WriteImage(PixorbSaver *saver, int row, const void *bits) {
  saver = Valid(saver);
  if (!saver || !saver->open || row < saver->next || row >= saver->instance->height) return 0;
  return NoThrow(0, [&] {
    if (row == saver->next) return WriteThrough(saver, row, bits) && Drain(saver, false) ? 1 : 0;
    // A blank row ahead of its turn needs no keeping: the gap is written
    // blank when the rows after it go out.
    if (!bits) return 1;
    // Ahead of its turn: keep it until the rows before it are written.
    if (!OpenSpool(saver)) return 0;
    if (!saver->spool.Seek(SpoolOffset(saver, row)) || !saver->spool.Write(bits, saver->row.size()))
      return 0;
    if (!saver->spooled[(size_t)row]) ++saver->spooledCount;
    saver->spooled[(size_t)row] = true;
    return 1;
  });
}

int jImgSaver_Close(PixorbSaver *saver) {
  saver = Valid(saver);
  if (!saver) return 0;
  // The plug-in's instance is closed and the handle freed whatever the
  // waiting rows did.
  int ok = saver->open ? NoThrow(0, [&] { return Drain(saver, true) ? 1 : 0; }) : 1;
  DropSpool(saver);
  if (saver->plugin->svClose(saver->instance) != 1) ok = 0;
  saver->magic = 0;
  delete saver;
  return ok;
}

}  // extern "C"
