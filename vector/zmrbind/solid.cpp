// Three-dimensional objects: a wire frame of the edges, or shaded faces
// with back faces removed, painted far to near, each darkened by its angle
// to the light. The picture plane is z = 0; coordinates are millimetres.
#include <math.h>

#include <algorithm>

#include "zmrbind_internal.h"

namespace {

// Faces beyond this many take no part in sorting and drawing.
const size_t kMaxFaces = 30000;

struct Vec3 {
  double x, y, z;
};

Vec3 Minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Holds references to the solid and the drawing state, so it must not outlive the ZmrDrawSolid
// call that builds it.
struct SolidView {
  const ZmrSolid &solid;
  const ZmrDraw &draw;
  bool parallel;
  Vec3 eye;

  int32_t VertexCount() const { return (int32_t)(solid.vertices.size() / 3); }
  // Vertex and Picture do not test their index, so this must be asked first. It also turns away
  // -1, the mark between the loops of a face.
  bool Valid(int32_t i) const { return i >= 0 && i < VertexCount(); }
  Vec3 Vertex(int32_t i) const {
    const float *v = &solid.vertices[(size_t)i * 3];
    return {v[0], v[1], v[2]};
  }
  // z is turned round so that points on the far side of the picture plane from the eye, and those
  // between, get a positive depth when eye.z is positive.
  Vec3 EyeRelative(Vec3 v) const { return {v.x - eye.x, v.y - eye.y, eye.z - v.z}; }
  ZmrPointF Picture(int32_t i) const {
    Vec3 v = Vertex(i);
    if (parallel) return draw.Map((float)v.x, (float)v.y);
    // Follows the ray from the eye through the vertex to z = 0: from eye (0, 0, 100) the vertex
    // (10, 0, 50) lands at x = 10 * 100 / 50 = 20. A vertex already on the plane stays where it
    // is.
    Vec3 p = EyeRelative(v);
    return draw.Map((float)(eye.x + p.x * eye.z / p.z), (float)(eye.y + p.y * eye.z / p.z));
  }

  // The vertex of smallest x with its neighbours in its loop; false when
  // the face names no valid vertex.
  bool Corner(const ZmrFace &face, Vec3 *a, Vec3 *v, Vec3 *b) const {
    const std::vector<int32_t> &list = face.indices;
    // The list size stands for no vertex found yet.
    size_t best = list.size();
    for (size_t k = 0; k < list.size(); ++k)
      if (Valid(list[k]) && (best == list.size() || Vertex(list[k]).x < Vertex(list[best]).x)) best = k;
    if (best == list.size()) return false;
    size_t start = best, end = best;
    while (start > 0 && list[start - 1] != -1) --start;
    while (end + 1 < list.size() && list[end + 1] != -1) ++end;
    // The neighbours wrap within the loop: in 4, 5, 6, -1, 7, 8, 9 with 7 as best, the one before
    // is 9 and the one after is 8.
    size_t before = best == start ? end : best - 1, after = best == end ? start : best + 1;
    if (!Valid(list[before]) || !Valid(list[after])) return false;
    *a = Vertex(list[before]);
    *v = Vertex(list[best]);
    *b = Vertex(list[after]);
    return true;
  }
};

// Edges naming a vertex that does not exist are passed over, and the result is 1 even if that
// leaves none.
int DrawWire(const SolidView &view) {
  HGDC gdc = view.draw.gdc;
  ZmrSetPlainPen(gdc, 1.0f, 2.0f);
  jGdcSetPenColor(gdc, 0x330033);
  size_t edges = view.solid.edges.size() / 2;
  jGdcBeginPath(gdc, (int32_t)std::min<size_t>(edges * 2, 1 << 20));
  for (size_t e = 0; e < edges; ++e) {
    int32_t i = view.solid.edges[2 * e], j = view.solid.edges[2 * e + 1];
    if (!view.Valid(i) || !view.Valid(j)) continue;
    ZmrPointF p = view.Picture(i), q = view.Picture(j);
    jGdcMoveTo(gdc, p.x, p.y);
    jGdcLineTo(gdc, q.x, q.y);
  }
  jGdcEndPath(gdc, GDC_PATH_STROKE);
  return 1;
}

// Selects and shades the faces, sorts them, then paints, so nearer faces cover farther ones.
// Returns 0 when no face is left.
int DrawFaces(const SolidView &view) {
  const ZmrSolid &solid = view.solid;
  HGDC gdc = view.draw.gdc;
  size_t count = std::min(solid.faces.size(), kMaxFaces);
  struct Kept {
    const ZmrFace *face;
    double depth;
    double shade;
  };
  std::vector<Kept> kept;
  kept.reserve(count);
  Vec3 light{solid.light[0], solid.light[1], solid.light[2]};
  for (size_t f = 0; f < count; ++f) {
    const ZmrFace &face = solid.faces[f];
    Vec3 a, v, b;
    if (!view.Corner(face, &a, &v, &b)) continue;
    // The corner of smallest x is an outward one, so its turn gives the direction of the whole
    // face even when other corners point inwards.
    Vec3 n = Cross(Minus(v, a), Minus(b, v));
    double term;
    if (view.parallel) {
      term = n.z;
    } else {
      Vec3 ea = view.EyeRelative(a), ev = view.EyeRelative(v), eb = view.EyeRelative(b);
      // Positive when the eye lies on the side the normal points to. The reversed z of EyeRelative
      // gives this sign, matching n.z > 0 in the parallel case.
      term = Dot(Cross(Minus(ev, ea), Minus(eb, ev)), ea);
    }
    // The negated test also drops faces seen edge-on and those with NaN coordinates.
    if (!(term > 0) || face.kind != 2) continue;
    double depth = 0;
    int used = 0;
    for (int32_t index : face.indices) {
      if (!view.Valid(index)) continue;
      Vec3 p = view.Vertex(index);
      if (view.parallel) {
        depth += view.eye.z - p.z;
      } else {
        Vec3 e = Minus(p, view.eye);
        // The squared distance orders the faces well enough without a root; both projections give
        // larger values for farther points.
        depth += Dot(e, e);
      }
      ++used;
    }
    double norms = sqrt(Dot(n, n)) * sqrt(Dot(light, light));
    double cosine = norms > 0 ? Dot(n, light) / norms : 0;
    // Shade runs from 0.7 for faces turned from the light to 1.0 for those facing it. A face
    // without area or a light without length gets 0.7.
    kept.push_back({&face, used ? depth / used : 0, std::max(0.0, cosine) * 0.3 + 0.7});
  }
  // Stable, so faces of equal depth keep their order in the file.
  std::stable_sort(kept.begin(), kept.end(), [](const Kept &x, const Kept &y) { return x.depth > y.depth; });
  if (kept.empty()) return 0;
  ZmrSetPlainPen(gdc, 1.0f, 2.0f);
  for (const Kept &k : kept) {
    uint32_t rgb = 0;
    // Channels are scaled one by one and cut down: 255 at shade 0.7 becomes 178.
    for (int s = 0; s < 24; s += 8) rgb |= (uint32_t)(((k.face->rgb >> s) & 0xFF) * k.shade) << s;
    jGdcSetFillColor(gdc, rgb);
    jGdcSetPenColor(gdc, rgb);
    const std::vector<int32_t> &list = k.face->indices;
    jGdcBeginPath(gdc, (int32_t)std::min<size_t>(list.size() + 1, 1 << 20));
    bool open = false;
    ZmrPointF first{0, 0};
    // Runs one step past the end, so the last loop is closed like those ended by -1.
    for (size_t i = 0; i <= list.size(); ++i) {
      if (i == list.size() || list[i] == -1) {
        if (open) {
          jGdcLineTo(gdc, first.x, first.y);
          jGdcClosePath(gdc);
        }
        open = false;
        continue;
      }
      // A bad index is left out without ending its loop; its neighbours are joined directly.
      if (!view.Valid(list[i])) continue;
      ZmrPointF p = view.Picture(list[i]);
      if (!open) {
        jGdcMoveTo(gdc, p.x, p.y);
        first = p;
        open = true;
      } else {
        jGdcLineTo(gdc, p.x, p.y);
      }
    }
    jGdcEndPath(gdc, GDC_PATH_WINDING);
  }
  return 1;
}

}  // namespace

// Shaded drawing needs kind 2 and at least one face; otherwise the edges are drawn. If DrawFaces
// keeps no face, its 0 is returned and the wire frame is not tried.
int ZmrDrawSolid(const ZmrDraw &draw, const ZmrSolid &solid) {
  SolidView view{solid, draw, solid.projection == 1, {solid.eye[0], solid.eye[1], solid.eye[2]}};
  if (solid.drawKind == 2 && !solid.faces.empty()) return DrawFaces(view);
  if (!solid.edges.empty()) return DrawWire(view);
  return 0;
}
