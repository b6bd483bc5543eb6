// The dialogs of the backup and restore: the choice of local or cloud, the
// backup folder's name and the choice of a cloud folder.
#include <gtest/gtest.h>

#include <string>

#include "dialog_steps.h"
#include "storage_commands.h"
#include "views_fixture.h"

namespace {

using dialog_driver::Press;

// Adds nothing to ViewsFixture but a suite name. The tests lean on its main window and context and
// play the user through DialogSteps, which meets each window by its caption in the order given.
// Results are handed back through a variable or buffer of the caller, so the tests also check that
// Cancel leaves that alone.
class StorageDialogs : public ViewsFixture {};

TEST_F(StorageDialogs, TypeDialogsGiveTheChosenButton) {
  // start is the value before the dialog and type the one after it: 0 stands for the local button
  // and 1 for the cloud button. In the fourth case cloud is clicked but Cancel follows, so type
  // stays 0.
  struct Case {
    int start;
    int click;    // 0: none, else the button clicked before OK
    int ok;       // OK or Cancel
    int result;
    int type;
  } cases[] = {
      {0, 0, IDOK, 1, 0},
      {0, IDC_BACKUP_CLOUD, IDOK, 1, 1},
      {1, IDC_BACKUP_LOCAL, IDOK, 1, 0},
      {0, IDC_BACKUP_CLOUD, IDCANCEL, 0, 0},
      {7, 0, IDOK, 1, 7},  // nothing selected: unchanged
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.start * 100 + c.click);
    int type = c.start;
    DialogSteps steps;
    steps.Then("バックアップ方法の選択", [&](HWND d) {
      // Comparing the two truth values checks both directions: a button is marked exactly when
      // start names it, and with 7 neither may be.
      EXPECT_EQ(IsDlgButtonChecked(d, IDC_BACKUP_LOCAL) == BST_CHECKED, c.start == 0);
      EXPECT_EQ(IsDlgButtonChecked(d, IDC_BACKUP_CLOUD) == BST_CHECKED, c.start == 1);
      if (c.click) SendDlgItemMessageA(d, c.click, BM_CLICK, 0, 0);
      Press(d, c.ok);
    });
    EXPECT_EQ(steps.Run([&] { return BackupTypeDialog(&type, main); }), c.result);
    EXPECT_TRUE(steps.AllRan());
    EXPECT_EQ(type, c.type);
  }
  int type = 0;
  DialogSteps restore;
  restore.Then("リストア方法の選択", [](HWND d) {
    SendDlgItemMessageA(d, IDC_RESTORE_CLOUD, BM_CLICK, 0, 0);
    Press(d, IDOK);
  });
  EXPECT_EQ(restore.Run([&] { return RestoreTypeDialog(&type, main); }), 1);
  EXPECT_EQ(type, 1);
  // Runs without a script: with no place for the answer the call has to return 0 at once, as
  // nobody would close a dialog it opened.
  EXPECT_EQ(BackupTypeDialog(NULL, main), 0);
}

// The name becomes a folder below the chosen parent or the cloud root: an
// empty name or one holding a separator is refused.
TEST_F(StorageDialogs, DirNameIsTrimmedAndMustBeAPlainName) {
  // The buffer is both the proposal shown at the start and the place for the result.
  char name[STORAGE_NAME_SIZE] = "20261217_101010_0001_JobBackup";
  DialogSteps steps;
  std::vector<std::string> boxes;
  // Serves both message boxes and collects their texts in order, so they can be told apart after
  // the run.
  auto answer = [&](HWND box) {
    boxes.push_back(BoxText(box));
    Press(box, IDOK);
  };
  // One dialog stays open through three attempts. Blanks only and a path with separators each
  // bring a box and lead back to it; "  weekly set \t" is accepted, losing the blanks at its ends
  // but keeping the one in the middle.
  steps
      .Then("バックアップ先フォルダ",
            [](HWND d) {
              EXPECT_EQ(GetText(d, IDC_BACKUP_DIRNAME), "20261217_101010_0001_JobBackup");
              SetText(d, IDC_BACKUP_DIRNAME, "   ");
              Press(d, IDOK);
            })
      .Then("フォルダ名", answer)
      .Then("バックアップ先フォルダ",
            [](HWND d) {
              SetText(d, IDC_BACKUP_DIRNAME, "..\\..\\Windows");
              Press(d, IDOK);
            })
      .Then("フォルダ名", answer)
      .Then("バックアップ先フォルダ",
            [](HWND d) {
              SetText(d, IDC_BACKUP_DIRNAME, "  weekly set \t");
              Press(d, IDOK);
            });
  EXPECT_EQ(steps.Run([&] { return BackupDirNameDialog(name, main); }), 1);
  EXPECT_TRUE(steps.AllRan());
  EXPECT_STREQ(name, "weekly set");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "フォルダ名を入力してください。");
  EXPECT_NE(boxes[1].find("このフォルダ名は使えません。"), std::string::npos);

  DialogSteps cancel;
  // name still holds the result of the first run, so this shows that Cancel does not write to it.
  cancel.Then("バックアップ先フォルダ", [](HWND d) { Press(d, IDCANCEL); });
  EXPECT_EQ(cancel.Run([&] { return BackupDirNameDialog(name, main); }), 0);
  EXPECT_STREQ(name, "weekly set");
}

// The pass phrase reaches no text of the dialog; without a selection
// リストア says so and stays.
TEST_F(StorageDialogs, CloudFolderChoiceShowsNoPassPhrase) {
  // The host is the local machine at a port where no server is expected, so the list of folders
  // stays empty and OK has no selection to take.
  FtpConnectInfo ftp = {};
  strcpy(ftp.host, "127.0.0.1:1");
  strcpy(ftp.account, "suite");
  strcpy(ftp.phrase, "S3cret-Phrase");
  char chosen[STORAGE_NAME_SIZE] = "unchanged";
  DialogSteps steps;
  std::string texts;
  steps
      .Then("リストア対象フォルダの選択",
            [&](HWND d) {
              // EnumChildWindows visits nested children too, and TRUE keeps it going. The callback
              // can capture nothing, so the string travels in the LPARAM. The bar keeps the texts
              // of neighbouring windows from running together.
              EnumChildWindows(
                  d,
                  [](HWND w, LPARAM user) -> BOOL {
                    *(std::string *)user += dialog_driver::Text(w) + "|";
                    return TRUE;
                  },
                  (LPARAM)&texts);
              // The enumeration leaves out the dialog itself, so its caption is added here.
              texts += dialog_driver::Text(d);
              EXPECT_EQ(ListView_GetItemCount(GetDlgItem(d, IDC_CLOUD_FOLDERS)), 0);
              Press(d, IDOK);
            })
      .Then("フォルダ選択",
            [](HWND box) {
              EXPECT_EQ(BoxText(box), "フォルダが選択されていません。");
              Press(box, IDOK);
            })
      .Then("リストア対象フォルダの選択", [](HWND d) { Press(d, IDCANCEL); });
  EXPECT_EQ(steps.Run([&] { return CloudFolderSelectDialog(main, &ftp, "/", chosen); }), 0);
  EXPECT_TRUE(steps.AllRan());
  EXPECT_STREQ(chosen, "unchanged");
  EXPECT_EQ(texts.find("S3cret"), std::string::npos);
  // Shows that texts were gathered at all; the check before it would also pass on an empty string.
  EXPECT_NE(texts.find("リストア"), std::string::npos);
}

// With nothing to back up, the command shows only this message box, none of the dialogs, and
// returns 0.
TEST_F(StorageDialogs, BackupWithoutStoredJobsSaysSo) {
  DialogSteps steps;
  steps.Then("保管ジョブのバックアップ", [](HWND box) {
    EXPECT_EQ(BoxText(box), "バックアップするジョブが見つかりません。");
    Press(box, IDOK);
  });
  EXPECT_EQ(steps.Run([&] { return StorageBackupCommand(main, context); }), 0);
  EXPECT_TRUE(steps.AllRan());
}

}  // namespace
