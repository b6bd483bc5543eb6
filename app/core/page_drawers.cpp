// Image drawers: what every print page draws is the job's pre-RIP output,
// <job folder>\prerip\<PRERIPFILE>, never its source. The drawer is chosen
// once per pass from that file and records the image, or the elements of a
// layout, into a target rectangle of page coordinates.
//
// Mirroring: a job with REV 1 that is not rotated is mirrored here, by
// exchanging x0 and x1 of the target (the device draws an image whose x0
// lies right of its x1 mirrored; a layout mapped onto such a target comes
// out mirrored too). Rotation, and mirroring together with it, were done by
// the rasterizer.
//
// Layouts map their own frame A (AREA of a .shf, PAPER of a .maf) onto the
// target T: an element rectangle E becomes
//   D = (T.x0 + (E.x0 - A.x0) sx, T.y0 + (E.y0 - A.y0) sy, ...),
//   sx = (T.x1 - T.x0) / (A.x1 - A.x0), sy likewise.
// The names of their images come from a file: "@name" must be a plain name
// beside the layout, and every image must lie inside the job's folder.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>

#include "imbrel.h"
#include "page_compose_internal.h"
#include "pixorb.h"
#include "source_loaders_internal.h"

namespace {

// The job's pre-RIP file, when it is there.
bool PreRipFile(const JobRecord *job, char *path) {
  return job && JobPreRipFilePath(job, path) && jFilesTestFile(path) == 1;
}

FloatRect MirroredTarget(const JobRecord *job, const FloatRect &rect) {
  FloatRect t = rect;
  if (job->layout.REV == 1 && job->layout.ROTATE != 1) std::swap(t.x0, t.x1);
  return t;
}

// The frame of a layout mapped onto the target.
struct FrameMap {
  double ax0, ay0, tx0, ty0, sx, sy;
  FrameMap(const FloatRect &a, const FloatRect &t)
      : ax0(a.x0), ay0(a.y0), tx0(t.x0), ty0(t.y0), sx((double)(t.x1 - t.x0) / (a.x1 - a.x0)),
        sy((double)(t.y1 - t.y0) / (a.y1 - a.y0)) {}
  FloatRect Map(const FloatRect &e) const {
    return FloatRect{(float)(tx0 + (e.x0 - ax0) * sx), (float)(ty0 + (e.y0 - ay0) * sy),
                     (float)(tx0 + (e.x1 - ax0) * sx), (float)(ty0 + (e.y1 - ay0) * sy)};
  }
};

// The image a layout names, resolved beside the layout, and only when it
// lies inside the job's folder.
bool LayoutImageInJob(const JobRecord *job, const char *value, const char *layoutFolder, char *path) {
  char resolved[MAX_PATH], full[MAX_PATH], folder[MAX_PATH];
  if (LayoutImagePath(value, layoutFolder, resolved) != LAYOUT_OK) return false;
  DWORD n = GetFullPathNameA(resolved, sizeof full, full, NULL);
  DWORD m = GetFullPathNameA(job->folder, sizeof folder, folder, NULL);
  if (n == 0 || n >= sizeof full || m == 0 || m >= sizeof folder - 1) return false;
  if (folder[m - 1] != '\\') {
    folder[m] = '\\';
    folder[++m] = '\0';
  }
  if (n <= m || _strnicmp(full, folder, m) != 0) return false;
  strcpy(path, full);
  return true;
}

bool ReadRect(HREGS store, const char *key, FloatRect *rect) {
  char text[REGS_VALUE_BUFFER];
  double v[4];
  if (!jRegsGetKey(store, key, text) || LayoutReadNumbers(text, v, 4) != 4) return false;
  *rect = FloatRect{(float)v[0], (float)v[1], (float)v[2], (float)v[3]};
  return isfinite(rect->x0) && isfinite(rect->y0) && isfinite(rect->x1) && isfinite(rect->y1);
}

int32_t ReadLayer(HREGS store) {
  char text[REGS_VALUE_BUFFER];
  if (!jRegsGetKey(store, "LAYER", text)) return 0;
  return (int32_t)strtol(text, nullptr, 10);   // held to the 32-bit range
}

// An image file drawn into d with the job's loader options (page: the
// 1-based page, or NULL for none). The device reads the file only when
// bands are rendered: a file that is not there fails here.
bool DrawImageFile(const JobRecord *job, HGDC gdc, const char *path, const FloatRect &d, const int32_t *page) {
  if (jFilesTestFile(path) != 1) return false;
  ScopedStore store(LoaderParamStoreCreate(job, page));
  return jGdcDrawImageFileEx(gdc, path, store.get(), d.x0, d.y0, d.x1, d.y1) != 0;
}

int ShfLayout(JobRecord *job, HGDC gdc, const FloatRect &rect) {
  char path[MAX_PATH];
  LayoutSource layout;
  if (!PreRipFile(job, path) || OpenLayoutSource(path, ".shf", SHF_DIRECTORY, &layout) != JOB_LOAD_OK) return 0;
  HREGS store = layout.store.get();
  FloatRect frame;
  jRegsOpenDirectory(store, "\\" SHF_DIRECTORY);
  if (!ReadRect(store, "AREA", &frame) || FloatRectIsEmpty(&frame)) return 0;
  FrameMap map(frame, MirroredTarget(job, rect));

  int32_t drawn = 0;
  for (int32_t i = 0; i < layout.count; ++i) {
    std::string directory = std::string("\\" SHF_DIRECTORY "\\") + layout.ElementName(i);
    char name[REGS_VALUE_BUFFER], text[REGS_VALUE_BUFFER];
    FloatRect element;
    if (!jRegsOpenDirectory(store, directory.c_str()) || !jRegsGetKey(store, "NAME", name)) continue;
    int32_t kind = ShfElementKind(name);
    if (kind == kElementNone) return 0;
    if (!ReadRect(store, "AREA", &element)) continue;
    uint32_t colour = 0xFFFFFF;
    if ((kind == kElementRect || kind == kElementMask) && jRegsGetKey(store, "COLOR", text) &&
        !ShfReadColour(text, &colour))
      continue;
    char image[MAX_PATH];
    if (kind == kElementImage && !LayoutImageInJob(job, name, layout.folder, image)) return 0;
    int32_t layer = ReadLayer(store);

    ++drawn;
    FloatRect d = map.Map(element);
    jGdcSetLayer(gdc, layer);
    switch (kind) {
      case kElementImage:
        if (!DrawImageFile(job, gdc, image, d, nullptr)) return 0;
        break;
      case kElementRect:
        SetFillColour(gdc, RENDCOL_RGB, colour);
        RectPath(gdc, &d, PAGE_PATH_FILL);
        break;
      case kElementMask:
        SetFillColour(gdc, RENDCOL_RGB, colour);
        RectPath(gdc, &d, PAGE_PATH_FILL);
        RectPath(gdc, &d, PAGE_PATH_MASK);
        break;
      default:
        jGdcRewindMask(gdc);
        break;
    }
  }
  return drawn > 0 ? 1 : 0;
}

int MafLayout(JobRecord *job, HGDC gdc, const FloatRect &rect) {
  char path[MAX_PATH];
  LayoutSource layout;
  if (!PreRipFile(job, path) || OpenLayoutSource(path, ".maf", MAF_DIRECTORY, &layout) != JOB_LOAD_OK) return 0;
  HREGS store = layout.store.get();
  double paper[4];
  if (MafReadPaper(store, paper) != LAYOUT_OK) return 0;
  FloatRect frame{(float)paper[0], (float)paper[1], (float)paper[2], (float)paper[3]};
  if (FloatRectIsEmpty(&frame)) return 0;
  FrameMap map(frame, MirroredTarget(job, rect));

  int32_t drawn = 0;
  for (int32_t i = 0; i < layout.count; ++i) {
    MafPlacement p;
    int fault = MafReadPlacement(store, layout.ElementName(i), &p);
    if (fault == LAYOUT_UNSAFE_NAME) return 0;
    if (fault != LAYOUT_OK || !(p.keys & MAF_KEY_FILE) || (p.keys & MAF_KEYS_IMPORT) != MAF_KEYS_IMPORT) continue;
    char image[MAX_PATH];
    if (!LayoutImageInJob(job, p.file, layout.folder, image)) return 0;
    // Drawn upright into the box of its corners.
    FloatPoint corners[4] = {{p.lt[0], p.lt[1]}, {p.rt[0], p.rt[1]}, {p.lb[0], p.lb[1]}, {p.rb[0], p.rb[1]}};
    FloatRect element;
    FloatRectBoundPoints(&element, corners, 4);
    ++drawn;
    jGdcSetLayer(gdc, 0);
    if (!DrawImageFile(job, gdc, image, map.Map(element), &p.page)) return 0;
  }
  return drawn > 0 ? 1 : 0;
}

}  // namespace

extern "C" int PrintDeviceSelectDrawer(PrintDevice *device) {
  char path[MAX_PATH];
  if (!device || !PreRipFile(device->job, path)) return 0;
  ImageDrawProc drawer = nullptr;
  if (jImbrel_IsPathAvailable(path))
    drawer = DrawImbrelImage;
  else if (jPixorb_IsPathAvailable(path))
    drawer = DrawLoaderImage;
  else if (HasExtension(path, ".shf"))
    drawer = DrawShfLayout;
  else if (HasExtension(path, ".maf"))
    drawer = DrawMafLayout;
  if (!drawer) return 0;
  device->imageDrawer = drawer;
  device->copies = device->job->layout.REPEAT;
  device->pagesOutput = 0;
  device->copyIndex = 0;
  return 1;
}

extern "C" int DrawLoaderImage(JobRecord *job, PrintDeviceRecord *device, const FloatRect *rect) {
  char path[MAX_PATH];
  if (!job || !device || !device->drawingContext || !rect || !PreRipFile(job, path)) return 0;
  if (!jPixorb_IsPathAvailable(path)) return 0;
  FloatRect target = MirroredTarget(job, *rect);
  return NoThrowAt(__func__, 0, [&] { return DrawImageFile(job, device->drawingContext, path, target, nullptr); });
}

// The drawing's own box (0, -h, w, 0) placed by the matrix {a, b, c, d, e,
// f} = {cos s, -sin, sin s, cos, x0 + w sin (s + 1) / 2, y1 + w cos (s -
// 1) / 2}: s = -1 mirrored, the angle a quarter turn when rotated; without
// either it moves the box onto the rectangle.
extern "C" int DrawImbrelImage(JobRecord *job, PrintDeviceRecord *device, const FloatRect *rect) {
  char path[MAX_PATH];
  if (!job || !device || !device->drawingContext || !rect || !PreRipFile(job, path)) return 0;
  if (!jImbrel_IsPathAvailable(path)) return 0;
  bool rotate = job->layout.ROTATE == 1;
  float w = rect->x1 - rect->x0, h = rect->y1 - rect->y0;
  if (rotate) std::swap(w, h);
  float s = job->layout.REV == 1 ? -1.0f : 1.0f;
  float angle = rotate ? 1.5707964f : 0.0f;
  float sine = sinf(angle), cosine = cosf(angle);
  float matrix[6] = {cosine * s, -sine, sine * s, cosine, rect->x0 + w * sine * (s + 1) / 2,
                     rect->y1 + w * cosine * (s - 1) / 2};
  return jImbrel_GdcRegistImgFile(device->drawingContext, path, NULL, 0, -h, w, 0, matrix, 1, 0, NULL) ? 1 : 0;
}

extern "C" int DrawShfLayout(JobRecord *job, PrintDeviceRecord *device, const FloatRect *rect) {
  if (!job || !device || !device->drawingContext || !rect) return 0;
  return NoThrowAt(__func__, 0, [&] { return ShfLayout(job, device->drawingContext, *rect); });
}

extern "C" int DrawMafLayout(JobRecord *job, PrintDeviceRecord *device, const FloatRect *rect) {
  if (!job || !device || !device->drawingContext || !rect) return 0;
  return NoThrowAt(__func__, 0, [&] { return MafLayout(job, device->drawingContext, *rect); });
}
