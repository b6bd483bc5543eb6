// The settings dialogs driven by messages on a copy of the settings, in
// Japanese and in English: OK stores exactly the keys its controls stand
// for, Cancel stores nothing; values out of range are corrected.
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <set>
#include <sstream>

#include "app_helpers.h"
#include "settings_dialogs.h"
#include "user_fixture.h"

namespace {

using dialog_driver::Descendant;
using dialog_driver::Press;

// "\DIR\KEY" -> value of a settings file.
std::map<std::string, std::string> Keys(const std::string &text) {
  // dirs is a stack of the tags that are open at this point. A line "WPARA = 0.00" inside <ENV>
  // and <PAPERSIZE> becomes the key "\ENV\PAPERSIZE\WPARA", the form in which the sheet size test
  // looks it up.
  std::map<std::string, std::string> keys;
  std::vector<std::string> dirs;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // getline splits at the line feed only, so the carriage return of a CRLF line is still there.
    // Left in, it would end up in the values, and "<ENV>\r" would be cut to "ENV>" below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(' ');
    // Empty and blank lines end here, so line[0] below always has a character to look at.
    if (start == std::string::npos) continue;
    line = line.substr(start);
    // This test has to come before the one for '<', because "</ENV>" starts with that character
    // too and would be pushed as a directory. The closing name is not compared: it pops the
    // innermost tag, and a surplus closing tag is ignored.
    if (line.compare(0, 2, "</") == 0) {
      if (!dirs.empty()) dirs.pop_back();
    } else if (line[0] == '<') {
      // Drops the two brackets: "<ENV>" has 5 characters, so substr(1, 3) leaves "ENV".
      dirs.push_back(line.substr(1, line.size() - 2));
    } else {
      // The first " = " splits the line, so a value may hold another one. Without it eq is npos:
      // the whole line is the name and the value is empty. A name that occurs twice in a directory
      // keeps its last value.
      size_t eq = line.find(" = ");
      std::string path;
      for (const std::string &d : dirs) path += "\\" + d;
      keys[path + "\\" + line.substr(0, eq)] = eq == std::string::npos ? "" : line.substr(eq + 3);
    }
  }
  return keys;
}

// Names the keys that differ between two saved files, without their directories:
// "\ENV\PAPERSIZE\WPARA" counts as "WPARA". As the result is a set, keys of the same name in two
// directories give one entry.
std::set<std::string> Changed(const std::map<std::string, std::string> &a,
                              const std::map<std::string, std::string> &b) {
  std::set<std::string> changed;
  for (const auto &k : b)
    if (!a.count(k.first) || a.at(k.first) != k.second) changed.insert(k.first.substr(k.first.rfind('\\') + 1));
  // The first pass walks b and finds new and altered keys; a key that exists only in a shows up in
  // this second pass alone.
  for (const auto &k : a)
    if (!b.count(k.first)) changed.insert(k.first.substr(k.first.rfind('\\') + 1));
  return changed;
}

// BM_CLICK acts like a mouse click: the button changes its state and its parent is notified before
// the call returns. GetDlgItem looks at direct children only, so page must be the control's own
// parent, not the dialog around the pages.
void Tick(HWND page, int id) { SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0); }

// Each test copies env, gives the copy to a dialog and then compares it with env, either byte by
// byte or through the files that Saved writes. env itself stays the reference, so a test changes
// it only before it takes the copy.
class SettingsDialogs : public UserFixture {
 protected:
  // The base comes first because the steps after it use the context. The values set here are
  // chosen so that a change shows: the lock and the rotation are 1, so losing them would not pass
  // for a zero, and 300 lies inside the range, so both corrected resolutions differ from it.
  void SetUp() override {
    UserFixture::SetUp();
    CreateDirectoryA(hot.c_str(), NULL);
    EnvSettingsInit(&env, context);
    StrCopyN(env.hotFolder, sizeof env.hotFolder, hot.c_str());
    env.urgeNewSetup = 1;
    env.importSettingsLock = 1;
    env.sheetAutoRotate = 1;
    env.resolutionX = env.resolutionY = 300;
  }
  // The loops over the languages end with English, so Japanese is set again while the context can
  // still be used, before the base tears down.
  void TearDown() override {
    AppContextUseLanguage(context, "japanese");
    UserFixture::TearDown();
  }
  // Goes through the real save and a file, so the tests compare what is written and not only the
  // struct. The file name is the same for each call, but the text is read back before the call
  // returns, so two calls can stand in one expression.
  std::map<std::string, std::string> Saved(const EnvSettings &e) {
    std::string path = dir / "saved.rgs";
    EXPECT_EQ(1, EnvSettingsSave(path.c_str(), &e));
    return Keys(ReadBytes(path));
  }
  // The ASSERT leaves only this helper when it fails: the test is marked as failed but runs on.
  void UseLanguage(bool english) {
    ASSERT_EQ(1, AppContextUseLanguage(context, english ? "english" : "japanese"));
  }

  std::string hot = dir / "hot";
  EnvSettings env = {};
};

// Every page's controls changed, then OK: the keys of those controls change
// and no other; the English import page keeps the settings it does not show.
TEST_F(SettingsDialogs, EnvironmentOkStoresExactlyItsKeys) {
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "english" : "japanese");
    UseLanguage(english);
    // A fresh copy for each language, saved before the dialog opens, so the differences found at
    // the end come from this round's OK alone.
    EnvSettings work = env;
    const auto before = Saved(work);
    std::string caption;
    // The second function opens the dialog and its return value becomes the result; the first gets
    // the open window and plays the user.
    int result = dialog_driver::Run(
        [&](HWND d) {
          caption = dialog_driver::Text(d);
          // The controls sit on pages below the dialog, so a page is found as the parent of a
          // control known to be on it.
          HWND import = GetParent(Descendant(d, IDC_ENV_HOTDIR));
          // Compares two truth values: in English the control must be missing, in Japanese it must
          // be there.
          EXPECT_EQ(english, GetDlgItem(import, IDC_ENV_AUTO_ROTATE) == NULL);
          EXPECT_EQ(english, GetDlgItem(import, IDC_ENV_SETTINGS_LOCK) == NULL);
          Tick(import, IDC_ENV_MIRROR);
          Tick(import, IDC_ENV_AUTO_CENTRE);
          Tick(import, IDC_ENV_AUTO_OUTPUT);
          // One value below the range and one above it: 3 is stored as 5, and 99999 as 5000.
          SetWindowTextA(Descendant(d, IDC_ENV_RESOLUTION_X), "3");
          SetWindowTextA(Descendant(d, IDC_ENV_RESOLUTION_Y), "99999");
          HWND job = GetParent(Descendant(d, IDC_ENV_DOCNAME_FILE));
          for (int id : {IDC_ENV_PRERIP_DISCARD, IDC_ENV_PRERIP_COPY, IDC_ENV_PRERIP_BACKUP, IDC_ENV_DOCNAME_FILE})
            Tick(job, id);
          SetWindowTextA(Descendant(d, IDC_ENV_FTP_HOST), "ftp.example");
          SetWindowTextA(Descendant(d, IDC_ENV_FTP_ACCOUNT), "me");
          SetWindowTextA(Descendant(d, IDC_ENV_FTP_PHRASE), "secret");
          Press(d, IDOK);
        },
        [&] { return EnvSetupDialog(main, context, &work); });
    ASSERT_EQ(1, result);
    EXPECT_EQ(english ? "Configuration" : "環境設定", caption);
    EXPECT_EQ(5, work.resolutionX);
    EXPECT_EQ(5000, work.resolutionY);
    EXPECT_EQ(1, work.importSettingsLock);
    EXPECT_EQ(1, work.sheetAutoRotate);
    EXPECT_STREQ("secret", work.ftp.phrase);
    // Twelve keys for twelve controls: three ticks on the import page, two resolutions, four
    // clicks on the job page and three FTP texts. The lock and the rotation are not among them, so
    // an English page that reset them would fail here.
    const std::set<std::string> expected = {
        "NEWJOB_REV",     "SHS_AUTOCENTER", "AUTO_OUTPUT",   "RESOLUTION_X",         "RESOLUTION_Y", "PRERIP_DISCARD",
        "PRERIP_COPY",    "PRERIP_BACKUP",  "SPOOLER_DOCNAME_TYPE", "FTP_DOMAIN", "FTP_ACCOUNT",  "FTP_PHRASE"};
    EXPECT_EQ(expected, Changed(before, Saved(work)));
  }
}

// A tick and a text are changed before Cancel, so the test covers both kinds of control. The
// comparison takes in the whole struct and so also notices a field that no control here stands
// for.
TEST_F(SettingsDialogs, EnvironmentCancelStoresNothing) {
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "english" : "japanese");
    UseLanguage(english);
    EnvSettings work = env;
    int result = dialog_driver::Run(
        [&](HWND d) {
          Tick(GetParent(Descendant(d, IDC_ENV_MIRROR)), IDC_ENV_MIRROR);
          SetWindowTextA(Descendant(d, IDC_ENV_RESOLUTION_X), "1200");
          Press(d, IDCANCEL);
        },
        [&] { return EnvSetupDialog(main, context, &work); });
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, memcmp(&work, &env, sizeof env));
  }
}

// The 2 in urgeNewSetup is what disables Cancel. The steps follow one dialog: Cancel leaves it
// open, the first OK brings the warning about the file, and the second OK succeeds.
TEST_F(SettingsDialogs, FirstSetupHasNoCancelAndAHotFolderWithAFileIsRefused) {
  env.urgeNewSetup = 2;
  // Two things lie in the hot folder: the file causes the warning, while the sub-folder stays to
  // the end and must not cause one.
  WriteBytes(hot + "\\left.txt", "x");
  CreateDirectoryA((hot + "\\WAIT").c_str(), NULL);
  EnvSettings work = env;
  DialogSteps steps;
  steps
      .Then("環境設定",
            [&](HWND d) {
              // The button is disabled, but its command can still arrive, so the test also sends
              // it. Had it closed the dialog, the OK after it would find no window and the result
              // would not be 1.
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDCANCEL)));
              Press(d, IDCANCEL);  // refused while the first setup runs
              Press(d, IDOK);
            })
      .Then("警告",
            [&](HWND box) {
              EXPECT_NE(std::string::npos, BoxText(box).find("ホットフォルダ内にファイルが存在します。"));
              // Deleted before the box is answered, so the next OK finds the folder without files.
              DeleteFileA((hot + "\\left.txt").c_str());  // only the sub-folder stays
              Press(box, IDOK);
            })
      .Then("環境設定", [](HWND d) { Press(d, IDOK); });
  EXPECT_EQ(1, steps.Run([&] { return EnvSetupDialog(main, context, &work); }));
  // AllRan shows that no step was left waiting, and the empty unexpected list that no other window
  // came up in between.
  EXPECT_TRUE(steps.AllRan());
  EXPECT_TRUE(steps.unexpected().empty());
}

TEST_F(SettingsDialogs, RipLimitsAreClampedAndCancelKeepsThem) {
  // field is a pointer to a member, so one loop can check whichever limit the control stands for.
  // Both page limits are kept from 10 to 1000000, so 5 becomes 10 and 500000 stays; the file size
  // is at least 1, which is also what "abc" gives. The last text does not fit into 32 bits and
  // still ends at the upper limit.
  const struct {
    int id;
    const char *typed;
    int32_t RipParam::*field;
    int32_t stored;
  } cases[] = {{IDC_LIMIT_PX, "5", &RipParam::limitPx, 10},
               {IDC_LIMIT_PX, "500000", &RipParam::limitPx, 500000},
               {IDC_LIMIT_PY, "2000000", &RipParam::limitPy, 1000000},
               {IDC_LIMIT_FSIZE, "0", &RipParam::limitFileSize, 1},
               {IDC_LIMIT_FSIZE, "abc", &RipParam::limitFileSize, 1},
               // A sign is no unsigned number: it reads 0, not a huge value.
               {IDC_LIMIT_PX, "-5", &RipParam::limitPx, 10},
               {IDC_LIMIT_FSIZE, "-1", &RipParam::limitFileSize, 1},
               {IDC_LIMIT_PY, "99999999999", &RipParam::limitPy, 1000000}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts from the untouched limits, so a value stored by one case cannot make the
    // next one pass.
    RipParam rip = env.rip;
    ASSERT_EQ(1, dialog_driver::Run(
                     [&](HWND d) {
                       SetDlgItemTextA(d, c.id, c.typed);
                       Press(d, IDOK);
                     },
                     [&] { return RipLimitDialog(main, &rip); }));
    EXPECT_EQ(c.stored, rip.*c.field);
  }
  // Limits changed inside the job's RIP dialog go with its Cancel.
  RipParam rip = env.rip;
  // The limits dialog opens from within the RIP dialog and returns to it, so the first caption
  // comes twice. OK inside accepts 1234, but the outer Cancel must drop it together with the
  // changed quality.
  DialogSteps steps;
  steps
      .Then("RIP設定",
            [](HWND d) {
              SendDlgItemMessageA(d, IDC_RIP_QUALITY, CB_SETCURSEL, 0, 0);
              Press(d, IDC_RIP_LIMITS);
            })
      .Then("RIP制限値の設定",
            [](HWND d) {
              SetDlgItemTextA(d, IDC_LIMIT_PX, "1234");
              Press(d, IDOK);
            })
      .Then("RIP設定", [](HWND d) { Press(d, IDCANCEL); });
  EXPECT_EQ(0, steps.Run([&] { return RipSetupDialog(main, &rip); }));
  EXPECT_TRUE(steps.AllRan());
  EXPECT_EQ(0, memcmp(&rip, &env.rip, sizeof rip));
}

TEST_F(SettingsDialogs, RipDialogsStoreTheirFieldsInBothLanguages) {
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "english" : "japanese");
    UseLanguage(english);
    RipParam rip = env.rip;
    rip.colorSpace = 7;  // neither button: kept
    rip.colorMode = 1;
    ASSERT_EQ(1, dialog_driver::Run(
                     [](HWND d) {
                       // CB_SETCURSEL sends the parent no selection message, so the 2 arrives only
                       // if the dialog asks the list itself. The index is stored as it is.
                       SendDlgItemMessageA(d, IDC_RIP_QUALITY, CB_SETCURSEL, 2, 0);
                       SendMessageA(GetDlgItem(d, IDC_RIP_ANTIALIAS), BM_CLICK, 0, 0);
                       Press(d, IDOK);
                     },
                     [&] { return RipSetupDialog(main, &rip); }));
    EXPECT_EQ(2, rip.quality);
    EXPECT_EQ(7, rip.colorSpace);
    EXPECT_EQ(1, rip.colorMode);
    // The click reverses the box, so the expected value is the opposite of the default, whichever
    // that is.
    EXPECT_EQ(env.rip.antiAlias ? 0 : 1, rip.antiAlias);

    // The environment's dialog wants a colour-space guess before it ends.
    RipParam defaults = env.rip;
    // 9 matches no entry of the list, so the dialog opens without a selection and the first OK has
    // nothing to store.
    defaults.csGuess = 9;
    std::string guessText;
    ASSERT_EQ(1, dialog_driver::Run(
                     [&](HWND d) {
                       Press(d, IDOK);  // no guess chosen: stays open
                       // Handles the waiting messages first, so a dialog that had wrongly accepted
                       // the OK would be gone by the check.
                       dialog_driver::Pump();
                       EXPECT_TRUE(IsWindow(d));
                       SendDlgItemMessageA(d, IDC_RIP_GUESS, CB_SETCURSEL, 1, 0);
                       guessText = dialog_driver::Text(GetDlgItem(d, IDC_RIP_GUESS));
                       SendMessageA(GetDlgItem(d, IDC_RIP_CMYK), BM_CLICK, 0, 0);
                       Press(d, IDOK);
                     },
                     [&] { return EnvRipParamDialog(main, &defaults); }));
    EXPECT_EQ(1, defaults.csGuess);
    EXPECT_EQ(1, defaults.colorSpace);
    EXPECT_EQ(english ? "Guess from the data" : "データから推測する", guessText);
  }
}

TEST_F(SettingsDialogs, SheetSizeIsReadAsTypedAndStoredWithTwoDecimals) {
  // 210.456 is rounded up to 210.46. Text that is no number, or none at all, reads as zero and is
  // saved as "0.00", which the untouched settings hold already; widthChanged is therefore false
  // and only USE_WPARA differs.
  const struct {
    const char *typed;
    const char *stored;
    bool widthChanged;
  } cases[] = {{"210.456", "210.46", true}, {"abc", "0.00", false}, {"", "0.00", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    EnvSettings work = env;
    ASSERT_EQ(1, dialog_driver::Run(
                     [&](HWND d) {
                       SetDlgItemTextA(d, IDC_SHEET_WIDTH, c.typed);
                       SendMessageA(GetDlgItem(d, IDC_SHEET_USE_WIDTH), BM_CLICK, 0, 0);
                       Press(d, IDOK);
                     },
                     [&] { return SheetSizeDialog(main, context, &work.paper); }));
    EXPECT_EQ(1, work.paper.useWidth);
    EXPECT_EQ(0, work.paper.useHeight);
    // If the key were missing, the map would give an empty string, which equals none of the
    // expected texts.
    EXPECT_EQ(c.stored, Saved(work)["\\ENV\\PAPERSIZE\\WPARA"]);
    std::set<std::string> expected = {"USE_WPARA"};
    if (c.widthChanged) expected.insert("WPARA");
    EXPECT_EQ(expected, Changed(Saved(env), Saved(work)));
  }
  EnvSettings work = env;
  EXPECT_EQ(0, dialog_driver::Run(
                   [](HWND d) {
                     SetDlgItemTextA(d, IDC_SHEET_WIDTH, "99");
                     Press(d, IDCANCEL);
                   },
                   [&] { return SheetSizeDialog(main, context, &work.paper); }));
  EXPECT_EQ(0, memcmp(&work, &env, sizeof env));
}

TEST_F(SettingsDialogs, PromptsStoreTheirAnswer) {
  // The prompts take their settings from the context, so this test sets and checks context->env
  // and not the fixture's env. With 2 the check box is hidden and OK lowers the value to 1; the
  // second round starts from that 1, ticks the box and gets 0.
  context->env.urgeNewSetup = 2;
  context->env.alertHot = 1;
  std::string caption;
  // Starts as true, so the check for a hidden box cannot pass unless the script has run.
  bool boxShown = true;
  ASSERT_EQ(1, dialog_driver::Run(
                   [&](HWND d) {
                     caption = dialog_driver::Text(d);
                     boxShown = IsWindowVisible(GetDlgItem(d, IDC_PROMPT_NOMORE)) != 0;
                     Press(d, IDOK);
                   },
                   [&] { return NewSetDialog(main, context); }));
  EXPECT_EQ("初期設定", caption);
  EXPECT_FALSE(boxShown);
  EXPECT_EQ(1, context->env.urgeNewSetup);
  ASSERT_EQ(1, dialog_driver::Run(
                   [&](HWND d) {
                     SendMessageA(GetDlgItem(d, IDC_PROMPT_NOMORE), BM_CLICK, 0, 0);
                     Press(d, IDOK);
                   },
                   [&] { return NewSetDialog(main, context); }));
  EXPECT_EQ(0, context->env.urgeNewSetup);
  // Closed without "確認": unchanged.
  EXPECT_EQ(0, dialog_driver::Run([](HWND d) { Press(d, IDCANCEL); }, [&] { return AlertDialog(main, context); }));
  EXPECT_EQ(1, context->env.alertHot);
  ASSERT_EQ(1, dialog_driver::Run(
                   [&](HWND d) {
                     SendMessageA(GetDlgItem(d, IDC_PROMPT_NOMORE), BM_CLICK, 0, 0);
                     Press(d, IDOK);
                   },
                   [&] { return AlertDialog(main, context); }));
  EXPECT_EQ(0, context->env.alertHot);
}

TEST_F(SettingsDialogs, VersionShowsTheContextsTexts) {
  std::string about;
  ASSERT_EQ(1, dialog_driver::Run(
                   [&](HWND d) {
                     // Read before OK, because the control is destroyed with the dialog.
                     about = dialog_driver::Text(GetDlgItem(d, IDC_VERSION_ABOUT));
                     Press(d, IDOK);
                   },
                   [&] { return VersionDialog(context, main); }));
  EXPECT_EQ(context->aboutText, about);
}

}  // namespace
