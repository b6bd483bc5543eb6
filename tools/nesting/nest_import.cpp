// Bringing images into the document: the print server's image list, a
// layout file opened again, and the probe of one file that writes its
// thumbnail and measures its natural size. Every job gets a working copy in
// the working folder (the dummy picture stands in for a missing source), so
// a save always has a file to copy.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bmp_mem.h"
#include "device.h"
#include "imbrel.h"
#include "layout_files.h"
#include "nest_canvas.h"
#include "nest_files.h"
#include "nest_files_internal.h"
#include "no_throw.h"
#include "pixel_rows.h"
#include "text_field.h"
#include "tintra.h"

namespace {

// Fills a job list from an image-list store or from a layout store, giving each job it reads an
// image path, a thumbnail path and a box. Both importers send an existing source to TakeSource and
// a missing one to TakeDummy. ImageProbe tries the raster loader first and the vector library
// second, and raster rows reach the thumbnail through PixelRowConvert, which rewrites them in
// place. Reading a store depends on its current directory, so a directory has to be opened before
// its keys are read. The dialog pointer below is the one piece of state kept here between calls.
NestMissingFilesDialog gMissingFilesDialog = NULL;  // window thread only

// Ties the progress record to a scope, so the early returns in the importers end it too. The
// record may be null; Set then does nothing and Running reports true, so an import goes on without
// a progress window.
struct ProgressHolder {
  ProgressDlgRecord *record;
  explicit ProgressHolder(HWND owner) : record(jProgressStart(owner)) {}
  ~ProgressHolder() {
    if (record) jProgressEnd(record);
  }
  void Set(int position, const char *text) {
    if (record) jProgressSet(record, position, text);
  }
  bool Running() { return !record || jProgressPeek(record) == 1; }
  // Copying is barred because two holders of one record would both end it.
  ProgressHolder(const ProgressHolder &) = delete;
  ProgressHolder &operator=(const ProgressHolder &) = delete;
};

// A directory that cannot be opened is passed over silently. The count must match the length of
// the table handed in: 6 for kRasterKeys, 1 for kMafKeys.
void SetKeys(HREGS store, const char *directory, const char *const (*pairs)[2], int count) {
  if (jRegsOpenDirectory(store, directory) != 1) return;
  for (int i = 0; i < count; ++i) jRegsSetKey(store, pairs[i][0], pairs[i][1]);
}

// The same 180 dots per inch are used by VectorThumbnailMake to turn millimetres into pixels and
// by ImageProbe when a file gives no usable resolution.
const char *const kRasterKeys[][2] = {{"DPI_X", "180"},    {"DPI_Y", "180"},     {"COLORSPACE", "0"},
                                      {"COLORMODE", "1"}, {"ANTIALIAS", "0"}, {"PSTOEPS", "1"}};
const char *const kMafKeys[][2] = {{"PRERIP", "1"}};

// The loader options of the thumbnails, in a store never written to a file.
HREGS LoaderOptions(bool drawing) {
  // The caller closes the returned store and must cope with NULL. A drawing gets options for the
  // vector loaders, anything else for the raster ones; the root directory is opened again at the
  // end, so the store is not left standing in an option directory.
  HREGS store = jRegsOpen("");
  if (!store) return NULL;
  if (drawing) {
    SetKeys(store, "\\IMBREL_MAF", kMafKeys, 1);
    SetKeys(store, "\\IMBREL_ZMR", kRasterKeys, 6);
    SetKeys(store, "\\PIXORB_EPS", kRasterKeys, 6);
  } else {
    SetKeys(store, "\\PIXORB_EPS", kRasterKeys, 6);
    SetKeys(store, "\\PIXORB_DOC", kRasterKeys, 6);
  }
  jRegsOpenDirectory(store, "\\");
  return store;
}

// An empty path and a folder both count as no file. EntryKey empties its buffer when a key is
// absent, so its result can be passed here without a separate check.
bool FileExists(const char *path) {
  DWORD a = GetFileAttributesA(path);
  return path[0] && a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Puts the job at the origin in its natural size. The corners are x, y pairs in the order
// left-top, right-top, left-bottom, right-bottom, so a 100 by 50 job gets 0,0, 100,0, 0,50,
// 100,50.
void BoxFromNatural(NestJob *job) {
  job->width = job->naturalWidth;
  job->height = job->naturalHeight;
  job->x = job->y = 0;
  job->corners[0] = 0, job->corners[1] = 0;
  job->corners[2] = job->width, job->corners[3] = 0;
  job->corners[4] = 0, job->corners[5] = job->height;
  job->corners[6] = job->width, job->corners[7] = job->height;
}

// A missing source stands on the dummy: the first missing job copies the
// shipped dummy.bmp and makes its thumbnail, the later ones share both.
void TakeDummy(NestJob *jobs, int index) {
  char work[MAX_PATH], image[MAX_PATH + 32], thumbnail[MAX_PATH + 32], shipped[MAX_PATH + 32];
  NestWorkFolder(work, sizeof work);
  snprintf(image, sizeof image, "%s\\image_dummy.bmp", work);
  snprintf(thumbnail, sizeof thumbnail, "%s\\thumbnail_dummy.bmp", work);
  snprintf(shipped, sizeof shipped, "%s\\dummy.bmp", work);
  NestJob *job = &jobs[index];
  // The presence of image_dummy.bmp in the working folder tells the first missing job from the
  // later ones.
  if (!FileExists(image)) {
    CopyFileA(shipped, image, FALSE);
    float w, h;
    if (ImageProbe(shipped, thumbnail, &w, &h, NULL)) job->naturalWidth = w, job->naturalHeight = h;
  } else {
    // Only jobs before this one are searched, since they are already filled in. The first that
    // stands on the same dummy lends its natural size, which spares another probe.
    for (int i = 0; i < index; ++i)
      if (!_stricmp(jobs[i].imagePath, image)) {
        job->naturalWidth = jobs[i].naturalWidth;
        job->naturalHeight = jobs[i].naturalHeight;
        break;
      }
  }
  CopyTextField(job->imagePath, MAX_PATH, image);
  CopyTextField(job->thumbnailPath, MAX_PATH, thumbnail);
  job->found = 0;
}

// A present source: working copy and thumbnail numbered `number` in folder.
// A copy that cannot be made leaves the job on the dummy.
void TakeSource(NestJob *jobs, int index, const char *folder, int number, const char *readyThumbnail) {
  NestJob *job = &jobs[index];
  char thumbnail[MAX_PATH + 32];
  snprintf(thumbnail, sizeof thumbnail, "%s\\thumbnail%03d.bmp", folder, number);
  // The copy is made before anything else is set, so a failure can hand the whole job to
  // TakeDummy, which sets both paths and clears found.
  if (!NestWorkCopyMake(job->sourcePath, folder, number, job->imagePath)) {
    TakeDummy(jobs, index);
    return;
  }
  CopyTextField(job->thumbnailPath, MAX_PATH, thumbnail);
  float w, h;
  // A ready thumbnail skips the probe, so the natural size stays as it was; ImageListImport fills
  // it from REALX and REALY afterwards. A failed probe also leaves the size alone, and the job
  // still counts as found because its working copy exists.
  if (readyThumbnail && readyThumbnail[0]) {
    CopyFileA(readyThumbnail, thumbnail, FALSE);
  } else if (ImageProbe(job->sourcePath, thumbnail, &w, &h, NULL)) {
    job->naturalWidth = w;
    job->naturalHeight = h;
  }
  job->found = 1;
}

}  // namespace

// ---------------------------------------------------------------------
// Rows and thumbnails

extern "C" int PixelRowConvert(uint8_t *row, int count, int source, int target) {
  // Works in place and returns 1 in every case, even when nothing is done: for a null row, an
  // empty one, equal spaces or a target other than 11, 13 and 21. The buffer must hold count
  // pixels of the wider format, which is 4 bytes each for target 13 and 3 for the others.
  if (!row || count <= 0) return 1;
  if (source == target) return 1;
  if (target != 11 && target != 13 && target != 21) return 1;
  bool cmykForm = source == 1 || source == 2 || source == 13;
  int inBits = BitsPerPixelOfColorSpace(source);
  int outBytes = target == 13 ? 4 : 3;
  // When pixels grow, the row is walked from its end so that no unread source is overwritten. From
  // 3 to 4 bytes, pixel 5 is read at 15 and written at 20, over pixels 6 and 7 that are already
  // done. When pixels shrink, walking forwards gives the same protection.
  bool backwards = BitsPerPixelOfColorSpace(target) > inBits;
  for (int n = 0; n < count; ++n) {
    int i = backwards ? count - 1 - n : n;
    int c = 0, m = 0, y = 0, k = 0, r = 0, g = 0, b = 0;
    switch (source) {
      // The leftmost pixel is the highest bit, and a set bit is full black. Pixel 10 lies in byte
      // 1 under mask 0x20.
      case 1: k = (row[i / 8] & (0x80 >> (i % 8))) ? 255 : 0; break;
      case 2: k = row[i]; break;
      case 13: c = row[i * 4], m = row[i * 4 + 1], y = row[i * 4 + 2], k = row[i * 4 + 3]; break;
      case 11: r = row[i * 3], g = row[i * 3 + 1], b = row[i * 3 + 2]; break;
      case 21: b = row[i * 3], g = row[i * 3 + 1], r = row[i * 3 + 2]; break;
      case 12:
      case 22: {
        uint8_t rgb[3];
        RowStraightAlphaOverWhite(row + i * 4, rgb, 1, 0);
        if (source == 12) {
          r = rgb[0], g = rgb[1], b = rgb[2];
        } else {
          // c - a + 255, held to a byte
          int a = row[i * 4 + 3];
          // Colour already multiplied by alpha goes onto white by adding the white that shows
          // through: 100 at alpha 200 gives 100 - 200 + 255 = 155. The sum cannot fall below 0, as
          // alpha is at most 255, so only the upper end is held.
          auto over = [a](int v) { return v - a + 255 > 255 ? 255 : v - a + 255; };
          b = over(row[i * 4]), g = over(row[i * 4 + 1]), r = over(row[i * 4 + 2]);
        }
        break;
      }
      default: break;
    }
    uint8_t *out = row + (size_t)i * outBytes;
    if (target == 13) {
      if (!cmykForm) {
        // Conversion through the colour library is needed only when source and target differ in
        // kind. A CMYK-form source going to target 13 keeps its values, so a grey row becomes pure
        // K.
        uint32_t v = jColorRGBtoCMYK(r, g, b);  // C << 24 | M << 16 | Y << 8 | K
        c = (v >> 24) & 0xFF, m = (v >> 16) & 0xFF, y = (v >> 8) & 0xFF, k = v & 0xFF;
      }
      out[0] = (uint8_t)c, out[1] = (uint8_t)m, out[2] = (uint8_t)y, out[3] = (uint8_t)k;
    } else {
      if (cmykForm) {
        uint32_t v = jColorCMYKtoRGB(c, m, y, k);
        // Red sits in the lowest byte here, whereas the CMYK word above has its first channel in
        // the highest.
        r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
      }
      if (target == 11)
        out[0] = (uint8_t)r, out[1] = (uint8_t)g, out[2] = (uint8_t)b;
      else
        out[0] = (uint8_t)b, out[1] = (uint8_t)g, out[2] = (uint8_t)r;
    }
  }
  return 1;
}

// Shrinks the opened image to fit the given bounds and writes it as a 24-bit bitmap file. The
// image must already be open and stays open; closing it is left to the caller. Returns 0 when the
// size is unusable or memory runs out, otherwise what the file writer reports.
extern "C" int LoaderThumbnailMake(PixorbImage *image, const char *thumbnailPath, int maxWidth, int maxHeight) {
  if (!image || !thumbnailPath || maxWidth <= 0 || maxHeight <= 0) return 0;
  return NoThrow(0, [&] {
    int W = jPixorb_GetImageWidth(image), H = jPixorb_GetImageHeight(image);
    int space = jPixorb_GetColorSpace(image);
    if (W <= 0 || H <= 0) return 0;
    // The larger of the two ratios is used, so both sides fit, and it is held at 1 or more, so
    // small images are not enlarged. With bounds of 1000 by 1000, 4000 by 3000 gives s = 4 and a
    // thumbnail of 1000 by 750.
    double s = (double)W / maxWidth;
    if ((double)H / maxHeight > s) s = (double)H / maxHeight;
    if (s < 1) s = 1;
    int w = (int)floor(W / s + 0.5), h = (int)floor(H / s + 0.5);
    // Very thin images can round down to nothing: 5000 by 2 gives s = 5 and 2 / 5 + 0.5 floors to
    // 0, so the height is raised to 1.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    uint32_t size = 0;
    void *block = BmpMemCreate(w, h, 24, &size);
    if (!block) return 0;
    BmpMemDescription d;
    BmpMemDescribe(block, &d);
    // Rows of four bytes a pixel: wide enough for every colour space.
    std::vector<uint8_t> row1((size_t)W * 4 + 4), row2((size_t)W * 4 + 4);
    // Each target column takes two source columns, one at its left edge and one at its middle.
    // With s = 4, column 1 reads columns 4 and 6. They are worked out once because they are the
    // same for every row.
    std::vector<int> c1((size_t)w), c2((size_t)w);
    for (int i = 0; i < w; ++i) {
      c1[(size_t)i] = (int)(i * s);
      c2[(size_t)i] = (int)((i + 0.5) * s);
      if (c1[(size_t)i] > W - 1) c1[(size_t)i] = W - 1;
      if (c2[(size_t)i] > W - 1) c2[(size_t)i] = W - 1;
    }
    for (int j = 0; j < h; ++j) {
      int r1 = (int)(j * s), r2 = (int)((j + 0.5) * s);
      // Rounding can push a sample past the last row: for 5000 by 2 the middle row is (int)2.5 =
      // 2, while the last valid row is 1.
      if (r1 > H - 1) r1 = H - 1;
      if (r2 > H - 1) r2 = H - 1;
      // A failed read ends the loop but not the thumbnail; the rows already set are still written
      // to the file.
      if (!jPixorb_ReadImage(image, r1, row1.data()) || !jPixorb_ReadImage(image, r2, row2.data())) break;
      PixelRowConvert(row1.data(), W, space, 11);
      PixelRowConvert(row2.data(), W, space, 11);
      for (int i = 0; i < w; ++i) {
        // The four samples are the crossings of two rows and two columns, and their plain average
        // is the pixel. Their offsets are 3 bytes a pixel because both rows were just converted to
        // space 11.
        const uint8_t *a = &row1[(size_t)c1[(size_t)i] * 3], *b = &row2[(size_t)c2[(size_t)i] * 3],
                      *c = &row2[(size_t)c1[(size_t)i] * 3], *e = &row1[(size_t)c2[(size_t)i] * 3];
        uint8_t v[3];
        for (int ch = 0; ch < 3; ++ch) v[ch] = (uint8_t)((a[ch] + b[ch] + c[ch] + e[ch]) / 4);
        // Row 0 of the image goes to the highest bitmap row number, so the picture is stored
        // bottom row first.
        BmpMemSetPixel(d.bits, &d, i, h - 1 - j, v[0], v[1], v[2], 0);
      }
    }
    // The file image lives in a global block: hand it to the writer as one.
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, size);
    int ok = 0;
    if (global) {
      void *p = GlobalLock(global);
      if (p) {
        memcpy(p, block, size);
        GlobalUnlock(global);
        ok = GlobalMemToFile(thumbnailPath, global);
      }
      GlobalFree(global);
    }
    BmpMemFree(block);
    return ok;
  });
}

extern "C" int VectorThumbnailMake(const char *path, const char *thumbnailPath, int maxWidth, int maxHeight) {
  if (!path || !thumbnailPath || maxWidth <= 0 || maxHeight <= 0) return 0;
  return NoThrow(0, [&] {
    HGDC gdc = jGdcOpen();
    if (!gdc) return 0;
    float box[4] = {0, 0, 0, 0};
    int ok = 0;
    if (jImbrel_GetImgSize(path, box)) {
      // The box is in millimetres and is turned into pixels at 180 dpi. A box of 210 by 297 gives
      // 1488 by 2104. Corners may come in either order, so the signs are dropped afterwards.
      int w180 = (int)((box[2] - box[0]) * 180 / 25.4f), h180 = (int)((box[3] - box[1]) * 180 / 25.4f);
      if (w180 < 0) w180 = -w180;
      if (h180 < 0) h180 = -h180;
      if (w180 > 0 && h180 > 0) {
        // Here s is the shrinking factor, the smaller ratio, held at 1 or less. For 1488 by 2104
        // within 1000 by 1000 it is 1000 / 2104, which gives 707 by 1000.
        double s = (double)maxWidth / w180;
        if ((double)maxHeight / h180 < s) s = (double)maxHeight / h180;
        if (s > 1) s = 1;
        int W = (int)floor(w180 * s + 0.5), H = (int)floor(h180 * s + 0.5);
        HREGS store = LoaderOptions(true);
        // The drawing is registered at its full 180 dpi size, and the scale set next shrinks it to
        // the W by H pixel buffer. Registering it at the reduced size as well would shrink it
        // twice.
        if (W > 0 && H > 0 && jImbrel_GdcRegistImgFile(gdc, path, store, 0, 0, (float)w180, (float)h180, NULL, 1, 0, NULL)) {
          jGdcSetup(gdc, s, s);
          std::vector<GdcPixel> pixels((size_t)W * H);
          if (jGdcDraw(gdc, pixels.data(), 0, 0, W, H, 255)) {
            uint32_t size = 0;
            void *block = BmpMemCreate(W, H, 24, &size);
            BmpMemDescription d;
            if (block && BmpMemDescribe(block, &d)) {
              for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                  const GdcPixel &p = pixels[(size_t)y * W + x];
                  // A pixel whose kind is 0 was not painted, so it becomes white paper whatever
                  // its value bytes hold.
                  uint8_t r = p.kind ? p.value[0] : 255, g = p.kind ? p.value[1] : 255, b = p.kind ? p.value[2] : 255;
                  BmpMemSetPixel(d.bits, &d, x, H - 1 - y, r, g, b, 0);
                }
              d.info->biXPelsPerMeter = d.info->biYPelsPerMeter = 0;
              HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, size);
              if (global) {
                void *q = GlobalLock(global);
                if (q) {
                  memcpy(q, block, size);
                  GlobalUnlock(global);
                  ok = GlobalMemToFile(thumbnailPath, global);
                }
                GlobalFree(global);
              }
            }
            BmpMemFree(block);
          }
        }
        if (store) jRegsClose(store);
      }
    }
    jGdcClose(gdc);
    return ok;
  });
}

// Returns the natural size in millimetres and writes the thumbnail as it goes. A file the raster
// loader cannot open, or cannot make a thumbnail of, gets a second try as a drawing. On that path
// colourSpace is not written, so callers that need it should set a default beforehand.
extern "C" int ImageProbe(const char *path, const char *thumbnailPath, float *width, float *height, int *colourSpace) {
  if (!path || !thumbnailPath || !width || !height) return 0;
  return NoThrow(0, [&] {
    if (strstr(path, ".maf") || strstr(path, ".MAF")) return 0;
    PixorbImage *image = jPixorb_CreateInstance(path);
    if (image) {
      HREGS store = LoaderOptions(false);
      jPixorb_Setup(image, store);
      if (store) jRegsClose(store);
      if (jPixorb_OpenImage(image) && LoaderThumbnailMake(image, thumbnailPath, 1000, 1000)) {
        int W = jPixorb_GetImageWidth(image), H = jPixorb_GetImageHeight(image);
        int X = jPixorb_GetXResolution(image), Y = jPixorb_GetYResolution(image);
        // Resolutions of 1 or less and above 5000 are treated as absent. An image 1800 pixels wide
        // without a usable one then measures 1800 * 25.4 / 180 = 254 mm.
        if (X <= 1 || X > 5000) X = 180;
        if (Y <= 1 || Y > 5000) Y = 180;
        *width = W * 25.4f / X;
        *height = H * 25.4f / Y;
        if (colourSpace) *colourSpace = jPixorb_GetColorSpace(image);
        jPixorb_Close(image);
        return 1;
      }
      jPixorb_Close(image);
    }
    if (!jImbrel_IsPathAvailable(path)) return 0;
    float box[4];
    if (!VectorThumbnailMake(path, thumbnailPath, 1000, 1000) || !jImbrel_GetImgSize(path, box)) return 0;
    *width = box[2] - box[0];
    *height = box[3] - box[1];
    // The box may run downwards, which would make the height negative.
    if (*height < 0) *height = -*height;
    return 1;
  });
}

// Spaces 1, 2 and 13 are the ones PixelRowConvert treats as CMYK form; the two lists have to stay
// in step.
extern "C" int ColourModeOfSpace(int colourSpace) {
  return colourSpace == 1 || colourSpace == 2 || colourSpace == 13 ? 1 : 0;
}

// ---------------------------------------------------------------------
// The image list

namespace {

// The names of the \IMAGELIST subdirectories, in file order.
std::vector<std::string> ImageListEntries(HREGS store) {
  std::vector<std::string> names;
  // Leaves \IMAGELIST as the open directory. Reading stops at the first index that fails or yields
  // an empty name, so a list without that directory comes back empty.
  if (jRegsOpenDirectory(store, "\\IMAGELIST") != 1) return names;
  for (int i = 0;; ++i) {
    char name[REGS_VALUE_BUFFER] = "";
    if (jRegsGetDirectoryNameByIndex(store, name, i) != 1 || !name[0]) break;
    names.push_back(name);
  }
  return names;
}

// Opens the entry's directory on every call, so keys can be asked for in any order. The value is
// emptied first and stays usable as a string when the entry cannot be opened. The buffer must hold
// REGS_VALUE_BUFFER bytes.
bool EntryKey(HREGS store, const std::string &entry, const char *key, char *value) {
  value[0] = 0;
  std::string dir = "\\IMAGELIST\\" + entry;
  return jRegsOpenDirectory(store, dir.c_str()) == 1 && jRegsGetKey(store, key, value) == 1;
}

}  // namespace

// With a null list it only counts the entries, up to NEST_JOB_CAPACITY. Otherwise it fills the
// items and returns their number; list->count is not written here, so the caller has to take the
// return value. Working copies go beside the list file, numbered by entry.
extern "C" int ImageListImport(NestJobList *list, const char *listPath, HWND owner) {
  if (!listPath) return 0;
  return NoThrow(0, [&] {
    ScopedStore store(jRegsOpen(listPath));
    if (!store) return 0;
    std::vector<std::string> entries = ImageListEntries(store.get());
    int n = (int)entries.size();
    if (n > NEST_JOB_CAPACITY) n = NEST_JOB_CAPACITY;
    if (!list) return n;
    if (!list->items) return 0;
    ProgressHolder progress(owner);
    progress.Set(0, "取込開始...");
    std::string folder = FolderOf(listPath);
    for (int i = 0; i < n; ++i) {
      NestJob *job = &list->items[i];
      NestJobReset(i, list->items, i + 1);
      job->imagePath[0] = 0;
      char value[REGS_VALUE_BUFFER];
      if (EntryKey(store.get(), entries[(size_t)i], "FILE", value)) {
        CopyTextField(job->sourcePath, MAX_PATH, value);
        char ready[REGS_VALUE_BUFFER];
        EntryKey(store.get(), entries[(size_t)i], "THUMBNAIL", ready);
        if (FileExists(job->sourcePath))
          TakeSource(list->items, i, folder.c_str(), i, FileExists(ready) ? ready : NULL);
        else
          TakeDummy(list->items, i);
        char rx[REGS_VALUE_BUFFER], ry[REGS_VALUE_BUFFER];
        if (EntryKey(store.get(), entries[(size_t)i], "REALX", rx) &&
            EntryKey(store.get(), entries[(size_t)i], "REALY", ry)) {
          // The sizes in the list override what the probe measured, and they are taken only when
          // both are there. This has to come after TakeSource, which writes the same fields.
          job->naturalWidth = (float)atof(rx);
          job->naturalHeight = (float)atof(ry);
        }
        if (EntryKey(store.get(), entries[(size_t)i], "CS", value)) job->colourMode = atoi(value);
      } else {
        // An entry without a file still holds its place: on the dummy.
        TakeDummy(list->items, i);
      }
      BoxFromNatural(job);
      char text[64];
      // The division is reached only inside the loop, so n is at least 1. Three entries show 33,
      // 66 and 100.
      snprintf(text, sizeof text, "取込中... [%d %%]", (i + 1) * 100 / n);
      progress.Set((i + 1) * 100 / n, text);
    }
    progress.Set(100, "取込完了 [100 %]");
    return n;
  });
}

// Fills slots of MAX_PATH bytes each with the sources that do not exist, and closes them with an
// END OF LIST slot. The result leaves that marker out. Bad arguments give -1, and a store that
// cannot be opened gives 0 with the marker alone.
extern "C" int MissingImageList(char *slots, int capacity, const char *listPath) {
  if (!slots || !listPath || capacity < 1) return -1;
  return NoThrow(-1, [&] {
    ScopedStore store(jRegsOpen(listPath));
    int n = 0;
    if (store) {
      std::vector<std::string> entries = ImageListEntries(store.get());
      for (const std::string &entry : entries) {
        char value[REGS_VALUE_BUFFER];
        // One slot is held back for the end marker, so a capacity of 3 takes at most two names.
        if (n + 1 >= capacity) break;
        if (EntryKey(store.get(), entry, "FILE", value) && !FileExists(value))
          CopyTextField(slots + (size_t)n++ * MAX_PATH, MAX_PATH, value);
      }
    }
    CopyTextField(slots + (size_t)n * MAX_PATH, MAX_PATH, "END OF LIST");
    return n;
  });
}

// ---------------------------------------------------------------------
// Layout files

extern "C" void NestSetMissingFilesDialog(NestMissingFilesDialog dialog) { gMissingFilesDialog = dialog; }

// Does nothing until a dialog has been set through NestSetMissingFilesDialog. The slots must end
// with the END OF LIST marker, as nothing else passes their number.
extern "C" void NestShowMissingFiles(HWND owner, char *slots) {
  if (gMissingFilesDialog && slots) gMissingFilesDialog(owner, slots);
}

extern "C" int MafProjectOpen(NestJobList *list, const char *layoutPath, HWND canvas, float *paper, HWND owner) {
  return MafProjectOpenKeeping(list, layoutPath, canvas, paper, owner, NULL);
}

// Returns 1 when the layout was read through, and 0 on failure or when the user stopped it. After
// a stop the jobs read so far stay in the list and count covers them. The ring is only passed on
// to NestFreeWorkNumber, and may be NULL as MafProjectOpen shows.
extern "C" int MafProjectOpenKeeping(NestJobList *list, const char *layoutPath, HWND canvas, float *paper, HWND owner,
                                     const NestUndoRing *ring) {
  if (!list || !list->items || !layoutPath || !paper) return 0;
  // Emptied before the store is opened, so a layout that cannot be read leaves no old jobs
  // counted.
  list->count = 0;
  return NoThrow(0, [&] {
    ProgressHolder progress(owner);
    progress.Set(0, "取込開始...");
    ScopedStore store(jRegsOpen(layoutPath));
    if (!store) return 0;
    std::string layoutFolder = FolderOf(layoutPath);
    char work[MAX_PATH];
    NestWorkFolder(work, sizeof work);
    double sheet[4];
    int running = 1;
    std::vector<std::string> missing;
    int32_t total = 0;
    if (MafReadPaper(store.get(), sheet) == LAYOUT_OK &&
        LayoutListElements(store.get(), MAF_DIRECTORY, NULL, 0, &total) == LAYOUT_OK) {
      // The y axis is turned over, which also swaps the two y values to keep the smaller first. A
      // sheet of 0, -297, 210, 0 becomes paper 0, 0, 210, 297.
      paper[0] = (float)sheet[0];
      paper[1] = (float)-sheet[3];
      paper[2] = (float)sheet[2];
      paper[3] = (float)-sheet[1];
      int n = total < NEST_JOB_CAPACITY ? (int)total : NEST_JOB_CAPACITY;
      // The first listing call only asked for the total; this buffer then takes one slot per name.
      // At least one slot is allocated, so the pointer is valid for an empty layout.
      std::vector<char> names((size_t)(total > 0 ? total : 1) * REGS_NAME_SLOT);
      LayoutListElements(store.get(), MAF_DIRECTORY, names.data(), total, &total);
      NestJobReset(0, list->items, NEST_JOB_CAPACITY);
      float corners[6] = {0, 0, 0, 0, 0, 0};
      for (int i = 0; i < n; ++i) {
        char text[64];
        snprintf(text, sizeof text, "取込中... [%d / %d]", i + 1, n);
        progress.Set((int)((double)(i + 1) / n * 100), text);
        // Polls ten times at 50 ms before each job, half a second in all, so a stop is noticed
        // before the next file is touched.
        for (int t = 0; t < 10 && running; ++t) {
          Sleep(50);
          running = progress.Running();
        }
        if (!running) break;
        NestJob *job = &list->items[i];
        NestJobReset(i, list->items, i + 1);
        job->imagePath[0] = 0;
        MafPlacement p;
        memset(&p, 0, sizeof p);
        int read = MafReadPlacement(store.get(), &names[(size_t)i * REGS_NAME_SLOT], &p);
        char path[MAX_PATH] = "";
        if ((read == LAYOUT_OK || read == LAYOUT_UNSAFE_NAME) && (p.keys & MAF_KEY_FILE)) {
          if (LayoutImagePath(p.file, layoutFolder.c_str(), path) != LAYOUT_OK) CopyTextField(path, MAX_PATH, p.file);
        }
        CopyTextField(job->sourcePath, MAX_PATH, path);
        if (!FileExists(path)) {
          missing.push_back(path);
          TakeDummy(list->items, i);
        } else {
          // A file placed several times is copied and probed once, and its later jobs share the
          // working copy and thumbnail. Jobs on the dummy are not taken as the earlier one, since
          // their paths do not lead to a copy of this source.
          int earlier = -1;
          for (int e = 0; e < i && earlier < 0; ++e)
            if (list->items[e].found && !_stricmp(list->items[e].sourcePath, path)) earlier = e;
          if (earlier >= 0) {
            const NestJob &e = list->items[earlier];
            memcpy(job->imagePath, e.imagePath, MAX_PATH);
            memcpy(job->thumbnailPath, e.thumbnailPath, MAX_PATH);
            job->naturalWidth = e.naturalWidth;
            job->naturalHeight = e.naturalHeight;
            job->found = 1;
          } else {
            // Distinct files take the free numbers in the order first seen.
            TakeSource(list->items, i, work, NestFreeWorkNumber(list, ring), NULL);
          }
        }
        if (p.keys & MAF_KEY_LT) corners[0] = p.lt[0], corners[1] = p.lt[1];
        if (p.keys & MAF_KEY_RT) corners[2] = p.rt[0], corners[3] = p.rt[1];
        if (p.keys & MAF_KEY_LB) corners[4] = p.lb[0], corners[5] = p.lb[1];
        NestJobSetFromCorners(job, corners, i);
        if (p.keys & MAF_KEY_PAGE) job->page = p.page;
        if ((p.keys & MAF_KEY_CS) && p.cs >= 0) job->colourMode = p.cs;
        // The order in the file becomes both the index and the stacking order, so z-orders run
        // from 0 without gaps.
        job->index = i;
        job->zOrder = i;
        job->selected = 0;
        // Raised job by job, so the list passed to NestFreeWorkNumber counts exactly the finished
        // jobs, and a stop leaves only complete ones.
        list->count = i + 1;
      }
    }
    if (!missing.empty()) {
      // One slot more than there are missing files, for the end marker. The dialog is shown once
      // after the loop, not once per file.
      std::vector<char> slots((missing.size() + 1) * MAX_PATH, 0);
      for (size_t m = 0; m < missing.size(); ++m) CopyTextField(&slots[m * MAX_PATH], MAX_PATH, missing[m].c_str());
      CopyTextField(&slots[missing.size() * MAX_PATH], MAX_PATH, "END OF LIST");
      NestShowMissingFiles(owner, slots.data());
    }
    if (canvas) GuideLinesLoad(canvas, layoutPath);
    char text[64];
    snprintf(text, sizeof text, "取込完了 [%d / %d]", (int)list->count, (int)list->count);
    progress.Set(100, text);
    return running;
  });
}
