// The panel's job table, restacking, duplicating, the detail exchange, the
// margin fit and the paper presets with their settings file.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "nest_core.h"
#include "suite_testing.h"

namespace {

// Builds a table with one 20 by 10 row for each z-order given, naming the rows A.png, B.png and so
// on by position so that a test can follow a row after it moves. The second argument holds row
// positions, not z-orders, and each must be below the number of rows, since it indexes the table
// unchecked.
JobRowTable Rows(std::vector<int> zOrders, std::vector<int> selected = {}) {
  JobRowTable t;
  RowTableInit(&t);
  for (size_t i = 0; i < zOrders.size(); ++i) {
    NestJobParam p = {};
    snprintf(p.name, sizeof p.name, "%c.png", (char)('A' + i));
    strcpy(p.path, "C:\\x.png");
    p.width = 20;
    p.height = 10;
    p.zOrder = zOrders[i];
    p.page = 1;
    EXPECT_EQ(RowTableAppend(&t, &p), 1);
  }
  for (int s : selected) t.rows[s].selected = 1;
  return t;
}

// Lists the z-orders by row position, not by stacking order, with the highest number on top: {2,
// 0, 1} means that A lies on top, C in the middle and B at the bottom.
std::vector<int> ZOrders(const JobRowTable &t) {
  std::vector<int> z;
  for (int i = 0; i < t.count; ++i) z.push_back(t.rows[i].zOrder);
  return z;
}

TEST(Rows, AppendSetGetAndRefusals) {
  JobRowTable t = Rows({0});
  EXPECT_EQ(t.rows[0].naturalWidth, 20.0f);
  NestJobParam p = {};
  EXPECT_EQ(RowTableAppend(&t, &p), 0);  // no name or path
  strcpy(p.name, "n");
  // The name alone is not enough; the path is still empty.
  EXPECT_EQ(RowTableAppend(&t, &p), 0);
  p.rotation = 90;
  p.width = 10;
  p.height = 20;
  EXPECT_EQ(RowTableSet(&t, &p, 0), 1);
  EXPECT_EQ(t.rows[0].naturalWidth, 10.0f);  // a quarter turn swaps the natural size
  EXPECT_EQ(RowTableSet(&t, &p, 1), 0);
  NestJobParam back = {};
  EXPECT_EQ(RowTableGet(&t, &back, 0), 1);
  // The set was handed the name "n", yet the row keeps the name from its append while the new
  // rotation is taken over.
  EXPECT_STREQ(back.name, "A.png");
  EXPECT_EQ(back.rotation, 90);
  EXPECT_EQ(RowTableGet(&t, &back, -1), 0);
  EXPECT_EQ(RowTableGetByZOrder(&t, &back, 0), 1);
  EXPECT_EQ(RowTableGetByZOrder(&t, &back, 5), 0);
  EXPECT_EQ(RowTableByZOrder(&t, 7), 0);
  JobRowTable full = Rows(std::vector<int>(30, 0));
  // With the name and now the path filled in, only the thirty rows already in the table can cause
  // the refusal.
  strcpy(p.path, "p");
  EXPECT_EQ(RowTableAppend(&full, &p), 0);
}

// Kinds 0 to 3 are forward, backward, to the front and to the back, and the selected rows keep
// their order among themselves. Moving A and C of four to the front leaves B and D with 0 and 1
// and gives A and C 2 and 3, so the rows read {2, 0, 3, 1}. Moving B and C forward changes
// nothing, because C is already on top and B does not pass it.
TEST(Rows, Restacking) {
  struct Case {
    const char *what;
    std::vector<int> z, selected;
    int kind;
    std::vector<int> want;
  } cases[] = {
      {"forward, B and C selected, C on top", {0, 1, 2}, {1, 2}, 0, {0, 1, 2}},
      {"backward, B and C", {0, 1, 2}, {1, 2}, 1, {2, 0, 1}},
      {"to the back, B and C", {0, 1, 2}, {1, 2}, 3, {2, 0, 1}},
      {"to the front, B alone", {0, 1, 2}, {1}, 2, {0, 2, 1}},
      {"forward, A alone", {0, 1, 2}, {0}, 0, {1, 0, 2}},
      {"to the front, A and C of four", {0, 1, 2, 3}, {0, 2}, 2, {2, 0, 3, 1}},
      {"to the back, nothing selected", {2, 0, 1}, {}, 3, {2, 0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    JobRowTable t = Rows(c.z, c.selected);
    EXPECT_EQ(RowTableZOrderMove(&t, c.kind), 1);
    EXPECT_EQ(ZOrders(t), c.want);
  }
  JobRowTable t = Rows({0, 1});
  // Kind 4 is outside the four moves and is refused.
  EXPECT_EQ(RowTableZOrderMove(&t, 4), 0);
  // Z-orders that are no permutation end the moves without looping.
  for (int kind = 0; kind < 4; ++kind) {
    JobRowTable broken = Rows({0, 0, 7}, {0, 1, 2});
    // Only the return value is checked, so the test fixes no resulting order for such a table.
    EXPECT_EQ(RowTableZOrderMove(&broken, kind), 1) << kind;
  }
}

TEST(Rows, DeleteLikeTheJobList) {
  JobRowTable t = Rows({2, 0, 3, 1});
  EXPECT_EQ(RowTableDelete(&t, 1), 1);
  // B had z-order 0, so the remaining 2, 3 and 1 each drop by one to close the gap, and the
  // z-orders stay a permutation of 0 to 2.
  EXPECT_EQ(ZOrders(t), (std::vector<int>{1, 2, 0}));
  EXPECT_STREQ(t.rows[1].name, "C.png");
  // The stored index must follow the row to its new position.
  EXPECT_EQ(t.rows[1].index, 1);
  EXPECT_EQ(t.rows[3].page, 1);
  // Three rows are left, so index 3 is now just past the end.
  EXPECT_EQ(RowTableDelete(&t, 3), 0);
}

// Copies fill lines from the left margin, starting below the lowest bottom, and wrap when the next
// one would cross the right margin. In the second case the first copy lies at x 5, y 60 + 2 = 62
// and the next at 5 + 100 + 3 = 108. A third would end at 311, past 250 - 5 = 245, so it starts a
// new line at y 62 + 50 + 2 = 114.
TEST(Rows, DuplicateBelowEveryRow) {
  struct Case {
    const char *what;
    float paperW, left, right, gapV, gapH;
    int copies;
    std::vector<std::pair<float, float>> want;
  } cases[] = {
      {"three on 210 mm", 210, 0, 0, 0, 0, 3, {{0, 60}, {100, 60}, {0, 110}}},
      {"margins and gaps", 250, 5, 5, 2, 3, 3, {{5, 62}, {108, 62}, {5, 114}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    JobRowTable t;
    RowTableInit(&t);
    NestJobParam p = {};
    strcpy(p.name, "s.png");
    strcpy(p.path, "C:\\s.png");
    p.width = 100;
    p.height = 50;
    p.page = 1;
    RowTableAppend(&t, &p);
    p.y = 40;  // the lowest bottom: 60
    // The second row differs in size from the first, so the width check below shows that the
    // copies take theirs from row 0.
    p.width = p.height = 20;
    p.zOrder = 1;
    RowTableAppend(&t, &p);
    NestSheet s = {};
    s.paperX1 = c.paperW;
    s.paperY1 = 297;
    s.marginLeft = c.left;
    s.marginRight = c.right;
    s.intervalVertical = c.gapV;
    s.intervalHorizontal = c.gapH;
    EXPECT_EQ(RowTableDuplicate(&t, 0, c.copies, &s), c.copies);
    // Stops the test on a wrong count, before the loop reads rows that were not added.
    ASSERT_EQ(t.count, 2 + c.copies);
    for (int k = 0; k < c.copies; ++k) {
      const NestJobRow &r = t.rows[2 + k];
      EXPECT_NEAR(r.x, c.want[k].first, 1e-4) << k;
      EXPECT_NEAR(r.y, c.want[k].second, 1e-4) << k;
      EXPECT_EQ(r.width, 100.0f);
      // The two original rows hold z-orders 0 and 1, so each copy goes on top of everything before
      // it.
      EXPECT_EQ(r.zOrder, 2 + k);
      EXPECT_STREQ(r.name, "s.png");
    }
  }
  JobRowTable full = Rows(std::vector<int>(29, 0));
  NestSheet s = {};
  s.paperX1 = 210;
  // The result counts the copies made, not those asked for: 29 rows leave room for one of the
  // five.
  EXPECT_EQ(RowTableDuplicate(&full, 0, 5, &s), 1);  // the table stops at thirty
  EXPECT_EQ(full.count, 30);
}

TEST(Rows, SelectionSummaryAndDetailApply) {
  JobRowTable t = Rows({0, 1, 2}, {0, 2});
  t.rows[0].x = 10;
  t.rows[0].y = 10;
  t.rows[2].x = 50;
  t.rows[2].y = 10;
  t.rows[0].height = t.rows[2].height = 20;
  NestSelectionSummary s = {};
  ASSERT_EQ(RowTableSelectionSummary(&t, &s), 1);
  EXPECT_EQ(s.selectedCount, 2);
  EXPECT_EQ(s.x, 10.0f);
  // The box around A and C runs from 10 to 50 + 20 = 70.
  EXPECT_EQ(s.width, 60.0f);
  // For several rows the box itself counts as the natural size, at 100 %. The rows' own natural
  // height is still 10 from their append.
  EXPECT_EQ(s.naturalHeight, 20.0f);
  EXPECT_EQ(s.scaleX, 100.0f);
  s.scaleX = s.scaleY = 200;
  ASSERT_EQ(RowTableDetailApply(&t, &s), 1);
  EXPECT_EQ(t.rows[0].x, 10.0f);
  EXPECT_EQ(t.rows[0].width, 40.0f);
  EXPECT_EQ(t.rows[0].height, 40.0f);
  // Positions scale from the left edge of the box: 10 + (50 - 10) * 2 = 90.
  EXPECT_EQ(t.rows[2].x, 90.0f);
  EXPECT_EQ(t.rows[2].y, 10.0f);
  EXPECT_EQ(t.rows[1].width, 20.0f);  // not selected

  JobRowTable one = Rows({0}, {0});
  one.rows[0].width = 40;  // natural 20: 200 %
  ASSERT_EQ(RowTableSelectionSummary(&one, &s), 1);
  EXPECT_EQ(s.scaleX, 200.0f);
  // A single row is measured against its own natural size, and its height is still the natural 10.
  EXPECT_EQ(s.scaleY, 100.0f);
  s.rotation = 90;
  ASSERT_EQ(RowTableDetailApply(&one, &s), 1);
  EXPECT_EQ(one.rows[0].naturalWidth, 10.0f);
  EXPECT_EQ(one.rows[0].naturalHeight, 20.0f);
  JobRowTable none = Rows({0});
  EXPECT_EQ(RowTableSelectionSummary(&none, &s), 0);
  EXPECT_EQ(RowTableDetailApply(&none, &s), 0);
}

// A margin is lowered only when it and its opposite exceed the paper, and then to exactly what the
// opposite leaves. With top 200 and bottom 120 on 297, the top becomes 297 - 120 = 177, or the
// bottom 297 - 200 = 97, depending on which one is fitted. In the last case 100 + 100 fits, so
// nothing changes and the result is 0.
TEST(Rows, MarginFit) {
  struct Case {
    int which;
    float top, bottom, left, right;
    int lowered;
    float want;
  } cases[] = {
      {0, 200, 120, 0, 0, 1, 177}, {1, 200, 120, 0, 0, 1, 97},  {2, 0, 0, 150, 100, 1, 110},
      {3, 0, 0, 150, 100, 1, 60},  {0, 100, 100, 0, 0, 0, 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.which);
    NestSheet s = {};
    s.paperX1 = 210;
    s.paperY1 = 297;
    s.marginTop = c.top;
    s.marginBottom = c.bottom;
    s.marginLeft = c.left;
    s.marginRight = c.right;
    EXPECT_EQ(SheetMarginFit(&s, c.which), c.lowered);
    // The order must match the numbering of the which argument.
    float *m[] = {&s.marginTop, &s.marginBottom, &s.marginLeft, &s.marginRight};
    EXPECT_EQ(*m[c.which], c.want);
  }
}

PaperPresetList Presets(std::vector<const char *> names) {
  PaperPresetList list = {};
  list.capacity = NEST_PRESET_CAPACITY;
  for (const char *n : names) {
    PaperPreset p = {};
    strcpy(p.name, n);
    p.width = 100;
    p.height = 200;
    PaperPresetAppend(&list, &p);
  }
  return list;
}

// Deleting a preset moves the later ones down; an index outside the list
// deletes nothing.
TEST(Presets, DeleteMovesTheLaterPresetsDown) {
  struct Case {
    int remove;
    const char *left[2];
  } cases[] = {{0, {"B5", "A3"}}, {1, {"A4", "A3"}}, {2, {"A4", "B5"}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.remove);
    PaperPresetList list = Presets({"A4", "B5", "A3"});
    EXPECT_EQ(PaperPresetDelete(&list, c.remove), 1);
    ASSERT_EQ(list.count, 2);
    EXPECT_STREQ(list.items[0].name, c.left[0]);
    EXPECT_STREQ(list.items[1].name, c.left[1]);
    // The slot that became free is emptied, not left with a copy of the last preset.
    EXPECT_STREQ(list.items[2].name, "");
  }
  PaperPresetList list = Presets({"A4"});
  EXPECT_EQ(PaperPresetDelete(&list, 1), 0);
  EXPECT_EQ(PaperPresetDelete(&list, -1), 0);
  EXPECT_EQ(list.count, 1);
}

TEST(Presets, SaveAndLoadTheSettingsFile) {
  TempDir dir;
  std::string path = dir / "Plasket.rgs";
  ASSERT_TRUE(WriteBytes(path, "<ENV>\r\n    OVERPAPER = 1\r\n</ENV>\r\n"));
  PaperPresetList list = Presets({"A4", "\x93\xfa\x96\x7b"});  // a double-byte name
  list.items[0].width = 210.004f;
  ASSERT_EQ(PaperPresetSave(&list, 1, path.c_str()), 1);
  std::string text = ReadBytes(path);
  EXPECT_NE(text.find("OVERPAPER = 1"), std::string::npos);  // the rest of the file stays
  EXPECT_NE(text.find("REGIST_001"), std::string::npos);
  EXPECT_NE(text.find("210.00"), std::string::npos);
  PaperPresetList back = {};
  // Starts at -1 so that the 1 expected below can only come from the file.
  int32_t selected = -1;
  ASSERT_EQ(PaperPresetLoad(&back, &selected, path.c_str()), 1);
  EXPECT_EQ(back.count, 2);
  EXPECT_EQ(selected, 1);
  EXPECT_STREQ(back.items[1].name, "\x93\xfa\x96\x7b");
  // Sizes are stored with two decimals, so 210.004 comes back as 210.
  EXPECT_EQ(back.items[0].width, 210.0f);
  // A file without presets leaves the list empty and the selection as it was.
  PaperPresetList none = {};
  selected = -1;
  ASSERT_EQ(PaperPresetLoad(&none, &selected, (dir / "missing.rgs").c_str()), 1);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(selected, -1);
  // Loading must not create the file it failed to find.
  EXPECT_FALSE(Exists(dir / "missing.rgs"));
  EXPECT_EQ(PaperPresetLoad(nullptr, &selected, path.c_str()), 0);
}

}  // namespace
