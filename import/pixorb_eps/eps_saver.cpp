// The EPS saver: a raster image as one colorimage operator with hexadecimal
// data, in RGB or CMYK, row by row or from a whole MemoryBmp.
//
//   %!PS-Adobe-3.0 EPSF-3.0 ... %%EndComments     head, lines 1-7
//   gsave /picstr 48 string def                  image set-up, lines 8-20
//   W H scale, w h 8 [w 0 0 h 0 0] ... colorimage
//   0a1b2c...                                     48 bytes (96 digits) a line
//   grestore ... showpage %%EOF                   end lines
#include "eps_internal.h"

#include <stdio.h>

#include <vector>

namespace {

// Writes a raster image as an EPS file whose pixels are hexadecimal text. There are two ways in:
// an instance that is created, opened, given rows in ascending order and closed, or a single call
// that saves a whole MemoryBmp. Both build the same head with HeadLines and send their rows
// through HexWriter, which breaks lines by byte count and not by row. The instance therefore keeps
// the unwritten text and the position in the current line between calls. The file is complete only
// after the padded last line and the end lines are out.
const int kLineBytes = 48;
const double kPointsPerMm = 2.8346457;

// Callers hold the address of head as their handle, and Saver leads from it back to the whole
// struct.
struct EpsSaver {
  ImageInstanceHeader head;
  bool saver = true;
  bool open = false;
  PluginFile file;
  int components = 0;
  // The first row not yet written. Rows before it have already gone to the hex text and cannot be
  // changed.
  int next = 0;
  std::vector<uint8_t> row;   // one converted row
  std::vector<char> text;     // hex lines waiting to be written
  int lineBytes = 0;          // bytes in the current hex line
};

EpsSaver *Saver(ImageInstanceHeader *head) { return PluginInstanceOf<EpsSaver>(head, true); }

// 4 for the codes written as CMYK, 3 for those written as RGB, 0 otherwise.
int ComponentsOf(int colorSpace) {
  switch (colorSpace) {
    // Bilevel and gray images use only the black component of CMYK; ConvertRow fills the fourth
    // byte and leaves the other three at 0.
    case IMGCS_BILEVEL:
    case IMGCS_GRAY:
    case IMGCS_CMYK: return 4;
    case IMGCS_RGB:
    case IMGCS_RGBA:
    case IMGCS_BGR:
    case IMGCS_BGRA: return 3;
    default: return 0;
  }
}

// Two digits for each byte value, with no terminating zero: 0x1b is stored as '1' and 'b'.
struct HexTable {
  char digits[256][2];
  HexTable() {
    const char *hex = "0123456789abcdef";
    for (int i = 0; i < 256; ++i) {
      digits[i][0] = hex[i >> 4];
      digits[i][1] = hex[i & 15];
    }
  }
};
const HexTable kHex;

// Hex lines of 48 bytes, gathered into large writes.
class HexWriter {
 public:
  // The writer only borrows the file, the text and the line position, so a new one made for every
  // row carries on exactly where the last one stopped.
  HexWriter(PluginFile *file, std::vector<char> *text, int *lineBytes)
      : file_(file), text_(text), lineBytes_(lineBytes) {}

  bool Put(const uint8_t *bytes, size_t n) {
    // Rows and lines do not align: an RGB row of 20 pixels has 60 bytes, which fills one line and
    // leaves 12 bytes in the next, where the following row continues.
    for (size_t i = 0; i < n; ++i) {
      text_->push_back(kHex.digits[bytes[i]][0]);
      text_->push_back(kHex.digits[bytes[i]][1]);
      if (++*lineBytes_ == kLineBytes) {
        text_->push_back('\r');
        text_->push_back('\n');
        *lineBytes_ = 0;
        // Checked only at line ends. A full line takes 98 characters, so the text goes out at 669
        // lines, or 65562 characters, which stays inside the reserve made in jImgSV_OpenImage.
        if (text_->size() >= (1u << 16) && !Flush()) return false;
      }
    }
    return true;
  }

  // Fills the last line up with "00".
  bool Finish() {
    static const uint8_t zero[kLineBytes] = {0};
    // picstr always asks for 48 bytes, and readhexstring skips characters that are not hex digits.
    // After a short last line it would go on to take letters such as the "e" of "grestore" as
    // data. With 12 bytes in the line, 36 zeros are added; a line that is already full gets none.
    if (*lineBytes_ > 0 && !Put(zero, (size_t)(kLineBytes - *lineBytes_))) return false;
    return Flush();
  }

  bool Flush() {
    bool ok = text_->empty() || file_->Write(text_->data(), text_->size());
    // The text is dropped even when the write fails, so a failed flush cannot be repeated.
    text_->clear();
    return ok;
  }

 private:
  PluginFile *file_;
  std::vector<char> *text_;
  int *lineBytes_;
};

bool WriteText(PluginFile &file, const std::string &text) { return file.Write(text.data(), text.size()); }

// Lines 1 to 20: W and H in points, w and h in pixels, n components.
std::string HeadLines(double W, double H, int w, int h, int n) {
  // The buffer goes in holding the pattern and is printed below as the creation date.
  char date[256] = "(%d/%d/%d) (%d:%d)";
  jGetLocalTime(date);
  char text[2048];
  // The translation by H and the negative height in the scale turn the unit square upside down, so
  // the first row of data lands at the top of the page.
  snprintf(text, sizeof(text),
           "%%!PS-Adobe-3.0 EPSF-3.0\r\n"
           "%%%%BoundingBox: %d %d %d %d\r\n"
           "%%%%HiResBoundingBox: %.4f %.4f %.4f %.4f\r\n"
           "%%%%Creator: %s\r\n"
           "%%%%Title: (%s)\r\n"
           "%%%%CreationDate: %s\r\n"
           "%%%%EndComments\r\n"
           "%%\r\n"
           "%% -------------------------------------\r\n"
           "%% Image object (RGB or CMYK)\r\n"
           "gsave\r\n"
           "/picstr %d string def\r\n"
           "%.3f %.3f translate\r\n"
           "%.3f %.3f scale\r\n"
           "%d %d 8\r\n"
           "[%d 0 0 %d 0 0]\r\n"
           "{currentfile\r\n"
           "picstr readhexstring pop}\r\n"
           "false %d\r\n"
           "colorimage\r\n",
           0, 0, (int)W, (int)H, 0.0, 0.0, W, H, "ImageSaver_Eps", "ImageSaver EPS file-out", date, kLineBytes,
           0.0, H, W, -H, w, h, w, h, n);
  return text;
}

const char kEndLines[] =
    "grestore\r\n%\r\n% -------------------------------------\r\n% Ending operation\r\nshowpage\r\n%%EOF\r\n";

// No ink in CMYK and full light in RGB, so both come out white.
void BlankRow(EpsSaver *s) { memset(s->row.data(), s->components == 4 ? 0 : 255, s->row.size()); }

bool WriteRow(EpsSaver *s) {
  HexWriter hex(&s->file, &s->text, &s->lineBytes);
  return hex.Put(s->row.data(), s->row.size());
}

// Uses the shared row buffer, so a caller must fill that buffer after this call, not before.
bool WriteBlankRows(EpsSaver *s, int until) {
  if (s->next >= until) return true;
  BlankRow(s);
  for (; s->next < until; ++s->next) {
    if (!WriteRow(s)) return false;
  }
  return true;
}

// The bilevel and gray cases set only the black byte, so dst must have been cleared with BlankRow
// first.
void ConvertRow(int colorSpace, int width, const uint8_t *src, uint8_t *dst) {
  switch (colorSpace) {
    case IMGCS_BILEVEL:
      for (int x = 0; x < width; ++x, dst += 4) {
        // The leftmost pixel is the highest bit: x = 10 tests mask 0x20 in byte 1. A set bit
        // becomes full black.
        if (src[x >> 3] & (0x80 >> (x & 7))) dst[3] = 255;
      }
      break;
    case IMGCS_GRAY:
      for (int x = 0; x < width; ++x, dst += 4) dst[3] = src[x];
      break;
    case IMGCS_RGB: memcpy(dst, src, (size_t)width * 3); break;
    case IMGCS_CMYK: memcpy(dst, src, (size_t)width * 4); break;
    default:
      PluginRowToRgb(colorSpace, width, src, dst);
      break;
  }
}

int SaveMemoryBmp(const void *image, const char *path) {
  MemoryBmpView view;
  if (!MemoryBmpParse(image, &view)) return 0;
  // The page size comes from the pixels per metre.
  if (view.xPixelsPerMetre <= 0 || view.yPixelsPerMetre <= 0) return 0;
  int n = view.bitCount == 32 && view.cmyk ? 4 : 3;
  // Pixels to millimetres to points: 300 pixels at 11811 per metre are 25.4 mm, or about 72
  // points.
  double W = view.width * 1000.0 / view.xPixelsPerMetre * kPointsPerMm;
  double H = view.height * 1000.0 / view.yPixelsPerMetre * kPointsPerMm;
  PluginFile file;
  if (!file.Create(path)) return 0;
  PaletteTable table;
  PaletteTableFill(&table, view.palette, view.paletteCount, true);
  std::vector<uint8_t> row((size_t)view.width * n);
  std::vector<char> text;
  int lineBytes = 0;
  HexWriter hex(&file, &text, &lineBytes);
  bool ok = WriteText(file, HeadLines(W, H, view.width, view.height, n));
  for (int y = 0; ok && y < view.height; ++y) {
    MemoryBmpRowRgbOrCmyk(view, y, table, row.data());
    ok = hex.Put(row.data(), row.size());
  }
  // Finish has to come before the end lines, because these go straight to the file while the last
  // hex lines may still be waiting in text.
  ok = ok && hex.Finish() && WriteText(file, kEndLines) && file.Flush();
  file.Close();
  if (!ok) DeleteFileA(path);
  return ok ? 1 : 0;
}

}  // namespace

extern "C" {

int jImgSV_EnumFtype(ImgFtypeCallback callback) {
  if (!callback) return 0;
  callback(&gEpsPlugin.types[0]);
  return 1;
}

int jImgSV_IsPathAvailable(const char *path) { return PluginPathMatches(gEpsPlugin.types, 1, path); }

ImageInstanceHeader *jImgSV_CreateInstance(const char *path) {
  if (!jImgSV_IsPathAvailable(path)) return NULL;
  EpsSaver *s = PluginCreate<EpsSaver>(gEpsPlugin, path, true);
  return s ? &s->head : NULL;
}

int jImgSV_OpenImage(ImageInstanceHeader *head) {
  EpsSaver *s = Saver(head);
  if (!s || s->open || head->width <= 0 || head->height <= 0) return 0;
  int n = ComponentsOf(head->colorSpace);
  size_t packed = PackedRowBytes(head->width, ColorSpaceBits(head->colorSpace));
  // Without a resolution the page has no size.
  if (!n || !packed || packed > 0x7fffffff || head->xResolution <= 0 || head->yResolution <= 0) return 0;
  return NoThrow(0, [&] {
    // Sized from the width and colour space at opening; head must keep both until the instance is
    // closed, as later calls read them again.
    s->row.assign((size_t)head->width * n, 0);
    s->text.reserve((1u << 16) + 128);
    double W = head->width * 25.4 / head->xResolution * kPointsPerMm;
    double H = head->height * 25.4 / head->yResolution * kPointsPerMm;
    if (!s->file.Create(head->path) ||
        !WriteText(s->file, HeadLines(W, H, head->width, head->height, n))) {
      s->file.Close();
      DeleteFileA(head->path);
      return 0;
    }
    s->components = n;
    s->next = 0;
    s->lineBytes = 0;
    head->bytesPerRow = (int32_t)packed;
    // Set last, so that after a failed opening jImgSV_Close finds nothing to finish and only
    // deletes the instance.
    s->open = true;
    return 1;
  });
}

int jImgSV_WriteImageBits(ImageInstanceHeader *head, int row, const void *bits) {
  EpsSaver *s = Saver(head);
  if (!s || !s->open || !SaverRowAccepted(row, s->next, head->height)) return 0;
  // Skipped rows are filled with white: with next at 2 and row 5, rows 2, 3 and 4 are written
  // blank first.
  if (!WriteBlankRows(s, row)) return 0;
  BlankRow(s);
  // Null bits are accepted and give a white row.
  if (bits) ConvertRow(head->colorSpace, head->width, (const uint8_t *)bits, s->row.data());
  if (!WriteRow(s)) return 0;
  ++s->next;
  return 1;
}

int jImgSV_Close(ImageInstanceHeader *head) {
  EpsSaver *s = Saver(head);
  if (!s) return 0;
  bool ok = true;
  if (s->open) {
    HexWriter hex(&s->file, &s->text, &s->lineBytes);
    // Rows that were never delivered are added as white, since the head already promised the full
    // height to colorimage.
    ok = WriteBlankRows(s, head->height) && hex.Finish() && WriteText(s->file, kEndLines) && s->file.Flush();
    s->file.Close();
    // A file that could not be completed is not left behind half written.
    if (!ok) DeleteFileA(head->path);
  }
  // The instance goes whether or not the file succeeded, so the handle is finished even when 0 is
  // returned.
  PluginDeleteInstance(s);
  return ok ? 1 : 0;
}

int jImgSV_SaveImage(const void *bmp, const char *path) {
  return PluginSaveImage(bmp, path, SaveMemoryBmp);
}

}  // extern "C"
