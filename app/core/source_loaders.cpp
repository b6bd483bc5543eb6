// The import's loaders of single sources: the dispatch over the four kinds,
// drawings and images with their thumbnail file, the loader options store,
// and what every loader shares: the job's RIP settings while a thumbnail is
// drawn, paths inside the job folder and bringing the source in.
#include <stdio.h>
#include <string.h>

#include "imbrel.h"
#include "pixorb.h"
#include "rip_param.h"
#include "source_loaders_internal.h"
#include "store_values.h"
#include "text_field.h"

namespace {

// The last failure of each thread; written and read by that thread only.
thread_local JobLoadFailure tFailure = JOB_LOAD_OK;

}  // namespace

bool HasExtension(const char *path, const char *extension) {
  // The length test comes first so that path + n - m never points before the string. For "a.SHF"
  // and ".shf", n is 5 and m is 4, so the comparison starts at index 1.
  size_t n = strlen(path), m = strlen(extension);
  return n >= m && _stricmp(path + n - m, extension) == 0;
}

int Fail(JobLoadFailure failure) {
  tFailure = failure;
  return 0;
}

void ClearLoadFailure() { tFailure = JOB_LOAD_OK; }

JobLoadFailure FailureOfLayout(int layoutFault) {
  switch (layoutFault) {
    case LAYOUT_OK:
      return JOB_LOAD_OK;
    case LAYOUT_NOT_THIS_KIND:
      return JOB_LOAD_NOT_A_LAYOUT;
    case LAYOUT_NO_ELEMENTS:
      return JOB_LOAD_NO_ELEMENTS;
    case LAYOUT_TOO_MANY_ELEMENTS:
      return JOB_LOAD_TOO_MANY_ELEMENTS;
    case LAYOUT_BAD_ELEMENT_NAME:
      return JOB_LOAD_BAD_ELEMENT_NAME;
    case LAYOUT_BAD_SHEET:
      return JOB_LOAD_BAD_SHEET;
    case LAYOUT_UNSAFE_NAME:
      return JOB_LOAD_UNSAFE_NAME;
    case LAYOUT_BAD_ELEMENT:
      return JOB_LOAD_BAD_ELEMENT;
    // A layout fault without a case of its own is reported as a bad argument.
    default:
      return JOB_LOAD_BAD_ARGUMENT;
  }
}

extern "C" int32_t JobLoadLastFailure(void) { return tFailure; }

// The initialisers save the three settings before the body overwrites them. ApplyColorSpaceGuess
// has to run after this constructor, because COLORMODE 0 set here would undo its COLORMODE 1.
ThumbnailRipSettings::ThumbnailRipSettings(JobRecord *job)
    : job_(job), dpiX_(job->rip.dpiX), dpiY_(job->rip.dpiY), colorMode_(job->rip.colorMode) {
  job->rip.dpiX = job->rip.dpiY = 180;
  job->rip.colorMode = 0;
}

ThumbnailRipSettings::~ThumbnailRipSettings() {
  job_->rip.dpiX = dpiX_;
  job_->rip.dpiY = dpiY_;
  job_->rip.colorMode = colorMode_;
  // This runs on failed imports too, so a second import with the same record applies no guess
  // unless CS_GUESS is set again.
  job_->rip.csGuess = -1;
}

void ApplyColorSpaceGuess(JobRecord *job, const char *fileName) {
  if (job->rip.csGuess == 1) {
    // Lasts only as long as the ThumbnailRipSettings around the call, whose destructor puts the
    // old mode back. The colorSpace set below is not among the saved values and stays with the
    // job.
    job->rip.colorMode = 1;
  } else if (job->rip.csGuess == 2) {
    if (_strnicmp(fileName, "RGB_", 4) == 0) job->rip.colorSpace = 0;
    if (_strnicmp(fileName, "CMYK_", 5) == 0) job->rip.colorSpace = 1;
  }
}

ScreenContexts::ScreenContexts(int memoryCount) : screen_(GetDC(NULL)), count_(memoryCount) {
  // Without a screen context the loop makes nothing, the memory contexts stay NULL and ok() is
  // false. The bound of 2 is the size of memory_.
  for (int i = 0; i < memoryCount && i < 2 && screen_; ++i) memory_[i] = CreateCompatibleDC(screen_);
}

ScreenContexts::~ScreenContexts() {
  for (HDC dc : memory_)
    if (dc) DeleteDC(dc);
  if (screen_) ReleaseDC(NULL, screen_);
}

bool WriteThumbnailFile(JobRecord *job, HBITMAP dib) {
  char path[MAX_PATH];
  DIBSECTION section;
  // GetObjectA fills a whole DIBSECTION only for a DIB section. A device-dependent bitmap gives
  // the smaller BITMAP size and is refused, as its pixels cannot be reached directly.
  if (!dib || !JobThumbnailPath(job, path) || GetObjectA(dib, sizeof section, &section) != sizeof section) return false;
  const BITMAP &bm = section.dsBm;
  if (!bm.bmBits || bm.bmBitsPixel != 24 || bm.bmWidth < 1 || bm.bmHeight < 1) return false;
  uint32_t size = 0;
  uint8_t *pixels = NULL;
  void *image = BmpFileImageCreate(bm.bmWidth, bm.bmHeight, &size, NULL, &pixels);
  if (!image) return false;
  // One copy serves for all rows because both sides pad 24-bit rows to four bytes: a width of 5
  // takes 15 bytes of pixels and 16 of row.
  memcpy(pixels, bm.bmBits, (size_t)bm.bmWidthBytes * bm.bmHeight);
  bool written = FileWriteAll(image, size, path) == 1;
  BmpFileImageFree(image);
  return written;
}

std::string FileNameOf(const char *path) {
  char name[MAX_PATH];
  jFilesSplitPath(path, NULL, name);
  return name;
}

bool JobFolderFilePath(const JobRecord *job, const char *name, char *path) {
  path[0] = '\0';
  if (!job->folder[0] || !IsPlainFileName(name)) return false;
  // wanted has room for folder and name together, so a path that is too long is caught by the size
  // check on full.
  char folder[MAX_PATH], full[MAX_PATH], wanted[MAX_PATH * 2];
  DWORD n = GetFullPathNameA(job->folder, sizeof folder, folder, NULL);
  if (n == 0 || n >= sizeof folder) return false;
  size_t length = strlen(folder);
  // A drive root keeps its backslash, as in "D:\". Left there, the joined path would hold two, the
  // system would reduce them to one, and the comparison below would refuse a good name.
  if (length > 0 && folder[length - 1] == '\\') folder[length - 1] = '\0';
  snprintf(wanted, sizeof wanted, "%s\\%s", folder, name);
  // What the system makes of the name must still be that name, directly in
  // the folder (trailing dots and blanks, device names and the like are not).
  n = GetFullPathNameA(wanted, sizeof full, full, NULL);
  if (n == 0 || n >= sizeof full || _stricmp(full, wanted) != 0) return false;
  return CopyTextField(path, MAX_PATH, full) == 1;
}

bool BringSourceIn(JobRecord *job, const char *path, int move) {
  std::string name = FileNameOf(path);
  char target[MAX_PATH];
  // The target is built from job->sourceFile, so the name must be set in the job first.
  if (!JobSetSourceFile(job, name.c_str()) || !JobFolderFilePath(job, job->sourceFile, target)) return false;
  // A move may cross volumes, where it becomes a copy and a delete, and it fails if the target
  // exists. A copy replaces an existing target.
  BOOL done = move ? MoveFileExA(path, target, MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)
                   : CopyFileA(path, target, FALSE);
  if (!done) return false;
  // Attributes travel with the file; a read-only source would otherwise leave a job file that
  // cannot be overwritten or deleted.
  SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
  return true;
}

bool LayoutPathParts(const char *path, const char *extension, char *fullPath, char *folder, std::string *name) {
  if (!HasExtension(path, extension)) return false;
  DWORD n = GetFullPathNameA(path, MAX_PATH, fullPath, NULL);
  // When the buffer is too small, the call returns the size it needs, which is why n >= MAX_PATH
  // means failure.
  if (n == 0 || n >= MAX_PATH) return false;
  char fileName[MAX_PATH];
  jFilesSplitPath(fullPath, folder, fileName);
  *name = fileName;
  return IsPlainFileName(fileName) == 1;
}

// The caller closes the store. Create it after ThumbnailRipSettings and ApplyColorSpaceGuess,
// since it is written from job->rip as it stands at the call.
extern "C" HREGS LoaderParamStoreCreate(const JobRecord *job, const int32_t *page) {
  if (!job) return NULL;
  HREGS store = jRegsOpen("@tmp");
  if (!store) return NULL;
  for (const char *section : {"\\PIXORB_EPS", "\\PIXORB_DOC"})
    if (jRegsOpenDirectory(store, section)) RipParamWrite(store, &job->rip, page);
  // Leaves the store at its root instead of in the last section written.
  jRegsOpenDirectory(store, "\\");
  return store;
}

extern "C" int JobLoadDrawing(JobRecord *job, const char *path, int move) {
  if (!job || !path) return Fail(JOB_LOAD_BAD_ARGUMENT);
  return GuardLoad([&] {
    {
      // The inner block ends before BringSourceIn, so bitmap and contexts are released before the
      // source is moved.
      ScreenContexts contexts(1);
      if (!contexts.ok()) return Fail(JOB_LOAD_NOT_RENDERED);
      SourceInfo info = {};
      ScopedGdi<HBITMAP> dib(DrawingRenderBitmap(path, &info, contexts.memory(0), 1000, 1000));
      if (!dib) return Fail(JOB_LOAD_NOT_RENDERED);
      job->fileSize = info.fileSize;
      job->realWidth = info.realWidth;
      job->realHeight = info.realHeight;
      job->colorSpace = info.colorSpace;
      // A drawing has a real size but no pixel resolution.
      job->dpiX = job->dpiY = 0;
      if (!WriteThumbnailFile(job, dib.get())) return Fail(JOB_LOAD_THUMBNAIL_NOT_WRITTEN);
    }
    if (!BringSourceIn(job, path, move)) return Fail(JOB_LOAD_NOT_BROUGHT_IN);
    return 1;
  });
}

extern "C" int JobLoadImage(JobRecord *job, const char *path, int move) {
  if (!job || !path) return Fail(JOB_LOAD_BAD_ARGUMENT);
  return GuardLoad([&] {
    SourceInfo info = {};
    bool rendered = false, written = false;
    {
      ThumbnailRipSettings keep(job);
      ApplyColorSpaceGuess(job, FileNameOf(path).c_str());
      // A NULL store is no failure: the renderer then skips the setup and draws with the loader's
      // defaults.
      ScopedStore store(LoaderParamStoreCreate(job, NULL));
      ScreenContexts contexts(1);
      ScopedGdi<HBITMAP> dib(contexts.ok() ? ImageRenderBitmap(&info, store.get(), contexts.memory(0), path, 1000, 1000)
                                           : NULL);
      if (dib) {
        rendered = true;
        job->fileSize = info.fileSize;
        job->pixelsX = info.pixelsX;
        job->pixelsY = info.pixelsY;
        job->colorSpace = info.colorSpace;
        // A resolution outside 2 to 5000 is ignored and the job keeps the value it had, which the
        // size below then uses.
        if (info.dpiX >= 2 && info.dpiX <= 5000) job->dpiX = (float)info.dpiX;
        if (info.dpiY >= 2 && info.dpiY <= 5000) job->dpiY = (float)info.dpiY;
        // Pixels to millimetres: 1800 pixels at 300 dpi give 1800 * 25.4 / 300 = 152.4.
        if (job->dpiX > 0) job->realWidth = (float)(job->pixelsX * 25.4 / job->dpiX);
        if (job->dpiY > 0) job->realHeight = (float)(job->pixelsY * 25.4 / job->dpiY);
        written = WriteThumbnailFile(job, dib.get());
      }
    }
    // rendered tells a source that could not be drawn from a thumbnail that could not be saved.
    if (!written) return Fail(rendered ? JOB_LOAD_THUMBNAIL_NOT_WRITTEN : JOB_LOAD_NOT_RENDERED);
    if (!BringSourceIn(job, path, move)) return Fail(JOB_LOAD_NOT_BROUGHT_IN);
    if (JobNeedsInterpreter(job)) {
      // The interpreter decides the colour space when it rasterises.
      job->colorSpace = 0;
      int32_t mode = SourceInfoColorMode(&info);
      // Replaces a colour space guessed from the file name. Mode -1, an unknown colour space,
      // leaves the setting alone.
      if (mode == 0 || mode == 1) job->rip.colorSpace = mode;
    }
    return 1;
  });
}

extern "C" int JobLoadSource(JobRecord *job, const char *path, int move) {
  if (!job || !path) return Fail(JOB_LOAD_BAD_ARGUMENT);
  if (!jFilesTestFile(path)) return Fail(JOB_LOAD_NO_SOURCE);
  int loaded;
  // The two libraries are asked before the extensions are compared, so a path that either accepts
  // never reaches the layout loaders.
  if (jImbrel_IsPathAvailable(path)) {
    loaded = JobLoadDrawing(job, path, move);
  } else if (jPixorb_IsPathAvailable(path)) {
    loaded = JobLoadImage(job, path, move);
  } else if (HasExtension(path, ".shf")) {
    loaded = JobLoadShufflePrint(job, path, move);
  } else if (HasExtension(path, ".maf")) {
    loaded = JobLoadMultiAlignment(path, job, move);
  } else {
    return Fail(JOB_LOAD_UNKNOWN_KIND);
  }
  // The loader has already recorded its reason; calling Fail here would overwrite it.
  if (!loaded) return 0;
  // Reads back the thumbnail the loader has just written. If this fails, the source is already in
  // the job folder, and in move mode gone from its old place.
  if (!JobLoadThumbnail(job)) return Fail(JOB_LOAD_THUMBNAIL_NOT_LOADED);
  return 1;
}
