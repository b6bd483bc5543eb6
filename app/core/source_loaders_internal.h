// What the source loaders and the two layout loaders share: the failure of
// the calling thread, the job's RIP settings while thumbnails are drawn,
// the thumbnail file, paths inside the job folder, and the working records
// of a layout import (its elements and its distinct images).
#ifndef SOURCE_LOADERS_INTERNAL_H
#define SOURCE_LOADERS_INTERNAL_H

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "job_folder.h"
#include "job_record.h"
#include "layout_files.h"
#include "no_throw.h"
#include "scoped_handle.h"
#include "source_loaders.h"
#include "store_values.h"

// Sets the calling thread's failure and returns 0, for "return Fail(...)".
int Fail(JobLoadFailure failure);
void ClearLoadFailure();
JobLoadFailure FailureOfLayout(int layoutFault);

// A loader's body behind the export guard: the failure cleared first, an
// exception (out of memory) reported as JOB_LOAD_OUT_OF_MEMORY.
template <class F>
int GuardLoad(F body) {
  int result = NoThrowAt(__func__, -1, [&] {
    ClearLoadFailure();
    return body();
  });
  return result < 0 ? Fail(JOB_LOAD_OUT_OF_MEMORY) : result;
}

// The job's RIP settings for drawing thumbnails: DPI_X = DPI_Y = 180 and
// COLORMODE 0 while it lives; the three are put back when it goes, and
// CS_GUESS becomes -1 (the guess has been applied).
class ThumbnailRipSettings {
 public:
  explicit ThumbnailRipSettings(JobRecord *job);
  ~ThumbnailRipSettings();
  ThumbnailRipSettings(const ThumbnailRipSettings &) = delete;
  ThumbnailRipSettings &operator=(const ThumbnailRipSettings &) = delete;

 private:
  JobRecord *job_;
  int32_t dpiX_, dpiY_, colorMode_;
};

// CS_GUESS 1: the loader takes the colour mode from the data (COLORMODE 1);
// 2: a file name beginning with "RGB_" or "CMYK_" (any case) sets
// COLORSPACE 0 or 1.
void ApplyColorSpaceGuess(JobRecord *job, const char *fileName);

// The screen's device context and memory contexts compatible with it.
class ScreenContexts {
 public:
  explicit ScreenContexts(int memoryCount);
  ~ScreenContexts();
  ScreenContexts(const ScreenContexts &) = delete;
  ScreenContexts &operator=(const ScreenContexts &) = delete;
  bool ok() const { return screen_ != NULL && memory_[0] != NULL && (count_ < 2 || memory_[1] != NULL); }
  HDC memory(int index) const { return memory_[index]; }

 private:
  HDC screen_;
  HDC memory_[2] = {NULL, NULL};
  int count_;
};

// The drawing (Imbrel) or image (loader host) rendered at most 1000 x 1000;
// NULL when neither takes it or it cannot be drawn.
HBITMAP RenderThumbnailSource(const char *path, SourceInfo *info, HDC dc, HREGS store);

// A 24-bit bottom-up DIB section of width x height on the context, its
// pixels in *bits; NULL on failure.
HBITMAP CreateDib24(HDC dc, int32_t width, int32_t height, uint8_t **bits);

// The scale that fits width x height into the box: the smaller of the two
// ratios (the height ratio on a tie).
double FitScale(double width, double height, int32_t maxWidth, int32_t maxHeight);

// A side scaled and truncated, at most the maximum, at least one pixel.
int32_t ScaledSide(double side, double scale, int32_t maximum);

// A 24-bit DIB section written as the job's sys\thumbnail.bmp.
bool WriteThumbnailFile(JobRecord *job, HBITMAP dib);

// The path ends in the extension (compared without case).
bool HasExtension(const char *path, const char *extension);

// The file name part of a path (after the last "\", "/" or drive colon).
std::string FileNameOf(const char *path);

// <job folder>\<name> into path (MAX_PATH bytes): only for a plain name
// whose full path lies directly inside the job folder.
bool JobFolderFilePath(const JobRecord *job, const char *name, char *path);

// The source brought into the job folder under its own file name (moved or
// copied), its attributes normal; the job's source file and extension set.
bool BringSourceIn(JobRecord *job, const char *path, int move);

// ---------------------------------------------------------------------
// Layout imports

enum LayoutElementKind { kElementNone = -1, kElementImage = 0, kElementRect = 1, kElementMask = 2, kElementRewind = 3 };

struct LayoutElement {
  int32_t kind = kElementNone;
  int32_t image = -1;          // index into the SourceImageCache
  uint32_t colour = 0xFFFFFF;  // red in the low byte
  FloatPoint corners[4];       // left-top, right-top, left-bottom, right-bottom
};

// The kind a shuffle print NAME gives: kElementRect, kElementMask,
// kElementRewind for the three kind words (exact case), kElementImage for
// a name not beginning with "(", kElementNone for any other "(" word.
int32_t ShfElementKind(const char *name);

// A COLOR value "r,g,b", each taken modulo 256, red in the low byte; false
// for fewer than three numbers.
bool ShfReadColour(const char *text, uint32_t *colour);

// A fixed-capacity array of placed elements: appending fails when full.
class LayoutElementArray {
 public:
  explicit LayoutElementArray(int32_t capacity) : capacity_(capacity) { elements_.reserve((size_t)capacity); }
  bool Append(const LayoutElement &element);
  int32_t count() const { return (int32_t)elements_.size(); }
  const LayoutElement &at(int32_t index) const { return elements_[(size_t)index]; }

 private:
  int32_t capacity_;
  std::vector<LayoutElement> elements_;
};

struct SourceImage {
  char path[MAX_PATH];
  char jobName[MAX_PATH];   // its file name in the job folder, unique there
  SourceInfo info;
  HBITMAP bitmap;           // NULL when the layout brought its own thumbnail
};

// The distinct images of a layout, each loaded once, in the order first
// used; each gets a file name of its own in the job folder, so that two
// images of the same name from different folders stay apart.
class SourceImageCache {
 public:
  SourceImageCache(int32_t capacity, const char *layoutFileName);
  ~SourceImageCache();
  SourceImageCache(const SourceImageCache &) = delete;
  SourceImageCache &operator=(const SourceImageCache &) = delete;

  // The index of the path (compared without case), or -1.
  int32_t Find(const char *path) const;
  // Takes the bitmap; the new index, or -1 when full or refused.
  int32_t Add(const char *path, const SourceInfo &info, HBITMAP bitmap);
  int32_t count() const { return (int32_t)images_.size(); }
  const SourceImage &at(int32_t index) const { return images_[(size_t)index]; }

 private:
  bool NameTaken(const std::string &name) const;
  int32_t capacity_;
  std::vector<SourceImage> images_;
  std::vector<std::string> reserved_;
};

// The thumbnail of a sheet: W x H = the sheet (x0, y0, x1, y1) scaled to at
// most 1000 x 1000, filled with the background, the elements drawn in order
// (images as parallelograms, rectangles filled, masks clipping), written as
// sys\thumbnail.bmp.
bool DrawLayoutThumbnail(JobRecord *job, const double *sheet, uint32_t background, const LayoutElementArray &elements,
                         const SourceImageCache &images, HDC canvasDc, HDC imageDc);

// A layout file opened for its import: its full path, folder and file
// name, its store and the names of its element directories.
struct LayoutSource {
  char path[MAX_PATH] = "";
  char folder[MAX_PATH] = "";
  std::string name;
  ScopedStore store;
  int32_t count = 0;
  std::vector<char> names;
  const char *ElementName(int32_t index) const { return &names[(size_t)index * REGS_NAME_SLOT]; }
};

// The layout at path opened: the extension (compared without case), the
// kind (the first root directory top) and the element directories checked.
JobLoadFailure OpenLayoutSource(const char *path, const char *extension, const char *top, LayoutSource *layout);

// The store closed and, in move mode, the layout file deleted (its images
// were copied, not moved, and stay where they are).
void CloseLayoutSource(LayoutSource *layout, int move);

// The end of a layout import, once the thumbnail is there: every image
// copied into the job folder under its own name (attributes normal), the
// rewritten layout saved as the job's source (every line from its root,
// under the layout's file name), the job's file size, real size (the
// sheet), resolution 0, and the colour vote of the images: COLORSPACE 0
// when every image is of colour mode 0, 1 when every one is of mode 1.
JobLoadFailure FinishLayoutJob(JobRecord *job, const LayoutSource &layout, const SourceImageCache &images,
                               const double *sheet);

// The layout path made full, its folder and its file name; false when the
// path does not fit or has not the extension (compared without case).
bool LayoutPathParts(const char *path, const char *extension, char *fullPath, char *folder, std::string *name);

#endif
