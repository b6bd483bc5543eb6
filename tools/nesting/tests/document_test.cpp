// The document, the job list and the undo history.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "nest_core.h"
#include "suite_testing.h"

namespace {

// Each test here runs on this fixture, and each one releases the documents, lists and rings it
// creates before it ends, including those made inside a loop.
class DocumentTest : public MemLeakCheck {};

// Resets the whole capacity and not just the first count records, so the records beyond count
// start out reset too. Item i gets x = i, which lets a test tell after a delete which record moved
// into a place.
NestJob *Fill(NestJobList *list, int count) {
  list->count = count;
  NestJobReset(0, list->items, NEST_JOB_CAPACITY);
  for (int i = 0; i < count; ++i) {
    list->items[i].x = (float)i;
    list->items[i].width = 10;
    list->items[i].height = 5;
  }
  return list->items;
}

std::string ProgramPath(const char *name) { return ProgramFolder() + "\\" + name; }

TEST_F(DocumentTest, CreateRemovesLeftoversButNotThumbnails) {
  std::string folder = ProgramPath("Nesting");
  RemoveTree(folder);  // the shipped dummy picture is not the test's
  CreateDirectoryA(folder.c_str(), NULL);
  // Of these five only the names starting with "image" go, and image_dummy.bmp shows that a number
  // is not needed for that.
  for (const char *name : {"image000.png", "image007.bmp", "image_dummy.bmp", "thumbnail000.bmp", "other.txt"})
    ASSERT_TRUE(WriteBytes(folder + "\\" + name, "x"));
  NestDocument *doc = NestDocumentCreate();
  ASSERT_NE(doc, nullptr);
  // Whole vectors are compared, so the order of the names counts as well.
  EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"other.txt", "thumbnail000.bmp"}));
  NestDocumentReset(doc);
  EXPECT_EQ(doc->zoomX, 100.0f);
  // 210 by 297 is A4 in millimetres.
  EXPECT_EQ(doc->env.paperX1, 210.0f);
  EXPECT_EQ(doc->env.paperY1, 297.0f);
  EXPECT_EQ(doc->env.guideColour, 255);
  EXPECT_EQ(doc->jobs->capacity, NEST_JOB_CAPACITY);
  // A reset record has its own index as z-order, so a fresh list already holds a permutation.
  EXPECT_EQ(doc->jobs->items[29].zOrder, 29);
  EXPECT_EQ(doc->jobs->items[29].page, 1);
  EXPECT_EQ(NestDocumentFree(doc), 1);
  EXPECT_EQ(NestDocumentFree(nullptr), 0);
  RemoveTree(folder);
}

TEST_F(DocumentTest, FreeingAListDeletesTheWorkingFilesOfItsRecordsInUse) {
  TempDir dir;
  NestJobList *list = NestJobListCreate();
  ASSERT_NE(list, nullptr);
  // With a count of 1, record 0 is the only one whose files the free may delete.
  Fill(list, 1);
  strcpy(list->items[0].imagePath, (dir / "image000.png").c_str());
  strcpy(list->items[0].thumbnailPath, (dir / "thumbnail000.bmp").c_str());
  strcpy(list->items[1].imagePath, (dir / "image001.png").c_str());  // beyond count: kept
  for (const char *n : {"image000.png", "thumbnail000.bmp", "image001.png"}) WriteBytes(dir / n, "x");
  EXPECT_EQ(NestJobListFree(list), 1);
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"image001.png"}));
}

TEST_F(DocumentTest, ResetKeepsTheImageCopyPathAndColourMode) {
  NestJob jobs[3] = {};
  strcpy(jobs[1].imagePath, "C:\\a\\image001.png");
  strcpy(jobs[1].sourcePath, "C:\\src.png");
  jobs[1].colourMode = 1;
  jobs[1].rotation = 90;
  // Starts at index 1 and stops before 3, so records 1 and 2 are reset and record 0 keeps its
  // zeroed fields.
  NestJobReset(1, jobs, 3);
  EXPECT_STREQ(jobs[1].imagePath, "C:\\a\\image001.png");
  EXPECT_EQ(jobs[1].colourMode, 1);
  EXPECT_STREQ(jobs[1].sourcePath, "");
  EXPECT_EQ(jobs[1].rotation, 0);
  EXPECT_EQ(jobs[2].zOrder, 2);
  EXPECT_EQ(jobs[0].page, 0);  // outside the range
  NestJobReset(-1, jobs, 3);   // refused ranges change nothing
  NestJobReset(0, jobs, 0);
  NestJobReset(0, nullptr, 3);
  // Record 0 lies inside what each refused call was given, so its page would have changed had one
  // of them run.
  EXPECT_EQ(jobs[0].page, 0);
}

// A delete moves the later records down one place and lowers each z-order above the removed one by
// 1, so the values stay 0 to count - 1 without a gap. In "bottom-most", removing index 1 (z-order
// 0) from 2, 0, 3, 1 leaves 2, 3, 1, which becomes 1, 2, 0.
TEST_F(DocumentTest, DeleteKeepsZOrdersAPermutation) {
  struct Case {
    const char *what;
    int count;
    int zOrders[4];
    int remove;
    int expected[3];
  } cases[] = {
      {"last of four", 4, {3, 0, 1, 2}, 3, {2, 0, 1}},
      {"bottom-most", 4, {2, 0, 3, 1}, 1, {1, 2, 0}},
      {"first", 4, {0, 1, 2, 3}, 0, {0, 1, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    NestJobList *list = NestJobListCreate();
    Fill(list, c.count);
    for (int i = 0; i < c.count; ++i) list->items[i].zOrder = c.zOrders[i];
    // Fill gives no negative x, so -1 can mark the case where the last record goes and nothing
    // moves into its place.
    float nextX = c.remove + 1 < c.count ? list->items[c.remove + 1].x : -1;
    EXPECT_EQ(NestJobDelete(list, c.remove), 1);
    EXPECT_EQ(list->count, c.count - 1);
    for (int i = 0; i < c.count - 1; ++i) {
      EXPECT_EQ(list->items[i].zOrder, c.expected[i]) << i;
      EXPECT_EQ(list->items[i].index, i);
    }
    if (nextX >= 0) {
      EXPECT_EQ(list->items[c.remove].x, nextX);
    }
    EXPECT_EQ(list->items[c.count - 1].zOrder, c.count - 1);  // the freed record is reset
    EXPECT_EQ(list->items[c.count - 1].width, 0.0f);
    // The free deletes files of records below count only, so a count of 0 keeps it away from the
    // disk.
    list->count = 0;
    NestJobListFree(list);
  }
}

TEST_F(DocumentTest, DeleteTheLastOfAFullList) {
  NestJobList *list = NestJobListCreate();
  Fill(list, 30);
  // Reversed z-orders give the last record z-order 0, so all the others have to drop by one: 29 to
  // 1 become 28 to 0.
  for (int i = 0; i < 30; ++i) list->items[i].zOrder = 29 - i;
  EXPECT_EQ(NestJobDelete(list, 29), 1);  // z-order 0
  EXPECT_EQ(list->count, 29);
  bool seen[29] = {};
  for (int i = 0; i < 29; ++i) {
    // The range is asserted before the value is used as an index into seen. 29 records that mark
    // all 29 entries must each hold a different z-order.
    ASSERT_GE(list->items[i].zOrder, 0);
    ASSERT_LT(list->items[i].zOrder, 29);
    seen[list->items[i].zOrder] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  // Index 29 was valid before the delete and is refused now, since count has fallen to 29.
  for (int bad : {-1, 29, 100}) EXPECT_EQ(NestJobDelete(list, bad), 0) << bad;
  EXPECT_EQ(NestJobDelete(nullptr, 0), 0);
  list->count = 0;
  NestJobListFree(list);
}

// The natural width and height change places only when the turn goes between upright (0, 180) and
// sideways (90, 270). So 0 to 270 makes 30 x 40 into 40 x 30, while 90 to 270 leaves it alone.
TEST_F(DocumentTest, ParamRoundTripAndNaturalSizeSwap) {
  struct Case {
    int from, to;
    bool swapped;
  } cases[] = {{0, 270, true}, {90, 270, false}, {0, 90, true}, {180, 0, false}, {270, 180, true}, {0, 0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    NestJob job = {};
    job.rotation = c.from;
    job.naturalWidth = 30;
    job.naturalHeight = 40;
    NestJobParam p = {};
    p.x = 10;
    p.y = 20;
    p.width = 40;
    p.height = 30;
    p.zOrder = 4;
    p.rotation = c.to;
    p.mirror = 1;
    p.page = 2;
    p.found = 1;
    EXPECT_EQ(NestJobSetFromParam(&p, &job), 1);
    EXPECT_EQ(job.naturalWidth, c.swapped ? 40.0f : 30.0f);
    EXPECT_EQ(job.naturalHeight, c.swapped ? 30.0f : 40.0f);
    // Corners are x, y pairs in the order left top, right top, left bottom, right bottom: 10 + 40
    // = 50 across and 20 + 30 = 50 down.
    float box[8] = {10, 20, 50, 20, 10, 50, 50, 50};
    EXPECT_EQ(memcmp(job.corners, box, sizeof box), 0);
    NestJobParam back = {};
    EXPECT_EQ(NestJobGetParam(&job, &back), 1);
    // Compares from x onwards and leaves 2 * MAX_PATH bytes out of the size, which fits a struct
    // with that many bytes ahead of x. A field put before x would push the range past the end.
    EXPECT_EQ(memcmp(&back.x, &p.x, sizeof(NestJobParam) - 2 * MAX_PATH), 0);
  }
  EXPECT_EQ(NestJobSetFromParam(nullptr, nullptr), 0);
  EXPECT_EQ(NestJobGetParam(nullptr, nullptr), 0);
}

// The history through its whole life: reset, pushes, the ring's turn at
// ten, undo and redo at both ends, a push in the middle.
TEST_F(DocumentTest, UndoRing) {
  NestUndoRing *ring = NestUndoCreate();
  ASSERT_NE(ring, nullptr);
  NestJobList *list = NestJobListCreate();
  Fill(list, 1);
  // Every state is the same list with another x in record 0, so the checks below hold only if
  // reset and push copy the records.
  auto state = [&](float x) {
    list->items[0].x = x;
    return list;
  };
  EXPECT_EQ(NestUndoReset(ring, state(0)), 1);
  EXPECT_EQ(ring->count, 1);
  EXPECT_EQ(NestUndoUndo(list, ring), 1);  // nothing before the reset
  EXPECT_EQ(list->items[0].x, 0.0f);
  // The reset's state is the first, so push i returns i + 1, and nine pushes fill the ring with x
  // = 0 to 9.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(NestUndoPush(state((float)i), ring), i + 1);
  EXPECT_EQ(ring->current, 9);
  EXPECT_EQ(NestUndoRedo(list, ring), 10);  // nothing after the last
  EXPECT_EQ(list->items[0].x, 9.0f);
  EXPECT_EQ(NestUndoPush(state(10), ring), 10);  // the reset's state is forgotten
  EXPECT_EQ(ring->current, 9);
  struct Step {
    int undo;  // 1 undo, 0 redo
    // The x expected after the step. From 10 it goes back to 9 and 8, forward to 9 and 10, and the
    // last redo stays at 10.
    float x;
  } steps[] = {{1, 9}, {1, 8}, {0, 9}, {0, 10}, {0, 10}};
  for (const Step &s : steps) {
    EXPECT_EQ(s.undo ? NestUndoUndo(list, ring) : NestUndoRedo(list, ring), 10);
    EXPECT_EQ(list->items[0].x, s.x);
  }
  // The ring now holds x = 1 to 10 and stands at 10, so nine undos reach the oldest.
  for (int i = 0; i < 9; ++i) NestUndoUndo(list, ring);
  EXPECT_EQ(list->items[0].x, 1.0f);  // the oldest state kept
  NestUndoRedo(list, ring);
  NestUndoRedo(list, ring);
  EXPECT_EQ(list->items[0].x, 3.0f);
  // Standing at x = 3, the ring keeps 1, 2 and 3, drops 4 to 10 and takes 42 as its fourth state.
  EXPECT_EQ(NestUndoPush(state(42), ring), 4);  // two undone: the redo side is dropped
  EXPECT_EQ(ring->current, 3);
  EXPECT_EQ(NestUndoRedo(list, ring), 4);
  EXPECT_EQ(list->items[0].x, 42.0f);
  // Records beyond count travel with the snapshot.
  list->items[5].x = 77;
  NestUndoPush(list, ring);
  // Overwrites the live record, so that the 77 can only come back out of the snapshot.
  list->items[5].x = 0;
  NestUndoUndo(list, ring);
  NestUndoRedo(list, ring);
  EXPECT_EQ(list->items[5].x, 77.0f);

  // Push, undo and redo refuse a null with -1 but reset does with 0, so a caller can't test all
  // four in the same way.
  EXPECT_EQ(NestUndoPush(nullptr, ring), -1);
  EXPECT_EQ(NestUndoUndo(list, nullptr), -1);
  EXPECT_EQ(NestUndoRedo(nullptr, ring), -1);
  EXPECT_EQ(NestUndoReset(nullptr, list), 0);
  list->count = 0;
  // The snapshots hold job records of their own, so they are emptied like the list before the ring
  // is freed.
  for (int i = 0; i < NEST_UNDO_DEPTH; ++i) ring->snapshots[i]->count = 0;
  NestJobListFree(list);
  EXPECT_EQ(NestUndoFree(ring), 1);
  EXPECT_EQ(NestUndoFree(nullptr), 0);
}

}  // namespace
