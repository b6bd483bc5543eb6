// Curve fitting: runs of flattened (svt) points are cut at corners and
// inflections and each run is replaced by one cubic, quadratic or line.
//
// The run buffer is sized for the longest run of the path (a run at the
// finest resolution holds 129 points: 128 steps plus its start), allocated
// once per call.
#include <math.h>

#include "base.h"
#include "lineova_internal.h"

namespace lineova {

namespace {

struct Pt {
  float x, y;
};

// Points of the longest possible run: the svt points between two other
// points, plus those two.
int LongestRun(const VectPath *path) {
  int longest = 0, run = 0;
  for (int i = 0; i < path->count; ++i) {
    if (path->points[i].mode == VECT_SVT) {
      ++run;
    } else {
      if (run > longest) longest = run;
      run = 0;
    }
  }
  if (run > longest) longest = run;
  return longest + 2;
}

class RunFitter {
 public:
  RunFitter(VectPath *path, float *buffer) : path_(path), buf_(buffer) {}

  // Fits s..e, shrinking e until the fit is accepted; returns the final e.
  // The point before the accepted end as it was before the fit.
  Pt beforeEnd() const { return beforeEnd_; }

  int Fit(int s, int e) {
    VectPoint *p = path_->points;
    for (;;) {
      int n = e - s + 1;
      for (int k = 0; k < n; ++k) {
        buf_[2 * k] = p[s + k].x;
        buf_[2 * k + 1] = p[s + k].y;
      }
      int mid = n / 2;
      double tolerance = 0.01 * (hypot((double)buf_[2 * (n - 1)] - buf_[2 * mid], (double)buf_[2 * n - 1] - buf_[2 * mid + 1]) +
                                 hypot((double)buf_[0] - buf_[2 * mid], (double)buf_[1] - buf_[2 * mid + 1]));
      if (!(tolerance >= 0.1)) tolerance = 0.1;
      int32_t fitted = n;
      double error = jMathLineToBezier(&fitted, buf_);
      if (fitted == 2 || fitted == 3 || (fitted == 4 && error <= tolerance) || n <= 3) {
        beforeEnd_ = {p[e - 1].x, p[e - 1].y};
        Accept(s, e, fitted);
        return e;
      }
      e = (s + e) / 2;
    }
  }

 private:
  void Accept(int s, int e, int fitted) {
    VectPoint *p = path_->points;
    for (int i = s + 1; i < e; ++i) p[i].mode = VECT_DELETED;
    if (fitted == 3) {
      Set(s + 1, VECT_QUAD_CONTROL, 1);
      p[e].mode = VECT_QUAD_END;
    } else if (fitted == 4) {
      Set(s + 1, VECT_CUBIC_FIRST, 1);
      Set(s + 2, VECT_CUBIC_SECOND, 2);
      p[e].mode = VECT_CUBIC_END;
    } else {
      p[e].mode = VECT_LINE;
    }
  }

  void Set(int i, int mode, int k) {
    path_->points[i].mode = (uint16_t)mode;
    path_->points[i].x = buf_[2 * k];
    path_->points[i].y = buf_[2 * k + 1];
  }

  VectPath *path_;
  float *buf_;
  Pt beforeEnd_ = {0, 0};
};

}  // namespace

}  // namespace lineova

using namespace lineova;

extern "C" int jVectSvtToBez(VectPath *path) {
  if (!Usable(path)) return 0;
  return NoThrow(0, [&]() -> int {
    // Deleted points are no part of any run.
    jVectSweepPoint(path);
    int longest = LongestRun(path);
    if (longest < 4) longest = 4;
    float *buffer = static_cast<float *>(jMemAlloc((DWORD)longest * 2 * sizeof(float)));
    if (!buffer) return 0;
    RunFitter fitter(path, buffer);
    VectPoint *p = path->points;
    Pt a = {0, 0}, b = {0, 0};
    int s = 0, k = 0;
    double lastCross = 0, lastCos = 0;
    bool turned = false, smoothing = false;
    auto newRun = [&](int at) {
      s = at;
      k = 0;
      turned = smoothing = false;
      lastCross = lastCos = 0;
    };
    // After a fit of s..e the walk goes on after e with a new run at e;
    // the two points before the next one are e's predecessor (as it was
    // before the fit) and e.
    auto restartAfter = [&](int e) {
      newRun(e);
      a = fitter.beforeEnd();
      b = {p[e].x, p[e].y};
      return e;
    };
    for (int i = 0; i < path->count; ++i) {
      int mode = p[i].mode;
      Pt c = {p[i].x, p[i].y};
      if (mode == VECT_START) {
        newRun(i);
      } else if (mode != VECT_SVT) {
        if (k >= 1) {
          int e = fitter.Fit(s, i);
          if (e != i) {
            i = restartAfter(e);
            continue;
          }
        }
        newRun(i);
      } else {
        if (k == 1) {
          lastCross = jMathLR(a.x, a.y, b.x, b.y, c.x, c.y);
          lastCos = jMathCos(a.x, a.y, b.x, b.y, c.x, c.y);
        } else if (k >= 2) {
          double cross = jMathLR(a.x, a.y, b.x, b.y, c.x, c.y);
          double cosine = jMathCos(a.x, a.y, b.x, b.y, c.x, c.y);
          if (cosine > -0.98) turned = true;
          bool corner = (turned && lastCross * cross < 0) || (smoothing && cosine > lastCos);
          if (cosine < lastCos && turned) smoothing = true;
          lastCross = cross;
          lastCos = cosine;
          if (corner) {
            i = restartAfter(fitter.Fit(s, i - 1));
            continue;
          }
        }
        ++k;
      }
      a = b;
      b = c;
    }
    jMemFree(buffer);
    jVectSweepPoint(path);
    jVectDelNoise(path);
    return 1;
  });
}
