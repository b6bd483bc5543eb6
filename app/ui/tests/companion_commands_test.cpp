// The commands that start companion programs, with a stand-in program that
// records its command line: what is written before the start, what the
// program gets, the waits and the refusals.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "base.h"
#include "companion.h"
#include "companion_commands.h"
#include "dialog_steps.h"
#include "views_fixture.h"

namespace {

using dialog_driver::Press;

class CompanionCommands : public ViewsFixture {
 protected:
  // The hot folder and caption are set on top of the base fixture's context. Tests expect this
  // folder in the written settings and wait for boxes that carry this caption as their title.
  void SetUp() override {
    ViewsFixture::SetUp();
    strcpy(context->env.hotFolder, (dir / "Hot").c_str());
    strcpy(context->caption, "Tarnwick 6");
  }
  // The stand-in copied into the program folder under the program's name.
  std::string Install(const char *name) {
    // The returned full path is also the stem of the .args and .hold names, and the first quoted
    // word of the expected command line.
    const std::string path = dir / name;
    EXPECT_TRUE(CopyFileA((ProgramFolder() + "\\companion_probe.exe").c_str(), path.c_str(), FALSE));
    return path;
  }
  // A job of the list with a folder of its own.
  ExtElem *Job(int list, const char *title, const char *source) {
    // The folder is built from the job's id, so jobs with equal titles stay apart. Only the path
    // is set here; the folder itself is not created.
    ExtElem *e = AddJob(list, title);
    JobRecord *job = JobOfElem(e);
    JobSetSourceFile(job, source);
    snprintf(job->folder, sizeof job->folder, "%s\\Job\\%s", dir.path().c_str(), job->id);
    return e;
  }
  // A store or directory that cannot be opened leaves the initial "<missing>". A failed key read
  // sets it again, in case the buffer was touched, so tests can compare for absence like for a
  // value.
  std::string Key(const std::string &file, const char *directory, const char *key) {
    HREGS store = jRegsOpen(file.c_str());
    char value[1024] = "<missing>";
    if (store && jRegsOpenDirectory(store, directory) && !jRegsGetKey(store, key, value)) strcpy(value, "<missing>");
    jRegsClose(store);
    return value;
  }
};

// The main window is disabled while the editor runs and its messages are
// served; the editor gets the image list with the marked images.
TEST_F(CompanionCommands, NestingWritesTheFilesAndWaitsForTheEditor) {
  const std::string plasket = Install("Plasket.exe");
  ASSERT_TRUE(WriteBytes(plasket + ".hold", ""));
  ExtElem *a = Job(JOB_LIST_READY, "a", "a.jpg");
  Job(JOB_LIST_READY, "b", "b.jpg");
  ExtElem *c = Job(JOB_LIST_READY, "c", "c.png");
  HWND view = View(JOB_LIST_READY);
  SelectRows(view, {0, 2});
  context->currentList = JOB_LIST_READY;

  // Inside the wait: the window is disabled, and once the editor has
  // written its command line it is let go.
  static bool disabledSeen, timerRan;
  static std::string probe;
  static HWND mainWindow;
  // The timer callback is a lambda without captures, as SetTimer needs a plain function, so its
  // state lives in statics. They outlive the test body and are set anew for each run.
  disabledSeen = timerRan = false;
  probe = plasket;
  mainWindow = main;
  // A timer without a window has its callback called when this thread dispatches messages, so
  // timerRan becomes true only if the command serves messages while it waits.
  UINT_PTR timer = SetTimer(NULL, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
    timerRan = true;
    if (!IsWindowEnabled(mainWindow)) disabledSeen = true;
    // Both conditions must hold before the editor is let go; otherwise it could end before the
    // disabled window was seen or its command line was written.
    if (disabledSeen && Exists(probe + ".args")) DeleteFileA((probe + ".hold").c_str());
  });
  EXPECT_EQ(NestingCommand(main, context), 1);
  KillTimer(NULL, timer);
  EXPECT_TRUE(timerRan);
  EXPECT_TRUE(disabledSeen);
  EXPECT_TRUE(IsWindowEnabled(main));

  const std::string list = dir / "Nesting\\ImageList.rgs";
  // Read without polling, because the command returns only after the editor has ended.
  EXPECT_EQ(ReadBytes(plasket + ".args"), "\"" + plasket + "\" \"" + list + "\"");
  // Images are numbered by their place in the selection, not by row: rows 0 and 2 become IMAGE_000
  // and IMAGE_001. A missing IMAGE_002 shows that the unmarked b was left out.
  EXPECT_EQ(Key(list, "\\IMAGELIST\\IMAGE_000", "FILE"), std::string(JobOfElem(a)->folder) + "\\a.jpg");
  EXPECT_EQ(Key(list, "\\IMAGELIST\\IMAGE_001", "FILE"), std::string(JobOfElem(c)->folder) + "\\c.png");
  EXPECT_EQ(Key(list, "\\IMAGELIST\\IMAGE_002", "FILE"), "<missing>");
  EXPECT_EQ(Key(dir / "Plasket.rgs", "\\ENV", "INPUTDIR"), dir.path());
  EXPECT_EQ(Key(dir / "Plasket.rgs", "\\ENV", "OUTPUTDIR"), dir / "Hot");
  EXPECT_EQ(Key(dir / "Plasket.rgs", "\\ENV", "SENDAPPDIR"), dir / "Hot");
}

TEST_F(CompanionCommands, NestingRefusesLayoutsAndRunningJobs) {
  const std::string plasket = Install("Plasket.exe");
  Job(JOB_LIST_READY, "x", "x.shf");
  ExtElem *y = Job(JOB_LIST_READY, "y", "y.shf");
  HWND view = View(JOB_LIST_READY);
  context->currentList = JOB_LIST_READY;
  SelectRows(view, {0, 1});
  // The steps name the boxes by title in the order expected. Run passes on the command's result,
  // and AllRan tells whether each awaited box came.
  DialogSteps only;
  only.Then("エラー", [](HWND box) {
    EXPECT_EQ(BoxText(box), "特殊ファイル(*.maf, *.shf)はネスティングの対象にできません。");
    Press(box, IDOK);
  });
  EXPECT_EQ(only.Run([&] { return NestingCommand(main, context); }), 0);
  EXPECT_TRUE(only.AllRan());
  EXPECT_FALSE(Exists(plasket + ".args"));

  // A layout beside an image: a warning, then the editor with the image.
  Job(JOB_LIST_READY, "z", "z.jpg");
  // z was added after the view was made, so the view is refreshed before row 2 can be marked.
  JobListRefreshView(main, JOB_LIST_READY, 1);
  SelectRows(view, {0, 2});
  DialogSteps warn;
  warn.Then("警告", [](HWND box) { Press(box, IDOK); });
  EXPECT_EQ(warn.Run([&] { return NestingCommand(main, context); }), 1);
  EXPECT_TRUE(warn.AllRan());
  EXPECT_TRUE(WaitFor([&] { return Exists(plasket + ".args"); }));

  // y is a layout as well, so getting the text about the printing job shows that this check comes
  // before the one on the file kind.
  context->runningPrintJob = y;
  SelectRows(view, {1});
  DialogSteps running;
  running.Then("エラー", [](HWND box) {
    EXPECT_EQ(BoxText(box), "印刷中のジョブはネスティングの対象にできません。");
    Press(box, IDOK);
  });
  EXPECT_EQ(running.Run([&] { return NestingCommand(main, context); }), 0);
  EXPECT_TRUE(running.AllRan());
  context->runningPrintJob = NULL;
}

TEST_F(CompanionCommands, SeparationRefusesDrawingsAndLayouts) {
  const std::string quorvel = Install("Quorvel.exe");
  Job(JOB_LIST_READY, "d", "d.zmr");
  // The blank in the file name makes the command line below prove that the path is passed as one
  // quoted argument.
  ExtElem *photo = Job(JOB_LIST_READY, "p", "p q.tif");
  HWND view = View(JOB_LIST_READY);
  context->currentList = JOB_LIST_READY;
  SelectRows(view, {0});
  DialogSteps refuse;
  refuse.Then("エラー", [](HWND box) {
    EXPECT_EQ(BoxText(box), "指定されたファイルは分版の対象にできません。");
    Press(box, IDOK);
  });
  EXPECT_EQ(refuse.Run([&] { return SeparationCommand(main, context); }), 0);
  EXPECT_TRUE(refuse.AllRan());

  SelectRows(view, {1});
  EXPECT_EQ(SeparationCommand(main, context), 1);
  EXPECT_TRUE(WaitFor([&] { return Exists(quorvel + ".args"); }));
  // The content is polled too, since the file can exist before its text has been written.
  EXPECT_TRUE(WaitFor([&] {
    return ReadBytes(quorvel + ".args") ==
           "\"" + quorvel + "\" \"" + std::string(JobOfElem(photo)->folder) + "\\p q.tif\"";
  }));
}

TEST_F(CompanionCommands, CalibrationWaitsUnlessAJobPrints) {
  const std::string brindak = Install("Brindak.exe");
  ExtElem *job = Job(JOB_LIST_READY, "a", "a.jpg");
  context->runningPrintJob = job;
  DialogSteps refuse;
  refuse.Then("警告", [](HWND box) { Press(box, IDOK); });
  EXPECT_EQ(refuse.Run([&] { return CalibrationCommand(main, context); }), 0);
  EXPECT_TRUE(refuse.AllRan());
  EXPECT_FALSE(Exists(brindak + ".args"));
  context->runningPrintJob = NULL;
  // Only a printing job holds calibration back; a job in runningPreRipJob does not, and no box is
  // expected here.
  context->runningPreRipJob = job;
  EXPECT_EQ(CalibrationCommand(main, context), 1);
  context->runningPreRipJob = NULL;
  EXPECT_EQ(ReadBytes(brindak + ".args"), "\"" + brindak + "\"");
}

TEST_F(CompanionCommands, DeviceManagerWarnsWithoutMachinesFromTheMenuOnly) {
  const std::string fleetbook = Install("Fleetbook.exe");
  // The printer folder exists but holds no machines. The last argument decides what follows: 1
  // brings no box, 0 the warning, and both return 1. Without a catalogue the tool is given the
  // package count "0".
  CreateDirectoryA(context->printerFolder, NULL);
  EXPECT_EQ(DeviceManagerCommand(main, context, 1), 1);
  EXPECT_EQ(ReadBytes(fleetbook + ".args"), "\"" + fleetbook + "\" \"0\"");
  DialogSteps warn;
  warn.Then("Tarnwick 6", [](HWND box) {
    EXPECT_EQ(BoxText(box), "出力機器の登録がされておりません。\nこのままでは印刷等が出来ませんのでご注意下さい。");
    Press(box, IDOK);
  });
  EXPECT_EQ(warn.Run([&] { return DeviceManagerCommand(main, context, 0); }), 1);
  EXPECT_TRUE(warn.AllRan());
}

// The device manager is offered every package of the catalogue.
TEST_F(CompanionCommands, DeviceManagerIsOfferedEveryPackageOfTheCatalogue) {
  const std::string fleetbook = Install("Fleetbook.exe");
  CreateDirectoryA((dir / "ini").c_str(), NULL);
  ASSERT_TRUE(WriteBytes(dir / "ini\\mcn_edition.rgs",
                         "<A>\r\n    VENDOR = 1\r\n    PRODUCT = 6\r\n    EDIT_VER = 0,1\r\n</A>\r\n"
                         "<B>\r\n    VENDOR = 4\r\n    PRODUCT = 5\r\n    EDIT_VER = 6\r\n</B>\r\n"));
  EXPECT_EQ(DeviceManagerCommand(main, context, 1), 1);
  // The count comes first, then one vendor:product:edition argument for each package. EDIT_VER =
  // 0,1 is passed as its first number, so package A becomes 1:6:0.
  EXPECT_EQ(ReadBytes(fleetbook + ".args"), "\"" + fleetbook + "\" \"2\" \"1:6:0\" \"4:5:6\"");
}

// The real device manager on the catalogue the build ships: started as the
// menu starts it, it installs one device of each built-in laser model.
TEST_F(CompanionCommands, DeviceManagerInstallsEachModelOfTheShippedCatalogue) {
  for (const char *name : {"Fleetbook.exe", "Base.dll"})
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\" + name).c_str(), (dir / name).c_str(), FALSE)) << name;
  CreateDirectoryA((dir / "ini").c_str(), NULL);
  CreateDirectoryA(context->printerFolder, NULL);
  ASSERT_TRUE(
      CopyFileA((ProgramFolder() + "\\ini\\mcn_edition.rgs").c_str(), (dir / "ini\\mcn_edition.rgs").c_str(), FALSE));

  // Driven from this thread's timer while the command serves its messages:
  // each device of the offered package installed under its own name, then
  // OK. Ids of the tool's dialog: package 1013, device 1012, install 1006,
  // installed list 1000.
  static struct Drive {
    // step counts the installs asked for so far and goes one past devices once OK is posted. The
    // -1 values mean that the dialog has not been read yet.
    int step = 0, ticks = 0, devices = -1, packages = -1;
    HWND dialog = NULL;
  } drive;
  // The static keeps its values between runs, so it is reset before the timer starts.
  drive = Drive();
  UINT_PTR timer = SetTimer(NULL, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    Drive &d = drive;
    HWND frame = FindWindowA("ZQ_FLEETBOOK20", NULL);
    // 1200 ticks of 50 ms make 60 seconds. Without a frame window the id stays 0 and no process is
    // opened. Ending the tool lets the waiting command return, so the test fails instead of
    // hanging.
    if (++d.ticks > 1200) {  // a minute: end the tool rather than wait on
      DWORD id = 0;
      GetWindowThreadProcessId(frame, &id);
      HANDLE process = id ? OpenProcess(PROCESS_TERMINATE, FALSE, id) : NULL;
      if (process) {
        TerminateProcess(process, 1);
        CloseHandle(process);
      }
      return;
    }
    if (!frame) return;
    if (!d.dialog) d.dialog = FindWindowExA(frame, NULL, "#32770", NULL);
    if (!d.dialog || !IsWindowVisible(d.dialog)) return;
    HWND list = GetDlgItem(d.dialog, 1000);
    // The tool is another process, but these count messages carry no pointers, so their results
    // can be used directly.
    const int installed = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    if (d.step == 0) {
      d.packages = (int)SendDlgItemMessageA(d.dialog, 1013, CB_GETCOUNT, 0, 0);
      d.devices = (int)SendDlgItemMessageA(d.dialog, 1012, CB_GETCOUNT, 0, 0);
    }
    // The next install waits until the list shows the previous one. With 3 devices, installs are
    // posted at list counts 0, 1 and 2, and OK at 3; step is then 4 and no branch applies any
    // more.
    if (d.step < d.devices && installed == d.step) {
      HWND combo = GetDlgItem(d.dialog, 1012);
      SendMessageA(combo, CB_SETCURSEL, (WPARAM)d.step, 0);
      // Setting the selection by message does not raise CBN_SELCHANGE, so the dialog is told of it
      // by hand.
      SendMessageA(d.dialog, WM_COMMAND, MAKEWPARAM(1012, CBN_SELCHANGE), (LPARAM)combo);
      // Posted, so the timer callback returns at once, however long the tool works on the install.
      PostMessageA(d.dialog, WM_COMMAND, 1006, 0);
      ++d.step;
    } else if (d.step == d.devices && installed == d.devices) {
      PostMessageA(d.dialog, WM_COMMAND, IDOK, 0);
      ++d.step;
    } else if (d.devices <= 0) {
      // A combo box that answers with an error gives -1, which neither branch above can match.
      // Cancelling closes the tool, and the expected counts below then fail.
      PostMessageA(d.dialog, WM_COMMAND, IDCANCEL, 0);
    }
  });
  EXPECT_EQ(DeviceManagerCommand(main, context, 1), 1);
  KillTimer(NULL, timer);
  EXPECT_EQ(drive.packages, 1);
  EXPECT_EQ(drive.devices, 3);
  const std::string devices = std::string(context->printerFolder) + "\\printers.rgs";
  for (const char *model : {"Morlake Laser V527", "Morlake Laser V719", "Morlake Laser V604"}) {
    SCOPED_TRACE(model);
    std::string directory = std::string("\\DEVICE\\PRINTERS\\") + model;
    // The directory is looked up in upper case, as in \DEVICE\PRINTERS\MORLAKE LASER V527, while
    // NAME and CLASS keep the model's own spelling.
    CharUpperA(&directory[0]);
    EXPECT_EQ(Key(devices, directory.c_str(), "NAME"), model);
    EXPECT_EQ(Key(devices, directory.c_str(), "CLASS"), model);
    EXPECT_EQ(Key(devices, directory.c_str(), "DRIVER"), "HV527KZ.dll");
  }
}

TEST_F(CompanionCommands, SupportToolStartsOrSaysWhyNot) {
  // This part must run before Install, as the box appears only while the program is absent from
  // the folder.
  DialogSteps failed;
  failed.Then("Tarnwick 6", [](HWND box) {
    EXPECT_EQ(BoxText(box), "サポートページの表示に失敗しました。");
    Press(box, IDOK);
  });
  EXPECT_EQ(failed.Run([&] { return SupportPageCommand(main, context); }), 0);
  EXPECT_TRUE(failed.AllRan());
  const std::string aidwell = Install("Aidwell.exe");
  EXPECT_EQ(SupportPageCommand(main, context), 1);
  EXPECT_TRUE(WaitFor([&] { return ReadBytes(aidwell + ".args") == "\"" + aidwell + "\""; }));
}

TEST_F(CompanionCommands, ResetLinkPointsTheSeparationToolAtTheHotFolder) {
  // No comes first, so the absence of Quorvel.rgs can be checked before Yes writes it. The command
  // returns 1 for either answer.
  for (int answer : {IDNO, IDYES}) {
    DialogSteps ask;
    ask.Then("連携のリセット", [=](HWND box) {
      EXPECT_EQ(BoxText(box), "関連アプリケーションとの連携をリセットしますか？");
      Press(box, answer);
    });
    EXPECT_EQ(ask.Run([&] { return ResetLinkCommand(main, context, 0); }), 1);
    EXPECT_TRUE(ask.AllRan());
    if (answer == IDYES)
      EXPECT_EQ(Key(dir / "Quorvel.rgs", "\\QUORVEL", "SEND_FOLDER"), dir / "Hot");
    else
      EXPECT_FALSE(Exists(dir / "Quorvel.rgs"));
  }
  DialogSteps update;
  update.Then("連携のリセット", [](HWND box) {
    EXPECT_EQ(BoxText(box), "ソフトがバージョンアップされました。\n関連アプリケーションとの連携をリセットしますか？");
    Press(box, IDNO);
  });
  // The last argument 1 selects the text that mentions the version change; declining still counts
  // as success.
  EXPECT_EQ(update.Run([&] { return ResetLinkCommand(main, context, 1); }), 1);
}

}  // namespace
