// The editor's main window as the print server starts it: an image list
// imported and laid out, jobs deleted and imported, the layout sent and
// saved, reopened and closed; job i, panel row i and canvas bitmap i stay
// together throughout, and undo reaches back past an opened layout.
#include <gtest/gtest.h>
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "bmp_mem.h"
#include "dialog_driver.h"
#include "layout_files.h"
#include "nest_program.h"
#include "plasket_rc.h"
#include "nest_test_images.h"
#include "suite_testing.h"

namespace {

std::string Work() { return ProgramFolder() + "\\Nesting"; }


// Message boxes answered from a queue (IDYES when it runs dry); texts kept.
std::vector<std::string> gMessages;
std::deque<int> gAnswers;
int AnswerBox(HWND, const char *text, const char *, UINT) {
  gMessages.push_back(text);
  if (gAnswers.empty()) return IDYES;
  int a = gAnswers.front();
  gAnswers.pop_front();
  return a;
}

std::string gChosenFile;
int ChooseFile(HWND, char *path, const char *) {
  if (gChosenFile.empty()) return 0;
  strcpy(path, gChosenFile.c_str());
  return 1;
}

std::vector<std::string> ImagesOf(const std::string &layout) {
  std::vector<std::string> images;
  HREGS store = jRegsOpen(layout.c_str());
  int32_t count = 0;
  if (!store) return images;
  if (LayoutListElements(store, MAF_DIRECTORY, NULL, 0, &count) == LAYOUT_OK) {
    std::vector<char> names((size_t)count * REGS_NAME_SLOT + 1);
    LayoutListElements(store, MAF_DIRECTORY, names.data(), count, &count);
    std::string folder = layout.substr(0, layout.rfind('\\'));
    for (int32_t i = 0; i < count; ++i) {
      MafPlacement p;
      char path[MAX_PATH] = "";
      if (MafReadPlacement(store, &names[(size_t)i * REGS_NAME_SLOT], &p) == LAYOUT_OK &&
          (p.keys & MAF_KEYS_IMPORT) == MAF_KEYS_IMPORT && LayoutImagePath(p.file, folder.c_str(), path) == LAYOUT_OK)
        images.push_back(path);
    }
  }
  jRegsClose(store);
  return images;
}

class PlasketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlasketSetMessageBox(AnswerBox);
    PlasketSetFileChooser(ChooseFile);
    gMessages.clear();
    gAnswers.clear();
    gChosenFile.clear();
    RemoveTree(Work());
    CreateDirectoryA(Work().c_str(), NULL);
    ASSERT_TRUE(WriteBytes(Work() + "\\dummy.bmp", SolidBmp(20, 10, 200, 0, 0)));
    hot = dir / "Hot";
    CreateDirectoryA(hot.c_str(), NULL);
    // What the print server writes before it starts the editor.
    std::string settings = "<ENV>\r\n    INPUTDIR = " + ProgramFolder() + "\r\n    OUTPUTDIR = " + dir.path() +
                           "\r\n    SENDAPPDIR = " + hot + "\r\n</ENV>\r\n";
    ASSERT_TRUE(WriteBytes(ProgramFolder() + "\\Plasket.rgs", settings));
  }
  void TearDown() override {
    if (main && IsWindow(main)) DestroyWindow(main);
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    DeleteFileA((ProgramFolder() + "\\Plasket.rgs").c_str());
    RemoveTree(Work());
  }

  // Starts the editor on an image list of the sources (a missing one is
  // listed, and the missing-file list is confirmed).
  // sizes: REALX and REALY of the entries, when given.
  void StartWithImageList(const std::vector<std::string> &sources, bool expectMissingList,
                          const std::vector<std::pair<float, float>> &sizes = {}) {
    std::string list = Work() + "\\ImageList.rgs";
    std::string text = "<IMAGELIST>\r\n";
    for (size_t i = 0; i < sources.size(); ++i) {
      std::string real;
      if (i < sizes.size())
        real = "        REALX = " + std::to_string(sizes[i].first) + "\r\n        REALY = " +
               std::to_string(sizes[i].second) + "\r\n";
      text += "    <IMG" + std::to_string(i) + ">\r\n        FILE = " + sources[i] + "\r\n        CS = 0\r\n" + real +
              "    </IMG" + std::to_string(i) + ">\r\n";
    }
    ASSERT_TRUE(WriteBytes(list, text + "</IMAGELIST>\r\n"));
    std::string line = "\"" + ProgramFolder() + "\\Plasket.exe\" \"" + list + "\"";
    bool listShown = false;
    main = dialog_driver::Run(
        [&](HWND dialog) {
          listShown = SendDlgItemMessageA(dialog, IDC_NEST_MISSING_LIST, LB_GETCOUNT, 0, 0) > 0;
          dialog_driver::Press(dialog, IDOK);
        },
        [&] { return PlasketCreate(GetModuleHandleA(NULL), line.c_str()); });
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(listShown, expectMissingList);
    EXPECT_FALSE(Exists(list));
    PlasketWindowsGet(&w);
  }

  NestJobList *Jobs() { return PlasketDocument(main)->jobs; }

  // Red a.bmp, green b.bmp and blue c.bmp of 40 x 40 pixels.
  std::vector<std::string> RgbImages() {
    std::vector<std::string> paths = {dir / "a.bmp", dir / "b.bmp", dir / "c.bmp"};
    const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(WriteBytes(paths[i], SolidBmp(40, 40, colours[i][0], colours[i][1], colours[i][2])));
    return paths;
  }

  void ExpectAligned() {
    int n = Jobs()->count;
    EXPECT_EQ(JobRowCount(w.panel), n);
    EXPECT_EQ(jPreviewGetBitmapNum(w.canvas), n);
    for (int i = 0; i < n; ++i) {
      NestJobParam row;
      ASSERT_TRUE(JobRowGet(w.panel, &row, i));
      EXPECT_STREQ(row.path, Jobs()->items[i].sourcePath) << i;
    }
  }

  // Save-as or send through the project dialog, its folder field set.
  void ProjectDialog(UINT command, const std::string &folder, const std::string &name) {
    dialog_driver::Run(
        [&](HWND dialog) {
          if (!folder.empty()) SetDlgItemTextA(dialog, IDC_NEST_FOLDER, folder.c_str());
          SetDlgItemTextA(dialog, IDC_NEST_NAME, name.c_str());
          dialog_driver::Press(dialog, IDOK);
        },
        [&] { return SendMessageA(main, WM_COMMAND, command, 0); });
  }

  TempDir dir;
  std::string hot;
  HWND main = NULL;
  PlasketWindows w = {};
};

TEST_F(PlasketTest, ImageListIsImportedLaidOutSentSavedAndReopened) {
  std::string a = dir / "a.bmp", b = dir / "b.bmp";
  ASSERT_TRUE(WriteBytes(a, SolidBmp(180, 90, 255, 0, 0)));
  ASSERT_TRUE(WriteBytes(b, SolidBmp(90, 180, 0, 0, 255)));
  StartWithImageList({a, b, dir / "gone.png"}, true);
  // Every job of the list has its row and bitmap, the missing one too.
  ASSERT_EQ(Jobs()->count, 3);
  ExpectAligned();
  EXPECT_EQ(Jobs()->items[2].found, 0);
  // Laid out: the jobs no longer share the origin.
  EXPECT_FALSE(Jobs()->items[0].x == Jobs()->items[1].x && Jobs()->items[0].y == Jobs()->items[1].y);
  EXPECT_EQ(PlasketUndoRing(main)->count, 1);  // undo starts after the layout
  // A second start does nothing while this one runs.
  EXPECT_EQ(PlasketRun(GetModuleHandleA(NULL), "Plasket.exe x.maf"), 0);

  // The missing job stops a send.
  SendMessageA(main, WM_COMMAND, IDM_NEST_SEND, 0);
  ASSERT_FALSE(gMessages.empty());
  EXPECT_EQ(gMessages.back(), "存在しないファイルパスの画像が指定されています。");
  Jobs()->items[2].selected = 1;
  SendMessageA(main, WM_COMMAND, IDM_NEST_DELETE, 0);
  ASSERT_EQ(Jobs()->count, 2);
  ExpectAligned();

  // Sent into the print server's hot folder, read back by its reader.
  gAnswers = {IDNO};  // stay after the send
  ProjectDialog(IDM_NEST_SEND, "", "Job");
  EXPECT_EQ(gMessages.back(), "アプリケーションへの送信が完了しました。\nアプリケーションを終了しますか？");
  std::vector<std::string> sent = ImagesOf(hot + "\\Job.maf");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(ReadBytes(sent[0]), ReadBytes(a));
  EXPECT_EQ(ReadBytes(sent[1]), ReadBytes(b));
  gAnswers = {IDNO};
  ProjectDialog(IDM_NEST_SEND, "", "Job");
  EXPECT_TRUE(Exists(hot + "\\Job001.maf"));
  ASSERT_TRUE(IsWindow(main));

  // Saved as a project of its own folder.
  ProjectDialog(IDM_NEST_SAVE_AS, dir.path(), "Proj");
  std::string project = dir / "Proj\\Proj.maf";
  EXPECT_EQ(gMessages.back(), "プロジェクトの書き出しが完了しました。");
  EXPECT_EQ(ImagesOf(project), (std::vector<std::string>{dir / "Proj\\a.bmp", dir / "Proj\\b.bmp"}));
  EXPECT_STREQ(PlasketDocument(main)->projectPath, project.c_str());

  // One more job, then the project opened again: the open is one more undo
  // step, the earlier jobs stay reachable with their own working files, and
  // the opened jobs' working files are others.
  gChosenFile = b;
  SendMessageA(main, WM_COMMAND, IDM_NEST_IMPORT, 0);
  ASSERT_EQ(Jobs()->count, 3);
  ExpectAligned();
  std::vector<std::string> earlierSources, earlierFiles;
  for (int i = 0; i < Jobs()->count; ++i) {
    earlierSources.push_back(Jobs()->items[i].sourcePath);
    earlierFiles.push_back(Jobs()->items[i].imagePath);
    earlierFiles.push_back(Jobs()->items[i].thumbnailPath);
  }
  int steps = PlasketUndoRing(main)->count;
  gChosenFile = project;
  SendMessageA(main, WM_COMMAND, IDM_NEST_OPEN, 0);
  ASSERT_EQ(Jobs()->count, 2);
  ExpectAligned();
  EXPECT_EQ(PlasketUndoRing(main)->count, steps + 1);
  EXPECT_EQ(std::string(Jobs()->items[0].sourcePath), dir / "Proj\\a.bmp");
  for (int i = 0; i < Jobs()->count; ++i)
    for (const char *f : {Jobs()->items[i].imagePath, Jobs()->items[i].thumbnailPath}) {
      EXPECT_TRUE(Exists(f)) << f;
      for (const std::string &e : earlierFiles) EXPECT_STRCASENE(f, e.c_str());
    }
  SendMessageA(main, WM_COMMAND, IDM_NEST_UNDO, 0);
  ASSERT_EQ(Jobs()->count, 3);
  ExpectAligned();
  const std::string contents[3] = {ReadBytes(a), ReadBytes(b), ReadBytes(b)};
  for (int i = 0; i < Jobs()->count; ++i) {
    EXPECT_EQ(Jobs()->items[i].sourcePath, earlierSources[i]);
    EXPECT_EQ(ReadBytes(Jobs()->items[i].imagePath), contents[i]) << i;
    EXPECT_TRUE(Exists(Jobs()->items[i].thumbnailPath)) << i;
  }
  SendMessageA(main, WM_COMMAND, IDM_NEST_REDO, 0);
  ASSERT_EQ(Jobs()->count, 2);
  ExpectAligned();
  EXPECT_EQ(std::string(Jobs()->items[1].sourcePath), dir / "Proj\\b.bmp");
  for (int i = 0; i < Jobs()->count; ++i) EXPECT_TRUE(Exists(Jobs()->items[i].imagePath)) << i;
}

TEST_F(PlasketTest, ImportAfterADeleteKeepsTheOtherJobsFiles) {
  const std::vector<std::string> rgb = RgbImages();
  const std::string &a = rgb[0], &b = rgb[1], &c = rgb[2];
  StartWithImageList({a, b}, false);
  ASSERT_EQ(Jobs()->count, 2);
  Jobs()->items[0].selected = 1;
  SendMessageA(main, WM_COMMAND, IDM_NEST_DELETE, 0);
  ASSERT_EQ(Jobs()->count, 1);
  std::string kept = Jobs()->items[0].imagePath, keptThumbnail = ReadBytes(Jobs()->items[0].thumbnailPath);
  gChosenFile = c;
  SendMessageA(main, WM_COMMAND, IDM_NEST_IMPORT, 0);
  ASSERT_EQ(Jobs()->count, 2);
  ExpectAligned();
  EXPECT_EQ(ReadBytes(kept), ReadBytes(b));
  EXPECT_EQ(ReadBytes(Jobs()->items[0].thumbnailPath), keptThumbnail);
  EXPECT_EQ(ReadBytes(Jobs()->items[1].imagePath), ReadBytes(c));
  // Undo brings the deleted job back with its own files.
  SendMessageA(main, WM_COMMAND, IDM_NEST_UNDO, 0);
  SendMessageA(main, WM_COMMAND, IDM_NEST_UNDO, 0);
  ASSERT_EQ(Jobs()->count, 2);
  ExpectAligned();
  EXPECT_EQ(ReadBytes(Jobs()->items[0].imagePath), ReadBytes(a));
  EXPECT_EQ(ReadBytes(Jobs()->items[1].imagePath), ReadBytes(b));
}

// Undo across the open of a layout with as many jobs brings back the rows
// and bitmaps of the earlier jobs, not only their placements.
TEST_F(PlasketTest, UndoAcrossAnOpenOfAsManyJobsShowsTheEarlierJobs) {
  const std::vector<std::string> rgb = RgbImages();
  const std::string &a = rgb[0], &b = rgb[1], &c = rgb[2];
  StartWithImageList({a, b}, false);
  ProjectDialog(IDM_NEST_SAVE_AS, dir.path(), "Proj");
  Jobs()->items[0].selected = 1;
  SendMessageA(main, WM_COMMAND, IDM_NEST_DELETE, 0);
  gChosenFile = c;
  SendMessageA(main, WM_COMMAND, IDM_NEST_IMPORT, 0);
  ASSERT_EQ(Jobs()->count, 2);
  gChosenFile = dir / "Proj\\Proj.maf";
  SendMessageA(main, WM_COMMAND, IDM_NEST_OPEN, 0);
  ASSERT_EQ(Jobs()->count, 2);
  EXPECT_EQ(std::string(Jobs()->items[0].sourcePath), dir / "Proj\\a.bmp");
  ExpectAligned();
  SendMessageA(main, WM_COMMAND, IDM_NEST_UNDO, 0);
  ASSERT_EQ(Jobs()->count, 2);
  EXPECT_EQ(std::string(Jobs()->items[0].sourcePath), b);
  EXPECT_EQ(std::string(Jobs()->items[1].sourcePath), c);
  ExpectAligned();
  SendMessageA(main, WM_COMMAND, IDM_NEST_REDO, 0);
  EXPECT_EQ(std::string(Jobs()->items[1].sourcePath), dir / "Proj\\b.bmp");
  ExpectAligned();
}

// The image replacement dialog names what is wrong with the path on OK,
// on leaving the path field and after browsing, and stays open; an
// existing file is taken with the flag.
TEST_F(PlasketTest, ReplaceDialogNamesAnEmptyOrMissingPath) {
  const std::string image = dir / "new_image.bmp", missing = dir / "gone.bmp", other = dir / "other.bmp";
  ASSERT_TRUE(WriteBytes(image, SolidBmp(4, 4, 0, 0, 0)));
  ASSERT_TRUE(WriteBytes(other, SolidBmp(4, 4, 0, 0, 0)));
  const char *kEmpty = "置換ファイルパスが未入力です。", *kMissing = "存在しないファイルパスです。";
  enum Action { kOk, kLeave, kBrowse };
  const struct {
    std::string text;  // typed into the field (kBrowse: chosen in the file chooser)
    Action action;
    std::string message;  // empty: none
    std::string field;    // the field afterwards
  } cases[] = {
      {"", kOk, kEmpty, ""},
      {"   ", kOk, kEmpty, "   "},
      {missing, kOk, kMissing, missing},
      {dir.path(), kOk, kMissing, dir.path()},
      {missing, kLeave, kMissing, missing},
      {"  " + image + " ", kLeave, "", image},
      {"", kLeave, "", ""},
      {missing, kBrowse, kMissing, ""},
      {other, kBrowse, "", other},
  };
  ReplaceParam param = {};
  strcpy(param.name, "old.bmp");
  strcpy(param.path, "C:\\old.bmp");
  std::vector<std::string> failures;
  int result = dialog_driver::Run(
      [&](HWND dialog) {
        HWND field = GetDlgItem(dialog, IDC_NEST_REPLACE_PATH), check = GetDlgItem(dialog, IDC_NEST_REPLACE_ALL);
        EXPECT_EQ(dialog_driver::Text(GetDlgItem(dialog, IDC_NEST_REPLACE_NAME)), "old.bmp");
        EXPECT_EQ(dialog_driver::Text(field), "C:\\old.bmp");
        SetDlgItemTextA(dialog, IDC_NEST_REPLACE_PATH, "");
        SetFocus(check);
        for (const auto &c : cases) {
          gMessages.clear();
          SetFocus(check);
          if (c.action == kBrowse) {
            SetDlgItemTextA(dialog, IDC_NEST_REPLACE_PATH, "");
            gChosenFile = c.text;
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_NEST_REPLACE_BROWSE, BN_CLICKED),
                         (LPARAM)GetDlgItem(dialog, IDC_NEST_REPLACE_BROWSE));
          } else {
            SetDlgItemTextA(dialog, IDC_NEST_REPLACE_PATH, c.text.c_str());
            if (c.action == kLeave) {
              SetFocus(field);
              SetFocus(check);
            } else {
              SendMessageA(dialog, WM_COMMAND, IDOK, 0);
            }
          }
          std::vector<std::string> expected;
          if (!c.message.empty()) expected.push_back(c.message);
          std::string seen;
          for (const std::string &m : gMessages) seen += "[" + m + "]";
          if (gMessages != expected || !IsWindow(dialog) || dialog_driver::Text(field) != c.field)
            failures.push_back(c.text + " (action " + std::to_string(c.action) + "): messages " + seen +
                               ", field " + dialog_driver::Text(field));
        }
        gMessages.clear();
        SetDlgItemTextA(dialog, IDC_NEST_REPLACE_PATH, image.c_str());
        CheckDlgButton(dialog, IDC_NEST_REPLACE_ALL, BST_CHECKED);
        dialog_driver::Press(dialog, IDOK);
        dialog_driver::Press(dialog, IDCANCEL);  // ends it should OK not
      },
      [&] { return ReplaceDialog(NULL, &param); });
  EXPECT_EQ(failures, std::vector<std::string>());
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(gMessages.empty());
  EXPECT_EQ(std::string(param.path), image);
  EXPECT_EQ(param.replaceAll, 1);
}

// The paper preset dialog proposes a name, keeps leaving sizes at 0.01 mm
// or more, and refuses an empty name or a size not above 0 on OK.
TEST_F(PlasketTest, PaperPresetDialogClampsLeftSizesAndChecksOk) {
  PaperPreset preset = {};
  preset.width = 210, preset.height = 297;
  std::string name, width, leftWidth, leftHeight;
  std::vector<std::string> seen;
  int result = dialog_driver::Run(
      [&](HWND dialog) {
        name = dialog_driver::Text(GetDlgItem(dialog, IDC_NEST_PAPER_NAME));
        width = dialog_driver::Text(GetDlgItem(dialog, IDC_NEST_PAPER_WIDTH));
        HWND w = GetDlgItem(dialog, IDC_NEST_PAPER_WIDTH), h = GetDlgItem(dialog, IDC_NEST_PAPER_HEIGHT);
        SetFocus(w);
        SetWindowTextA(w, "0");
        SetFocus(h);
        leftWidth = dialog_driver::Text(w);
        SetWindowTextA(h, " 7.456 ");
        SetFocus(w);
        leftHeight = dialog_driver::Text(h);
        SetWindowTextA(h, "-3");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        SetDlgItemTextA(dialog, IDC_NEST_PAPER_NAME, "");
        SetWindowTextA(h, "5");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        seen = gMessages;
        SetDlgItemTextA(dialog, IDC_NEST_PAPER_NAME, "Card");
        dialog_driver::Press(dialog, IDOK);
        dialog_driver::Press(dialog, IDCANCEL);  // ends it should OK not
      },
      [&] { return RegisterPaperDialog(NULL, &preset); });
  EXPECT_EQ(name, "PAPER");
  EXPECT_EQ(width, "210.00");
  EXPECT_EQ(leftWidth, "0.01");
  EXPECT_EQ(leftHeight, "7.46");
  EXPECT_EQ(seen, (std::vector<std::string>{"用紙サイズが正しくありません。", "用紙登録名が未入力です。"}));
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(preset.name, "Card");
  EXPECT_FLOAT_EQ(preset.width, 0.01f);
  EXPECT_FLOAT_EQ(preset.height, 5);
}

// The copy count field takes four characters; leaving it clamps the count
// to 1 .. 10, while OK takes the count as it stands in the field.
TEST_F(PlasketTest, CopyCountDialogClampsALeftFieldAndTakesOkAsTyped) {
  const struct {
    const char *typed;
    bool leave;
    const char *field;  // after leaving
    int count;          // after OK
  } cases[] = {
      {"25", true, "10", 10}, {"0", true, "1", 1}, {" 7 ", true, "7", 7}, {"25", false, "25", 25}, {"0", false, "0", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.leave ? " left" : " then OK"));
    int count = 3;
    std::string first, field;
    LRESULT limit = 0;
    int result = dialog_driver::Run(
        [&](HWND dialog) {
          HWND edit = GetDlgItem(dialog, IDC_NEST_COPY_COUNT), ok = GetDlgItem(dialog, IDOK);
          first = dialog_driver::Text(edit);
          limit = SendMessageA(edit, EM_GETLIMITTEXT, 0, 0);
          SetFocus(edit);
          SetWindowTextA(edit, c.typed);
          if (c.leave) SetFocus(ok);
          field = dialog_driver::Text(edit);
          dialog_driver::Press(dialog, IDOK);
        },
        [&] { return CopyCountDialog(NULL, &count); });
    EXPECT_EQ(first, "3");
    EXPECT_EQ(limit, 4);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(count, c.count);
  }
}

// OK with a name whose folder exists asks before going on, when saving and
// when sending alike; any answer but yes keeps the dialog open.
TEST_F(PlasketTest, ProjectDialogAsksAboutAnExistingFolderInBothModes) {
  CreateDirectoryA((dir / "Taken").c_str(), NULL);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode ? "send" : "save");
    SaveProjectParam p = {};
    strcpy(p.folder, dir.path().c_str());
    strcpy(p.name, "Taken");
    p.mode = mode;
    gMessages.clear();
    gAnswers = {IDNO, IDYES};
    bool openAfterNo = false;
    std::string label;
    int result = dialog_driver::Run(
        [&](HWND dialog) {
          label = dialog_driver::Text(GetDlgItem(dialog, IDC_NEST_FOLDER_LABEL));
          SendMessageA(dialog, WM_COMMAND, IDOK, 0);
          openAfterNo = IsWindow(dialog) != 0;
          dialog_driver::Press(dialog, IDOK);
        },
        [&] { return SaveProjectDialog(NULL, &p); });
    EXPECT_EQ(label, mode ? "送信フォルダ：" : "保存フォルダ：");
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gMessages, std::vector<std::string>(2, "プロジェクトと同じパスのフォルダが存在します。\n続行しますか？"));
    EXPECT_EQ(p.mode, mode);
  }
}

// The print server writes its hot folder as the output folder too; save-as
// of a new project proposes the program folder instead, and an output
// folder of its own as it stands.
TEST_F(PlasketTest, SaveAsNeverProposesTheHotFolder) {
  std::string a = dir / "a.bmp";
  ASSERT_TRUE(WriteBytes(a, SolidBmp(40, 40, 255, 0, 0)));
  ASSERT_TRUE(WriteBytes(ProgramFolder() + "\\Plasket.rgs", "<ENV>\r\n    INPUTDIR = " + ProgramFolder() +
                                                                "\r\n    OUTPUTDIR = " + hot + "\r\n    SENDAPPDIR = " +
                                                                hot + "\r\n</ENV>\r\n"));
  StartWithImageList({a}, false);
  std::string upper = hot;
  for (char &ch : upper) ch = (char)toupper((unsigned char)ch);
  const struct {
    std::string output, proposed;
  } cases[] = {
      {hot, ProgramFolder()},
      {hot + "\\", ProgramFolder()},
      {upper, ProgramFolder()},
      {hot + "\\Sub", ProgramFolder()},
      {dir.path(), dir.path()},
      {hot + "2", hot + "2"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.output);
    strcpy(PlasketDocument(main)->env.outputFolder, c.output.c_str());
    std::string folder, name;
    dialog_driver::Run(
        [&](HWND dialog) {
          folder = dialog_driver::Text(GetDlgItem(dialog, IDC_NEST_FOLDER));
          name = dialog_driver::Text(GetDlgItem(dialog, IDC_NEST_NAME));
          dialog_driver::Press(dialog, IDCANCEL);
        },
        [&] { return SendMessageA(main, WM_COMMAND, IDM_NEST_SAVE_AS, 0); });
    EXPECT_EQ(folder, c.proposed);
    EXPECT_EQ(name, "Plasket");
  }
  // Saved where proposed: nothing lands in the hot folder.
  strcpy(PlasketDocument(main)->env.outputFolder, hot.c_str());
  ProjectDialog(IDM_NEST_SAVE_AS, "", "Plasket");
  EXPECT_EQ(gMessages.back(), "プロジェクトの書き出しが完了しました。");
  EXPECT_TRUE(FolderNames(hot).empty());
  std::string saved = ProgramFolder() + "\\Plasket\\Plasket.maf";
  EXPECT_STREQ(PlasketDocument(main)->projectPath, saved.c_str());
  RemoveTree(ProgramFolder() + "\\Plasket");
}

// A page a hair larger than the sheet fills it; the automatic layout puts
// the next job in the row below, off the sheet. Sending names that job as
// not printed and asks first: no stops the send, yes sends both.
TEST_F(PlasketTest, SendNamesTheJobsOffTheSheet) {
  std::string page = dir / "page.bmp", photo = dir / "photo.bmp";
  ASSERT_TRUE(WriteBytes(page, SolidBmp(60, 80, 255, 0, 0)));
  ASSERT_TRUE(WriteBytes(photo, SolidBmp(40, 30, 0, 0, 255)));
  StartWithImageList({photo, page}, false, {{80, 60}, {209.97f, 297.04f}});
  ASSERT_EQ(Jobs()->count, 2);
  EXPECT_NEAR(Jobs()->items[1].y, 0, 1e-3);
  EXPECT_NEAR(Jobs()->items[0].y, 297.04, 1e-3);
  const std::string warning = "次のジョブは用紙の外にあるため印刷されません。\n・photo.bmp\n\n送信しますか？";
  gMessages.clear();
  gAnswers = {IDNO};
  bool dialogShown = false;
  dialog_driver::Run(
      [&](HWND dialog) {
        dialogShown = true;
        dialog_driver::Press(dialog, IDCANCEL);
      },
      [&] { return SendMessageA(main, WM_COMMAND, IDM_NEST_SEND, 0); });
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(gMessages, std::vector<std::string>{warning});
  EXPECT_TRUE(FolderNames(hot).empty());
  gMessages.clear();
  gAnswers = {IDYES, IDNO};
  ProjectDialog(IDM_NEST_SEND, "", "Job");
  ASSERT_EQ(gMessages.size(), 2u);
  EXPECT_EQ(gMessages[0], warning);
  EXPECT_EQ(gMessages[1], "アプリケーションへの送信が完了しました。\nアプリケーションを終了しますか？");
  EXPECT_EQ(ImagesOf(hot + "\\Job.maf").size(), 2u);
  // Moved onto the sheet, the job is sent without a word.
  Jobs()->items[0].y = 0;
  Jobs()->items[0].x = 0;
  gMessages.clear();
  gAnswers = {IDNO};
  ProjectDialog(IDM_NEST_SEND, "", "Job");
  EXPECT_EQ(gMessages, std::vector<std::string>{"アプリケーションへの送信が完了しました。\nアプリケーションを終了しますか？"});
}

// The four order buttons carry their 16 x 16 icons, and a quarter-turn drag
// shows the program's rotate cursor (black edged with white, hot spot in
// the middle) rather than a system cursor.
TEST_F(PlasketTest, OrderButtonsHaveIconsAndTurnsTheRotateCursor) {
  std::string a = dir / "a.bmp";
  ASSERT_TRUE(WriteBytes(a, SolidBmp(40, 40, 255, 0, 0)));
  StartWithImageList({a}, false);
  for (int id : {IDC_PANEL_FRONT, IDC_PANEL_FORWARD, IDC_PANEL_BACKWARD, IDC_PANEL_BACK}) {
    SCOPED_TRACE(id);
    HWND button = GetDlgItem(w.panel, id);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(GetWindowLongPtrA(button, GWL_STYLE) & BS_ICON);
    HICON icon = (HICON)SendMessageA(button, BM_GETIMAGE, IMAGE_ICON, 0);
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm = {};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, info.hbmColor ? 16 : 32);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
  HCURSOR rotate = LoadCursorA(GetModuleHandleA(NULL), "IDC_ZQ_ROTATE");
  ASSERT_NE(rotate, nullptr);
  EXPECT_EQ(HandleCursor(NEST_DRAG_TURN, 0, NULL, 0, 0), rotate);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(rotate, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 15u);
  EXPECT_EQ(info.yHotspot, 15u);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  // Drawn on grey: black and white pixels both, the corners left grey.
  HDC screen = GetDC(NULL);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = NULL;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
  ASSERT_NE(dib, nullptr);
  HGDIOBJ old = SelectObject(memory, dib);
  for (int i = 0; i < 32 * 32; ++i) ((DWORD *)bits)[i] = 0x808080;
  EXPECT_TRUE(DrawIconEx(memory, 0, 0, rotate, 32, 32, 0, NULL, DI_NORMAL));
  GdiFlush();
  int black = 0, white = 0;
  for (int i = 0; i < 32 * 32; ++i) {
    DWORD v = ((DWORD *)bits)[i] & 0xFFFFFF;
    black += v == 0;
    white += v == 0xFFFFFF;
  }
  EXPECT_GT(black, 100);
  EXPECT_GT(white, 100);
  EXPECT_EQ(((DWORD *)bits)[0] & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(((DWORD *)bits)[15 * 32 + 15] & 0xFFFFFF, 0u);  // the dot under the hot spot
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(NULL, screen);
}

TEST_F(PlasketTest, ClosingAsksWritesTheSettingsAndLeavesNoWorkingFiles) {
  std::string a = dir / "a.bmp";
  ASSERT_TRUE(WriteBytes(a, SolidBmp(40, 40, 255, 0, 0)));
  StartWithImageList({a}, false);
  gAnswers = {IDNO};
  SendMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(main));
  EXPECT_EQ(gMessages.back(), "アプリケーションを終了しますか？");
  SendMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
  std::string settings = ReadBytes(ProgramFolder() + "\\Plasket.rgs");
  EXPECT_NE(settings.find("SENDAPPDIR = " + hot), std::string::npos);
  EXPECT_NE(settings.find("WIDTH = 210.00"), std::string::npos);
  for (const std::string &name : FolderNames(Work()))
    EXPECT_TRUE(name == "dummy.bmp" || name == "SendApp") << name;
}

}  // namespace
