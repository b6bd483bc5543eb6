// The pre-RIP worker: a job rasterised ahead of printing into its prerip
// folder, and files parked while it held the interpreter returned after
// its pass.
#include "road_fixture.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

using PreRipTest = RoadTest;

TEST_F(PreRipTest, ImageIsRasterisedIntoItsPreRipFolder) {
  JobRecord *job = ImportedPng("photo.png");
  ASSERT_TRUE(job);
  EXPECT_EQ(1, JobQueuePreRipSelected(window));
  ASSERT_TRUE(Until([&] { return Idle() && job->state == JOB_STATE_PRERIP_DONE; }));
  EXPECT_STREQ("photo.kxb", job->preRip.file);
  EXPECT_EQ(1, job->preRip.present);
  EXPECT_EQ(0, job->selected);
  EXPECT_TRUE(Exists(std::string(job->folder) + "\\prerip\\photo.kxb"));
  EXPECT_TRUE(log.Has("プレRIP処理を開始します <FILE: photo.png, ID: JOB_0000>"));
  EXPECT_TRUE(log.Has("プレRIP処理が完了しました <FILE: photo.png, ID: JOB_0000>"));
  EXPECT_NE(std::string::npos, ReadBytes(std::string(context->jobFolder) + "\\list.rgs").find("photo.kxb"));

  // A second pass finds the data and renders nothing again.
  job->selected = 1;
  EXPECT_EQ(1, JobQueuePreRipSelected(window));
  ASSERT_TRUE(Until([&] { return Idle() && job->state == JOB_STATE_PRERIP_DONE; }));
  EXPECT_EQ(2, log.Count("プレRIP処理が完了しました"));
}

TEST_F(PreRipTest, MissingSourceEndsInError) {
  JobRecord *job = ImportedPng("photo.png");
  ASSERT_TRUE(job);
  DeleteFileA((std::string(job->folder) + "\\photo.png").c_str());
  job->selected = 1;
  EXPECT_EQ(1, JobQueuePreRipSelected(window));
  ASSERT_TRUE(Until([&] { return Idle() && job->state == JOB_STATE_ERROR; }));
  EXPECT_TRUE(log.Has("プレRIP処理に失敗しました"));
}

// Files parked while the interpreter is held return after the next pass
// that held it, a pre-RIP pass too, and are imported then.
TEST_F(PreRipTest, ParkedFilesReturnAfterAPassThatHeldTheMutex) {
  StartRoad();
  {
    MutexHolder busy;
    ASSERT_TRUE(WriteBytes(Hot("late.pdf"), PdfPage(100, 50, kRed, kBlue)));
    EXPECT_TRUE(Until([&] { return Exists(Wait("late.pdf")); }));
  }
  EXPECT_TRUE(Jobs(JOB_LIST_READY).empty());
  ASSERT_TRUE(WriteBytes(dir / "label.pdf", PdfPage(100, 50, kRed, kBlue)));
  JobRecord *job = JobOfElem(JobImportFile(window, (dir / "label.pdf").c_str(), 1));
  ASSERT_TRUE(job);
  job->selected = 1;
  EXPECT_EQ(1, JobQueuePreRipSelected(window));
  EXPECT_TRUE(Until([&] { return Idle() && Find(JOB_LIST_READY, "late.pdf"); }));
  EXPECT_FALSE(Exists(Wait("late.pdf")));
}

}  // namespace
