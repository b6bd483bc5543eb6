// Text layout: a text record turned into glyph objects, one path child of
// the text node per character. Two engines share the making of a glyph:
// the line layout puts each glyph at a cursor that runs along the line
// (and wraps at the frame), then fits the whole text to its box by one of
// five alignments; the frame layout makes every glyph first, then places
// them line by line inside the frame, aligns each line, places the block of
// lines and may fit the whole text into the frame.
//
// Coordinates are millimetres with y upward. A glyph outline comes from
// the font in a cell of 10000 units; fx and fy turn cell units into mm.
// While a text is laid out, each glyph carries a ZmrGlyphRecord (its cell
// position and size); the records are dropped when the layout finishes.
#include <math.h>
#include <string.h>

#include "base.h"
#include "no_throw.h"
#include "scoped_handle.h"
#include "zmrbind_text.h"

namespace {

// The line buffer of the splitter: at most 999 bytes and the terminator.
const size_t kLineRoom = 1000;
// Room of the path that receives each outline before it becomes a glyph.
const int32_t kWorkPoints = 100000;
const double kPi = 3.1415926535;

bool IsLeadByte(char c) { return IsDBCSLeadByteEx(932, (BYTE)c) != 0; }
bool EndsLine(char c) { return c == '\0' || c == '\r' || c == '\n'; }

using WorkPath = ScopedBlock<VectPath, jVectClose>;

// Empties a path by zeroing only the slots in use (the rest are zero
// already): the work path is large and reused for every glyph.
void EmptyPath(VectPath *path) {
  if (path->count > 0) memset(path->points, 0, (size_t)path->count * sizeof(VectPoint));
  path->count = 0;
}

// ---------------------------------------------------------------------
// Glyph objects: moving, scaling, boxes
// ---------------------------------------------------------------------

// A glyph's box is recomputed from its path when it is next needed, not
// at every move: a box whose first value is not a number is out of date.
void StaleBox(ZmrNode *glyph) { glyph->box[0] = NAN; }
const float *GlyphBox(ZmrNode *glyph) {
  if (isnan(glyph->box[0])) jVectGetMinMax(glyph->box, glyph->path, -1);
  return glyph->box;
}

bool HasOutline(const ZmrNode *glyph) { return glyph->path && glyph->path->count > 0; }

void MoveGlyph(ZmrNode *glyph, double dx, double dy) {
  VectPath *path = glyph->path;
  for (int i = 0; i < path->count; ++i) {
    path->points[i].x = (float)(path->points[i].x + dx);
    path->points[i].y = (float)(path->points[i].y + dy);
  }
  if (glyph->glyph) {
    glyph->glyph->x = (float)(glyph->glyph->x + dx);
    glyph->glyph->y = (float)(glyph->glyph->y + dy);
  }
  StaleBox(glyph);
}

void ScaleGlyph(ZmrNode *glyph, double ox, double oy, double sx, double sy) {
  VectPath *path = glyph->path;
  for (int i = 0; i < path->count; ++i) {
    path->points[i].x = (float)(ox + (path->points[i].x - ox) * sx);
    path->points[i].y = (float)(oy + (path->points[i].y - oy) * sy);
  }
  if (ZmrGlyphRecord *r = glyph->glyph.get()) {
    r->x = (float)(ox + (r->x - ox) * sx);
    r->y = (float)(oy + (r->y - oy) * sy);
    r->w = (float)(r->w * fabs(sx));
    r->h = (float)(r->h * fabs(sy));
  }
  StaleBox(glyph);
}

// A run of the text node's glyphs, [from, to).
struct GlyphRun {
  ZmrNode *node;
  size_t from, to;

  ZmrNode *operator[](size_t i) const { return node->children[from + i].get(); }
  size_t size() const { return to - from; }

  void Move(double dx, double dy) const {
    for (size_t i = 0; i < size(); ++i) MoveGlyph((*this)[i], dx, dy);
  }
  void Scale(double ox, double oy, double sx, double sy) const {
    for (size_t i = 0; i < size(); ++i) ScaleGlyph((*this)[i], ox, oy, sx, sy);
  }
  // The union of the boxes of the glyphs that have an outline; false when
  // none has (blank characters have no box to take part).
  bool Box(float *box) const {
    bool any = false;
    for (size_t i = 0; i < size(); ++i) {
      ZmrNode *g = (*this)[i];
      if (!HasOutline(g)) continue;
      const float *b = GlyphBox(g);
      if (!any) {
        memcpy(box, b, 4 * sizeof *b);
        any = true;
      } else {
        jMinMaxJudge(box, b[0], b[1]);
        jMinMaxJudge(box, b[2], b[3]);
      }
    }
    return any;
  }
};

GlyphRun AllGlyphs(ZmrNode *node) { return {node, 0, node->children.size()}; }

// ---------------------------------------------------------------------
// Making one glyph
// ---------------------------------------------------------------------

class GlyphMaker {
 public:
  GlyphMaker(ZmrNode *node, FontHandle *font, double cw, double ch)
      : node_(node), text_(*node->text), font_(font), cw_(cw), ch_(ch), fx_(cw / FONT_CELL),
        fy_(ch / FONT_CELL), slant_(tan(text_.slant * kPi / 180)) {}

  bool Open() {
    work_.reset(jVectOpen(kWorkPoints));
    return (bool)work_;
  }
  double fx() const { return fx_; }
  double fy() const { return fy_; }
  // Advance of the last glyph, in cell units.
  int32_t advance() const { return advance_; }

  // The next character code of a line (a code page 932 lead byte and its
  // follower form one code, lead byte high); moves *i past it.
  static uint16_t NextCode(const char *line, size_t *i) {
    uint8_t c = (uint8_t)line[*i];
    if (IsLeadByte((char)c) && line[*i + 1] != '\0') {
      uint16_t code = (uint16_t)(c << 8 | (uint8_t)line[*i + 1]);
      *i += 2;
      return code;
    }
    *i += 1;
    return c;
  }

  // Puts the outline of code into the work path, adjusted to the cell and
  // scaled to mm, and sets the advance.
  void Make(uint16_t code) {
    VectPath *work = work_.get();
    EmptyPath(work);
    code_ = code;
    GlyphInfo info = {};
    GlyphMetrics metrics = {};
    int n = jFontGlyphVect(font_, code, text_.vertical, &info, &metrics, work);
    if (code == 0x8140) {
      double width = text_.spaceWidth * FONT_CELL / 100;  // truncated; a width out of range is none
      advance_ = width > -2e9 && width < 2e9 ? (int32_t)width : 0;
    } else if (n < 0) {
      if (code == 32) advance_ = FONT_CELL / 2;  // otherwise the previous advance stays
    } else {
      advance_ = text_.proportional ? metrics.advance : FONT_CELL;
    }
    if (n < 0) n = 0;
    for (int i = work->count - n; i < work->count; ++i) {
      VectPoint &p = work->points[i];
      double x = p.x, y = p.y;
      if (!text_.vertical && !text_.proportional) x += metrics.side;
      if (text_.vertical) y -= text_.proportional ? metrics.advance : metrics.advance + metrics.side;
      x *= fx_;
      y *= fy_;
      if (text_.vertical)
        y += slant_ * x;
      else
        x += slant_ * y;
      p.x = (float)x;
      p.y = (float)y;
    }
  }

  // A new glyph child of the text node holding the work path moved by
  // (dx, dy), with a record for the cell at (x, y); NULL when memory fails.
  ZmrNode *Emit(double dx, double dy, double x, double y) {
    const VectPath *work = work_.get();
    std::unique_ptr<ZmrNode> g(new ZmrNode);
    g->type = kZmrShapePath;
    g->flags = 3;
    g->layer = node_->layer;
    g->depth = node_->depth + 1;
    g->parent = node_;
    g->path = jVectOpen(work->count);
    if (!g->path) return nullptr;
    for (int i = 0; i < work->count; ++i) {
      VectPoint p = work->points[i];
      p.x = (float)(p.x + dx);
      p.y = (float)(p.y + dy);
      g->path->points[i] = p;
    }
    g->path->count = work->count;
    g->path->loop = work->loop;
    StaleBox(g.get());
    g->glyph.reset(new ZmrGlyphRecord);
    ZmrGlyphRecord &r = *g->glyph;
    r.code = code_;
    r.vertical = text_.vertical;
    r.x = (float)x;
    r.y = (float)y;
    const double a = advance_;
    r.w = (float)(text_.vertical ? cw_ : a * fx_);
    r.h = (float)(text_.vertical ? a * fy_ : ch_);
    r.letterSpacing = text_.letterSpacing;
    r.lineSpacing = text_.lineSpacing;
    node_->children.push_back(std::move(g));
    return node_->children.back().get();
  }

 private:
  ZmrNode *node_;
  const ZmrText &text_;
  FontHandle *font_;
  double cw_, ch_, fx_, fy_, slant_;
  int32_t advance_ = FONT_CELL;  // kept by a character without outline
  uint16_t code_ = 0;            // of the character last made
  WorkPath work_;
};

// ---------------------------------------------------------------------
// Line layout
// ---------------------------------------------------------------------

int LineLayout(ZmrNode *node, FontHandle *font) {
  const ZmrText &t = *node->text;
  const bool vertical = t.vertical != 0;
  const int align = t.layoutFlags & kZmrLineAlignMask;
  const double x0 = t.originX, y0 = t.originY + (vertical ? t.charHeight : 0);
  // The alignments fit the text to the box of the character width and
  // height; their glyphs are made in a square cell.
  const double boxW = t.charWidth, boxH = t.charHeight;
  double cw = boxW, ch = boxH;
  if (align >= 1 && align <= 5) {
    if (vertical)
      ch = cw;
    else
      cw = ch;
  }
  GlyphMaker maker(node, font, cw, ch);
  if (!maker.Open()) return 0;
  const double fx = maker.fx(), fy = maker.fy();
  const double lineStep = (1 + t.lineSpacing / 100.0) * FONT_CELL;
  const double frameW = t.frame[2] - t.frame[0], frameH = t.frame[3] - t.frame[1];
  double r = 0, s = 0;
  int k = 0;
  auto newLine = [&]() {
    ++k;
    if (vertical) {
      s = 0;
      r = -lineStep * k * fx;
    } else {
      r = 0;
      s = -lineStep * k * fy;
    }
  };

  char line[kLineRoom];
  size_t pos = 0;
  while (ZmrNextLine(t.text, &pos, line)) {
    for (size_t i = 0; line[i] != '\0';) {
      bool first = i == 0;
      uint16_t code = GlyphMaker::NextCode(line, &i);
      maker.Make(code);
      double a = maker.advance();
      if (t.wrap == 1 && !first) {
        bool passes = vertical ? a * fy - s > frameH : a * fx + r > frameW;
        if (passes) newLine();
      }
      double px = x0 + r, py = y0 + s;
      ZmrNode *g = maker.Emit(px, py, px, vertical ? py - a * fy : py);
      if (!g) return 0;
      double step = a + t.letterSpacing * FONT_CELL / 100.0;
      if (vertical)
        s -= step * fy;
      else
        r += step * fx;
    }
    newLine();
  }

  GlyphRun all = AllGlyphs(node);
  float b[4];
  if (align < 1 || align > 5 || !all.Box(b)) return 1;
  double bw = b[2] - b[0], bh = b[3] - b[1];
  if (bw <= 0 || bh <= 0) return 1;
  const double sx = boxW / bw, sy = boxH / bh;
  float nb[4];
  switch (align) {
    case 1:
      all.Scale(b[0], b[1], sx, sy);
      all.Move(x0 - b[0], y0 - b[1]);
      break;
    case 2:
      if (!vertical) {
        all.Scale(b[0], b[1], sy, sy);
        all.Move(x0 - b[0], y0 - b[1]);
      } else {
        all.Scale(b[0], b[1], sx, sx);
        all.Box(nb);
        all.Move(x0 - b[0], boxH + y0 - nb[3]);
      }
      break;
    case 3:
      if (!vertical) {
        all.Scale(b[0], b[1], sy, sy);
        all.Box(nb);
        all.Move(x0 - b[0] + (boxW - (nb[2] - nb[0])) / 2, y0 - b[1]);
      } else {
        all.Scale(b[0], b[1], sx, sx);
        all.Box(nb);
        all.Move(x0 - b[0], y0 - b[1] + (boxH - (nb[3] - nb[1])) / 2);
      }
      break;
    case 4:
      if (!vertical) {
        all.Scale(b[0], b[1], sy, sy);
        all.Box(nb);
        all.Move(x0 + boxW - nb[2], y0 - b[1]);
      } else {
        all.Scale(b[0], b[1], sx, sx);
        all.Move(x0 - b[0], y0 - b[1]);
      }
      break;
    case 5: {
      const size_t n = all.size();
      if (!vertical) {
        all.Scale(b[0], b[1], sy, sy);
        all.Move(x0 - b[0], y0 - b[1]);
        all.Box(nb);
        double free = boxW - (nb[2] - nb[0]);
        if (n <= 1)
          all.Move(free / 2, 0);
        else
          for (size_t i = 0; i < n; ++i) MoveGlyph(all[i], free * i / (n - 1), 0);
      } else {
        all.Scale(b[0], b[1], sx, sx);
        all.Box(nb);
        all.Move(x0 - b[0], boxH + y0 - nb[3]);
        all.Box(nb);
        double free = boxH - (nb[3] - nb[1]);
        if (n <= 1)
          all.Move(0, -free / 2);
        else
          for (size_t i = 0; i < n; ++i) MoveGlyph(all[i], 0, -free * i / (n - 1));
      }
      break;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------
// Frame layout
// ---------------------------------------------------------------------

class FrameLayout {
 public:
  explicit FrameLayout(ZmrNode *node)
      : node_(node), t_(*node->text), vertical_(t_.vertical != 0), lineAlign_(t_.layoutFlags & kZmrFrameLineMask),
        fx0_(t_.frame[0]), fy0_(t_.frame[1]), fx1_(t_.frame[2]), fy1_(t_.frame[3]), p_(fx1_ - fx0_),
        q_(fy1_ - fy0_) {}

  int Run(FontHandle *font) {
    if (!MakeGlyphs(font)) return 0;
    PlaceLines();
    PlaceBlock();
    if (t_.layoutFlags & kZmrTextFit) Fit();
    return 1;
  }

 private:
  // First pass: every glyph made where the font puts it, with its cell at
  // (0, 0); the count of glyphs of each text line is kept.
  bool MakeGlyphs(FontHandle *font) {
    GlyphMaker maker(node_, font, t_.charWidth, t_.charHeight);
    if (!maker.Open()) return false;
    char line[kLineRoom];
    size_t pos = 0;
    while (ZmrNextLine(t_.text, &pos, line)) {
      size_t made = 0;
      for (size_t i = 0; line[i] != '\0'; ++made) {
        uint16_t code = GlyphMaker::NextCode(line, &i);
        maker.Make(code);
        // A vertical outline hangs below its cursor: its cell is lowered
        // with it, so that placing the cell places the outline.
        double y = vertical_ ? -maker.advance() * maker.fy() : 0;
        if (!maker.Emit(0, 0, 0, y)) return false;
      }
      textLines_.push_back(made);
    }
    return true;
  }

  // Second pass: the glyphs placed line after line from the frame's corner,
  // each line finished when it ends or when the next glyph passes the frame.
  void PlaceLines() {
    double l = 0, o = 0;
    bool firstLine = true;
    size_t next = 0;
    for (size_t count : textLines_) {
      size_t lineFrom = next, end = next + count;
      double r = 0, e = 0, s = 0;
      auto finish = [&](size_t to) {
        double a = AlignLine({node_, lineFrom, to}, s, r, e, firstLine);
        lines_.push_back({node_, lineFrom, to});
        if (vertical_) {
          l -= a;
          o = 0;
        } else {
          l = 0;
          o -= a;
        }
        firstLine = false;
        lineFrom = to;
        r = e = s = 0;
      };
      for (size_t k = next; k < end; ++k) {
        ZmrNode *g = node_->children[k].get();
        const ZmrGlyphRecord &rec = *g->glyph;
        const double w = rec.w, h = rec.h, ls = rec.letterSpacing, lp = rec.lineSpacing;
        if (k != next) {
          bool passes = vertical_ ? h - o + ls * w / 100 > q_ : l + w + ls * h / 100 > p_;
          if (t_.wrap == 1 && passes) {
            finish(k);
          } else if (vertical_) {
            o -= ls * w / 100;
          } else {
            l += ls * h / 100;
          }
        }
        if (vertical_)
          MoveGlyph(g, fx1_ + l - (w / 2 + rec.x), fy1_ + o - (h + rec.y));
        else
          MoveGlyph(g, fx0_ + l - rec.x, fy1_ + o - rec.y);
        double size = vertical_ ? w : h;
        double candidate = (vertical_ ? size / 2 : size) + (firstLine ? 0 : lp * size / 100);
        if (r * e / 100 + (vertical_ ? r / 2 : r) < candidate) {
          r = size;
          e = firstLine ? 0 : lp;
        }
        if (vertical_) {
          o -= h;
          s = -o;
        } else {
          l += w;
          s = l;
        }
      }
      finish(end);
      next = end;
    }
    blockS_ = fabs(l);
    blockR_ = fabs(o);
  }

  // Moves a finished line across to its place and along by the line
  // alignment; returns the line's advance across.
  double AlignLine(const GlyphRun &line, double s, double r, double e, bool firstLine) {
    if (r <= 0) {
      r = vertical_ ? t_.charWidth : t_.charHeight;
      e = firstLine ? 0 : t_.lineSpacing;
    }
    const double a = r + r * e / 100;
    if (vertical_)
      line.Move(-(r / 2 + r * e / 100), 0);
    else
      line.Move(0, -a);
    if (s <= 0 || lineAlign_ == 0x20) return a;
    const double f = vertical_ ? q_ : p_, free = f - s;
    const size_t n = line.size();
    for (size_t k = 0; k < n; ++k) {
      ZmrNode *g = line[k];
      switch (lineAlign_) {
        case 0x10:
          if (vertical_)
            ScaleGlyph(g, fx0_, fy1_, 1, f / s);
          else
            ScaleGlyph(g, fx0_, fy0_, f / s, 1);
          break;
        case 0x30:
          Along(g, free / 2);
          break;
        case 0x40:
          Along(g, free);
          break;
        case 0x50:
          if (n > 1) Along(g, free * k / (n - 1));
          break;
      }
    }
    return a;
  }

  // Moves a glyph by d along the writing direction.
  void Along(ZmrNode *g, double d) const {
    if (vertical_)
      MoveGlyph(g, 0, -d);
    else
      MoveGlyph(g, d, 0);
  }

  // Moves a glyph by d across the lines (towards the last line).
  void Across(const GlyphRun &run, double d) const {
    if (vertical_)
      run.Move(-d, 0);
    else
      run.Move(0, -d);
  }

  // The block of lines placed across the frame.
  void PlaceBlock() {
    const double s = blockS_, r = blockR_;
    const double room = vertical_ ? p_ - s : q_ - r;
    GlyphRun all = AllGlyphs(node_);
    switch (t_.layoutFlags & kZmrFrameBlockMask) {
      case 0x100:
        if (!vertical_ && r > 0) all.Scale(fx0_, fy1_, 1, q_ / r);
        if (vertical_ && s > 0) all.Scale(fx1_, fy1_, p_ / s, 1);
        break;
      case 0x200:
        Across(all, room / 2);
        break;
      case 0x300:
        Across(all, room);
        break;
      case 0x400: {
        const size_t m = lines_.size();
        if (m > 1)
          for (size_t j = 0; j < m; ++j) Across(lines_[j], j * room / (m - 1));
        break;
      }
    }
  }

  // The whole text scaled into the frame and placed by the line alignment.
  void Fit() {
    GlyphRun all = AllGlyphs(node_);
    float b[4];
    if (!all.Box(b)) return;
    const double bw = b[2] - b[0], bh = b[3] - b[1];
    if (bw <= 0 || bh <= 0) return;
    int c = lineAlign_;
    const bool keep = (t_.layoutFlags & kZmrTextKeepProportions) != 0;
    double sx, sy;
    if (!vertical_) {
      sy = q_ / bh;
      if (keep && bw * sy > p_ && c != 0x50) {
        c = 0x10;
        sx = p_ / bw;
      } else {
        sx = c == 0x10 ? p_ / bw : sy;
      }
    } else {
      sx = p_ / bw;
      if (keep && bh * sx > q_ && c != 0x50) {
        c = 0x10;
        sy = q_ / bh;
      } else {
        sy = c == 0x10 ? q_ / bh : sx;
      }
    }
    all.Scale(b[0], b[3], sx, sy);
    if (c == 0x50) {
      for (const GlyphRun &line : lines_) {
        float lb[4];
        const size_t n = line.size();
        if (n < 2 || !line.Box(lb)) continue;
        const double free = vertical_ ? q_ - (lb[3] - lb[1]) : p_ - (lb[2] - lb[0]);
        for (size_t k = 0; k < n; ++k) Along(line[k], k * free / (n - 1));
      }
    }
    float nb[4];
    if (!all.Box(nb)) return;
    double dx = 0, dy = 0;
    switch (c) {
      case 0x10:
      case 0x20:
      case 0x50:
        dx = vertical_ ? fx1_ - nb[2] : fx0_ - nb[0];
        dy = fy1_ - nb[3];
        break;
      case 0x30:
        dx = vertical_ ? fx1_ - nb[2] : (fx0_ + fx1_) / 2 - (nb[0] + nb[2]) / 2;
        dy = vertical_ ? (fy0_ + fy1_) / 2 - (nb[1] + nb[3]) / 2 : fy1_ - nb[3];
        break;
      case 0x40:
        dx = fx1_ - nb[2];
        dy = vertical_ ? fy0_ - nb[1] : fy1_ - nb[3];
        break;
      default:
        return;
    }
    all.Move(dx, dy);
  }

  ZmrNode *node_;
  const ZmrText &t_;
  const bool vertical_;
  const int lineAlign_;
  const double fx0_, fy0_, fx1_, fy1_, p_, q_;
  std::vector<size_t> textLines_;  // glyphs of each text line
  std::vector<GlyphRun> lines_;    // the lines as placed, wrapped lines apart
  double blockS_ = 0, blockR_ = 0;
};

// The text node's box from its glyphs; each glyph takes the text's layer
// and style in place of its record.
bool FinishLayout(ZmrNode *node) {
  GlyphRun all = AllGlyphs(node);
  if (!all.Box(node->box)) memset(node->box, 0, sizeof node->box);
  for (size_t i = 0; i < all.size(); ++i) {
    ZmrNode *g = all[i];
    GlyphBox(g);
    g->layer = node->layer;
    g->style.reset(new ZmrStyle(node->text->style));
    g->glyph.reset();
  }
  return true;
}

}  // namespace

bool ZmrNextLine(const std::string &text, size_t *pos, char *line) {
  if (!pos || !line) return false;
  line[0] = '\0';
  const size_t end = text.size();
  size_t p = *pos, n = 0;
  if (p >= end || text[p] == '\0') return false;
  while (p < end && n < kLineRoom - 1 && !EndsLine(text[p])) {
    if (IsLeadByte(text[p]) && p + 1 < end && !EndsLine(text[p + 1])) {
      if (n + 2 > kLineRoom - 1) break;  // the character starts the next line whole
      line[n++] = text[p++];
    }
    line[n++] = text[p++];
  }
  line[n] = '\0';
  if (p < end && text[p] == '\r') {
    ++p;
    if (p < end && text[p] == '\n') ++p;
  } else if (p < end && text[p] == '\n') {
    ++p;
  }
  *pos = p;
  return true;
}

int ZmrLayoutText(ZmrNode *node, FontHandle *font) {
  if (!node || !font || !node->text || node->type != kZmrText || !node->children.empty()) return 0;
  return NoThrow(0, [&]() -> int {
    int done = (node->text->layoutFlags & kZmrFrameLineMask) == 0 ? LineLayout(node, font)
                                                                    : FrameLayout(node).Run(font);
    return done && FinishLayout(node) ? 1 : 0;
  });
}
