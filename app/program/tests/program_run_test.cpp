// Trnw6.exe itself, started in a program folder of its own and driven by
// messages from this process: the first administrator's registration (and
// its cancel, which leaves nothing running), import by command and through
// a hot folder whose name holds a dot, printing with auto-output to a file
// port, closing refused while the print worker holds a job and saving when
// idle, the login of a later start, a second start that brings the
// running one forward, and a start with jobs whose layouts name far more
// parts than they hold.
#include "program_run_fixture.h"
#include "test_images.h"

#include "app_context.h"
#include "job_folder.h"
#include "job_list.h"
#include "solid_bmp.h"

namespace {

TEST_F(ProgramRun, CancelledFirstRegistrationEndsWithNothingRun) {
  Prepare(1);  // auto-output on: a running timer would print what it imports
  ASSERT_TRUE(WriteBytes(hot + "\\waiting.bmp", Bmp(40, 30)));
  const size_t run = Start();
  HWND dialog = WaitWindow(run, "#32770", kRegistCaption);
  ASSERT_TRUE(dialog);
  // Longer than a timer period and the watch's look: nothing is imported
  // while nobody is logged in.
  WaitFor([] { return false; }, 4500);
  EXPECT_TRUE(Exists(hot + "\\waiting.bmp"));
  Press(dialog, IDCANCEL);
  EXPECT_EQ(0, WaitExit(run));
  EXPECT_TRUE(Exists(hot + "\\waiting.bmp"));
  EXPECT_FALSE(Exists(output));
  for (const std::string &name : FolderNames(program + "\\Job")) EXPECT_EQ("list.rgs", name);  // no job folder
  EXPECT_FALSE(LogHas("画像・図面の取り込みが完了しました"));
}

TEST_F(ProgramRun, RegistersImportsPrintsAndClosesSafely) {
  Prepare(0);
  ASSERT_TRUE(WriteBytes(root / "drawing.eps", kEps));
  ASSERT_TRUE(WriteBytes(root / "photo.bmp", Bmp(48, 32)));
  const size_t run = Start();
  HWND main = Register(run);
  ASSERT_TRUE(main);
  EXPECT_TRUE(WaitFor([&] { return LogHas("起動しました"); }));
  EXPECT_TRUE(WaitFor([&] { return Exists(program + "\\user_list.rgs"); }));  // saved at the registration

  {
    SCOPED_TRACE("import by command: the open dialog");
    PostMessageA(main, WM_COMMAND, kImport, 0);
    HWND open = NULL;
    ASSERT_TRUE(WaitFor([&] {
      open = TopWindow(Pid(run), "#32770", NULL);
      return open != NULL;
    }));
    const std::string path = root / "drawing.eps";
    HWND name = GetDlgItem(open, 1148);  // the file name box
    if (!name) name = GetDlgItem(open, 1152);
    ASSERT_TRUE(name);
    SendMessageA(name, WM_SETTEXT, 0, (LPARAM)path.c_str());
    Press(open, IDOK);
    EXPECT_TRUE(WaitFor([&] { return LogHas("画像・図面の取り込みが完了しました <FILE: drawing.eps"); }, 90000));
    EXPECT_TRUE(Exists(root / "drawing.eps"));  // imported as a copy
  }
  {
    SCOPED_TRACE("the hot folder, whose name holds a dot");
    ASSERT_TRUE(CopyFileA((root / "photo.bmp").c_str(), (hot + "\\photo.bmp").c_str(), FALSE));
    EXPECT_TRUE(WaitFor([&] { return !Exists(hot + "\\photo.bmp"); }, 90000));
    EXPECT_TRUE(WaitFor([&] { return LogHas("画像・図面の取り込みが完了しました <FILE: photo.bmp"); }, 30000));
  }
  {
    SCOPED_TRACE("auto-output prints; closing is refused while the worker holds a job");
    // The conversion mutex held here keeps the drawing's print pass waiting.
    HANDLE mutex = CreateMutexA(NULL, FALSE, "TRNW6_MUTEX_GS");
    ASSERT_TRUE(mutex);
    ASSERT_NE((DWORD)WAIT_TIMEOUT, WaitForSingleObject(mutex, 60000));
    PostMessageA(main, WM_COMMAND, kAutoOutput, 0);
    EXPECT_TRUE(WaitFor([&] { return Progress(main) != NULL; }, 30000));
    PostMessageA(main, WM_CLOSE, 0, 0);
    HWND box = WaitWindow(run, "#32770", "警告", 30000);
    ASSERT_TRUE(box);
    EXPECT_NE(std::string::npos, ChildTexts(box).find("印刷中は終了できません。"));
    Press(box, IDOK);
    EXPECT_EQ(-1, WaitExit(run, 1000));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    EXPECT_TRUE(WaitFor([&] { return LogHas("印刷処理が完了しました", 2); }, 180000));
    EXPECT_TRUE(WaitFor([&] { return Progress(main) == NULL; }, 30000));
    EXPECT_GT(ReadBytes(output).size(), 100u);
  }
  {
    SCOPED_TRACE("closing when idle saves and ends");
    WaitFor([] { return false; }, 500);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, WaitExit(run));
    const std::string lists = ReadBytes(program + "\\Job\\list.rgs");
    const size_t finish = lists.find("<FINISH>");
    ASSERT_NE(std::string::npos, finish);
    EXPECT_NE(std::string::npos, lists.find("drawing.eps", finish));
    EXPECT_NE(std::string::npos, lists.find("photo.bmp", finish));
    EXPECT_TRUE(LogHas("終了しました"));
    EXPECT_NE(std::string::npos, ReadBytes(program + "\\Trnw6.rgs").find("AUTO_OUTPUT = 1"));
  }
}

TEST_F(ProgramRun, LaterStartLogsInAndASecondStartBringsItForward) {
  ASSERT_NO_FATAL_FAILURE(FirstRun());

  const size_t again = Start();
  HWND main = LogIn(again);
  ASSERT_TRUE(main);
  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(WaitFor([&] { return IsIconic(main) != 0; }));

  const size_t second = Start();
  EXPECT_EQ(0, WaitExit(second));
  EXPECT_TRUE(WaitFor([&] { return !IsIconic(main); }));
  EXPECT_TRUE(IsWindow(main));
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(0, WaitExit(again));
}

// Jobs whose sys\setting.rgs says DIV_NUM = 1000000 (damaged by hand or by
// another program): the start after the login is as quick as with the
// jobs as written, and an import (which saves the lists) leaves their
// files as they were instead of writing ten thousand parts into each.
TEST_F(ProgramRun, JobsWithADamagedPartCountStartQuicklyAndKeepTheirFiles) {
  ASSERT_NO_FATAL_FAILURE(FirstRun());

  AppContext *c = AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (program + "\\Trnw6.exe").c_str());
  ASSERT_TRUE(c);
  std::vector<std::string> settings;
  for (int i = 0; i < 14; ++i) {
    JobRecord *job = JobRecordCreate();
    ASSERT_TRUE(job);
    char name[JOB_ID_SIZE], path[JOB_PATH_SIZE];
    ASSERT_TRUE(NewJobFolderName(c->jobFolder, name));
    ASSERT_TRUE(JobFolderCreate(job, c->jobFolder, name));
    JobSetSourceFile(job, "label.bmp");
    JobSourcePath(job, path);
    ASSERT_TRUE(WriteBytes(path, SolidBmpFile(40, 30, RGB(200, 0, 0))));
    JobThumbnailPath(job, path);
    ASSERT_TRUE(WriteBytes(path, SolidBmpFile(40, 30, RGB(200, 0, 0))));
    snprintf(job->title, sizeof job->title, "label %d", i);
    job->dpiX = job->dpiY = 72;
    job->pixelsX = 40;
    job->pixelsY = 30;
    ASSERT_TRUE(JobSavePrintSettings(job));
    JobSettingsPath(job, path);
    settings.push_back(path);
    ASSERT_TRUE(JobListAppend(c->jobLists[JOB_LIST_READY], job));
  }
  ASSERT_EQ(1, JobListsSaveContext(c));
  AppContextDestroy(c);
  std::vector<std::string> written;
  for (const std::string &path : settings) written.push_back(ReadBytes(path));

  // The start as written, then with the damaged count.
  double seconds[2] = {0, 0}, imported[2] = {0, 0};
  for (int damaged = 0; damaged < 2; ++damaged) {
    SCOPED_TRACE(damaged ? "damaged" : "as written");
    if (damaged) {
      for (const std::string &path : settings) {
        std::string bytes = ReadBytes(path);
        const size_t at = bytes.find("DIV_NUM = 1\r\n");
        ASSERT_NE(std::string::npos, at);
        bytes.replace(at, strlen("DIV_NUM = 1"), "DIV_NUM = 1000000");
        ASSERT_TRUE(WriteBytes(path, bytes));
      }
    }
    std::vector<std::string> before;
    for (const std::string &path : settings) before.push_back(ReadBytes(path));
    const size_t run = Start();
    HWND login = WaitWindow(run, "#32770", kLoginCaption);
    ASSERT_TRUE(login);
    SendMessageA(GetDlgItem(login, kPasswordEdit), WM_SETTEXT, 0, (LPARAM) "pass-1");
    const DWORD pressed = GetTickCount();
    Press(login, IDOK);
    HWND main = WaitWindow(run, "ZQ_TRNW6", NULL);
    ASSERT_TRUE(main);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &answer));
    seconds[damaged] = (GetTickCount() - pressed) / 1000.0;
    const std::string photo = "photo" + std::to_string(damaged) + ".bmp";
    ASSERT_TRUE(WriteBytes(hot + "\\" + photo, Bmp(48, 32)));
    const DWORD dropped = GetTickCount();
    EXPECT_TRUE(WaitFor([&] { return LogHas("画像・図面の取り込みが完了しました <FILE: " + photo); }, 120000));
    ASSERT_TRUE(SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &answer));
    imported[damaged] = (GetTickCount() - dropped) / 1000.0;
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(0, WaitExit(run));
    for (size_t i = 0; i < settings.size(); ++i) {
      const std::string now = ReadBytes(settings[i]);
      EXPECT_TRUE(now == before[i]) << settings[i] << ": " << now.size() << " bytes, before " << before[i].size();
      if (!damaged) {
        EXPECT_TRUE(now == written[i]) << settings[i];
      }
    }
  }
  printf("  the main window answered %.1f s after the login and %.1f s after an import (as written), %.1f s and "
         "%.1f s (damaged)\n",
         seconds[0], imported[0], seconds[1], imported[1]);
}

}  // namespace
