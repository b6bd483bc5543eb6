// Offsetting: each vertex of a flattened outline is moved by a distance
// to the left of the travel (jMathWeight gives the points of its cap or
// join), and widening builds the outline of a stroke from two offsets.
//
// A segment doubled back on itself (the closed subpath A, B, A that an
// open single segment becomes for widening) is offset like every other
// outline: its two turn-back points get the caps, so a straight line
// widens to its capped rectangle instead of vanishing with the noise.
#include <math.h>

#include "base.h"
#include "lineova_internal.h"

namespace lineova {

namespace {

struct Vec {
  double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Length(Vec a) { return sqrt(a.x * a.x + a.y * a.y); }

Vec Get(const float *r, int at) { return {r[at], r[at + 1]}; }
void Put(float *r, int at, Vec v) {
  r[at] = (float)v.x;
  r[at + 1] = (float)v.y;
}

// The normal of a segment of length len scaled to d, limited to one axis.
Vec Normal(double dx, double dy, double len, double d, int axis) {
  if (len == 0.0) return {0, 0};
  Vec u = {d / len * dx, d / len * dy};
  if (axis == 1) u.y = 0;
  if (axis == 2) u.x = 0;
  return u;
}

// v pushed on along the direction from `from` by |d|.
Vec Extend(Vec v, Vec from, double ad) {
  Vec t = v - from;
  double len = Length(t);
  return len == 0.0 ? v : v + t * (ad / len);
}

bool CrossLines(Vec a1, Vec a2, Vec b1, Vec b2, Vec *out) {
  float r[2];
  if (!jMathCross((float)a1.x, (float)a1.y, (float)a2.x, (float)a2.y, (float)b1.x, (float)b1.y, (float)b2.x,
                  (float)b2.y, r))
    return false;
  *out = {r[0], r[1]};
  return true;
}

}  // namespace

}  // namespace lineova

using namespace lineova;

extern "C" int jMathWeight(float *r, float distance, int cap, int join, float miterLimit, int axis) {
  if (!r) return 0;
  double d = distance, ad = fabs(d);
  Vec P = Get(r, VECT_WEIGHT_P), V = Get(r, VECT_WEIGHT_V), N = Get(r, VECT_WEIGHT_N);
  Vec u1 = Normal(P.y - V.y, V.x - P.x, Length(V - P), d, axis);
  Vec u2 = Normal(V.y - N.y, N.x - V.x, Length(N - V), d, axis);
  Vec P1 = P + u1, V1 = V + u1, V2 = V + u2, N1 = N + u2;
  // A half turn: from V1 round to V2 as one cubic, its controls |d| beyond the ends.
  auto halfCircle = [&] {
    Put(r, VECT_WEIGHT_A, V1);
    Put(r, VECT_WEIGHT_B, Extend(V1, P1, ad));
    Put(r, VECT_WEIGHT_C, Extend(V2, N1, ad));
    Put(r, VECT_WEIGHT_D, V2);
  };
  if (N.x == P.x && N.y == P.y) {
    switch (cap) {
      case 3:
        Put(r, VECT_WEIGHT_A, V1);
        Put(r, VECT_WEIGHT_B, V2);
        return 3;
      case 1:
        Put(r, VECT_WEIGHT_A, Extend(V1, P1, ad));
        Put(r, VECT_WEIGHT_B, Extend(V2, N1, ad));
        return 1;
      case 2:
        halfCircle();
        return 2;
      default:
        return 0;
    }
  }
  Vec X = {0, 0};
  bool crossing = CrossLines(P1, V1, V2, N1, &X);
  Put(r, VECT_WEIGHT_X, X);
  if (!crossing && Length(V1 - V2) < ad) {
    Put(r, VECT_WEIGHT_X, V2);
    Put(r, VECT_WEIGHT_A, V2);
    return 4;
  }
  if (crossing && (Dot(X - P1, V1 - P1) < 0 || Dot(X - N1, V2 - N1) < 0)) {
    Put(r, VECT_WEIGHT_A, V1);
    Put(r, VECT_WEIGHT_B, V2);
    Vec C;
    if (!CrossLines(P, P1, N, N1, &C) || !(Length(C - V) < ad)) C = V1;
    Put(r, VECT_WEIGHT_C, C);
    return -1;
  }
  switch (join) {
    case 4: {
      double reach = Length(V - X);
      if (crossing && (reach == 0.0 || reach <= ad * miterLimit)) {
        Put(r, VECT_WEIGHT_A, X);
        return 4;
      }
      Put(r, VECT_WEIGHT_A, V1);
      Put(r, VECT_WEIGHT_B, V2);
      return 6;
    }
    case 6:
      Put(r, VECT_WEIGHT_A, V1);
      Put(r, VECT_WEIGHT_B, V2);
      return 6;
    case 5: {
      if (crossing) {
        double q = Dot(V1 - X, V1 - X), e = Length(V - X) - ad;
        double turn = (N.y - V.y) * (P.x - V.x) - (P.y - V.y) * (N.x - V.x);
        if (q > 0.1 && turn * d > 0) {
          Put(r, VECT_WEIGHT_A, V1);
          Put(r, VECT_WEIGHT_B, V1 + (X - V1) * (ad * e / q));
          Put(r, VECT_WEIGHT_C, V2 + (X - V2) * (ad * e / q));
          Put(r, VECT_WEIGHT_D, V2);
          return 5;
        }
        Put(r, VECT_WEIGHT_A, X);
        return 4;
      }
      halfCircle();
      return 5;
    }
    default:
      return 0;
  }
}

namespace {

// Offsets every subpath of src (flattened, noise removed) into path.
void OffsetSubpaths(VectPath *path, const VectPath *src, float distance, int cap, int join, float miterLimit,
                    int axis) {
  const VectPoint *c = src->points;
  for (int s = 0; s < src->count;) {
    int e = SubpathEnd(src, s);
    float box[4];
    jVectGetMinMax(box, src, s);
    float cx = (box[0] + box[2]) * 0.5f, cy = (box[1] + box[3]) * 0.5f;
    int first = path->count;
    float firstX = 0, firstY = 0;
    bool haveFirst = false;
    auto emit = [&](int mode, const float *r, int at) {
      float x = r[at] + cx, y = r[at + 1] + cy;
      if (!haveFirst) {
        haveFirst = true;
        firstX = x, firstY = y;
      }
      Append(path, mode, x, y, 0);
    };
    for (int i = s; i < e; ++i) {
      int prev = i > s ? i - 1 : (e - 1 >= s ? e - 1 : s);
      float r[VECT_WEIGHT_FLOATS] = {c[prev].x - cx, c[prev].y - cy, c[i].x - cx, c[i].y - cy,
                                     c[i + 1].x - cx, c[i + 1].y - cy};
      int mode = c[i].mode;
      int vertexCap = cap, vertexJoin = join;
      if (mode == VECT_SVT && jMathCos(r[0], r[1], r[2], r[3], r[4], r[5]) > 0) {
        vertexCap = 2, vertexJoin = 5, mode = VECT_SVT_END;
      }
      int code = jMathWeight(r, distance, vertexCap, vertexJoin, miterLimit, axis);
      if (mode == VECT_SVT) {
        int before = path->count;
        emit(VECT_SVT, r, code == -1 ? VECT_WEIGHT_A : VECT_WEIGHT_X);
        // No usable circle is smaller than 0.1: below that distance nothing is taken out.
        float centre[2], radius;
        if (distance >= 0.1f && jMathCycOxOy(r[0], r[1], r[2], r[3], r[4], r[5], centre, &radius) == 0 &&
            radius <= distance)
          path->count = before, path->points[before] = VectPoint{};
        continue;
      }
      switch (code) {
        case 4:
          emit(mode, r, VECT_WEIGHT_A);
          break;
        case 1:
        case 3:
        case 6:
          emit(mode, r, VECT_WEIGHT_A);
          emit(VECT_LINE, r, VECT_WEIGHT_B);
          break;
        case 2:
        case 5:
          emit(mode, r, VECT_WEIGHT_A);
          emit(VECT_CUBIC_FIRST, r, VECT_WEIGHT_B);
          emit(VECT_CUBIC_SECOND, r, VECT_WEIGHT_C);
          emit(VECT_CUBIC_END, r, VECT_WEIGHT_D);
          break;
        case -1:
          emit(mode, r, VECT_WEIGHT_A);
          emit(VECT_LINE, r, VECT_WEIGHT_V);
          emit(VECT_LINE, r, VECT_WEIGHT_B);
          break;
        default:
          break;
      }
    }
    if (haveFirst) {
      Append(path, c[e].mode, firstX, firstY, 0);
      path->points[first].mode = VECT_START;
      path->points[first].tag = c[s].tag;
    }
    s = e + 1;
  }
}

}  // namespace

extern "C" int jVectOffsetPath(VectPath *path, float distance, int cap, int join, float miterLimit, int axis) {
  if (!Usable(path)) return 0;
  return NoThrow(0, [&]() -> int {
    jVectSweepPoint(path);
    DelNoise(path, true);
    // Flattening rewrites the path; one that holds only starts, plain line
    // ends and svt points would come out as it went in.
    bool flat = true;
    for (int i = 0; i < path->count && flat; ++i) {
      int mode = path->points[i].mode;
      flat = mode == VECT_START || mode == VECT_LINE || mode == VECT_SVT || mode == VECT_SVT_END ||
             mode == VECT_SVT_END_ALT;
    }
    if (!flat && path->count >= 2) jVectBezToSvt(path, VECT_SVT_CURVES);
    // At most four points a vertex and one closing point a subpath.
    Rewrite rewrite(path, [](const VectPath *copy) { return 5 * (int64_t)copy->count; });
    const VectPath *src = rewrite.source();
    if (!src) return 0;
    // Points before the first start belong to no subpath: skipped.
    int from = 0;
    while (from < src->count && src->points[from].mode != VECT_START) ++from;
    if (from < src->count) {
      VectPath view = *src;
      view.points = src->points + from;
      view.count = src->count - from;
      view.capacity = view.count;
      OffsetSubpaths(path, &view, distance, cap, join, miterLimit, axis);
    }
    return 1;
  });
}

extern "C" int jVectWidenPath(VectPath *path, float width, int cap, int join, float miterLimit) {
  if (!Usable(path)) return 0;
  return NoThrow(0, [&]() -> int {
    VectPath *copy = nullptr;
    bool closed = jVectCheckLoop(path) == 1;
    if (closed) {
      copy = jVectDuplicate(path);
      if (!copy) return 0;
    } else {
      jVectMakeReverseLoop(path);
    }
    int result = jVectOffsetPath(path, width / 2, cap, join, miterLimit, 0);
    if (closed && result) {
      result = jVectOffsetPath(copy, -width / 2, cap, join, miterLimit, 0);
      if (result) {
        jVectReverse(copy, -1);
        result = jVectAdd(path, copy);
      }
    }
    jVectClose(copy);
    return result;
  });
}
