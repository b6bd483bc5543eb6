// The shuffle print file (.shf): one sheet of images placed in rectangles,
// filled rectangles and clip masks, drawn in file order over a background
// colour. Its import checks the file, draws the sheet's thumbnail, copies
// the images into the job folder and keeps a copy of the file there whose
// image names are "@" and the image's name in the job folder.
//
//   <SHUFFLE_PRINT>
//       AREA = x0,y0,x1,y1            the sheet, mm, y upward
//       COLOR = r,g,b                 background; default 255,255,255
//       <any name>                    one element
//           NAME = (Rect) | (Mask) | (RewindMask) | @name | <full path>
//           AREA = x0,y0,x1,y1        an image is stretched to fill it
//           COLOR = r,g,b             fill of (Rect); default the sheet's
//           LAYER = n, PAGE = n       read by the printing, not here
//       </any name>
//   </SHUFFLE_PRINT>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "source_loaders_internal.h"
#include "store_values.h"

// "r,g,b", each taken modulo 256: red in the low byte.
bool ShfReadColour(const char *text, uint32_t *colour) {
  double v[3];
  if (LayoutReadNumbers(text, v, 3) != 3) return false;
  uint32_t c = 0;
  for (int i = 0; i < 3; ++i) {
    if (!(fabs(v[i]) < 4294967296.0)) return false;
    c |= (uint32_t)((int64_t)v[i] & 0xFF) << (8 * i);
  }
  *colour = c;
  return true;
}

int32_t ShfElementKind(const char *name) {
  if (strcmp(name, "(Rect)") == 0) return kElementRect;
  if (strcmp(name, "(Mask)") == 0) return kElementMask;
  if (strcmp(name, "(RewindMask)") == 0) return kElementRewind;
  return name[0] == '(' ? kElementNone : kElementImage;
}

namespace {

int LoadShufflePrint(JobRecord *job, const char *path, int move) {
  LayoutSource layout;
  JobLoadFailure opened = OpenLayoutSource(path, ".shf", SHF_DIRECTORY, &layout);
  if (opened != JOB_LOAD_OK) return Fail(opened);
  HREGS store = layout.store.get();

  // The sheet.
  char text[REGS_VALUE_BUFFER];
  double sheet[4];
  uint32_t background = 0xFFFFFF;
  jRegsOpenDirectory(store, "\\" SHF_DIRECTORY);
  if (!jRegsGetKey(store, "AREA", text) || LayoutReadNumbers(text, sheet, 4) != 4 ||
      !(sheet[2] - sheet[0] >= 1.1920929e-07) || !(sheet[3] - sheet[1] >= 1.1920929e-07))
    return Fail(JOB_LOAD_BAD_SHEET);
  if (jRegsGetKey(store, "COLOR", text) && !ShfReadColour(text, &background)) return Fail(JOB_LOAD_BAD_SHEET);

  LayoutElementArray elements(layout.count);
  SourceImageCache images(layout.count, layout.name.c_str());
  {
    ThumbnailRipSettings keep(job);
    ApplyColorSpaceGuess(job, layout.name.c_str());
    const int32_t firstPage = 1;
    ScopedStore loaderStore(LoaderParamStoreCreate(job, &firstPage));
    ScreenContexts contexts(2);
    if (!contexts.ok()) return Fail(JOB_LOAD_NOT_RENDERED);

    for (int32_t i = 0; i < layout.count; ++i) {
      std::string directory = std::string("\\" SHF_DIRECTORY "\\") + layout.ElementName(i);
      if (!jRegsOpenDirectory(store, directory.c_str())) return Fail(JOB_LOAD_BAD_ELEMENT_NAME);
      char name[REGS_VALUE_BUFFER];
      if (!jRegsGetKey(store, "NAME", name) || !name[0]) continue;
      LayoutElement element;
      element.kind = ShfElementKind(name);
      double area[4] = {0, 0, 0, 0};
      if (jRegsGetKey(store, "AREA", text)) {
        if (LayoutReadNumbers(text, area, 4) != 4) return Fail(JOB_LOAD_BAD_ELEMENT);
      } else if (element.kind != kElementRewind) {
        continue;
      }
      if (element.kind == kElementNone) return Fail(JOB_LOAD_BAD_ELEMENT);
      element.colour = background;
      if (jRegsGetKey(store, "COLOR", text) && !ShfReadColour(text, &element.colour))
        return Fail(JOB_LOAD_BAD_ELEMENT);
      element.corners[0] = {(float)area[0], (float)area[3]};
      element.corners[1] = {(float)area[2], (float)area[3]};
      element.corners[2] = {(float)area[0], (float)area[1]};
      element.corners[3] = {(float)area[2], (float)area[1]};

      if (element.kind == kElementImage) {
        char image[MAX_PATH];
        int fault = LayoutImagePath(name, layout.folder, image);
        if (fault != LAYOUT_OK) return Fail(FailureOfLayout(fault));
        element.image = images.Find(image);
        if (element.image < 0) {
          if (!jFilesTestFile(image)) return Fail(JOB_LOAD_IMAGE_MISSING);
          SourceInfo info = {};
          HBITMAP bitmap = RenderThumbnailSource(image, &info, contexts.memory(1), loaderStore.get());
          if (!bitmap) return Fail(JOB_LOAD_NOT_RENDERED);
          element.image = images.Add(image, info, bitmap);
          if (element.image < 0) return Fail(JOB_LOAD_UNSAFE_NAME);
        }
        std::string reference = std::string("@") + images.at(element.image).jobName;
        if (!jRegsSetKey(store, "NAME", reference.c_str())) return Fail(JOB_LOAD_BAD_ELEMENT);
      }
      if (!elements.Append(element)) return Fail(JOB_LOAD_TOO_MANY_ELEMENTS);
    }
    if (images.count() == 0) return Fail(JOB_LOAD_NO_ELEMENTS);

    if (!DrawLayoutThumbnail(job, sheet, background, elements, images, contexts.memory(0), contexts.memory(1)))
      return Fail(JOB_LOAD_THUMBNAIL_NOT_WRITTEN);
    JobLoadFailure finished = FinishLayoutJob(job, layout, images, sheet);
    if (finished != JOB_LOAD_OK) return Fail(finished);
  }
  CloseLayoutSource(&layout, move);
  return 1;
}

}  // namespace

extern "C" int JobLoadShufflePrint(JobRecord *job, const char *path, int move) {
  if (!job || !path) return Fail(JOB_LOAD_BAD_ARGUMENT);
  return GuardLoad([&] { return LoadShufflePrint(job, path, move); });
}
