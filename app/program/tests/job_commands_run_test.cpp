// The job commands of the main window driven on marked jobs, checked
// against the job folders and list.rgs they change: delete, reorder, move,
// store, copy, discard pre-RIP data, and the settings commands refused or
// answered as the jobs require.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "job_commands_ui.h"
#include "job_import.h"
#include "job_list_view.h"
#include "job_state.h"
#include "main_window_fixture.h"
#include "report_list.h"
#include "test_images.h"

namespace {

// Drives job commands through the real main window and checks what they leave behind. A test
// imports bitmaps into the ready list, selects rows in the list view, then sends WM_COMMAND, which
// returns when the command has ended. Message boxes opened meanwhile are answered by a thread
// timer that runs inside the box's own message loop. Results are read back from the chained lists
// in the context and from the folders and list.rgs under the temporary folder. Rows must be
// selected again before each command, and a test that fakes a printing job clears the mark
// afterwards.
class JobCommandsRun : public MainWindowFixture {
 protected:
  // Jobs imported from small bitmaps, in order.
  void Import(std::initializer_list<const char *> names) {
    // Each file is written and imported in turn, so the index of a name here is also its row in
    // list 0. The view is refreshed and the lists saved once, after the last one.
    for (const char *name : names) {
      const std::string path = dir / name;
      ASSERT_TRUE(WriteBytes(path, Bmp(16, 12)));
      ASSERT_TRUE(JobImportFile(main, path.c_str(), 1)) << name;
    }
    JobListRefreshView(main, -1, 0);
    JobListsSave(main);
  }

  // Points into the live list. Copy the folder or id into a std::string before a command that may
  // delete or move the job.
  JobRecord *Job(int list, int index) { return JobOfElem(jChainelGetElem(context->jobLists[list], index)); }

  // Gives the source names in chain order, joined by commas: "a.bmp,b.bmp" for two jobs, "" for an
  // empty list. One comparison thus checks membership, order and count.
  std::string Names(int list) {
    std::string s;
    for (ExtElem *e = jChainelGetFirst(context->jobLists[list]); e; e = jExtElemGetNext(e))
      s += (s.empty() ? "" : ",") + std::string(JobOfElem(e)->sourceFile);
    return s;
  }

  // Needed before a command on list 1 or 2, since the tests start with list 0 shown. A value other
  // than 0 or 1 selects the stored list.
  void Show(int list) { SendMessageA(main, WM_COMMAND, list == 0 ? IDM_LIST_READY : list == 1 ? IDM_LIST_FINISH : IDM_LIST_STORAGE, 0); }

  void Select(int list, std::initializer_list<int> rows) {
    HWND inner = ListReportGetList(context->parts.listViews[list]);
    LVITEMA none = {};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Index -1 addresses all rows at once. With a zero state under this mask it clears selection
    // and focus, so rows left from an earlier call don't join the new selection.
    SendMessageA(inner, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&none);
    for (int r : rows) {
      LVITEMA item = {};
      item.stateMask = item.state = LVIS_SELECTED;
      SendMessageA(inner, LVM_SETITEMSTATE, r, (LPARAM)&item);
    }
  }

  // Runs the command while its message boxes are answered in turn (-1:
  // the box's default button); the last box's title and text are kept.
  // Other dialogs (the progress window) are left alone; a box that nobody
  // answers is closed after 30 s, so a wrong test fails instead of hanging.
  LRESULT Command(UINT id, std::vector<int> answers) {
    // A lambda passed as a timer procedure can't capture, so its data lives in statics. They are
    // shared by all calls and set anew here; one Command must not run inside another.
    static JobCommandsRun *self;
    static std::vector<int> queue;
    static int ticks;
    self = this;
    queue = answers;
    ticks = 0;
    title.clear();
    text.clear();
    titles.clear();
    // Without a window SetTimer ignores the given id and returns a new one, which KillTimer needs
    // below. The ticks arrive while the command blocks in SendMessageA, because the box's modal
    // loop dispatches them.
    const UINT_PTR timer = SetTimer(NULL, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND box = dialog_driver::FindDialog();
      // 0xFFFF is the id of the text in a system message box. A dialog without such a control
      // counts as some other dialog and gets no answer.
      HWND label = box ? GetDlgItem(box, 0xFFFF) : NULL;
      if (!label) {
        if (++ticks > 1000 && box) PostMessageA(box, WM_CLOSE, 0, 0);
        return;
      }
      // A pressed box may still exist at the next tick 30 ms later. Without this mark it would use
      // up the answer meant for the next box.
      if (GetPropA(box, "answered")) return;  // still closing
      SetPropA(box, "answered", (HANDLE)1);
      // Title and text are read before the button is pressed, as the box is gone afterwards.
      self->title = dialog_driver::Text(box);
      self->text = dialog_driver::Text(label);
      self->titles.push_back(self->title);
      // A box beyond the listed answers gets IDCANCEL, so an unexpected question isn't agreed to.
      int answer = queue.empty() ? IDCANCEL : queue.front();
      if (!queue.empty()) queue.erase(queue.begin());
      if (answer == -1) {
        for (int b : {IDOK, IDCANCEL, IDYES, IDNO}) {
          HWND button = GetDlgItem(box, b);
          // The low four bits of a button's style hold its type, so the mask leaves out the other
          // style bits before the comparison.
          if (button && (GetWindowLongA(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) self->defaultId = b;
        }
        answer = self->defaultId;
      }
      dialog_driver::Press(box, answer);
    });
    // Blocks until the command has finished, including its boxes; title, text and titles are
    // complete when it returns.
    const LRESULT r = SendMessageA(main, WM_COMMAND, id, 0);
    KillTimer(NULL, timer);
    return r;
  }
  LRESULT Command(UINT id, int answer) { return Command(id, std::vector<int>{answer}); }

  // Runs the command while every dialog it opens is answered with the
  // button (a dialog that stays is closed after 30 s); the titles kept.
  LRESULT Answer(UINT id, int button) {
    // Works like Command, but takes any dialog, not just message boxes, and gives the same button
    // to each.
    static JobCommandsRun *self;
    static int press, ticks;
    self = this;
    press = button;
    ticks = 0;
    titles.clear();
    const UINT_PTR timer = SetTimer(NULL, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND box = dialog_driver::FindDialog();
      if (!box) return;
      if (GetPropA(box, "answered")) {
        // Counts just the ticks in which an already answered dialog is still up: 600 ticks of 50
        // ms make the 30 s.
        if (++ticks > 600) PostMessageA(box, WM_CLOSE, 0, 0);
        return;
      }
      SetPropA(box, "answered", (HANDLE)1);
      self->titles.push_back(dialog_driver::Text(box));
      // A dialog without the wanted button gets IDOK instead, so a plain notice doesn't block the
      // command.
      dialog_driver::Press(box, GetDlgItem(box, press) ? press : IDOK);
    });
    const LRESULT r = SendMessageA(main, WM_COMMAND, id, 0);
    KillTimer(NULL, timer);
    return r;
  }

  // The folder is "Job" for the ready and finished lists or "Storage" for the stored one. Reading
  // the file shows that the command saved its change, not just that memory changed.
  std::string ListFile(const char *folder) { return ReadBytes(dir / (std::string(folder) + "\\list.rgs")); }
  std::string Log() { return ReadBytes(dir / "log\\message.log"); }

  std::string title, text;
  std::vector<std::string> titles;
  int defaultId = 0;
};

TEST_F(JobCommandsRun, DeleteSkipsThePrintingJobThatIsNotTheFirst) {
  Import({"a.bmp", "b.bmp", "c.bmp"});
  const std::string a = Job(0, 0)->folder, b = Job(0, 1)->folder, c = Job(0, 2)->folder;
  Select(0, {0, 1, 2});
  // Sets the mark by hand, with no print running. The printing job is the middle one of three
  // selected rows, so the jobs before and after it must go while it stays.
  context->runningPrintJob = jChainelGetElem(context->jobLists[0], 1);
  EXPECT_EQ(1, Command(IDM_DELETE, IDYES));
  // Cleared at once, so that the checks and the closing of the window don't meet a job that still
  // counts as printing.
  context->runningPrintJob = nullptr;
  EXPECT_EQ("b.bmp", Names(0));
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(Exists(b));
  EXPECT_FALSE(Exists(c));
  const std::string list = ListFile("Job");
  EXPECT_EQ(std::string::npos, list.find("a.bmp"));
  EXPECT_NE(std::string::npos, list.find("b.bmp"));
  EXPECT_EQ(std::string::npos, list.find("c.bmp"));
  EXPECT_NE(std::string::npos, Log().find("ジョブを削除しました <FILE: a.bmp"));
}

TEST_F(JobCommandsRun, DeleteAsksWithNoAsDefaultAndRefusesAPrintingFirstJob) {
  Import({"a.bmp", "b.bmp"});
  Select(0, {0, 1});
  // The return value 0 together with the unchanged names below shows that No deletes nothing.
  EXPECT_EQ(0, Command(IDM_DELETE, -1));  // Enter presses the default
  EXPECT_EQ(IDNO, defaultId);
  EXPECT_EQ("削除確認", title);
  EXPECT_EQ("a.bmp,b.bmp", Names(0));

  // Now the first selected job is the printing one. The whole command is refused with an error
  // box, and b.bmp stays as well, although it isn't printing.
  context->runningPrintJob = jChainelGetElem(context->jobLists[0], 0);
  EXPECT_EQ(0, Command(IDM_DELETE, IDOK));
  context->runningPrintJob = nullptr;
  EXPECT_EQ("削除エラー", title);
  EXPECT_EQ("印刷中のジョブは削除できません。", text);
  EXPECT_EQ("a.bmp,b.bmp", Names(0));
}

TEST_F(JobCommandsRun, DeleteNamesAJobWhoseFolderStays) {
  Import({"a.bmp", "b.bmp"});
  const std::string held = std::string(Job(0, 1)->folder) + "\\held.txt";
  ASSERT_TRUE(WriteBytes(held, "x"));
  // Share mode 0 keeps others from opening or deleting the file while the handle is open, so the
  // folder of b.bmp can't be removed.
  HANDLE h = CreateFileA(held.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  Select(0, {0, 1});
  // The question answered Yes, then the report of the folder that stays.
  EXPECT_EQ(0, Command(IDM_DELETE, std::vector<int>{IDYES, IDOK}));
  EXPECT_EQ((std::vector<std::string>{"削除確認", "削除エラー"}), titles);
  EXPECT_NE(std::string::npos, text.find("b.bmp"));
  // Closed before the test ends, or the temporary folder couldn't be removed either.
  CloseHandle(h);
  // Both jobs leave the list even though one folder stays on the disk; the failure shows in the
  // return value 0, the second box and the log.
  EXPECT_EQ("", Names(0));
  EXPECT_EQ(std::string::npos, ListFile("Job").find("b.bmp"));
  EXPECT_NE(std::string::npos, Log().find("b.bmp"));
}

TEST_F(JobCommandsRun, ReorderAndMoveBetweenListsKeepTheFolders) {
  Import({"a.bmp", "b.bmp", "c.bmp"});
  Select(0, {2});
  EXPECT_EQ(1, SendMessageA(main, WM_COMMAND, IDM_TOP, 0));
  EXPECT_EQ("c.bmp,a.bmp,b.bmp", Names(0));
  // After the move to the top c.bmp stands in row 0, so one step down puts it between a.bmp and
  // b.bmp.
  Select(0, {0});
  EXPECT_EQ(1, SendMessageA(main, WM_COMMAND, IDM_DOWN, 0));
  EXPECT_EQ("a.bmp,c.bmp,b.bmp", Names(0));
  const std::string list = ListFile("Job");
  // The order of the names in the saved file must follow the order in memory.
  EXPECT_LT(list.find("a.bmp"), list.find("c.bmp"));
  EXPECT_LT(list.find("c.bmp"), list.find("b.bmp"));

  const std::string folder = Job(0, 1)->folder;
  Select(0, {1});
  EXPECT_EQ(1, SendMessageA(main, WM_COMMAND, IDM_FINISH, 0));
  EXPECT_EQ("c.bmp", Names(1));
  // Moving to the finished list changes the job's list and leaves its folder path as it was,
  // unlike storing, which gives it a new folder.
  EXPECT_STREQ(folder.c_str(), Job(1, 0)->folder);
  EXPECT_TRUE(Exists(folder + "\\c.bmp"));
  const std::string moved = ListFile("Job");
  EXPECT_LT(moved.find("<FINISH>"), moved.find("c.bmp"));

  Show(1);
  Select(1, {0});
  EXPECT_EQ(1, SendMessageA(main, WM_COMMAND, IDM_READY, 0));
  // A job that comes back is added at the end: c.bmp was second before it left and is third now.
  EXPECT_EQ("a.bmp,b.bmp,c.bmp", Names(0));
  EXPECT_EQ(JOB_STATE_IDLE, Job(0, 2)->state);
}

// Stands in for the group dialog: writes the chosen name into the caller's buffer and returns 1
// for accepted.
int GroupOf(HWND, AppContext *, char *group) {
  strcpy(group, "Posters");
  return 1;
}

TEST_F(JobCommandsRun, StoreMovesTheFoldersAndRenamesTheGroupInTheStoredList) {
  Import({"a.bmp", "b.bmp"});
  Select(0, {0});
  EXPECT_EQ(0, Command(IDM_STORE, IDCANCEL));  // the group dialog cancelled
  EXPECT_EQ("a.bmp,b.bmp", Names(0));
  EXPECT_TRUE(Names(2).empty());

  // Zeroed first, so the group choice is the one dialog replaced here.
  JobCommandDialogs dialogs = {};
  dialogs.groupSelect = GroupOf;
  JobCommandSetDialogs(&dialogs);
  // Kept as a copy, since storing gives the record another folder and the old one must be gone.
  const std::string old = Job(0, 0)->folder;
  Select(0, {0});
  EXPECT_EQ(1, SendMessageA(main, WM_COMMAND, IDM_STORE, 0));
  EXPECT_EQ("b.bmp", Names(0));
  ASSERT_EQ("a.bmp", Names(2));
  JobRecord *stored = Job(2, 0);
  EXPECT_STREQ("Posters", stored->group);
  EXPECT_EQ(JOB_STATE_STORED, stored->state);  // no state: the move is not refused
  EXPECT_FALSE(Exists(old));
  EXPECT_TRUE(Exists(std::string(stored->folder) + "\\a.bmp"));
  EXPECT_NE(std::string::npos, ListFile("Storage").find("GROUP = Posters"));
  EXPECT_EQ(std::string::npos, ListFile("Job").find("a.bmp"));

  dialogs.groupSelect = [](HWND, AppContext *, char *group) {
    strcpy(group, "Banners");
    return 1;
  };
  JobCommandSetDialogs(&dialogs);
  // Storing a job that is already in the stored list changes its group name and keeps it in that
  // list.
  Show(2);
  Select(2, {0});
  EXPECT_EQ(1, SendMessageA(main, WM_COMMAND, IDM_STORE, 0));
  EXPECT_STREQ("Banners", Job(2, 0)->group);
  EXPECT_NE(std::string::npos, ListFile("Storage").find("GROUP = Banners"));
  // The replacement is set without naming a window, so it is taken back before another test runs.
  JobCommandSetDialogs(NULL);
}

TEST_F(JobCommandsRun, CopyMakesNewFoldersAndReportsTheCount) {
  Import({"a.bmp", "b.bmp"});
  Select(0, {0, 1});
  EXPECT_EQ(1, Command(IDM_COPY_JOBS, IDOK));
  EXPECT_EQ("2個のジョブをコピーしました。", text);
  // The copies follow both originals in the same order: row 2 is the copy of row 0 and row 3 that
  // of row 1.
  ASSERT_EQ("a.bmp,b.bmp,a.bmp,b.bmp", Names(0));
  EXPECT_STRNE(Job(0, 0)->folder, Job(0, 2)->folder);
  EXPECT_TRUE(Exists(std::string(Job(0, 2)->folder) + "\\a.bmp"));
  const std::string list = ListFile("Job");
  EXPECT_NE(std::string::npos, list.find(Job(0, 3)->id));
}

TEST_F(JobCommandsRun, DiscardPreRipEmptiesThePreRipFolder) {
  Import({"a.bmp"});
  JobRecord *job = Job(0, 0);
  const std::string data = std::string(job->folder) + "\\prerip\\page.kxb";
  CreateDirectoryA((std::string(job->folder) + "\\prerip").c_str(), NULL);
  ASSERT_TRUE(WriteBytes(data, "data"));
  // The flag, the state and the file are set up by hand, so no RIP has to run. All three must be
  // reset by the command.
  job->preRip.present = 1;
  job->state = JOB_STATE_PRERIP_DONE;
  Select(0, {0});
  EXPECT_EQ(1, Command(IDM_DISCARD_PRERIP, IDYES));
  EXPECT_EQ("プレRIP済みデータ破棄確認", title);
  EXPECT_EQ(0, job->preRip.present);
  EXPECT_EQ(JOB_STATE_IDLE, job->state);
  EXPECT_FALSE(Exists(data));
}

TEST_F(JobCommandsRun, RipSettingsOfAnImageAreNotNeeded) {
  Import({"a.bmp"});
  Select(0, {0});
  EXPECT_EQ(0, Command(IDM_SETRIP, IDOK));
  EXPECT_EQ("選択されたジョブにRIP設定は必要ありません。", text);
  // A job the print worker holds is refused without a word.
  context->runningPrintJob = jChainelGetElem(context->jobLists[0], 0);
  // Sent without an answering timer: a dialog opened here would block the test, so returning at
  // all shows that none appeared.
  EXPECT_EQ(0, SendMessageA(main, WM_COMMAND, IDM_SETPRINT, 0));
  EXPECT_EQ(0, SendMessageA(main, WM_COMMAND, IDM_SETUP_MCN, 0));
  context->runningPrintJob = nullptr;
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> FilesOf(const std::string &folder) {
  std::map<std::string, std::string> files;
  // The callback can't capture, so the map travels as the integer user argument. It returns 1 for
  // folders and for a call without a path, which add nothing to the map.
  FolderWalk(
      folder.c_str(),
      [](const char *path, const char *, DWORD attributes, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
         intptr_t user) -> int {
        if (!path) return 1;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 1;
        (*(std::map<std::string, std::string> *)user)[path] = ReadBytes(path);
        return 1;
      },
      (intptr_t)&files);
  return files;
}

TEST_F(JobCommandsRun, PrintSettingsCancelledLeaveTheMachineAndTheJobAsTheyWere) {
  Import({"a.bmp"});
  JobRecord *job = Job(0, 0);
  ASSERT_STREQ(PREPARED_MACHINE, job->machine);
  // Names and bytes of the whole machine folder are kept, so a file added, removed or rewritten by
  // the cancelled dialog makes the comparison fail.
  const auto machineBefore = FilesOf(dir / "Printer");
  const std::string settingsBefore = ReadBytes(std::string(job->folder) + "\\sys\\setting.rgs");
  const std::string listBefore = ListFile("Job");
  Select(0, {0});
  EXPECT_EQ(0, Answer(IDM_SETPRINT, IDCANCEL));
  EXPECT_EQ(1u, titles.size());
  EXPECT_EQ(machineBefore, FilesOf(dir / "Printer"));
  EXPECT_EQ(settingsBefore, ReadBytes(std::string(job->folder) + "\\sys\\setting.rgs"));
  EXPECT_EQ(listBefore, ListFile("Job"));
}

// The printer settings of a job on the prepared machine show where its
// output goes: the file port.
TEST_F(JobCommandsRun, PrinterSettingsShowTheMachinesFilePort) {
  Import({"a.bmp"});
  Select(0, {0});
  std::string caption, port;
  // The second function starts the command, which blocks until the dialog closes; the first reads
  // the open dialog and must press a button to end it.
  dialog_driver::Run(
      [&](HWND dialog) {
        caption = dialog_driver::Text(dialog);
        port = dialog_driver::Text(dialog_driver::Descendant(dialog, 1004));  // the port text
        dialog_driver::Press(dialog, IDCANCEL);
      },
      [&] { return SendMessageA(main, WM_COMMAND, IDM_SETUP_MCN, 0); });
  EXPECT_EQ("プリンタ設定", caption);
  // The expected path is the output file that the fixture gave the prepared machine.
  EXPECT_EQ(dir / "out.prn", port);
}

}  // namespace
