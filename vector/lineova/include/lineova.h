/*
 * Lineova: vector paths and the curve maths they are built on.
 *
 * A path (VectPath) is one growable array of points, each tagged with a
 * mode that says whether it starts a subpath, ends a straight segment,
 * belongs to a flattened (svt) run, or is the through-point, control point
 * or end point of an arc or curve. Every outline of the library (shapes,
 * glyphs, the results of offset, dash and widen) lives in one.
 *
 * Contract of every export: a NULL path (or any NULL pointer argument)
 * fails without changing anything. Operations return 1 (or a handle,
 * pointer or count) on success and 0 on failure; those whose result is an
 * index or a point count give -1 on failure unless stated. The path record
 * and its point array come from jMemAlloc (Base); jVectClose frees both.
 *
 * Index arguments count from 0 over the points in use; -2 names the last
 * point (it appends in jVectAddPoint); -1 names every subpath where an
 * operation says so.
 *
 * Cubic curves use the library's own form: for stored points P0..P3
 *   C(t) = (1-t)^2 (1-2t) P0 + 4t (1-t)^2 P1 + 4t^2 (1-t) P2 + t^2 (2t-1) P3,
 * the Bezier curve with controls (4 P1 - P0) / 3 and (4 P2 - P3) / 3.
 */
#ifndef LINEOVA_H
#define LINEOVA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Point record and path object
 *
 * VectPoint, 14 bytes packed, records back to back:
 *
 *   0       2               6               10              14
 *   +-------+---------------+---------------+---------------+
 *   | mode  | x (float)     | y (float)     | tag (uint32)  |
 *   +-------+---------------+---------------+---------------+
 *
 * The tag is the caller's value of a subpath, meaningful on start points.
 * Slots beyond the count hold mode 0 at (0, 0).
 * ------------------------------------------------------------------- */

typedef enum VectPointMode {
  VECT_DELETED = 0,        /* not part of the path */
  VECT_START = 1,          /* first point of a subpath */
  VECT_LINE = 2,           /* straight segment from the previous on-curve point */
  VECT_LINE_ALT = 3,       /* as 2, a mark that stays with the point */
  VECT_SVT = 11,           /* point of a flattened run */
  VECT_SVT_END = 12,       /* last point of a flattened run */
  VECT_SVT_END_ALT = 13,   /* as 12, marked */
  VECT_ARC_THROUGH = 21,   /* point on the arc that the next point ends */
  VECT_ARC_END = 22,       /* arc from the previous on-curve point through the 21 point */
  VECT_QUAD_CONTROL = 31,  /* control of the quadratic that the next point ends */
  VECT_QUAD_END = 32,
  VECT_QUAD_END_ALT = 33,
  VECT_CUBIC_FIRST = 41,   /* first control of the following cubic */
  VECT_CUBIC_SECOND = 42,  /* second control */
  VECT_CUBIC_END = 43,
  VECT_CUBIC_END_ALT = 44
} VectPointMode;

#pragma pack(push, 1)
typedef struct VectPoint {
  uint16_t mode;  /* VectPointMode */
  float x;
  float y;
  uint32_t tag;
} VectPoint;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(VectPoint) == 14, "VectPoint is a 14-byte record");
static_assert(offsetof(VectPoint, mode) == 0 && offsetof(VectPoint, x) == 2 && offsetof(VectPoint, y) == 6 &&
                  offsetof(VectPoint, tag) == 10,
              "VectPoint field offsets");
#else
_Static_assert(sizeof(VectPoint) == 14, "VectPoint is a 14-byte record");
#endif

typedef struct VectPath {
  int32_t capacity;   /* point slots allocated */
  int32_t count;      /* points in use */
  int32_t loop;       /* loop flag: copied by jVectCopy/jVectDuplicate, multiplied by jVectAdd */
  VectPoint *points;  /* capacity records from jMemAlloc */
} VectPath;

/* Growth step of the appending operations. */
#define VECT_GROWTH 10000

/* ---------------------------------------------------------------------
 * Creating, copying, freeing; the process-wide flattening resolution
 * (curve step count 4..128, default 32; arc step 3..120 degrees, default 3)
 * ------------------------------------------------------------------- */

VectPath *jVectOpen(int32_t capacity);
void jVectClose(VectPath *path);
int jVectClear(VectPath *path);
VectPath *jVectDuplicate(const VectPath *path);
int jVectCopy(VectPath *target, const VectPath *source);
int jVectAdd(VectPath *target, const VectPath *source);
int jVectExpand(VectPath *path, int32_t n);
int jVectGetNum(const VectPath *path);
int jVectGetLoop(const VectPath *path);
VectPoint *jVectGetVd(VectPath *path);
void jVectSetCurveRes(int32_t steps, float degrees);

/* ---------------------------------------------------------------------
 * Point access and editing
 * ------------------------------------------------------------------- */

int jVectGetPoint(const VectPath *path, int n, int *mode, float *x, float *y);
int jVectSetPoint(VectPath *path, int n, int mode, float x, float y);
int jVectSetMode(VectPath *path, int n, int mode);
int jVectMovePoint(VectPath *path, int n, float dx, float dy);
int jVectAddPoint(VectPath *path, int n, int mode, float x, float y);  /* new count, -1 on failure */
int jVectInvalidPoint(VectPath *path, int n);
int jVectSweepPoint(VectPath *path);                                   /* new count */
int jVectDelPoint(VectPath *path, int n);                              /* new count, -1 */
int jVectRewindPoint(VectPath *path, int n);                           /* new count, -1 for NULL */
int jVectSetTag(VectPath *path, int n, uint32_t tag);
int jVectSetAttri(VectPath *path);
int jVectScale(VectPath *path, float factor);
int jVectSnap(VectPath *path, float step);
int jVectSearchPoint(const VectPath *path, float x, float y);          /* index, -1 */

/* ---------------------------------------------------------------------
 * Subpaths: navigation and closing
 * ------------------------------------------------------------------- */

int jVectGetStartPos(const VectPath *path, int n);
int jVectGetEndPos(const VectPath *path, int n);
int jVectGetLength(const VectPath *path, int n);  /* points of n's subpath; 0 for NULL */
int jVectSetStartPos(VectPath *path, int n);
int jVectClosePoint(VectPath *path, int n);
int jVectCheckLoop(const VectPath *path);

/* ---------------------------------------------------------------------
 * Curve and geometry maths
 *
 * Points are (x, y) pairs of floats; the conversions take a point list
 * whose first pair stays the start and write their result from the second
 * pair on, returning the number of points now in the list. Room the caller
 * gives: jMathArcToLine 2 + 360 / step points, jMathBezToLine n + 1,
 * jMathArcToBez 10. Arc direction code: 1 decreasing angle, 0 increasing,
 * -1 no usable circle (collinear, radius outside 0.1..100000).
 * ------------------------------------------------------------------- */

int jMathCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float *out);
int jMathRealCrossPoint(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                        float *out);
double jMathAtan(double dy, double dx);
double jMathCos(float x1, float y1, float x2, float y2, float x3, float y3);
double jMathLR(float x1, float y1, float x2, float y2, float x3, float y3);
double jMathLen(float x1, float y1, float x2, float y2);
double jMathLen2(float x1, float y1, float x2, float y2);
double jMathDis(float x1, float y1, float x2, float y2, float x3, float y3);
int jMathCycOxOy(float x1, float y1, float x2, float y2, float x3, float y3, float *centre, float *radius);
int jMathArcToLine(float *points, float degrees);
int jMathBezToLine(float *points, int32_t steps);
int jMathArcToBez(float *points);
double jMathBezierDis(const float *points, float x, float y);  /* -1 for a NULL list */

/* ---------------------------------------------------------------------
 * Path analysis and conversion
 *
 * Box: {minimum x, minimum y, maximum x, maximum y}. Direction codes:
 * 1 clockwise, 2 counterclockwise (y upward). jVectBezToSvt flags: 1 cuts
 * straight segments into svt points, 2 flattens arcs and curves.
 * ------------------------------------------------------------------- */

#define VECT_SVT_LINES 1
#define VECT_SVT_CURVES 2

float *jVectGetMinMax(float *box, const VectPath *path, int n);
int jVectIsInside(const VectPath *path, int n, float x, float y);
int jVectGetLoopDir(const VectPath *path, int n);
int jVectSetLoopDir(VectPath *path, int mode);
int jVectReverse(VectPath *path, int n);
int jVectMakeReverseLoop(VectPath *path);
int jVectDelNoise(VectPath *path);
int jVectBezToSvt(VectPath *path, int flags);
int jVectArcToBez(VectPath *path);
int jVectGetLine(VectPath *path);

/* ---------------------------------------------------------------------
 * Offset, dash and widen
 *
 * A positive distance moves an outline to the left of its travel (y
 * upward). Caps (where a path turns back on itself): 1 square, 2 round,
 * 3 flat. Joins: 4 miter, 5 round, 6 bevel. Axis: 0 both, 1 x only,
 * 2 y only. Dash kinds: 0 nothing, 1 flatten only, 2/3/4 the first 2/4/6
 * pattern lengths (dash, gap, dash, ...).
 *
 * jMathWeight's vertex record, sixteen floats: P, V, N (inputs), the
 * crossing X, output points A, B, C, D. Its result names the points to
 * emit: 1 square cap A B; 2 round cap A, cubic B C D; 3 flat cap A B;
 * 4 single point A; 5 round join A, cubic B C D; 6 bevel A B; -1 inner
 * corner A V B; 0 unknown cap or join.
 * ------------------------------------------------------------------- */

enum {
  VECT_WEIGHT_P = 0, VECT_WEIGHT_V = 2, VECT_WEIGHT_N = 4, VECT_WEIGHT_X = 6,
  VECT_WEIGHT_A = 8, VECT_WEIGHT_B = 10, VECT_WEIGHT_C = 12, VECT_WEIGHT_D = 14,
  VECT_WEIGHT_FLOATS = 16
};

int jMathWeight(float *vertex, float distance, int cap, int join, float miterLimit, int axis);
int jVectOffsetPath(VectPath *path, float distance, int cap, int join, float miterLimit, int axis);
int jVectWidenPath(VectPath *path, float width, int cap, int join, float miterLimit);
int jVectDash(VectPath *path, int kind, const float *pattern);

/* ---------------------------------------------------------------------
 * Curve fitting of flattened runs
 *
 * jMathLineToBezier fits one curve to n points: on return n is 2 (a line),
 * 3 (start, quadratic control, end) or 4 (a cubic in the library's form);
 * the result is the fit error (0 for lines and quadratics).
 * ------------------------------------------------------------------- */

double jMathLineToBezier(int32_t *count, float *points);
int jVectSvtToBez(VectPath *path);

#ifdef __cplusplus
}
#endif

#endif
