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
  LayoutSource layout;
  JobLoadFailure opened = OpenLayoutSource(path, ".maf", MAF_DIRECTORY, &layout);
  if (opened != JOB_LOAD_OK) return Fail(opened);
  HREGS store = layout.store.get();
  double paper[4];
  int fault = MafReadPaper(store, paper);
  if (fault != LAYOUT_OK) return Fail(FailureOfLayout(fault));

  // The key goes from the job copy whether or not its file is used.
  char value[REGS_VALUE_BUFFER], thumbnail[MAX_PATH] = "";
  jRegsOpenDirectory(store, "\\" MAF_DIRECTORY);
  if (jRegsGetKey(store, "THUMBNAIL", value)) {
    if (!UsableThumbnail(value, layout.folder, thumbnail)) thumbnail[0] = '\0';
    jRegsDeleteKey(store, "THUMBNAIL");
  }

  LayoutElementArray elements(layout.count);
  SourceImageCache images(layout.count, layout.name.c_str());
  {
    ThumbnailRipSettings keep(job);
    ScreenContexts contexts(2);
    if (!contexts.ok()) return Fail(JOB_LOAD_NOT_RENDERED);
    for (int32_t i = 0; i < layout.count; ++i) {
      const char *name = layout.ElementName(i);
      MafPlacement placement;
      fault = MafReadPlacement(store, name, &placement);
      if (fault != LAYOUT_OK) return Fail(FailureOfLayout(fault));
      if (!(placement.keys & MAF_KEY_FILE)) continue;
      char image[MAX_PATH];
      fault = LayoutImagePath(placement.file, layout.folder, image);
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
      if (!jRegsOpenDirectory(store, directory.c_str()) || !jRegsSetKey(store, "FILE", reference.c_str()))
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
    JobLoadFailure finished = FinishLayoutJob(job, layout, images, paper);
    if (finished != JOB_LOAD_OK) return Fail(finished);
  }
  CloseLayoutSource(&layout, move);
  return 1;
}

}  // namespace

extern "C" int JobLoadMultiAlignment(const char *path, JobRecord *job, int move) {
  if (!job || !path) return Fail(JOB_LOAD_BAD_ARGUMENT);
  return GuardLoad([&] { return LoadMultiAlignment(path, job, move); });
}
