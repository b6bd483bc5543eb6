// Automatic layout: a table of sheets and jobs with the positions expected,
// and for every case the check that no two jobs overlap and that the jobs
// keep to the work area (the sheet less its margins) as far as they fit.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "nest_core.h"

namespace {

struct Size {
  float w, h;
};
struct Pos {
  float x, y;
};

struct Case {
  const char *what;
  float sheetW, sheetH;
  float top, left, right;
  float gapV, gapH;
  std::vector<Size> jobs;
  std::vector<Pos> want;  // empty: only the general checks
};

JobRowTable TableOf(const std::vector<Size> &jobs) {
  JobRowTable t;
  RowTableInit(&t);
  for (const Size &s : jobs) {
    NestJobParam p = {};
    strcpy(p.name, "a.png");
    strcpy(p.path, "C:\\a.png");
    p.width = s.w;
    p.height = s.h;
    p.zOrder = t.count;
    p.page = 1;
    RowTableAppend(&t, &p);
  }
  return t;
}

NestSheet SheetOf(const Case &c) {
  NestSheet s = {};
  s.paperX1 = c.sheetW;
  s.paperY1 = c.sheetH;
  s.marginTop = c.top;
  s.marginLeft = c.left;
  s.marginRight = c.right;
  s.intervalVertical = c.gapV;
  s.intervalHorizontal = c.gapH;
  return s;
}

std::vector<Size> Many(int n, float w, float h) { return std::vector<Size>((size_t)n, Size{w, h}); }

std::vector<Pos> TwentySquares() {
  std::vector<Pos> p;
  for (int r = 0; r < 10; ++r) {
    p.push_back({0, 100.0f * r});
    p.push_back({100, 100.0f * r});
  }
  return p;
}

const Case kCases[] = {
    {"one job", 210, 297, 7, 5, 0, 0, 0, {{50, 20}}, {{5, 7}}},
    {"beside, then below the second", 210, 297, 0, 0, 0, 0, 0, {{100, 50}, {60, 40}, {60, 10}},
     {{0, 0}, {100, 0}, {100, 40}}},
    {"wider than the sheet", 210, 297, 0, 0, 0, 0, 0, {{100, 50}, {300, 20}}, {{0, 0}, {0, 50}}},
    {"hundredths decide the order", 210, 297, 0, 0, 0, 0, 0, {{40, 50.009f}, {60, 50.001f}}, {{60, 0}, {0, 0}}},
    {"gap offered but refused by the right margin", 200, 297, 0, 5, 20, 0, 0, {{100, 50}, {90, 50}},
     {{5, 0}, {5, 50}}},
    {"twenty squares in rows of two", 210, 297, 0, 0, 0, 0, 0, Many(20, 100, 100), TwentySquares()},
    {"columns and a line filled beside", 210, 297, 0, 0, 0, 2, 2,
     {{50, 50}, {40, 30}, {20, 10}, {20, 10}, {15, 5}},
     {{0, 0}, {52, 0}, {52, 32}, {94, 0}, {74, 32}}},
    // A sheet a hair taller than the paper fills the first row; the next job
    // goes to the row below it, off the sheet (the sheet never stops a row).
    {"a page a hair larger than the sheet", 210, 297, 0, 0, 0, 0, 0, {{80, 60}, {209.97f, 297.04f}},
     {{0, 297.04f}, {0, 0}}},
    {"thirty mixed jobs with margins and gaps", 210, 297, 10, 10, 10, 3, 3, {}, {}},
};

std::vector<Size> Mixed() {
  std::vector<Size> v;
  for (int i = 0; i < 30; ++i) v.push_back({(float)(15 + (i * 37) % 60), (float)(10 + (i * 23) % 45)});
  return v;
}

bool Overlap(const NestJobRow &a, const NestJobRow &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(AutoLayout, TableOfCases) {
  for (const Case &c0 : kCases) {
    SCOPED_TRACE(c0.what);
    Case c = c0;
    if (c.jobs.empty()) c.jobs = Mixed();
    JobRowTable t = TableOf(c.jobs);
    NestSheet s = SheetOf(c);
    ASSERT_EQ(NestAutoLayoutRows(&t, &s), 1);
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_NEAR(t.rows[i].x, c.want[i].x, 1e-4) << "job " << i;
      EXPECT_NEAR(t.rows[i].y, c.want[i].y, 1e-4) << "job " << i;
    }
    for (int i = 0; i < t.count; ++i) {
      const NestJobRow &r = t.rows[i];
      EXPECT_EQ(r.width, c.jobs[i].w);  // sizes stay
      EXPECT_GE(r.x, c.left) << "job " << i;
      EXPECT_GE(r.y, c.top) << "job " << i;
      if (r.width <= c.sheetW - c.left - c.right) {
        EXPECT_LE(r.x + r.width, c.sheetW - c.right + 1e-3) << "job " << i;
      }
      for (int k = 0; k < i; ++k) EXPECT_FALSE(Overlap(r, t.rows[k])) << "jobs " << k << " and " << i;
    }
  }
}

TEST(AutoLayout, RefusedInput) {
  JobRowTable empty;
  RowTableInit(&empty);
  NestSheet s = {};
  s.paperX1 = 210;
  s.paperY1 = 297;
  EXPECT_EQ(NestAutoLayoutRows(&empty, &s), 0);
  JobRowTable one = TableOf({{10, 10}});
  NestSheet flat = s;
  flat.paperX1 = 0;
  EXPECT_EQ(NestAutoLayoutRows(&one, &flat), 0);
  EXPECT_EQ(NestAutoLayoutRows(&one, nullptr), 0);
  EXPECT_EQ(NestAutoLayoutRows(nullptr, &s), 0);
  // Values that never compare end without looping.
  JobRowTable odd = TableOf({{NAN, 10}, {10, NAN}, {-5, -5}, {10, 10}});
  NestSheet nan = s;
  nan.intervalVertical = NAN;
  EXPECT_EQ(NestAutoLayoutRows(&odd, &nan), 1);
}

}  // namespace
