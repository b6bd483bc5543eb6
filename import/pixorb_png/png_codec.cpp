// The libpng sessions of the plug-in. libpng reports errors by a long jump
// back to the setjmp of the call that is running: every function here that
// calls into libpng sets that jump point itself and holds nothing but plain
// values, so an error of a damaged file ends the call with a failure.
#include "png_internal.h"

#include <new>

// Feeds libpng from and to Windows file handles through two buffers, one for reading and one for
// writing. PngReaderOpen checks the signature, reads the header and decodes an interlaced image
// whole, while other images come row by row through PngReaderRows. A writer goes from
// PngWriterStart through PngWriterRow to PngWriterEnd, which empties the buffer. Callbacks leave
// through libpng's error jump, and the small wrappers turn that into a return value. After a
// failed open or start the caller still has to call PngReaderClose or PngWriterEnd, which free
// what was made so far.
struct PngSource {
  HANDLE file = INVALID_HANDLE_VALUE;
  uint8_t buffer[64 * 1024];
  // Bytes from used up to filled are still to be handed out; equal values mean the buffer is
  // spent.
  DWORD filled = 0;
  DWORD used = 0;
};

namespace {

const size_t kWriteBuffer = 256 * 1024;

struct PngSink {
  HANDLE file;
  uint8_t *buffer;
  size_t used;
};

// Warnings are dropped, so a file that libpng merely complains about still decodes.
void Warning(png_structp, png_const_charp) {}

// libpng requires that its error callback does not return; the 1 makes the waiting setjmp take its
// failure branch.
void Error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Serves a request of any length across refills: with 40 bytes left, a request for 100 copies 40,
// reads the next block and copies 60.
void ReadData(png_structp png, png_bytep data, size_t length) {
  PngSource *source = (PngSource *)png_get_io_ptr(png);
  while (length > 0) {
    if (source->used == source->filled) {
      source->used = source->filled = 0;
      // At the end of a file ReadFile succeeds with 0 bytes, so the count is tested as well;
      // otherwise the loop would not end.
      if (!ReadFile(source->file, source->buffer, sizeof(source->buffer), &source->filled, NULL) ||
          source->filled == 0)
        png_error(png, "file ends early");
    }
    size_t n = source->filled - source->used;
    if (n > length) n = length;
    memcpy(data, source->buffer + source->used, n);
    source->used += (DWORD)n;
    data += n;
    length -= n;
  }
}

bool FlushSink(PngSink *sink) {
  if (sink->used == 0) return true;
  DWORD put = 0;
  // A short write, as on a full disk, counts as a failure too.
  bool ok = WriteFile(sink->file, sink->buffer, (DWORD)sink->used, &put, NULL) && put == sink->used;
  sink->used = 0;
  return ok;
}

void WriteData(png_structp png, png_bytep data, size_t length) {
  PngSink *sink = (PngSink *)png_get_io_ptr(png);
  while (length > 0) {
    // The buffer is written out only when more data meets a full one, so the last part stays in it
    // until PngWriterEnd flushes.
    if (sink->used == kWriteBuffer && !FlushSink(sink)) png_error(png, "write failed");
    size_t n = kWriteBuffer - sink->used;
    if (n > length) n = length;
    memcpy(sink->buffer + sink->used, data, n);
    sink->used += n;
    data += n;
    length -= n;
  }
}

void FlushData(png_structp) {}

// The header with the transformations to 8-bit RGB or RGBA.
bool ReadHeader(PngReader *r) {
  if (setjmp(png_jmpbuf(r->png))) return false;
  png_structp png = r->png;
  png_infop info = r->info;
  // PngReaderOpen has already taken the 8 signature bytes from the file, so libpng must not expect
  // them again.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, NULL, NULL);
  if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return false;
  // Transparency given by a tRNS chunk becomes a real alpha channel, so a palette or RGB file can
  // end up with 4 channels.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (depth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  // Applies the transformations to the info structure; the channel count and row size read below
  // would otherwise describe the file's own format.
  png_read_update_info(png, info);
  r->width = (int)width;
  r->height = (int)height;
  r->interlaced = interlace != PNG_INTERLACE_NONE;
  r->channels = png_get_channels(png, info);
  if (r->channels != 3 && r->channels != 4) return false;
  size_t rowBytes = png_get_rowbytes(png, info);
  size_t packed = (size_t)width * (size_t)r->channels;
  r->rowBytes = rowBytes > packed ? rowBytes : packed;
  png_uint_32 xPpm = 0, yPpm = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &xPpm, &yPpm, &unit) && unit == PNG_RESOLUTION_METER) {
    r->xDpi = xPpm <= 0x7fffffff ? DpiFromPixelsPerMetre((int32_t)xPpm) : 0;
    r->yDpi = yPpm <= 0x7fffffff ? DpiFromPixelsPerMetre((int32_t)yPpm) : 0;
  }
  return true;
}

// Returns normally even after a libpng error, so that PngReaderOpen gets to free its row pointers.
bool ReadWholeImage(PngReader *r, png_bytepp rows) {
  if (setjmp(png_jmpbuf(r->png))) return false;
  png_read_image(r->png, rows);
  return true;
}

int DecodeRows(PngReader *r, uint8_t *dst, int count, size_t stride) {
  // Volatile because a plain local changed after setjmp has no defined value after the jump, and
  // the count of finished rows is returned from there.
  volatile int done = 0;
  if (setjmp(png_jmpbuf(r->png))) {
    r->failed = true;
    return done;
  }
  while (done < count) {
    png_read_row(r->png, dst + (size_t)done * stride, NULL);
    ++r->nextRow;
    done = done + 1;
  }
  return done;
}

bool WriteHeader(PngWriter *w, int width, int height, int colorType, const PngSaveOptions &options) {
  if (setjmp(png_jmpbuf(w->png))) return false;
  if (options.compMode != 0 && options.compFilter == 1) png_set_filter(w->png, 0, PNG_ALL_FILTERS);
  // Modes other than 1 and 2 get level 0, which stores the data uncompressed.
  png_set_compression_level(w->png, options.compMode == 1 ? 1 : options.compMode == 2 ? 9 : 0);
  png_set_IHDR(w->png, w->info, (png_uint_32)width, (png_uint_32)height, 8, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w->png, w->info);
  return true;
}

bool WriteRow(PngWriter *w, const uint8_t *row) {
  if (setjmp(png_jmpbuf(w->png))) return false;
  png_write_row(w->png, row);
  return true;
}

bool WriteEnd(PngWriter *w) {
  if (setjmp(png_jmpbuf(w->png))) return false;
  png_write_end(w->png, NULL);
  return true;
}

}  // namespace

// On failure the reader keeps what it has acquired; nothing is freed here.
bool PngReaderOpen(PngReader *r, const char *path) {
  r->source = new (std::nothrow) PngSource();
  if (!r->source) return false;
  r->source->file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, NULL);
  if (r->source->file == INVALID_HANDLE_VALUE) return false;
  uint8_t signature[8];
  DWORD got = 0;
  if (!ReadFile(r->source->file, signature, 8, &got, NULL) || got != 8 || png_sig_cmp(signature, 0, 8) != 0)
    return false;
  // The structures are made for the libpng that is linked in.
  r->png = png_create_read_struct(png_get_libpng_ver(NULL), NULL, Error, Warning);
  if (!r->png) return false;
  r->info = png_create_info_struct(r->png);
  if (!r->info) return false;
  png_set_read_fn(r->png, r->source, ReadData);
  if (!ReadHeader(r)) return false;
  r->scratch = new (std::nothrow) uint8_t[r->rowBytes];
  if (!r->scratch) return false;
  if (!r->interlaced) return true;
  // Multiplied in 64 bits so that a 32-bit size_t can't wrap: 40000 by 40000 RGBA needs
  // 6,400,000,000 bytes, which a 32-bit build refuses.
  uint64_t total = (uint64_t)r->rowBytes * (uint64_t)r->height;
  if (total > (uint64_t)PTRDIFF_MAX) return false;
  r->image = new (std::nothrow) uint8_t[(size_t)total];
  png_bytepp rows = new (std::nothrow) png_bytep[(size_t)r->height];
  // A failed allocation falls through to the delete below instead of returning, so the row
  // pointers don't leak; the image itself belongs to the reader.
  bool ok = r->image && rows;
  for (int y = 0; ok && y < r->height; ++y) rows[y] = r->image + (size_t)y * r->rowBytes;
  ok = ok && ReadWholeImage(r, rows);
  delete[] rows;
  return ok;
}

// May return fewer rows than asked when the file is damaged; from then on `failed` makes each call
// return 0.
int PngReaderRows(PngReader *r, uint8_t *dst, int count, size_t stride) {
  if (!r->png || r->failed || count <= 0) return 0;
  return DecodeRows(r, dst, count, stride);
}

// Copes with a reader opened halfway and with a second call, since each pointer is tested or may
// be null and is cleared afterwards. Sizes and flags keep their old values.
void PngReaderClose(PngReader *r) {
  if (r->png) png_destroy_read_struct(&r->png, r->info ? &r->info : NULL, NULL);
  r->png = NULL;
  r->info = NULL;
  if (r->source) {
    if (r->source->file != INVALID_HANDLE_VALUE) CloseHandle(r->source->file);
    delete r->source;
    r->source = NULL;
  }
  delete[] r->image;
  r->image = NULL;
  delete[] r->scratch;
  r->scratch = NULL;
}

bool PngWriterStart(PngWriter *w, HANDLE file, int width, int height, int colorType,
                    const PngSaveOptions &options) {
  w->file = file;
  uint8_t *buffer = new (std::nothrow) uint8_t[kWriteBuffer];
  PngSink *sink = buffer ? new (std::nothrow) PngSink{file, buffer, 0} : NULL;
  // Until libpng holds the sink, this function has to free it on failure; after png_set_write_fn
  // that falls to PngWriterEnd.
  if (!sink) {
    delete[] buffer;
    return false;
  }
  w->png = png_create_write_struct(png_get_libpng_ver(NULL), NULL, Error, Warning);
  if (!w->png) {
    delete[] sink->buffer;
    delete sink;
    return false;
  }
  png_set_write_fn(w->png, sink, WriteData, FlushData);
  w->info = png_create_info_struct(w->png);
  if (!w->info || !WriteHeader(w, width, height, colorType, options)) {
    w->failed = true;
    return false;
  }
  return true;
}

// One failed row marks the writer for good, so later rows are refused and PngWriterEnd reports
// failure.
bool PngWriterRow(PngWriter *w, const uint8_t *row) {
  if (!w->png || w->failed) return false;
  if (!WriteRow(w, row)) w->failed = true;
  return !w->failed;
}

bool PngWriterEnd(PngWriter *w, bool finish) {
  bool ok = !w->failed;
  if (!w->png) return false;
  // Only libpng's structure holds the sink pointer, so it is fetched before that structure is
  // destroyed.
  PngSink *sink = (PngSink *)png_get_io_ptr(w->png);
  // WriteEnd puts the closing chunk into the buffer, so the flush must follow it. The file handle
  // stays open for the caller to close.
  if (finish && ok) ok = WriteEnd(w) && FlushSink(sink);
  png_destroy_write_struct(&w->png, w->info ? &w->info : NULL);
  w->png = NULL;
  w->info = NULL;
  if (sink) {
    delete[] sink->buffer;
    delete sink;
  }
  return ok && finish;
}
