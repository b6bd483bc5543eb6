// What the shuffle-print and multi-alignment imports share: their element
// array and image cache, the sheet thumbnail drawn from the elements, the
// images copied into the job folder and the job copy of the layout.
//
// The images of a layout come from anywhere; in the job folder each one
// gets a file name of its own (the first keeps its name, a later image of
// the same name from another folder becomes "name_2.ext", ...), and the
// job copy names each by that name, so no image replaces another.
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "source_loaders_internal.h"
#include "store_values.h"
#include "text_field.h"

namespace {

// Mapped coordinates are kept within what the system draws.
const double kPixelLimit = 67108864.0;

int MapCoordinate(double value) {
  double v = trunc(value);
  // Both tests are written negated so that a NaN, which fails every comparison, ends here as
  // -67108864 and never reaches the cast to int, where it would be undefined.
  if (!(v > -kPixelLimit)) return (int)-kPixelLimit;
  if (!(v < kPixelLimit)) return (int)kPixelLimit;
  return (int)v;
}

// A sheet point in thumbnail pixels.
struct SheetMap {
  double x0, y1, scale;
  // Sheet y grows upward and pixel y downward, so y is measured from the top edge y1. With y1 =
  // 500 and scale 2, a point at y = 450 lands on row (500 - 450) * 2 = 100.
  POINT operator()(const FloatPoint &p) const {
    POINT q = {MapCoordinate((p.x - x0) * scale), MapCoordinate((y1 - p.y) * scale)};
    return q;
  }
};

// The rectangle spanned by an element's mapped corners.
RECT SpannedRect(const SheetMap &map, const LayoutElement &e) {
  // Starts inside out so that the first corner sets all four sides. The corners may come in any
  // order, and a rotated element yields its upright bounding box.
  RECT r = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (const FloatPoint &corner : e.corners) {
    POINT p = map(corner);
    if (p.x < r.left) r.left = p.x;
    if (p.x > r.right) r.right = p.x;
    if (p.y < r.top) r.top = p.y;
    if (p.y > r.bottom) r.bottom = p.y;
  }
  return r;
}

// The name of the file before its extension, and the extension with its dot.
void SplitExtension(const std::string &name, std::string *stem, std::string *extension) {
  const char *dot = NULL;
  for (const char *p = name.c_str(); *p; p = CharNextA(p))
    if (*p == '.') dot = p;
  // A leading dot starts no extension: ".tif" is all stem, while "a.b.tif" splits into "a.b" and
  // ".tif".
  size_t cut = dot && dot != name.c_str() ? (size_t)(dot - name.c_str()) : name.size();
  *stem = name.substr(0, cut);
  *extension = name.substr(cut);
}

}  // namespace

bool LayoutElementArray::Append(const LayoutElement &element) {
  if (count() >= capacity_) return false;
  elements_.push_back(element);
  return true;
}

// The capacity must not be negative, and the reserve made here keeps the later push_back calls in
// Add from reallocating.
SourceImageCache::SourceImageCache(int32_t capacity, const char *layoutFileName) : capacity_(capacity) {
  images_.reserve((size_t)capacity);
  // The job copy of the layout and the job folder's own folders.
  reserved_ = {layoutFileName, "sys", "temp", "prerip"};
}

SourceImageCache::~SourceImageCache() {
  for (SourceImage &image : images_)
    if (image.bitmap) DeleteObject(image.bitmap);
}

// Compares the paths as text without case, so two spellings of one file count as two images. The
// index returned is the kind that LayoutElement::image holds.
int32_t SourceImageCache::Find(const char *path) const {
  for (size_t i = 0; i < images_.size(); ++i)
    if (_stricmp(images_[i].path, path) == 0) return (int32_t)i;
  return -1;
}

// Case is ignored because Windows takes names that differ only in case as the same file.
bool SourceImageCache::NameTaken(const std::string &name) const {
  for (const std::string &r : reserved_)
    if (_stricmp(r.c_str(), name.c_str()) == 0) return true;
  for (const SourceImage &image : images_)
    if (_stricmp(image.jobName, name.c_str()) == 0) return true;
  return false;
}

// Takes over the bitmap whatever the outcome: owned deletes it on each early return. The path is
// not looked up here, so a caller that wants one entry per file calls Find first.
int32_t SourceImageCache::Add(const char *path, const SourceInfo &info, HBITMAP bitmap) {
  ScopedGdi<HBITMAP> owned(bitmap);
  if (!path || !path[0] || count() >= capacity_) return -1;
  SourceImage image;
  memset(&image, 0, sizeof image);
  if (!CopyTextField(image.path, sizeof image.path, path)) return -1;
  std::string name = FileNameOf(path), stem, extension;
  SplitExtension(name, &stem, &extension);
  // Each try starts from the original stem, giving "a.jpg", "a_2.jpg", "a_3.jpg" and not
  // "a_2_3.jpg".
  for (int n = 2; NameTaken(name); ++n) {
    // Four reserved names and at most capacity_ - 1 images can block capacity_ + 3 candidates, so
    // a free name turns up before this bound. With capacity 10 that is 13 blocked names against a
    // limit of 18.
    if (n > capacity_ + 8) return -1;
    name = stem + "_" + std::to_string(n) + extension;
  }
  if (!CopyTextField(image.jobName, sizeof image.jobName, name.c_str())) return -1;
  image.info = info;
  // Released only after the last check that can fail; from here the cache's destructor deletes the
  // bitmap.
  image.bitmap = owned.release();
  images_.push_back(image);
  return count() - 1;
}

// The sheet is {x0, y0, x1, y1}. Elements are painted in array order, later ones over earlier
// ones, and an image without a usable bitmap is skipped without failing the thumbnail.
bool DrawLayoutThumbnail(JobRecord *job, const double *sheet, uint32_t background, const LayoutElementArray &elements,
                         const SourceImageCache &images, HDC canvasDc, HDC imageDc) {
  double width = sheet[2] - sheet[0], height = sheet[3] - sheet[1];
  double scale = FitScale(width, height, 1000, 1000);
  int32_t w = ScaledSide(width, scale, 1000), h = ScaledSide(height, scale, 1000);
  uint8_t *bits = NULL;
  ScopedGdi<HBITMAP> dib(CreateDib24(canvasDc, w, h, &bits));
  if (!dib) return false;
  {
    // The inner block ends the selection before the bitmap is passed on and deleted; GDI does not
    // delete a bitmap that is still selected into a context.
    ScopedSelect canvas(canvasDc, dib.get());
    RECT all = {0, 0, w, h};
    // The top byte of a COLORREF can turn it into a palette reference, so only the three colour
    // bytes are kept.
    ScopedGdi<HBRUSH> fill(CreateSolidBrush(background & 0xFFFFFF));
    FillRect(canvasDc, &all, fill.get());
    int oldMode = SetStretchBltMode(canvasDc, HALFTONE);
    // GDI requires the brush origin to be set again after HALFTONE is chosen, or brushes may be
    // misaligned.
    SetBrushOrgEx(canvasDc, 0, 0, NULL);
    SheetMap map = {sheet[0], sheet[3], scale};
    for (int32_t i = 0; i < elements.count(); ++i) {
      const LayoutElement &e = elements.at(i);
      switch (e.kind) {
        case kElementImage: {
          HBITMAP bitmap = e.image >= 0 && e.image < images.count() ? images.at(e.image).bitmap : NULL;
          BITMAP bm;
          if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) break;
          ScopedSelect source(imageDc, bitmap);
          // PlgBlt wants the targets of the source's upper left, upper right and lower left
          // corners in this order and derives the fourth, which is how rotated and skewed images
          // are drawn.
          POINT corners[3] = {map(e.corners[0]), map(e.corners[1]), map(e.corners[2])};
          PlgBlt(canvasDc, corners, imageDc, 0, 0, bm.bmWidth, bm.bmHeight, NULL, 0, 0);
          break;
        }
        case kElementRect: {
          RECT r = SpannedRect(map, e);
          ScopedGdi<HBRUSH> brush(CreateSolidBrush(e.colour & 0xFFFFFF));
          FillRect(canvasDc, &r, brush.get());
          break;
        }
        case kElementMask: {
          RECT r = SpannedRect(map, e);
          ScopedGdi<HRGN> region(CreateRectRgn(r.left, r.top, r.right, r.bottom));
          // The clip stays in force for the following elements until a rewind, and a second mask
          // replaces the first instead of narrowing it. GDI copies the region, so it may be
          // deleted right away.
          SelectClipRgn(canvasDc, region.get());
          break;
        }
        case kElementRewind:
          SelectClipRgn(canvasDc, NULL);
          break;
        default:
          break;
      }
    }
    // The last mask may have had no rewind, and the clip would otherwise stay on the caller's
    // context.
    SelectClipRgn(canvasDc, NULL);
    SetStretchBltMode(canvasDc, oldMode);
    // GDI batches its calls; the flush makes sure the pixels are in the DIB before they are read.
    GdiFlush();
  }
  return WriteThumbnailFile(job, dib.get());
}

namespace {

// Stops at the first failure and leaves the files copied so far. A layout without images gives
// JOB_LOAD_NO_ELEMENTS even if it has other elements.
JobLoadFailure CopyLayoutImages(JobRecord *job, const SourceImageCache &images) {
  for (int32_t i = 0; i < images.count(); ++i) {
    const SourceImage &image = images.at(i);
    char target[MAX_PATH];
    if (!JobFolderFilePath(job, image.jobName, target)) return JOB_LOAD_UNSAFE_NAME;
    if (!CopyFileA(image.path, target, FALSE)) {
      return GetFileAttributesA(image.path) == INVALID_FILE_ATTRIBUTES ? JOB_LOAD_IMAGE_MISSING
                                                                      : JOB_LOAD_NOT_BROUGHT_IN;
    }
    // CopyFileA carries the attributes over, so a read-only original would leave a copy that
    // cannot be overwritten or deleted.
    SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
  }
  return images.count() > 0 ? JOB_LOAD_OK : JOB_LOAD_NO_ELEMENTS;
}

bool SaveLayoutCopy(JobRecord *job, HREGS store, const char *name) {
  char target[MAX_PATH];
  // The name has to be set first because the target path is built from job->sourceFile.
  if (!JobSetSourceFile(job, name) || !JobFolderFilePath(job, job->sourceFile, target)) return false;
  ScopedStore copy(jRegsOpen(target));
  if (!copy || !jRegsClear(copy.get()) || !jRegsOpenDirectory(store, "\\")) return false;
  return jRegsCopyRegs(copy.get(), store) && jRegsFlush(copy.get());
}

// Sets the colour space only when the images agree: modes 0, 0, 0 give 3 == count, while 0, 1, 0
// gives 1 and leaves the job's value. Any other mode adds nothing and so prevents agreement.
void ApplyColourVote(JobRecord *job, const SourceImageCache &images) {
  int32_t vote = 0, count = images.count();
  for (int32_t i = 0; i < count; ++i) {
    int32_t mode = SourceInfoColorMode(&images.at(i).info);
    vote += mode == 0 ? 1 : mode == 1 ? -1 : 0;
  }
  if (count > 0 && vote == count) job->rip.colorSpace = 0;
  if (count > 0 && vote == -count) job->rip.colorSpace = 1;
}

}  // namespace

JobLoadFailure OpenLayoutSource(const char *path, const char *extension, const char *top, LayoutSource *layout) {
  if (!LayoutPathParts(path, extension, layout->path, layout->folder, &layout->name)) return JOB_LOAD_NOT_A_LAYOUT;
  layout->store.reset(jRegsOpen(layout->path));
  if (!layout->store) return JOB_LOAD_NOT_A_LAYOUT;
  // The first call only counts, the second fills the slots allocated for that count.
  int fault = LayoutListElements(layout->store.get(), top, NULL, 0, &layout->count);
  if (fault != LAYOUT_OK) return FailureOfLayout(fault);
  layout->names.assign((size_t)layout->count * REGS_NAME_SLOT, '\0');
  fault = LayoutListElements(layout->store.get(), top, layout->names.data(), layout->count, &layout->count);
  return FailureOfLayout(fault);
}

void CloseLayoutSource(LayoutSource *layout, int move) {
  // The store is closed before the delete, since an open file would normally refuse it.
  // FinishLayoutJob reads this store and has to run earlier.
  layout->store.reset();
  if (move) DeleteFileA(layout->path);
}

JobLoadFailure FinishLayoutJob(JobRecord *job, const LayoutSource &layout, const SourceImageCache &images,
                               const double *sheet) {
  JobLoadFailure copied = CopyLayoutImages(job, images);
  if (copied != JOB_LOAD_OK) return copied;
  if (!SaveLayoutCopy(job, layout.store.get(), layout.name.c_str())) return JOB_LOAD_COPY_NOT_WRITTEN;
  char copy[MAX_PATH];
  job->fileSize = JobSourcePath(job, copy) ? jFilesGetFileSize(copy) : 0;
  job->realWidth = (float)(sheet[2] - sheet[0]);
  job->realHeight = (float)(sheet[3] - sheet[1]);
  job->dpiX = job->dpiY = 0;
  ApplyColourVote(job, images);
  return JOB_LOAD_OK;
}
