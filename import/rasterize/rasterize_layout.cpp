// Layouts: a .maf or .shf layout becomes a copy whose placements point to
// page images rendered once each. Placements of one source that agree in
// page, rotation, mirroring and aspect share one page image, rendered at
// the largest size they are placed at.
//
// Every value read from the layout is checked: numbers must be finite and
// boxes non-empty, and a relative name ("@name") that would reach outside
// the layout's folder is refused.
#include "no_throw.h"
#include "settings_store.h"
#include "text_field.h"
#include "rasterize_internal.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

struct RasterElement {
  char source[MAX_PATH];
  char pageImage[MAX_PATH];
  // The size of the unturned page, scaled to the paper; the turn is kept apart in rotation.
  float sizeX;
  float sizeY;
  int32_t rotation;
  int32_t mirror;
  int32_t page;
};

enum class LayoutKind { kMultiAlignment, kShuffle };

// A layout with more children than this is treated like one with none.
const int kMaxPlacements = 100000;

bool EndsWithNoCase(const char *text, const char *tail) {
  size_t n = strlen(text), m = strlen(tail);
  return n >= m && _stricmp(text + n - m, tail) == 0;
}


// "x0,y0,x1,y1": four finite numbers.
bool ParseFour(const char *text, double *v) {
  // Blanks may stand before a number or its comma. What follows the fourth number is not looked
  // at.
  const char *p = text;
  for (int i = 0; i < 4; ++i) {
    char *end;
    v[i] = strtod(p, &end);
    if (end == p || !isfinite(v[i])) return false;
    p = end;
    while (*p == ' ') ++p;
    if (i < 3) {
      if (*p != ',') return false;
      ++p;
    }
  }
  return true;
}

bool GetNumber(HREGS store, const char *key, double *value) {
  char text[REGS_VALUE_BUFFER];
  *value = 0;
  if (!jRegsGetKey(store, key, text)) return true;   // missing counts as 0
  char *end;
  double v = strtod(text, &end);
  // Text that does not start with a number counts as 0, like a missing key; infinity and NaN make
  // the call fail.
  if (end == text) return true;
  if (!isfinite(v)) return false;
  *value = v;
  return true;
}

bool SameElement(const RasterElement &stored, const RasterElement &e) {
  if (_stricmp(stored.source, e.source) || stored.rotation != e.rotation || stored.mirror != e.mirror ||
      stored.page != e.page)
    return false;
  // The ratios may differ by 1 percent of the stored one: 200 x 100 and 201 x 100 merge (0.5
  // percent), 200 x 100 and 210 x 100 do not (5 percent).
  double r1 = (double)stored.sizeX / stored.sizeY, r2 = (double)e.sizeX / e.sizeY;
  return fabs(r1 - r2) / r1 <= 0.01;
}

// Adds or merges; the index of the element that holds the placement.
size_t AddElement(std::vector<RasterElement> &list, const RasterElement &e) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (!SameElement(list[i], e)) continue;
    // Both axes must be at least as large. Within the tolerance one may grow while the other
    // shrinks: 201 x 99.8 merges into 200 x 100 and leaves that size as it is.
    if (e.sizeX >= list[i].sizeX && e.sizeY >= list[i].sizeY) {
      // The layout copy already refers to the first file name, so a larger placement takes over
      // the element but not its name.
      char kept[MAX_PATH];
      memcpy(kept, list[i].pageImage, sizeof kept);
      list[i] = e;
      memcpy(list[i].pageImage, kept, sizeof kept);
    }
    return i;
  }
  list.push_back(e);
  return list.size() - 1;
}

// Rotation (degrees) and mirror of a placement from its corners.
void Orientation(const double *lt, const double *rt, const double *lb, int32_t *rotation, int32_t *mirror) {
  double minX = fmin(lt[0], fmin(rt[0], lb[0])), maxX = fmax(lt[0], fmax(rt[0], lb[0]));
  double minY = fmin(lt[1], fmin(rt[1], lb[1])), maxY = fmax(lt[1], fmax(rt[1], lb[1]));
  double ux = rt[0] - lt[0], uy = rt[1] - lt[1], vx = lb[0] - lt[0], vy = lb[1] - lt[1];
  double Ux = maxX - minX, Uy = 0, Vx = 0, Vy = minY - maxY;
  // The signs tell whether the corners run the same way round as those of the upright bounding
  // box. Left top (20,10), right top (0,10), left bottom (20,0) give cross 200 against Cross -200:
  // mirrored. The top edge is then reversed from (-20,0) to (20,0), which leaves an angle of 0.
  double cross = vy * ux - vx * uy, Cross = Vy * Ux - Vx * Uy;
  *mirror = (cross < 0) != (Cross < 0) && cross != 0 ? 1 : 0;
  if (*mirror) {
    ux = -ux;
    uy = -uy;
  }
  double lu = hypot(ux, uy), lU = hypot(Ux, Uy);
  double c = lu > 0 && lU > 0 ? (Ux * ux + Uy * uy) / (lU * lu) : 1;
  // Rounding can push the cosine just past 1 or -1, where acos returns NaN.
  if (c > 1) c = 1;
  if (c < -1) c = -1;
  double angle = acos(c);
  // acos gives no direction. A top edge that points down gets a negative angle, so (0,-20) ends as
  // 270 and (0,20) as 90.
  if (c != 1 && c != -1 && Ux * uy - Uy * ux < 0) angle = -angle;
  const double kQuarter = 0.785398163375, kThreeQuarters = 2.356194490125;
  // The limits lie at about 45 and 135 degrees, so a skewed placement snaps to the nearest quarter
  // turn: 50 degrees becomes 90, -50 becomes 270.
  if (angle >= kQuarter && angle < kThreeQuarters) {
    *rotation = 90;
  } else if (angle >= kThreeQuarters || angle < -kThreeQuarters) {
    *rotation = 180;
  } else if (angle >= -kThreeQuarters && angle < -kQuarter) {
    *rotation = 270;
  } else {
    *rotation = 0;
  }
}

// The source of a FILE or NAME value: "@name" lies beside the layout.
bool SourcePath(const char *value, const char *layoutFolder, char *source) {
  if (value[0] == '@') {
    if (!IsPlainFileName(value + 1)) return false;
    // snprintf returns the length it needed, so a path that would be cut counts as a failure.
    return snprintf(source, MAX_PATH, "%s\\%s", layoutFolder, value + 1) < MAX_PATH;
  }
  return snprintf(source, MAX_PATH, "%s", value) < MAX_PATH;
}

// The number keeps sources of the same name from different folders apart. Only the last extension
// is dropped: number 3 and cover.v2.pdf give 0003_cover.v2.kxb.
bool PageImagePath(const char *folder, int number, const char *source, char *path) {
  char name[MAX_PATH];
  jFilesSplitPath(source, nullptr, name);
  char *dot = nullptr;
  for (char *p = name; *p; p = CharNextA(p))
    if (*p == '.') dot = p;
  if (dot) *dot = '\0';
  return snprintf(path, MAX_PATH, "%s\\%04d_%s%s", folder, number, name, ".kxb") < MAX_PATH;
}

// The number of children of the layout's top directory, 0 when the file
// is not a layout of the kind.
int CountPlacements(const char *layout, const char *top) {
  ScopedStore s(jRegsOpen(layout));
  if (!s) return 0;
  char name[REGS_NAME_SLOT + 1] = "";
  if (!jRegsGetDirectoryNameByIndex(s.get(), name, 0) || strcmp(name, top)) return 0;
  char path[REGS_NAME_SLOT + 2];
  snprintf(path, sizeof path, "\\%s", top);
  if (!jRegsOpenDirectory(s.get(), path)) return 0;
  int n = jRegsEnumDirectory(s.get(), nullptr);
  return n > 0 && n <= kMaxPlacements ? n : 0;
}

// Reads the placements and rewrites their references in the copy first, then renders. The
// rendering has to wait because a later placement can still enlarge an element that an earlier one
// uses. Once the copy is made, a failure returns 0 without deleting it.
int Simplify(LayoutKind kind, const char *layout, const char *newLayout, float paperWidth, float paperHeight,
             int xDpi, int yDpi, int quality, void *store, RastProgress *progress) {
  if (!layout || !newLayout) return 0;
  bool maf = kind == LayoutKind::kMultiAlignment;
  const char *top = maf ? "MULTI_ALIGNMENT" : "SHUFFLE_PRINT";
  if (!EndsWithNoCase(layout, maf ? ".maf" : ".shf")) return 0;
  // Counted in the original, so a file that is no layout fails before anything at newLayout is
  // overwritten.
  int children = CountPlacements(layout, top);
  if (children == 0) return 0;
  if (!CopyFileA(layout, newLayout, FALSE)) return 0;

  char layoutFolder[MAX_PATH], newFolder[MAX_PATH];
  jFilesSplitPath(layout, layoutFolder, nullptr);
  jFilesSplitPath(newLayout, newFolder, nullptr);
  // With an empty folder the joined path would start with a backslash and point to the root of the
  // drive.
  if (!layoutFolder[0]) strcpy(layoutFolder, ".");
  if (!newFolder[0]) strcpy(newFolder, ".");

  std::vector<RasterElement> list;
  list.reserve(maf ? children : (children / 3 > 0 ? children / 3 : 1));
  ScopedStore copy(jRegsOpen(newLayout));
  if (!copy) return 0;
  char topPath[REGS_NAME_SLOT + 2];
  snprintf(topPath, sizeof topPath, "\\%s", top);
  if (!jRegsOpenDirectory(copy.get(), topPath)) return 0;
  double paper[4];
  char text[REGS_VALUE_BUFFER];
  // Without a usable paper box the factors stay 1 and layout units are taken as they are. A box
  // 2100 wide on paper 210 wide gives 0.1, so a placement 500 wide becomes 50.
  bool hasPaper = jRegsGetKey(copy.get(), maf ? "PAPER" : "AREA", text) && ParseFour(text, paper) &&
                  paper[2] != paper[0] && paper[3] != paper[1];
  double factorX = hasPaper ? paperWidth / (paper[2] - paper[0]) : 1;
  double factorY = hasPaper ? paperHeight / (paper[3] - paper[1]) : 1;
  if (!isfinite(factorX) || !isfinite(factorY)) return 0;

  int number = 0;
  for (int i = 0; i < children; ++i) {
    char name[REGS_NAME_SLOT + 1];
    // The previous round left a child directory open, so the top is opened again before name i is
    // looked up.
    if (!jRegsOpenDirectory(copy.get(), topPath) || !jRegsGetDirectoryNameByIndex(copy.get(), name, i)) return 0;
    char child[sizeof topPath + sizeof name + 1];
    snprintf(child, sizeof child, "%s\\%s", topPath, name);
    if (!jRegsOpenDirectory(copy.get(), child)) return 0;
    const char *sourceKey = maf ? "FILE" : "NAME";
    char value[REGS_VALUE_BUFFER];
    // A placement without a source is no placed image.
    if (!jRegsGetKey(copy.get(), sourceKey, value) || !value[0]) continue;
    // Such an entry of a shuffle layout keeps its name in the copy and gets no page image.
    if (!maf && value[0] == '(') continue;
    RasterElement e;
    // Shuffle placements set neither rotation nor mirror and rely on these zeros.
    memset(&e, 0, sizeof e);
    if (!SourcePath(value, layoutFolder, e.source)) return 0;
    double sizeX, sizeY;
    if (maf) {
      double lt[2], rt[2], lb[2];
      if (!GetNumber(copy.get(), "LTX", &lt[0]) || !GetNumber(copy.get(), "LTY", &lt[1]) ||
          !GetNumber(copy.get(), "RTX", &rt[0]) || !GetNumber(copy.get(), "RTY", &rt[1]) ||
          !GetNumber(copy.get(), "LBX", &lb[0]) || !GetNumber(copy.get(), "LBY", &lb[1]))
        return 0;
      double w = fmax(lt[0], fmax(rt[0], lb[0])) - fmin(lt[0], fmin(rt[0], lb[0]));
      double h = fmax(lt[1], fmax(rt[1], lb[1])) - fmin(lt[1], fmin(rt[1], lb[1]));
      if (!(w > 0) || !(h > 0)) return 0;
      Orientation(lt, rt, lb, &e.rotation, &e.mirror);
      w *= factorX;
      h *= factorY;
      // The box is measured on the paper, the element before turning. A box of 200 x 100 at 90
      // degrees therefore stores 100 x 200.
      bool turned = e.rotation == 90 || e.rotation == 270;
      sizeX = turned ? h : w;
      sizeY = turned ? w : h;
    } else {
      double area[4];
      if (!jRegsGetKey(copy.get(), "AREA", text) || !ParseFour(text, area)) return 0;
      // The differences keep their sign: an area that runs the same way as the paper's box comes
      // out positive, one that runs against it is refused below.
      sizeX = (area[2] - area[0]) * factorX;
      sizeY = (area[3] - area[1]) * factorY;
    }
    // Written as a negated comparison so that NaN fails too; the upper limit also stops infinity
    // before the cast to float.
    if (!(sizeX > 0) || !(sizeY > 0) || sizeX > 1e6 || sizeY > 1e6) return 0;
    e.sizeX = (float)sizeX;
    e.sizeY = (float)sizeY;
    double page = 1;
    // A missing page means 1. Text without a number becomes 0 and is refused, and 2.7 is cut to 2.
    if (jRegsGetKey(copy.get(), "PAGE", text)) page = atof(text);
    if (!(page >= 1) || page > 1e6) return 0;
    e.page = (int32_t)page;
    // The number also advances for placements that merge, so file numbers can have gaps: if the
    // second placement joins the first, the third gets 0002.
    if (!PageImagePath(newFolder, number++, e.source, e.pageImage)) return 0;
    // The reference holds only until the next AddElement, which may move the list.
    const RasterElement &holder = list[AddElement(list, e)];
    char imageName[MAX_PATH], reference[MAX_PATH + 1];
    jFilesSplitPath(holder.pageImage, nullptr, imageName);
    snprintf(reference, sizeof reference, "@%s", imageName);
    if (!jRegsSetKey(copy.get(), sourceKey, reference)) return 0;
  }
  jRegsOpenDirectory(copy.get(), "\\");
  if (!jRegsFlush(copy.get())) return 0;

  // The caller's text is the prefix of each line, such as \"text 2/5\", and is put back after the
  // loop so that counters do not pile up.
  char callerText[RAST_PROGRESS_TEXT] = "";
  if (progress) memcpy(callerText, progress->text, sizeof callerText);
  int result = 1;
  // The first failed or cancelled rendering ends the loop; images finished before it stay on disk.
  for (size_t i = 0; i < list.size() && result; ++i) {
    const RasterElement &e = list[i];
    if (progress) {
      char line[RAST_PROGRESS_TEXT + 32];
      snprintf(line, sizeof line, "%s %d/%d", callerText, (int)i + 1, (int)list.size());
      CopyTextField(progress->text, sizeof progress->text, line);
    }
    result = jRasterizeCreateBitmap(e.source, e.pageImage, e.sizeX, e.sizeY, xDpi, yDpi, quality, store, e.rotation,
                                    e.mirror, e.page, progress);
  }
  if (progress) memcpy(progress->text, callerText, sizeof callerText);
  return result;
}

}  // namespace

// This kind reads FILE, takes size, rotation and mirror from three corner points, and scales by
// PAPER.
extern "C" int jRasterizeSimplifyMafElems(const char *layout, const char *newLayout, float paperWidth,
                                          float paperHeight, int32_t xDpi, int32_t yDpi, int32_t quality, void *store,
                                          RastProgress *progress) {
  return NoThrow(0, [&] {
    return Simplify(LayoutKind::kMultiAlignment, layout, newLayout, paperWidth, paperHeight, xDpi, yDpi, quality,
                    store, progress);
  });
}

// This kind reads NAME and takes the size from each child's AREA, scaled by the AREA of the top
// directory. Its images are rendered without rotation or mirroring.
extern "C" int jRasterizeSimplifyShfElems(const char *layout, const char *newLayout, float paperWidth,
                                          float paperHeight, int32_t xDpi, int32_t yDpi, int32_t quality, void *store,
                                          RastProgress *progress) {
  return NoThrow(0, [&] {
    return Simplify(LayoutKind::kShuffle, layout, newLayout, paperWidth, paperHeight, xDpi, yDpi, quality, store,
                    progress);
  });
}
