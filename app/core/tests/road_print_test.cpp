// The print road end to end, without the main window: files dropped in the
// hot folder become jobs, print through the built-in laser driver to its
// file port and move to the printed list; the stream decodes back into
// planes that match the page. Then the failure rows: a damaged PDF, a
// cancel in the middle of a page and after the last page, a machine that
// is gone, a pre-RIP pass printed from its data, and files parked while
// the interpreter is held.
#include <thread>

#include "road_fixture.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
const int kC = 0, kM = 1, kY = 2;

class PrintRoadTest : public RoadTest {
 protected:
  // The printed stream of the job, decoded at its page width.
  PrintedPage Printed(const JobRecord *job) {
    const int width = (int)(job->layout.DW * 600 / 25.4 + 0.5);
    return ReadPrinted(ReadBytes(outputFile), width);
  }
  JobRecord *PrintedJob(const std::string &source) {
    JobRecord *job = nullptr;
    Until([&] { return (job = Find(JOB_LIST_FINISH, source)) != nullptr && Idle(); });
    return job;
  }
  // Expect ink dense on the left half and not on the right, or the
  // reverse, for each ink of a two-colour page.
  void ExpectHalves(const PrintedPage &page, COLORREF left, COLORREF right) {
    ASSERT_TRUE(page.ok) << page.error;
    const struct {
      int ink;
      bool inLeft, inRight;
    } inks[] = {{kC, GetRValue(left) < 128, GetRValue(right) < 128},
                {kM, GetGValue(left) < 128, GetGValue(right) < 128},
                {kY, GetBValue(left) < 128, GetBValue(right) < 128}};
    for (auto &i : inks) {
      SCOPED_TRACE(testing::Message() << "ink " << i.ink);
      const double l = page.Density(i.ink, 0.1, 0.2, 0.4, 0.8), r = page.Density(i.ink, 0.6, 0.2, 0.9, 0.8);
      EXPECT_TRUE(i.inLeft ? l > 0.5 : l < 0.1) << l;
      EXPECT_TRUE(i.inRight ? r > 0.5 : r < 0.1) << r;
    }
  }
};

TEST_F(PrintRoadTest, DroppedFilesPrintAsTheirPages) {
  context->env.autoOutput = 1;
  StartRoad();
  // Images of the layout lie outside the hot folder.
  const std::string red = dir / "red.png", green = dir / "green.png", blue = dir / "blue.png";
  ASSERT_TRUE(SavePng(red, 30, 30, 72, kRed, kRed));
  ASSERT_TRUE(SavePng(green, 30, 30, 72, kGreen, kGreen));
  ASSERT_TRUE(SavePng(blue, 30, 30, 72, kBlue, kBlue));
  const std::string shf = "<SHUFFLE_PRINT>\r\n    AREA = 0,0,90,30\r\n"
                          "    <PIECE_0>\r\n        NAME = " + red + "\r\n        AREA = 0,0,30,30\r\n    </PIECE_0>\r\n"
                          "    <PIECE_1>\r\n        NAME = " + green + "\r\n        AREA = 30,0,60,30\r\n    </PIECE_1>\r\n"
                          "    <PIECE_2>\r\n        NAME = " + blue + "\r\n        AREA = 60,0,90,30\r\n    </PIECE_2>\r\n"
                          "</SHUFFLE_PRINT>\r\n";

  // One file after another, each stream read before the next is dropped.
  {
    SCOPED_TRACE("png");
    ASSERT_TRUE(SavePng(Hot("photo.png"), 40, 20, 72, kRed, kBlue));
    JobRecord *job = PrintedJob("photo.png");
    ASSERT_TRUE(job);
    EXPECT_EQ(JOB_STATE_PRINTED, job->state);
    PrintedPage page = Printed(job);
    EXPECT_NEAR(20 * 600 / 72, page.rows, 2);
    ExpectHalves(page, kRed, kBlue);
  }
  {
    SCOPED_TRACE("pdf");
    ASSERT_TRUE(WriteBytes(Hot("label.pdf"), PdfPage(100, 50, kBlue, kRed)));
    JobRecord *job = PrintedJob("label.pdf");
    ASSERT_TRUE(job);
    PrintedPage page = Printed(job);
    EXPECT_NEAR(50 * 600 / 72, page.rows, 3);
    ExpectHalves(page, kBlue, kRed);
  }
  {
    SCOPED_TRACE("shf");
    ASSERT_TRUE(WriteBytes(Hot("sheet.shf"), shf));
    JobRecord *job = PrintedJob("sheet.shf");
    ASSERT_TRUE(job);
    PrintedPage page = Printed(job);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_NEAR(30 * 600 / 25.4, page.rows, 3);
    // Red, green, blue thirds.
    EXPECT_GT(page.Density(kM, 0.05, 0.2, 0.28, 0.8), 0.5);
    EXPECT_LT(page.Density(kC, 0.05, 0.2, 0.28, 0.8), 0.1);
    EXPECT_GT(page.Density(kY, 0.38, 0.2, 0.62, 0.8), 0.5);
    EXPECT_LT(page.Density(kM, 0.38, 0.2, 0.62, 0.8), 0.1);
    EXPECT_GT(page.Density(kC, 0.72, 0.2, 0.95, 0.8), 0.5);
    EXPECT_LT(page.Density(kY, 0.72, 0.2, 0.95, 0.8), 0.1);
  }
  {
    SCOPED_TRACE("doc");
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\testdata\\loaders\\letter.doc").c_str(), Hot("letter.doc").c_str(), FALSE));
    JobRecord *job = PrintedJob("letter.doc");
    ASSERT_TRUE(job);
    PrintedPage page = Printed(job);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_NEAR(job->layout.DH * 600 / 25.4, page.rows, 3);
  }
  EXPECT_TRUE(FolderNames(hotFolder).empty());
  EXPECT_EQ(4, log.Count("印刷処理が完了しました"));
  EXPECT_TRUE(log.Has("1枚目の印刷データを送信完了"));
}

// A damaged PDF does not stop the others.
TEST_F(PrintRoadTest, DamagedPdfLeavesTheOthersPrinting) {
  context->env.autoOutput = 1;
  StartRoad();
  std::string pdf = PdfPage(100, 50, kRed, kBlue);
  ASSERT_TRUE(WriteBytes(Hot("broken.pdf"), pdf.substr(0, 40) + std::string(200, '\x13')));
  ASSERT_TRUE(SavePng(Hot("photo.png"), 40, 20, 72, kRed, kBlue));
  ASSERT_TRUE(Until([&] { return Find(JOB_LIST_FINISH, "photo.png") && Idle(); }));
  JobRecord *broken = Find(JOB_LIST_READY, "broken.pdf");
  EXPECT_TRUE(broken ? broken->state == JOB_STATE_ERROR : Exists(Hot("ERROR\\broken.pdf")));
}

// A cancel while a page is sent: the device ends the page with the abort
// trailer, the job returns to idle and the queue stops.
TEST_F(PrintRoadTest, CancelInThePageReturnsTheJobToIdle) {
  const std::string a = dir / "a.png", b = dir / "b.png";
  ASSERT_TRUE(SavePng(a, 400, 200, 72, kRed, kBlue));
  ASSERT_TRUE(SavePng(b, 40, 20, 72, kRed, kBlue));
  JobRecord *first = JobOfElem(JobImportFile(window, a.c_str(), 1));
  JobRecord *second = JobOfElem(JobImportFile(window, b.c_str(), 1));
  ASSERT_TRUE(first && second);
  first->selected = second->selected = 1;
  context->env.autoOutput = 1;
  log.onLine = [](const std::string &line) {
    if (line.find("1枚目の印刷データを送信開始") != std::string::npos) jPgs_Abort();
  };
  EXPECT_EQ(2, JobQueuePrintSelected(window));
  ASSERT_TRUE(Until([&] { return Idle() && context->env.autoOutput == 0; }));
  EXPECT_EQ(JOB_STATE_IDLE, first->state);
  EXPECT_EQ(JOB_STATE_IDLE, second->state);
  EXPECT_EQ(2u, Jobs(JOB_LIST_READY).size());
  EXPECT_TRUE(log.Has("印刷処理を中断しました"));
  const std::string stream = ReadBytes(outputFile);
  const std::string trailer = "@PJL EOJ NAME = \"End \"\n\x1B%-12345X";
  ASSERT_GE(stream.size(), trailer.size());
  EXPECT_EQ(trailer, stream.substr(stream.size() - trailer.size()));
  PrintedPage page = ReadPrinted(stream, 400 * 600 / 72);
  EXPECT_LT(page.rows, 200 * 600 / 72);
}

// A cancel that comes once every page was accepted: the job is printed,
// not printed again later.
TEST_F(PrintRoadTest, CancelAfterTheLastPageKeepsTheJobPrinted) {
  JobRecord *job = ImportedPng("a.png");
  ASSERT_TRUE(job);
  log.onLine = [](const std::string &line) {
    if (line.find("1枚目の印刷データを送信完了") != std::string::npos) jPgs_Abort();
  };
  EXPECT_EQ(1, JobQueuePrintSelected(window));
  ASSERT_TRUE(Until([&] { return Idle() && Find(JOB_LIST_FINISH, "a.png"); }));
  EXPECT_EQ(JOB_STATE_PRINTED, job->state);
  EXPECT_TRUE(log.Has("印刷処理が完了しました"));
}

// Jobs queued together run one after the other, each started by the
// queue's timer tick after the previous worker ended: without a tick the
// next one waits, queued.
TEST_F(PrintRoadTest, NextJobWaitsForTheTimerTick) {
  JobRecord *a = ImportedPng("a.png");
  JobRecord *b = ImportedPng("b.png");
  JobRecord *c = ImportedPng("c.png");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(3, JobQueuePrintSelected(window));   // the first starts at once
  JobRecord *const order[] = {a, b, c};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(Until([&] { return Idle() && Jobs(JOB_LIST_FINISH).size() == i + 1; }));
    EXPECT_EQ(JOB_STATE_PRINTED, order[i]->state);
    // The worker has ended; messages go on while no tick comes.
    Until([] { return false; }, 600);
    EXPECT_TRUE(Idle());
    for (size_t k = i + 1; k < 3; ++k) EXPECT_EQ(JOB_STATE_PRINT_QUEUED, order[k]->state);
    EXPECT_EQ(1, JobQueueTimer(window));
    if (i + 1 < 3) {
      EXPECT_TRUE(context->runningPrintJob != nullptr);
      EXPECT_EQ(JOB_STATE_PRINTING, order[i + 1]->state);
    } else {
      EXPECT_TRUE(Idle());   // the tick after the third finds nothing
    }
  }
  EXPECT_EQ(3, log.Count("印刷処理が完了しました"));
}

// With auto-output on, a file the hot folder imports stays idle until the
// queue's next tick queues and starts it.
TEST_F(PrintRoadTest, ImportedJobWaitsForTheTimerTick) {
  context->env.autoOutput = 1;
  ASSERT_TRUE(SavePng(dir / "photo.png", 40, 20, 72, kRed, kBlue));
  ASSERT_TRUE(MoveFileA((dir / "photo.png").c_str(), Hot("photo.png").c_str()));
  for (int look = 0; look < 2 && !Find(JOB_LIST_READY, "photo.png"); ++look)
    EXPECT_EQ(1, JobImportFolder(window, hotFolder.c_str()));
  JobRecord *job = Find(JOB_LIST_READY, "photo.png");
  ASSERT_TRUE(job);
  Until([] { return false; }, 300);
  EXPECT_EQ(JOB_STATE_IDLE, job->state);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(1, JobQueueTimer(window));
  EXPECT_EQ(JOB_STATE_PRINTING, job->state);
  EXPECT_TRUE(Until([&] { return Idle() && Find(JOB_LIST_FINISH, "photo.png"); }));
}

// A PDF rasterised into a raster image: the interpreter stays held while
// its pages are sent, so a PDF imported meanwhile is parked; the files
// parked before and during the pass come back only once it has ended.
TEST_F(PrintRoadTest, InterpreterIsHeldWhileThePagesAreSent) {
  ASSERT_TRUE(WriteBytes(dir / "label.pdf", PdfPage(100, 50, kRed, kBlue)));
  ASSERT_TRUE(WriteBytes(dir / "late.pdf", PdfPage(100, 50, kBlue, kRed)));
  JobRecord *job = JobOfElem(JobImportFile(window, (dir / "label.pdf").c_str(), 1));
  ASSERT_TRUE(job);
  job->selected = 1;
  CreateDirectoryA(Hot("WAIT").c_str(), NULL);
  ASSERT_TRUE(WriteBytes(Wait("parked.pdf"), "parked"));
  // The worker waits at its first page's send start until the window's
  // thread has tried its import.
  HANDLE sending = CreateEventA(NULL, TRUE, FALSE, NULL), tried = CreateEventA(NULL, TRUE, FALSE, NULL);
  bool returnedEarly = true;
  log.onLine = [&](const std::string &line) {
    if (line.find("1枚目の印刷データを送信開始") == std::string::npos) return;
    returnedEarly = Exists(Hot("parked.pdf"));
    SetEvent(sending);
    WaitForSingleObject(tried, 60000);
  };
  EXPECT_EQ(1, JobQueuePrintSelected(window));
  ASSERT_TRUE(Until([&] { return WaitForSingleObject(sending, 0) == WAIT_OBJECT_0; }));
  int32_t outcome = 0;
  EXPECT_EQ(nullptr, JobImportFileEx(window, (dir / "late.pdf").c_str(), 1, &outcome));
  EXPECT_EQ(JOB_IMPORT_PARKED, outcome);
  EXPECT_TRUE(Exists(Wait("late.pdf")));
  SetEvent(tried);
  ASSERT_TRUE(Until([&] { return Idle() && Find(JOB_LIST_FINISH, "label.pdf"); }));
  EXPECT_FALSE(returnedEarly);
  EXPECT_TRUE(Exists(Hot("parked.pdf")));
  EXPECT_TRUE(Exists(Hot("late.pdf")));
  EXPECT_TRUE(FolderNames(Hot("WAIT")).empty());
  EXPECT_EQ(1u, Jobs(JOB_LIST_READY).size() + Jobs(JOB_LIST_FINISH).size());
  ExpectHalves(Printed(job), kRed, kBlue);
  CloseHandle(sending);
  CloseHandle(tried);
}

TEST_F(PrintRoadTest, MachineThatIsGoneEndsInError) {
  ASSERT_TRUE(jUnivLogGenerateCode(dir.path().c_str(), "univ", &context->univLog));
  JobRecord *job = ImportedPng("a.png");
  ASSERT_TRUE(job);
  strcpy(job->machine, "Removed Machine");
  job->selected = 1;
  EXPECT_EQ(1, JobQueuePrintSelected(window));
  ASSERT_TRUE(Until([&] { return Idle() && job->state == JOB_STATE_ERROR; }));
  EXPECT_TRUE(log.Has("印刷処理に失敗しました <FILE: a.png, ID: JOB_0000>"));
  EXPECT_FALSE(Exists(std::string(context->jobFolder) + "\\list.rgs"));   // not saved
  // The universal log says which step failed and how the state went.
  jUnivLogReleaseCode(&context->univLog);
  const std::string univ = ReadBytes(dir / "univ00.log");
  EXPECT_NE(std::string::npos, univ.find("PrintDeviceOpen: the job's machine is not registered <FILE: a.png, ID: JOB_0000>"))
      << univ;
  EXPECT_NE(std::string::npos, univ.find("state PRINTING -> ERROR by print worker: print pass failed <ID: JOB_0000>"));
}

// Pre-RIP first, then print from the pre-RIP data without rasterising.
TEST_F(PrintRoadTest, PreRipThenPrintFromItsData) {
  ASSERT_TRUE(WriteBytes(dir / "label.pdf", PdfPage(100, 50, kRed, kBlue)));
  JobRecord *job = JobOfElem(JobImportFile(window, (dir / "label.pdf").c_str(), 1));
  ASSERT_TRUE(job);
  job->selected = 1;
  EXPECT_EQ(1, JobQueuePreRipSelected(window));
  ASSERT_TRUE(Until([&] { return Idle() && job->state == JOB_STATE_PRERIP_DONE; }));
  EXPECT_STREQ("label.kxb", job->preRip.file);
  EXPECT_TRUE(Exists(std::string(job->folder) + "\\prerip\\label.kxb"));
  EXPECT_TRUE(log.Has("プレRIP処理が完了しました"));
  EXPECT_NE(std::string::npos, ReadBytes(std::string(context->jobFolder) + "\\list.rgs").find("label.kxb"));

  const int rasterised = log.Count("ラスタライズ開始");
  job->selected = 1;
  EXPECT_EQ(1, JobQueuePrintSelected(window));
  ASSERT_TRUE(Until([&] { return Idle() && Find(JOB_LIST_FINISH, "label.pdf"); }));
  EXPECT_EQ(rasterised, log.Count("ラスタライズ開始"));
  ExpectHalves(Printed(job), kRed, kBlue);
}

}  // namespace
