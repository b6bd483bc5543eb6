// The multi-alignment file (.maf) import: a nested sheet of images, each
// placed, turned or mirrored by its corners (format in layout_files.h).
// The import takes the nesting editor's thumbnail when a sent layout names
// one by its full path, and otherwise draws the sheet from its images; it
// copies the images into the job folder and keeps a copy of the file there
// without THUMBNAIL, whose FILE values are "@" and the image's name in the
// job folder, so the nesting editor opens it as a saved project.
#include <string.h>

#include <string>
#include <vector>

#include "device.h"
#include "imbrel.h"
#include "pixorb.h"
#include "source_loaders_internal.h"
#include "store_values.h"

namespace {

// The editor's thumbnail named by a full path, when it loads as a bitmap
// of at most 1000 x 1000 pixels. A value beginning with "@" belongs to a
// saved project, whose thumbnail the import draws itself.
bool UsableThumbnail(const char *value, const char *folder, char *path) {
  if (value[0] == '@' || LayoutImagePath(value, folder, path) != LAYOUT_OK) return false;
  ScopedGdi<HBITMAP> bitmap(
      (HBITMAP)LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  BITMAP bm;
  return bitmap && GetObjectA(bitmap.get(), sizeof bm, &bm) && bm.bmWidth >= 1 && bm.bmWidth <= 1000 &&
         bm.bmHeight >= 1 && bm.bmHeight <= 1000;
}

int32_t ColorSpaceOfKind(int32_t cs) { return cs == 0 ? IMGCS_RGB : cs == 1 ? IMGCS_CMYK : 0; }

// One distinct image of the layout drawn at most 1000 x 1000: a drawing
// through the image-extension library, an image through the loader host
// with the element's page and, when it has one, its colour kind.
HBITMAP RenderPlacedImage(JobRecord *job, const char *path, const MafPlacement &placement, HDC dc,
                          SourceInfo *info) {
  if (jImbrel_IsPathAvailable(path)) return DrawingRenderBitmap(path, info, dc, 1000, 1000);
  if (!jPixorb_IsPathAvailable(path)) return NULL;
  int32_t kept = job->rip.colorSpace;
  if (placement.cs != -1) job->rip.colorSpace = placement.cs;
  ScopedStore loaderStore(LoaderParamStoreCreate(job, &placement.page));
  job->rip.colorSpace = kept;
  return ImageRenderBitmap(info, loaderStore.get(), dc, path, 1000, 1000);
}

int LoadMultiAlignment(const char *path, JobRecord *job, int move) {
  char layoutPath[MAX_PATH], folder[MAX_PATH];
  std::string layoutName;
  if (!LayoutPathParts(path, ".maf", layoutPath, folder, &layoutName)) return Fail(JOB_LOAD_NOT_A_LAYOUT);
  ScopedStore store(jRegsOpen(layoutPath));
  if (!store) return Fail(JOB_LOAD_NOT_A_LAYOUT);
  int32_t count = 0;
  int fault = LayoutListElements(store.get(), MAF_DIRECTORY, NULL, 0, &count);
  if (fault != LAYOUT_OK) return Fail(FailureOfLayout(fault));
  std::vector<char> names((size_t)count * REGS_NAME_SLOT);
  LayoutListElements(store.get(), MAF_DIRECTORY, names.data(), count, &count);
  double paper[4];
  fault = MafReadPaper(store.get(), paper);
  if (fault != LAYOUT_OK) return Fail(FailureOfLayout(fault));

  // The key goes from the job copy whether or not its file is used.
  char value[REGS_VALUE_BUFFER], thumbnail[MAX_PATH] = "";
  jRegsOpenDirectory(store.get(), "\\" MAF_DIRECTORY);
  if (jRegsGetKey(store.get(), "THUMBNAIL", value)) {
    if (!UsableThumbnail(value, folder, thumbnail)) thumbnail[0] = '\0';
    jRegsDeleteKey(store.get(), "THUMBNAIL");
  }

  LayoutElementArray elements(count);
  SourceImageCache images(count, layoutName.c_str());
  {
    ThumbnailRipSettings keep(job);
    ScreenContexts contexts(2);
    if (!contexts.ok()) return Fail(JOB_LOAD_NOT_RENDERED);
    for (int32_t i = 0; i < count; ++i) {
      const char *name = &names[(size_t)i * REGS_NAME_SLOT];
      MafPlacement placement;
      fault = MafReadPlacement(store.get(), name, &placement);
      if (fault != LAYOUT_OK) return Fail(FailureOfLayout(fault));
      if (!(placement.keys & MAF_KEY_FILE)) continue;
      char image[MAX_PATH];
      fault = LayoutImagePath(placement.file, folder, image);
      if (fault != LAYOUT_OK) return Fail(FailureOfLayout(fault));
      if ((placement.keys & MAF_KEYS_IMPORT) != MAF_KEYS_IMPORT) continue;

      LayoutElement element;
      element.kind = kElementImage;
      element.image = images.Find(image);
      if (element.image < 0) {
        if (!jFilesTestFile(image)) return Fail(JOB_LOAD_IMAGE_MISSING);
        SourceInfo info = {};
        HBITMAP bitmap = NULL;
        if (thumbnail[0]) {
          info.colorSpace = ColorSpaceOfKind(placement.cs);
        } else {
          bitmap = RenderPlacedImage(job, image, placement, contexts.memory(1), &info);
          if (!bitmap) return Fail(JOB_LOAD_NOT_RENDERED);
        }
        element.image = images.Add(image, info, bitmap);
        if (element.image < 0) return Fail(JOB_LOAD_UNSAFE_NAME);
      }
      std::string reference = std::string("@") + images.at(element.image).jobName;
      std::string directory = std::string("\\" MAF_DIRECTORY "\\") + name;
      if (!jRegsOpenDirectory(store.get(), directory.c_str()) || !jRegsSetKey(store.get(), "FILE", reference.c_str()))
        return Fail(JOB_LOAD_BAD_ELEMENT);
      element.corners[0] = {placement.lt[0], placement.lt[1]};
      element.corners[1] = {placement.rt[0], placement.rt[1]};
      element.corners[2] = {placement.lb[0], placement.lb[1]};
      element.corners[3] = {placement.rb[0], placement.rb[1]};
      if (!elements.Append(element)) return Fail(JOB_LOAD_TOO_MANY_ELEMENTS);
    }
    if (images.count() == 0) return Fail(JOB_LOAD_NO_ELEMENTS);

    char jobThumbnail[MAX_PATH];
    bool drawn = thumbnail[0] ? JobThumbnailPath(job, jobThumbnail) && CopyFileA(thumbnail, jobThumbnail, FALSE)
                              : DrawLayoutThumbnail(job, paper, 0xFFFFFF, elements, images, contexts.memory(0),
                                                    contexts.memory(1));
    if (!drawn) return Fail(JOB_LOAD_THUMBNAIL_NOT_WRITTEN);
    JobLoadFailure copied = CopyLayoutImages(job, images);
    if (copied != JOB_LOAD_OK) return Fail(copied);
    ApplyColourVote(job, images);
    if (!SaveLayoutCopy(job, store.get(), layoutPath)) return Fail(JOB_LOAD_COPY_NOT_WRITTEN);
    char copyPath[MAX_PATH];
    job->fileSize = JobSourcePath(job, copyPath) ? jFilesGetFileSize(copyPath) : 0;
    job->realWidth = (float)(paper[2] - paper[0]);
    job->realHeight = (float)(paper[3] - paper[1]);
    job->dpiX = job->dpiY = 0;
  }
  store.reset();
  // The images and the editor's thumbnail were copied: only the layout goes.
  if (move) DeleteFileA(layoutPath);
  return 1;
}

}  // namespace

extern "C" int JobLoadMultiAlignment(const char *path, JobRecord *job, int move) {
  if (!job || !path) return Fail(JOB_LOAD_BAD_ARGUMENT);
  return GuardLoad([&] { return LoadMultiAlignment(path, job, move); });
}
