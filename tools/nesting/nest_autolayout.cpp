// Automatic layout: shelves ("rows") from the sheet's top-left corner, the
// tallest job first; the room below and beside a row's lower jobs is filled
// with further jobs in columns. Positions are compared as stored floats on
// purpose: the cursor only ever takes values computed the same way.
#include "nest_internal.h"

#include <math.h>
#include <vector>

namespace {

struct Piece {
  float width, height;
  bool placed;
};

// The unplaced piece with the greatest height, then the greatest width,
// then the earliest; `skip` is left out; `fits` limits the size. -1: none.
int Tallest(const std::vector<Piece> &pieces, int skip, bool fits, float slotWidth, float slotHeight) {
  int best = -1;
  for (int i = 0; i < (int)pieces.size(); ++i) {
    const Piece &p = pieces[i];
    if (p.placed || i == skip) continue;
    if (fits && !(p.width <= slotWidth && p.height <= slotHeight)) continue;
    if (best < 0 || p.height > pieces[best].height ||
        (p.height == pieces[best].height && p.width > pieces[best].width))
      best = i;
  }
  return best;
}

float Hundredths(float v) { return truncf(v * 100.0f) / 100.0f; }

}  // namespace

int NestAutoLayoutRows(JobRowTable *table, const NestSheet *sheet) {
  if (!table || !sheet || table->count <= 0 || table->count > NEST_JOB_CAPACITY) return 0;
  const float sw = sheet->paperX1 - sheet->paperX0;
  if (!(sw > 0)) return 0;
  const float left = sheet->marginLeft, top = sheet->marginTop, right = sheet->marginRight;
  const float gapV = sheet->intervalVertical, gapH = sheet->intervalHorizontal;
  std::vector<Piece> pieces;
  try {
    pieces.resize((size_t)table->count);
  } catch (...) {
    return 0;
  }
  for (int i = 0; i < table->count; ++i)
    pieces[i] = {Hundredths(table->rows[i].width), Hundredths(table->rows[i].height), false};

  float x = left, columnLeft = left, y = top, rowTop = top;
  float rowHeight = (sheet->paperY1 - sheet->paperY0) - top;
  float slotHeight = rowHeight, lineHeight = rowHeight;
  float columnWidth = sw - left, slotWidth = columnWidth, rowRemaining = columnWidth;

  for (int n = 0; n < table->count; ++n) {
    int b = Tallest(pieces, -1, false, 0, 0);
    if (b < 0) break;
    // Each pass either places the job or moves the cursor to the next line,
    // column or row; a bound keeps values that never compare (not numbers)
    // from looping: the job then goes where the cursor stands.
    for (int pass = 0; pass < 4 * NEST_JOB_CAPACITY + 8; ++pass) {
      if (x == left) {
        b = Tallest(pieces, -1, false, 0, 0);
      } else {
        int a = Tallest(pieces, b, true, slotWidth, slotHeight);
        if (a >= 0 && (pieces[b].width > slotWidth || pieces[b].height > slotHeight)) b = a;
      }
      const Piece &p = pieces[b];
      if (slotHeight == rowHeight) {
        if (x == left || x + p.width <= sw - right) break;
        rowTop = rowTop + rowHeight + gapV;
        y = rowTop;
        x = columnLeft = left;
        continue;
      }
      if (p.height > slotHeight || y + p.height > rowTop + rowHeight) {
        rowRemaining = rowRemaining - columnWidth - gapH;
        columnLeft = columnLeft + columnWidth + gapH;
        x = columnLeft;
        y = rowTop;
        columnWidth = slotWidth = rowRemaining;
        slotHeight = lineHeight = rowHeight;
        continue;
      }
      if (p.width <= slotWidth || y == rowTop) break;
      x = columnLeft;
      y = y + lineHeight + gapV;
      slotHeight = rowHeight - (y - rowTop);
      lineHeight = slotHeight;
      slotWidth = columnWidth;
    }
    Piece &p = pieces[b];
    table->rows[b].x = x;
    table->rows[b].y = y;
    p.placed = true;

    if (x == left) {
      columnWidth = slotWidth = rowRemaining = sw - p.width - gapH;
      rowHeight = slotHeight = p.height;
      columnLeft = columnLeft + p.width + gapH;
      x = columnLeft;
      continue;
    }
    if (y == rowTop) {
      columnWidth = p.width;
      y = y + p.height + gapV;
    } else if (x == columnLeft && p.width == slotWidth) {
      y = y + p.height + gapV;
    }
    if (x == columnLeft) {
      if (p.width == columnWidth) {
        slotHeight = slotHeight - p.height - gapV;
        lineHeight = slotHeight;
        slotWidth = columnWidth;
      } else {
        slotWidth = columnWidth - p.width - gapH;
        x = x + p.width + gapH;
        lineHeight = p.height;
      }
    } else {
      slotWidth = slotWidth - p.width - gapH;
      x = x + p.width + gapH;
      if (p.height > lineHeight) lineHeight = p.height;
    }
  }
  return 1;
}
