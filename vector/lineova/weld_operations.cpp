// Weld operations: derived outlines of a path (a boolean weld with curves
// fitted again, an offset, a stroke outline, a shadow, stripes), each built
// with the path operations and merged by the weld engine, then tidied.
//
// A step that fails ends the operation with 0 at once; the steps already
// done stay done. Values that would make an operation loop for ever or
// divide by zero (a stripe of W + S <= 0, a cast shadow of a flat shape)
// are refused before the path is touched.
#include <math.h>

#include <vector>

#include "lineova_internal.h"
#include "weld_api.h"

namespace {

using namespace lineova;

static_assert(sizeof(WeldOffsetParams) == 32 && sizeof(WeldWidenParams) == 20 && sizeof(WeldShadowParams) == 36 &&
                  sizeof(WeldStripeParams) == 20,
              "parameter records are arrays of 32-bit words");

// A temporary path closed on every way out.
class TempPath {
 public:
  explicit TempPath(VectPath *path = nullptr) : path_(path) {}
  ~TempPath() { jVectClose(path_); }
  TempPath(const TempPath &) = delete;
  TempPath &operator=(const TempPath &) = delete;
  void Reset(VectPath *path) {
    jVectClose(path_);
    path_ = path;
  }
  VectPath *get() const { return path_; }
  VectPath *Release() {
    VectPath *path = path_;
    path_ = nullptr;
    return path;
  }

 private:
  VectPath *path_;
};

// Curves fitted again when asked, axis-parallel runs straightened, svt
// points left over made line ends.
bool Finish(VectPath *path, int32_t refit) {
  if (refit && jVectSvtToBez(path) != 1) return false;
  return jVectGetLine(path) == 1 && jVectSetAttri(path) == 1;
}

bool Oriented(VectPath *path, int mode) { return jVectSetLoopDir(path, mode) == 1; }

int OffsetAxis(int32_t horizontal, int32_t vertical) {
  if (horizontal && !vertical) return 1;
  if (!horizontal && vertical) return 2;
  return 0;
}

// ---------------------------------------------------------------------
// Shadow outlines

bool AddTo(VectPath *path, int mode, float x, float y) { return jVectAddPoint(path, -2, mode, x, y) != -1; }

// Block and perspective: the band swept by each run of edges that face the
// shadow, between the run and its far copy.
class SweptBands {
 public:
  SweptBands(VectPath *out, float s, float cx, float cy, float dx, float dy)
      : out_(out), s_(s), cx_(cx), cy_(cy), dx_(dx), dy_(dy) {}

  bool Walk(const VectPath *path) {
    const VectPoint *p = path->points;
    bool havePrev = false;
    VectPoint prev = {};
    for (int i = 0; i < path->count; ++i) {
      const VectPoint &q = p[i];
      if (q.mode == VECT_START) {
        if (!EndRun()) return false;
        prev = q, havePrev = true;
        continue;
      }
      if (q.mode != VECT_LINE && q.mode != VECT_SVT && q.mode != VECT_SVT_END) continue;
      if (!havePrev) {
        prev = q, havePrev = true;
        continue;
      }
      float tx, ty;
      Far(prev, &tx, &ty);
      const float ex = tx - prev.x, ey = ty - prev.y;
      const float cross = (float)((double)ey * ((double)q.x - prev.x) - (double)ex * ((double)q.y - prev.y));
      if (run_.empty() && cross > 0) run_.push_back(prev);
      if (!run_.empty()) {
        if (!(cross > 0)) {
          if (!EndRun()) return false;
        } else {
          run_.push_back(q);
          const bool last = i + 1 == path->count || p[i + 1].mode == VECT_START;
          if (last && !EndRun()) return false;
        }
      }
      prev = q;
    }
    return EndRun();
  }

 private:
  void Far(const VectPoint &p, float *x, float *y) const {
    *x = (float)(cx_ + s_ * (p.x - cx_) + dx_);
    *y = (float)(cy_ + s_ * (p.y - cy_) + dy_);
  }

  // R0 as the start, the far copies R0..Rk, then Rk..R0 back.
  bool EndRun() {
    if (run_.empty()) return true;
    const int k = (int)run_.size() - 1;
    bool ok = AddTo(out_, VECT_START, run_[0].x, run_[0].y);
    auto mode = [&](int j) {
      int m = run_[j].mode;
      return j == 0 || j == k || m == VECT_LINE || m == VECT_SVT_END ? VECT_SVT_END : VECT_SVT;
    };
    for (int j = 0; j <= k && ok; ++j) {
      float x, y;
      Far(run_[j], &x, &y);
      ok = AddTo(out_, mode(j), x, y);
    }
    for (int j = k; j >= 0 && ok; --j) ok = AddTo(out_, mode(j), run_[j].x, run_[j].y);
    run_.clear();
    return ok;
  }

  VectPath *out_;
  float s_, cx_, cy_, dx_, dy_;
  std::vector<VectPoint> run_;
};

float BoxHeight(const VectPath *path, float *box) {
  jVectGetMinMax(box, path, -1);
  return box[3] - box[1];
}

// The shadow of the path as a new path; NULL when it cannot be made (a cast
// shadow of a shape without height has no shear).
VectPath *ShadowOutline(const WeldShadowParams *params, VectPath *path) {
  TempPath shadow(jVectOpen(100000));
  VectPath *out = shadow.get();
  if (!out) return nullptr;
  const float dx = params->x, dy = params->y;
  const VectPoint *p = path->points;
  switch (params->kind) {
    case WELD_SHADOW_DROP:
      for (int i = 0; i < path->count; ++i)
        if (!AddTo(out, p[i].mode, p[i].x + dx, p[i].y + dy)) return nullptr;
      break;
    case WELD_SHADOW_CAST: {
      float box[4];
      const float h = BoxHeight(path, box);
      if (!(h != 0) || !std::isfinite(h)) return nullptr;
      for (int i = 0; i < path->count; ++i) {
        const float rise = p[i].y - box[1];
        if (!AddTo(out, p[i].mode, p[i].x + dx * rise / h, box[1] + dy * rise / h)) return nullptr;
      }
      break;
    }
    case WELD_SHADOW_BLOCK:
    case WELD_SHADOW_PERSPECTIVE: {
      const float s = params->kind == WELD_SHADOW_BLOCK ? 1.0f : (float)(params->reduction / 100.0);
      jVectBezToSvt(path, VECT_SVT_CURVES);
      float box[4];
      jVectGetMinMax(box, path, -1);
      const float cx = (box[0] + box[2]) * 0.5f, cy = (box[1] + box[3]) * 0.5f;
      if (!SweptBands(out, s, cx, cy, dx, dy).Walk(path)) return nullptr;
      break;
    }
    default:
      break;
  }
  return shadow.Release();
}

}  // namespace

// ---------------------------------------------------------------------
// Exports

extern "C" int jWeldExecute(int32_t mode, VectPath *path) {
  if (!Usable(path)) return 0;
  return NoThrow(0, [&]() -> int {
    if (jWeldCombineVect(path, mode) != 1) return 0;
    return Finish(path, 1) ? 1 : 0;
  });
}

extern "C" int jWeldOffset(const WeldOffsetParams *params, VectPath *path) {
  if (!params || !Usable(path)) return 0;
  return NoThrow(0, [&]() -> int {
    TempPath copy(params->keep ? jVectDuplicate(path) : nullptr);
    if (!Oriented(path, 1)) return 0;
    const float amount = params->inward == 1 ? -params->amount : params->amount;
    if (jVectOffsetPath(path, amount, 1, params->join, params->miterLimit,
                        OffsetAxis(params->horizontal, params->vertical)) != 1)
      return 0;
    if (jWeldCombineVect(path, WELD_CLEANUP) != 1) return 0;
    if (!Finish(path, params->refit)) return 0;
    if (copy.get()) {
      jVectAdd(path, copy.get());
      jVectSetLoopDir(path, 1);
    }
    return 1;
  });
}

extern "C" int jWeldWiden(const WeldWidenParams *params, VectPath *path) {
  if (!params || !Usable(path)) return 0;
  return NoThrow(0, [&]() -> int {
    if (!Oriented(path, 1)) return 0;
    if (jVectWidenPath(path, params->width, params->cap, params->join, params->miterLimit) != 1) return 0;
    if (jWeldCombineVect(path, WELD_CLEANUP) != 1) return 0;
    return Finish(path, params->refit) ? 1 : 0;
  });
}

extern "C" int jWeldShadow(const WeldShadowParams *params, VectPath *path) {
  if (!params || !Usable(path)) return 0;
  if (params->option < 0 || params->option > 5) return 0;
  return NoThrow(0, [&]() -> int {
    if (params->kind == WELD_SHADOW_CAST) {
      float box[4];
      const float h = BoxHeight(path, box);
      if (!(h != 0) || !std::isfinite(h)) return 0;
    }
    TempPath shadow, copy;
    auto takeShadow = [&] {
      shadow.Reset(ShadowOutline(params, path));
      return shadow.get() != nullptr;
    };
    auto offsetStep = [&] {
      return jVectOffsetPath(path, params->offset, 1, 4, 4.0f, 0) == 1 && jWeldCombineVect(path, WELD_UNION) == 1;
    };
    auto add = [&] { return jVectAdd(path, shadow.get()) == 1; };
    auto weld = [&] { return jWeldCombineVect(path, WELD_UNION) == 1; };
    const int option = params->option;
    if (!Oriented(path, 1)) return 0;
    switch (option) {
      case 0:
        if (!takeShadow() || !add()) return 0;
        break;
      case 1:
        if (!takeShadow() || !Oriented(path, 2) || !add()) return 0;
        break;
      case 2:
        if (!takeShadow() || !offsetStep() || !Oriented(path, 2) || !add()) return 0;
        break;
      case 3:
        if (!offsetStep() || !takeShadow() || !add()) return 0;
        break;
      case 4:
        copy.Reset(jVectDuplicate(path));
        if (!copy.get() || !Oriented(copy.get(), 2)) return 0;
        if (!offsetStep() || !takeShadow() || !add()) return 0;
        break;
      default:  // 5
        if (!offsetStep() || !takeShadow() || !Oriented(path, 2) || !add()) return 0;
        break;
    }
    if (!weld() || !Finish(path, params->refit)) return 0;
    if (option == 4) return jVectAdd(path, copy.get()) == 1 ? 1 : 0;
    return 1;
  });
}

namespace {

// The negative rectangle of one slit (a start, four line ends, closing on
// its first point), each corner through `place`.
template <class Place>
void AddSlit(VectPath *path, float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy,
             Place place) {
  const float xs[5] = {ax, bx, cx, dx, ax}, ys[5] = {ay, by, cy, dy, ay};
  for (int k = 0; k < 5; ++k) {
    float x = xs[k], y = ys[k];
    place(&x, &y);
    jVectAddPoint(path, -2, k == 0 ? VECT_START : VECT_LINE, x, y);
  }
}

// Passes beyond what the weld engine's segment table holds are refused, as
// is a pass that does not move the stripe on (a step lost in rounding).
const double kMaxSlits = 250000;

bool StripeSlits(VectPath *path, const float *box, const WeldStripeParams *params) {
  const float w = params->stripe, s = params->slit, step = w + s;
  const float minX = box[0], minY = box[1], maxX = box[2], maxY = box[3];
  auto same = [](float *, float *) {};
  if (params->direction == 0) {
    if (!(minY < maxY)) return true;
    if ((maxY - minY) / (double)step > kMaxSlits) return false;
    for (float y = maxY; y > minY;) {
      AddSlit(path, minX - 10, y - w, minX - 10, y - w - s, maxX + 10, y - w - s, maxX + 10, y - w, same);
      const float next = y - step;
      if (!(next < y)) return false;
      y = next;
    }
    return true;
  }
  if (params->direction == 1) {
    if (!(minX < maxX)) return true;
    if ((maxX - minX) / (double)step > kMaxSlits) return false;
    for (float u = minX; u < maxX;) {
      AddSlit(path, u + w, minY - 10, u + w + s, minY - 10, u + w + s, maxY + 10, u + w, maxY + 10, same);
      const float next = u + step;
      if (!(next > u)) return false;
      u = next;
    }
    return true;
  }
  const float width = maxX - minX, height = maxY - minY;
  const float diagonal = (float)sqrt((double)width * width + (double)height * height);
  const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
  const float us = minX - (diagonal - width) / 2 - 1, ue = us + diagonal + 1;
  const float vs = minY - (diagonal - height) / 2 - 1, ve = vs + diagonal + 1;
  if ((ue - us) / (double)step > kMaxSlits) return false;
  const double theta = (params->angle - 90) / 180.0 * 3.1415926535;
  const double cosT = cos(theta), sinT = sin(theta);
  auto rotate = [&](float *x, float *y) {
    const double u = *x - cx, v = *y - cy;
    *x = (float)(cx + u * cosT - v * sinT);
    *y = (float)(cy + u * sinT + v * cosT);
  };
  float u = us;
  do {
    AddSlit(path, u + w, vs, u + w + s, vs, u + w + s, ve, u + w, ve, rotate);
    const float next = u + step;
    if (!(next > u)) return false;
    u = next;
  } while (u < ue);
  return true;
}

}  // namespace

extern "C" int jWeldStripe(const WeldStripeParams *params, VectPath *path) {
  if (!params || !Usable(path)) return 0;
  // Stripes advance by W + S: anything else would never end.
  if (!(params->stripe + params->slit > 0) || !std::isfinite(params->stripe + params->slit)) return 0;
  return NoThrow(0, [&]() -> int {
    if (!Oriented(path, 1)) return 0;
    float box[4];
    jVectGetMinMax(box, path, -1);
    // The slits are made apart and added whole, so a refused stripe adds none.
    TempPath slits(jVectOpen(VECT_GROWTH));
    if (!slits.get() || !StripeSlits(slits.get(), box, params)) return 0;
    if (jVectAdd(path, slits.get()) != 1) return 0;
    if (jWeldCombineVect(path, WELD_UNION) != 1) return 0;
    return Finish(path, params->refit) ? 1 : 0;
  });
}
