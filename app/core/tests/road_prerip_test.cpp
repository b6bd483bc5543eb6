// The pre-RIP worker: a job rasterised ahead of printing into its prerip
// folder; files parked while it holds the interpreter wait for a print
// pass.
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

// A file parked while a pre-RIP pass holds the interpreter stays in WAIT
// after that pass; the next print pass returns it, and it is imported then.
TEST_F(PreRipTest, ParkedFilesWaitForAPrintPass) {
  StartRoad();
  ASSERT_TRUE(WriteBytes(dir / "label.pdf", PdfPage(100, 50, kRed, kBlue)));
  JobRecord *job = JobOfElem(JobImportFile(window, (dir / "label.pdf").c_str(), 1));
  ASSERT_TRUE(job);
  // The pass holds the interpreter until the hot folder's file is parked.
  HANDLE parked = CreateEventA(NULL, TRUE, FALSE, NULL);
  log.onLine = [&](const std::string &line) {
    if (line.find("プレRIP処理を開始します") != std::string::npos) WaitForSingleObject(parked, 60000);
  };
  job->selected = 1;
  EXPECT_EQ(1, JobQueuePreRipSelected(window));
  ASSERT_TRUE(Until([&] { return log.Has("プレRIP処理を開始します"); }));
  ASSERT_TRUE(WriteBytes(Hot("late.pdf"), PdfPage(100, 50, kRed, kBlue)));
  EXPECT_TRUE(Until([&] { return Exists(Wait("late.pdf")); }));
  SetEvent(parked);
  ASSERT_TRUE(Until([&] { return Idle() && job->state == JOB_STATE_PRERIP_DONE; }));
  Until([] { return false; }, 500);   // notices of the pass's end, if any
  EXPECT_TRUE(Exists(Wait("late.pdf")));
  EXPECT_FALSE(Exists(Hot("late.pdf")));
  EXPECT_FALSE(Find(JOB_LIST_READY, "late.pdf"));

  // A print pass returns it to the hot folder, which imports it.
  job->selected = 1;
  EXPECT_EQ(1, JobQueuePrintSelected(window));
  EXPECT_TRUE(Until([&] { return Idle() && Find(JOB_LIST_READY, "late.pdf"); }));
  EXPECT_FALSE(Exists(Wait("late.pdf")));
  log.onLine = nullptr;
  CloseHandle(parked);
}

}  // namespace
