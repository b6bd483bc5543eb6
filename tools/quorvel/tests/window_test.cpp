// The windows of the separation tool driven by messages: the screening
// dialog, the send dialog, the main window from the command line through
// separation and plate views to sending, in Japanese and English.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "lang_module.h"
#include "quorvel_rc.h"
#include "quorvel_test_util.h"
#include "quorvel_window.h"
#include "suite_testing.h"

namespace {

// Answers the dialogs of this process by caption from a thread timer while
// a command runs: each answer is used once, in order.
struct Answer {
  // Has to match the caption the dialog shows in the current language; otherwise the answer stays
  // at the front and blocks those behind it.
  std::string caption;
  std::function<void(HWND)> script;
};
// Shared state because a timer procedure gets no context pointer: WithAnswers fills the list and
// AnswerTick takes from its front.
std::vector<Answer> gAnswers;
std::vector<std::string> gAnswered;  // "caption: text" of each answered dialog

// Collects the message of a dialog from its static controls. Each match overwrites the one before,
// so the last static control with text wins, and a dialog without one gives an empty string.
std::string DialogText(HWND dialog) {
  std::string text;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        char t[512];
        // A message box holds its icon in a static control too, so the style is tested as well as
        // the class.
        if (dialog_driver::ClassOf(child) == "Static" && GetWindowTextA(child, t, sizeof t) > 0 &&
            !(GetWindowLongA(child, GWL_STYLE) & SS_ICON))
          *(std::string *)data = t;
        return TRUE;
      },
      (LPARAM)&text);
  return text;
}

// Runs on each timer message that a message loop of this thread dispatches, including the loop
// inside a modal dialog. Only the front answer is tried, which keeps the answers in order; if its
// dialog is not up yet, the next tick tries again.
void CALLBACK AnswerTick(HWND, UINT, UINT_PTR, DWORD) {
  if (gAnswers.empty()) return;
  HWND dialog = FindOwnDialog(gAnswers.front().caption.c_str());
  // A dialog is disabled while a message box it owns is open. Waiting until it is enabled keeps a
  // script from acting on a dialog that is still blocked.
  if (!dialog || !IsWindowEnabled(dialog)) return;
  // The answer is copied and removed before its script runs, because the script may open another
  // dialog whose message loop enters this function again. Left in the list, the same answer would
  // be used twice.
  Answer a = gAnswers.front();
  gAnswers.erase(gAnswers.begin());
  // The text is recorded first, since the script usually closes the dialog.
  gAnswered.push_back(a.caption + ": " + DialogText(dialog));
  a.script(dialog);
}

// Runs body with the answers given; the answers left unused are returned.
size_t WithAnswers(std::vector<Answer> answers, std::function<void()> body) {
  // The body must run a message loop, through a modal dialog or WaitFor, or the timer never fires.
  // A modal dialog that no answer matches stays open and holds the test there.
  gAnswers = std::move(answers);
  gAnswered.clear();
  // Without a window the system picks the timer's id and ignores the 0 passed, so the returned id
  // is the one to kill.
  UINT_PTR timer = SetTimer(NULL, 0, 30, AnswerTick);
  body();
  KillTimer(NULL, timer);
  // Counted before the list is cleared. The clearing drops scripts that hold references to the
  // caller's locals, while gAnswered is kept for the test to read until the next call.
  const size_t left = gAnswers.size();
  gAnswers.clear();
  return left;
}

std::function<void(HWND)> PressOk() {
  return [](HWND d) { dialog_driver::Press(d, IDOK); };
}

TEST(QuorvelZoom, StepsAndLimits) {
  // One step is a factor of 1.5, held between 0.001 and 20: 14 * 1.5 = 21 is cut to 20, and 0.0012
  // / 1.5 = 0.0008 is raised to 0.001.
  const struct {
    float zoom, in, out;
  } cases[] = {{1.0f, 1.5f, 1.0f / 1.5f}, {14.0f, 20.0f, 14.0f / 1.5f}, {20.0f, 20.0f, 20.0f / 1.5f},
               {0.0012f, 0.0018f, 0.001f}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.zoom);
    EXPECT_FLOAT_EQ(c.in, QuorvelZoomIn(c.zoom));
    EXPECT_FLOAT_EQ(c.out, QuorvelZoomOut(c.zoom));
  }
  // The width decides here: 400 pixels at 0.5 take 200 of the 220 available, so 20 are left as a
  // margin. A 1x1 image would need a far larger zoom and stops at the upper limit.
  EXPECT_FLOAT_EQ(0.5f, QuorvelFitZoom(220, 1000, 400, 100));
  EXPECT_FLOAT_EQ(20.0f, QuorvelFitZoom(2000, 2000, 1, 1));
}

TEST(QuorvelStatus, MemoryAndImageTexts) {
  // Below 1000 the bytes are shown as they are; from there they are divided by 1000 and cut, not
  // rounded, so 999999 gives 999. The last row checks that the group after the comma keeps its
  // zeros: 1,002.
  const struct {
    unsigned long bytes;
    const char *text;
  } cases[] = {{999, " メモリー使用  999 bytes"},
               {1000, " メモリー使用  1 Kbytes"},
               {999999, " メモリー使用  999 Kbytes"},
               {12345678, " メモリー使用  12,345 Kbytes"},
               {1002000, " メモリー使用  1,002 Kbytes"}};
  for (const auto &c : cases) EXPECT_EQ(c.text, QuorvelMemoryText(c.bytes));
  SeparatorImage image;
  SeparatorImageInit(&image);
  image.colourSpace = IMGCS_GRAY, image.count = 4, image.width = 10, image.height = 20;
  image.xResolution = 72, image.yResolution = 96;
  EXPECT_EQ(" 画像情報  モノカラー(x4)  [10x20]pixel  [72x96]dpi", QuorvelImageInfo(&image));
  image.colourSpace = IMGCS_BGRA;
  EXPECT_EQ(" 画像情報  RGB(x4)  [10x20]pixel  [72x96]dpi", QuorvelImageInfo(&image));
}

TEST(ScreenSettings, RulingAndResolutionLimits) {
  // At 1440 the limits lie at 1440 / 12 = 120 and 1440 / 360 = 4 dots to a line, and one line
  // beyond either is refused. The rows with 31 and 4801 have a ratio within those limits, so there
  // the resolution alone causes the refusal.
  const struct {
    int resolution, lines;
    const char *refusal;
  } cases[] = {
      {1440, 90, NULL},
      {1440, 11, "解像度に対して線数の値が小さすぎます。"},
      {1440, 12, NULL},
      {1440, 360, NULL},
      {1440, 361, "解像度に対して線数の値が大きすぎます。"},
      {31, 7, "解像度の値が設定範囲をこえています。"},
      {4801, 100, "解像度の値が設定範囲をこえています。"},
      {4800, 100, NULL},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.resolution) + "/" + std::to_string(c.lines));
    const char *refusal = ScreenSettingsRefusal(c.resolution, c.lines);
    // NULL means the pair is accepted; both sides turn it into an empty text for the comparison.
    EXPECT_STREQ(c.refusal ? c.refusal : "", refusal ? refusal : "");
  }
  // Whole turns are dropped and the sign is kept: -375 becomes -15 and not 345, and 720.5 becomes
  // 0.5.
  const float angles[][2] = {{375, 15}, {-375, -15}, {720.5f, 0.5f}, {359.5f, 359.5f}, {45, 45}};
  for (const auto &a : angles) EXPECT_FLOAT_EQ(a[1], ScreenAngleNormalise(a[0])) << a[0];
}

// Program and file are each quoted, so the blanks in "My Tools" and "soft curve.tc" do not split
// an argument. With no curve chosen an empty quoted argument is still passed.
TEST(StartedPrograms, FullPathsQuoted) {
  EXPECT_EQ("C:\\My Tools\\tc\\Kurvane.exe", KurvaneProgram("C:\\My Tools\\tc"));
  EXPECT_EQ("\"C:\\My Tools\\tc\\Kurvane.exe\" \"C:\\My Tools\\tc\\soft curve.tc\"",
            KurvaneCommandLine("C:\\My Tools\\tc", "C:\\My Tools\\tc\\soft curve.tc"));
  EXPECT_EQ("\"C:\\My Tools\\tc\\Kurvane.exe\" \"\"", KurvaneCommandLine("C:\\My Tools\\tc", ""));
  EXPECT_EQ("\"C:\\Program Files\\viewer.exe\" \"C:\\My Tools\\help\\index.html\"",
            HelpCommandLine("C:\\Program Files\\viewer.exe", "C:\\My Tools\\help\\index.html"));
  EXPECT_FALSE(ShowHelp(""));
}

// Gives each dialog test its own settings in a temporary directory, with a tone curve folder of
// two files for the screening dialog to list.
class QuorvelDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSettings(&s_, dir_.path());
    strcpy(s_.toneCurveFolder, (dir_ / "tc").c_str());
    CreateDirectoryA(s_.toneCurveFolder, NULL);
    ASSERT_TRUE(WriteBytes(dir_ / "tc\\soft.tc", "TONE c = 0\r\n"));
    ASSERT_TRUE(WriteBytes(dir_ / "tc\\hard.tc", "TONE k = 0\r\n"));
  }
  // The language table is a global. Clearing it here, which also happens after a failed assertion,
  // lets the next test start with the Japanese texts again.
  void TearDown() override { gQuorvelLang = NULL; }
  TempDir dir_;
  SeparatorSettings s_;
};

TEST_F(QuorvelDialogs, ScreenDialogShowsEditsAndKeepsTheResultOnOk) {
  // Spelled in capitals while the file is hard.tc: the dialog has to find the stored curve without
  // regard to case.
  strcpy(s_.screening.toneCurvePath, (dir_ / "tc\\HARD.tc").c_str());
  std::vector<std::string> tones, styles;
  std::string dpi, angle;
  const size_t left = WithAnswers({{"分版", [&](HWND d) {
                                      HWND tone = GetDlgItem(d, IDC_SCRN_TONE);
                                      char text[128];
                                      for (int i = 0; i < (int)SendMessageA(tone, CB_GETCOUNT, 0, 0); ++i) {
                                        SendMessageA(tone, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
                                        tones.push_back(text);
                                      }
                                      // The window text of the combo box is its current selection.
                                      // It is added behind the list entries under a prefix that
                                      // keeps it apart from them.
                                      GetWindowTextA(tone, text, sizeof text);
                                      tones.push_back(std::string("selected ") + text);
                                      HWND style = GetDlgItem(d, IDC_SCRN_STYLE);
                                      for (int i = 0; i < 8; ++i) {
                                        SendMessageA(style, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
                                        styles.push_back(text);
                                      }
                                      GetDlgItemTextA(d, IDC_SCRN_DPI, text, sizeof text);
                                      dpi = text;
                                      GetDlgItemTextA(d, IDC_SCRN_ANGLE_K, text, sizeof text);
                                      angle = text;
                                      SetDlgItemTextA(d, IDC_SCRN_DPI, "720");
                                      SetDlgItemTextA(d, IDC_SCRN_LINES, "60");
                                      // 375 and -375 are stored as 15 and -15, which shows that
                                      // the dialog normalises the angles it reads.
                                      SetDlgItemTextA(d, IDC_SCRN_ANGLE_C, "375");
                                      SetDlgItemTextA(d, IDC_SCRN_ANGLE_M, "-375");
                                      SendMessageA(style, CB_SETCURSEL, 6, 0);
                                      CheckDlgButton(d, IDC_SCRN_ALIAS, BST_CHECKED);
                                      CheckRadioButton(d, IDC_SCRN_1BIT, IDC_SCRN_8BIT, IDC_SCRN_8BIT);
                                      // CB_SETCURSEL sends no notification to the parent, so the
                                      // CBN_SELCHANGE a user's choice would cause is sent by hand
                                      // on the next line. Entry 0 is the "not used" choice, which
                                      // ends as an empty curve path.
                                      SendMessageA(tone, CB_SETCURSEL, 0, 0);
                                      SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_SCRN_TONE, CBN_SELCHANGE), (LPARAM)tone);
                                      dialog_driver::Press(d, IDOK);
                                    }}},
                                  [&] { EXPECT_EQ(1, ScreenDialog(NULL, &s_)); });
  EXPECT_EQ(0u, left);
  // Only the file names are sorted, since their order in the list is not part of the check. The
  // first entry and the "selected" line at the end stay in place.
  std::sort(tones.begin() + 1, tones.end() - 1);
  EXPECT_EQ((std::vector<std::string>{"使用しない", "hard.tc", "soft.tc", "selected hard.tc"}), tones);
  EXPECT_EQ((std::vector<std::string>{"Euclidean", "Round", "Elliptical 1", "Elliptical 2", "Line", "Line 90",
                                      "Square 1", "Square 2"}),
            styles);
  EXPECT_EQ("1440", dpi);
  // The dialog shows an angle with one decimal, unlike the two decimals in the settings file.
  EXPECT_EQ("75.0", angle);
  EXPECT_EQ(720, s_.screening.resolution);
  EXPECT_EQ(60, s_.screening.lines);
  EXPECT_FLOAT_EQ(15, s_.screening.angles[0]);
  EXPECT_FLOAT_EQ(-15, s_.screening.angles[1]);
  EXPECT_EQ(6, s_.screening.style);
  EXPECT_EQ(1, s_.screening.antialias);
  EXPECT_EQ(8, s_.screening.bits);
  EXPECT_STREQ("", s_.screening.toneCurvePath);
}

TEST_F(QuorvelDialogs, ScreenDialogRefusesRulingsAndCancelKeepsTheSettings) {
  const struct {
    const char *dpi, *lines, *message;
  } cases[] = {
      {"1440", "11", "解像度に対して線数の値が小さすぎます。"},
      {"1440", "361", "解像度に対して線数の値が大きすぎます。"},
      {"4801", "100", "解像度の値が設定範囲をこえています。"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    // Three answers for two windows: OK with the refused values, OK on the message box, then
    // Cancel on the same screening dialog, which stays open after a refusal. ScreenDialog returns
    // 0 because it ended by Cancel.
    const size_t left = WithAnswers({{"分版",
                                      [&](HWND d) {
                                        SetDlgItemTextA(d, IDC_SCRN_DPI, c.dpi);
                                        SetDlgItemTextA(d, IDC_SCRN_LINES, c.lines);
                                        dialog_driver::Press(d, IDOK);
                                      }},
                                     {QUORVEL_NAME, PressOk()},
                                     {"分版", [](HWND d) { dialog_driver::Press(d, IDCANCEL); }}},
                                    [&] { EXPECT_EQ(0, ScreenDialog(NULL, &s_)); });
    EXPECT_EQ(0u, left);
    // Asserted rather than expected, because the next line reads the second entry.
    ASSERT_EQ(3u, gAnswered.size());
    EXPECT_EQ(std::string(QUORVEL_NAME ": ") + c.message, gAnswered[1]);
    EXPECT_EQ(1440, s_.screening.resolution);
    EXPECT_EQ(90, s_.screening.lines);
  }
}

TEST_F(QuorvelDialogs, TheToneCurveEditorThatCannotStartIsReported) {
  // The editor is looked for in the tone curve folder, so a folder that does not exist makes its
  // start fail.
  strcpy(s_.toneCurveFolder, (dir_ / "nowhere").c_str());
  const size_t left = WithAnswers({{"分版", [](HWND d) { dialog_driver::Press(d, IDC_SCRN_TONE_EDIT); }},
                                   {"トーンカーブ編集", PressOk()},
                                   {"分版", [](HWND d) { dialog_driver::Press(d, IDCANCEL); }}},
                                  [&] { ScreenDialog(NULL, &s_); });
  EXPECT_EQ(0u, left);
  ASSERT_EQ(3u, gAnswered.size());
  EXPECT_EQ("トーンカーブ編集: トーンカーブエディタ を起動できません。", gAnswered[1]);
}

TEST_F(QuorvelDialogs, SendCopiesTheCheckedPlatesIntoTheSendFolder) {
  CreateDirectoryA((dir_ / "send").c_str(), NULL);
  strcpy(s_.sendFolder, (dir_ / "send").c_str());
  // An empty path means the plate does not exist. Index 2, the Y plate, is left empty, so its
  // label has to be blank and its check box disabled.
  char paths[4][MAX_PATH] = {};
  for (int i : {0, 1, 3}) {
    strcpy(paths[i], PlatePath(dir_.path().c_str(), "p.tif", i).c_str());
    ASSERT_TRUE(WriteBytes(paths[i], "plate" + std::to_string(i)));
  }
  // An older file of the same name already lies in the send folder; the content check below shows
  // that it is overwritten.
  ASSERT_TRUE(WriteBytes(dir_ / "send\\p._C.tif", "older"));
  std::vector<std::string> labels;
  // Starts as true, so the expectation below fails if the script never runs.
  bool yEnabled = true;
  size_t left = WithAnswers({{"アプリケーションに送信",
                              [&](HWND d) {
                                for (int id : {IDC_SEND_LABEL_C, IDC_SEND_LABEL_M, IDC_SEND_LABEL_Y, IDC_SEND_LABEL_K})
                                  labels.push_back(dialog_driver::Text(GetDlgItem(d, id)));
                                yEnabled = IsWindowEnabled(GetDlgItem(d, IDC_SEND_CHECK_Y));
                                CheckDlgButton(d, IDC_SEND_CHECK_M, BST_UNCHECKED);
                                dialog_driver::Press(d, IDOK);
                              }},
                             {QUORVEL_NAME, PressOk()}},
                            [&] { EXPECT_EQ(1, SendDialog(NULL, &s_, paths)); });
  EXPECT_EQ(0u, left);
  EXPECT_EQ((std::vector<std::string>{"p._C.tif", "p._M.tif", "", "p._K.tif"}), labels);
  EXPECT_FALSE(yEnabled);
  EXPECT_EQ(std::string(QUORVEL_NAME ": 送信を完了しました。"), gAnswered.back());
  EXPECT_EQ((std::vector<std::string>{"p._C.tif", "p._K.tif"}), FolderNames(dir_ / "send"));
  EXPECT_EQ("plate0", ReadBytes(dir_ / "send\\p._C.tif"));
  // A plate that went missing: the others are sent, the failure reported.
  DeleteFileA(paths[0]);
  // The dialog still returns 1: the result tells that OK was pressed, not that each file was
  // copied.
  left = WithAnswers({{"アプリケーションに送信", PressOk()}, {QUORVEL_NAME, PressOk()}},
                     [&] { EXPECT_EQ(1, SendDialog(NULL, &s_, paths)); });
  EXPECT_EQ(std::string(QUORVEL_NAME ": 一部または全部のファイルの送信に失敗しました。"), gAnswered.back());
  // Cancel sends nothing.
  left = WithAnswers({{"アプリケーションに送信", [](HWND d) { dialog_driver::Press(d, IDCANCEL); }}},
                     [&] { EXPECT_EQ(0, SendDialog(NULL, &s_, paths)); });
  EXPECT_EQ(0u, left);
}

// The check box is cleared first with Cancel and then with OK. The setting stays 1 after the first
// run, so the dialog may write to the settings only when it is confirmed.
TEST_F(QuorvelDialogs, EnvironmentDialogStoresOnOkOnly) {
  WithAnswers({{"環境設定",
                [](HWND d) {
                  SetDlgItemTextA(d, IDC_ENV_SEND, "C:\\elsewhere");
                  CheckDlgButton(d, IDC_ENV_SEND_END, BST_UNCHECKED);
                  dialog_driver::Press(d, IDCANCEL);
                }}},
              [&] { EnvironmentDialog(NULL, &s_); });
  EXPECT_EQ(1, s_.sendEnd);
  WithAnswers({{"環境設定",
                [](HWND d) {
                  SetDlgItemTextA(d, IDC_ENV_SEND, "C:\\elsewhere");
                  SetDlgItemTextA(d, IDC_ENV_SCREEN, "C:\\plates");
                  CheckDlgButton(d, IDC_ENV_SEND_END, BST_UNCHECKED);
                  CheckDlgButton(d, IDC_ENV_DELETE, BST_UNCHECKED);
                  dialog_driver::Press(d, IDOK);
                }}},
              [&] { EnvironmentDialog(NULL, &s_); });
  EXPECT_STREQ("C:\\elsewhere", s_.sendFolder);
  EXPECT_STREQ("C:\\plates", s_.separationFolder);
  EXPECT_EQ(0, s_.sendEnd);
  EXPECT_EQ(0, s_.deleteFiles);
}

TEST_F(QuorvelDialogs, EnglishTextsComeFromTheLanguageTable) {
  // The table is read from the running program, so the test program itself has to carry the
  // TEXT_ENGLISH resource.
  gQuorvelLang = LangLoadModuleTableFor(GetModuleHandleA(NULL), "english", "TEXT_ENGLISH");
  ASSERT_NE(nullptr, gQuorvelLang);
  // The Japanese text is the key of the lookup. A "%s" passes through unchanged and is filled in
  // by the caller after the translation.
  EXPECT_STREQ("The files were sent.", Tr("送信を完了しました。"));
  EXPECT_STREQ("Cannot read the input file.\n%s", Tr("入力ファイルを読み込めません。\n%s"));
  std::string labels;
  // The captions are English here as well: had they not been translated, no answer would match and
  // the first dialog would stay open.
  const size_t left = WithAnswers({{"Separation",
                                    [&](HWND d) {
                                      labels = dialog_driver::Text(GetDlgItem(d, IDC_SCRN_ALIAS));
                                      dialog_driver::Press(d, IDCANCEL);
                                    }},
                                   {"Environment", [](HWND d) { dialog_driver::Press(d, IDCANCEL); }}},
                                  [&] {
                                    ScreenDialog(NULL, &s_);
                                    EnvironmentDialog(NULL, &s_);
                                  });
  EXPECT_EQ(0u, left);
  EXPECT_EQ("Antialias", labels);
  // The global still points at the released table after this line, so nothing may be translated
  // until TearDown clears it.
  jRegsLangRelease(gQuorvelLang);
}

// The main window from its command line.
class QuorvelMain : public ::testing::Test {
 protected:
  // The window may be gone already, as in the test where sending closes it.
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
  }
  // Has to come before the other helpers, which use window_ and w_. The image may not be ready on
  // return, so tests that need it wait until its status is 1.
  HWND Start(const std::string &argument) {
    window_ = QuorvelWindowCreate(GetModuleHandleA(NULL), argument.c_str(), false);
    w_ = QuorvelWindowOf(window_);
    return window_;
  }
  void Command(int id) { SendMessageA(window_, WM_COMMAND, id, 0); }
  COLORREF At(int x, int y) { return TilePixel(w_->image, x, y); }
  std::string Caption() { return dialog_driver::Text(window_); }
  // The View menu's checked plate views: CMYK for the composite, else the
  // plate's letter.
  std::string CheckedViews() {
    // The menu ids of the five views follow one another from IDM_PLATES_ALL, and the names must
    // keep that order.
    const char *names[5] = {"CMYK", "C", "M", "Y", "K"};
    std::string checked;
    for (int i = 0; i < 5; ++i)
      if (GetMenuState(GetMenu(window_), (UINT)(IDM_PLATES_ALL + i), MF_BYCOMMAND) & MF_CHECKED)
        checked += std::string(checked.empty() ? "" : ", ") + names[i];
    return checked;
  }
  HWND window_ = NULL;
  QuorvelWindow *w_ = NULL;
};

TEST_F(QuorvelMain, AnUnreadableArgumentShowsTheErrorAndAnEmptyView) {
  const std::string missing = "C:\\no such folder\\missing.tif";
  const size_t left = WithAnswers({{QUORVEL_NAME, PressOk()}}, [&] {
    ASSERT_NE((HWND)NULL, Start(missing));
    // The error box can come up after Start has returned, so the wait keeps the answering timer
    // running until the box has been handled.
    WaitFor([&] { return !gAnswered.empty(); });
  });
  EXPECT_EQ(0u, left);
  EXPECT_EQ(std::string(QUORVEL_NAME ": 入力ファイルを読み込めません。\n") + missing, gAnswered[0]);
  EXPECT_EQ(0, w_->image.count);
  EXPECT_EQ(QUORVEL_NAME, Caption());
}

TEST_F(QuorvelMain, SeparatesTheGreyArgumentIntoAKPlateShownAsBlackThenSends) {
  TempDir dir;
  const std::string source = dir / "grey.tif";
  // Grey 128 of 255 is about half ink, which the dot count further down relies on.
  ASSERT_TRUE(WriteTiff(source, FlatImage(30, 20, IMGCS_GRAY, {128})));
  ASSERT_NE((HWND)NULL, Start(source));
  ASSERT_TRUE(WaitFor([&] { return w_->image.status == 1; }));
  EXPECT_EQ(std::string(QUORVEL_NAME " - [") + source + "]", Caption());
  EXPECT_EQ(1, w_->image.count);
  // Plate views are ignored while a single image is shown.
  Command(IDM_PLATE_K);
  EXPECT_EQ(1, w_->image.count);
  EXPECT_EQ("", CheckedViews());

  // The folders are set straight in the window's own settings. Only the send folder is created
  // here; the plates folder is left to the separation.
  strcpy(w_->settings.separationFolder, (dir / "plates").c_str());
  strcpy(w_->settings.sendFolder, (dir / "send").c_str());
  CreateDirectoryA(w_->settings.sendFolder, NULL);
  size_t left = WithAnswers({{"分版",
                              [](HWND d) {
                                SetDlgItemTextA(d, IDC_SCRN_DPI, "360");
                                SetDlgItemTextA(d, IDC_SCRN_LINES, "45");
                                dialog_driver::Press(d, IDOK);
                              }}},
                            [&] { Command(IDM_SEPARATE); });
  EXPECT_EQ(0u, left);
  ASSERT_EQ(4, w_->image.count);
  EXPECT_EQ("CMYK", CheckedViews());
  // All four slots count, but a grey source fills only the K plate, at index 3; the C slot has an
  // empty path.
  EXPECT_STREQ("", w_->image.paths[0]);
  EXPECT_EQ(PlatePath((dir / "plates").c_str(), source.c_str(), 3), w_->image.paths[3]);
  // The 30 source pixels become 150 across, a factor of 5, and the 20 rows become 100 by the same
  // factor.
  EXPECT_EQ(150, w_->image.width);
  // Grey dots on white, never cyan: every pixel has equal channels.
  int dots = 0;
  for (int y = 0; y < w_->image.height; ++y)
    for (int x = 0; x < w_->image.width; ++x) {
      const COLORREF c = At(x, y);
      ASSERT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << x << "," << y;
      dots += c != RGB(255, 255, 255);
    }
  // Half ink on 150 * 100 pixels would be about 7500 dots. The bound of 3750 leaves room for the
  // screening and still fails on an almost blank plate.
  EXPECT_GT(dots, 150 * 100 / 4);
  // The separation is ignored while the plates are shown.
  left = WithAnswers({{"分版", PressOk()}}, [&] { Command(IDM_SEPARATE); });
  EXPECT_EQ(1u, left);
  // The K plate alone, then the composite again.
  Command(IDM_PLATE_K);
  ASSERT_EQ(1, w_->image.status);
  EXPECT_EQ("K", CheckedViews());
  // With K as the only plate, its own view must hold exactly as many marked pixels as the
  // composite.
  EXPECT_EQ(dots, [&] {
    int n = 0;
    for (int y = 0; y < w_->image.height; ++y)
      for (int x = 0; x < w_->image.width; ++x) n += At(x, y) != RGB(255, 255, 255);
    return n;
  }());
  Command(IDM_PLATES_ALL);
  ASSERT_EQ(1, w_->image.status);
  EXPECT_EQ("CMYK", CheckedViews());
  // Sending closes the window when SEND_END is 1.
  left = WithAnswers({{"アプリケーションに送信", PressOk()}, {QUORVEL_NAME, PressOk()}}, [&] {
    // The window may close only after the command has returned, so the wait goes on inside the
    // answered body. From here on w_ must not be used.
    Command(IDM_SEND);
    WaitFor([&] { return !IsWindow(window_); });
  });
  EXPECT_EQ(0u, left);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ((std::vector<std::string>{"grey._K.tif"}), FolderNames(dir / "send"));
  // The plates the run wrote went at exit; the settings kept the window.
  EXPECT_FALSE(Exists(PlatePath((dir / "plates").c_str(), source.c_str(), 3)));
}

// Shown below full size, a fine pattern keeps its mean tone: no bars where
// picked pixels beat against the pattern.
TEST_F(QuorvelMain, AReducedViewAveragesThePixels) {
  TempDir dir;
  const std::string source = dir / "lines.tif";
  // Grey columns of ink 255 and 0 by turns.
  TestImage lines = FlatImage(1500, 1000, IMGCS_GRAY, {0});
  for (int y = 0; y < lines.height; ++y)
    for (int x = 0; x < lines.width; x += 2) lines.pixels[(size_t)y * lines.width + x] = 255;
  ASSERT_TRUE(WriteTiff(source, lines));
  ASSERT_NE((HWND)NULL, Start(source));
  ASSERT_TRUE(WaitFor([&] { return w_->image.status == 1; }));
  for (float zoom : {0.0f, 0.37f, 0.5f}) {
    if (zoom > 0) w_->image.zoom = zoom;   // 0: the fitted view
    SCOPED_TRACE(w_->image.zoom);
    // Averaging matters only below full size, so this makes sure that the fitted view of the 1500
    // pixel wide image is really reduced.
    ASSERT_LT(w_->image.zoom, 1.0f);
    RECT v = w_->viewRect;
    // Turns the view rectangle from main window into view coordinates. A RECT is handed over as
    // its two corner points, hence the count of 2.
    MapWindowPoints(window_, w_->view, (POINT *)&v, 2);
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    BITMAPINFO info = {};
    // The negative height makes the bitmap run from the top down, and 32 bits a pixel need no
    // padding, so pixel x, y lies at y * v.right + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), v.right, -v.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = NULL;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    ASSERT_TRUE(dib);
    HGDIOBJ old = SelectObject(dc, dib);
    // Painting into a memory bitmap makes the result independent of whether the window is visible
    // or covered.
    QuorvelPaintView(w_, dc);
    // GDI may hold drawing calls back in a batch; they have to be finished before the bits are
    // read directly.
    GdiFlush();
    // The middle of the view lies inside the image: grey throughout, never
    // a picked black or white column (a screen pixel covers two or three
    // columns: a third to two thirds ink), half ink on the whole.
    const uint32_t *px = (const uint32_t *)bits;
    int off = 0, sum = 0, n = 0;
    for (int y = (v.top + v.bottom) / 2 - 20; y < (v.top + v.bottom) / 2 + 20; ++y)
      for (int x = (v.left + v.right) / 2 - 20; x < (v.left + v.right) / 2 + 20; ++x, ++n) {
        // The low byte is the blue channel, which stands for the grey value because all channels
        // of a grey pixel are equal.
        const int grey = (int)(px[(size_t)y * v.right + x] & 0xFF);
        // At zoom 0.37 a screen pixel covers about 2.7 columns, so its mean lies between a third
        // and two thirds of 255, 85 to 170. The band from 80 to 176 adds a little for rounding.
        off += grey < 80 || grey > 176;
        sum += grey;
      }
    EXPECT_EQ(0, off);
    EXPECT_NEAR(128, sum / n, 16);
    // The old bitmap goes back first, because a bitmap cannot be deleted properly while it is
    // selected into a device context.
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
  }
}

TEST_F(QuorvelMain, ZoomAndClickZoom) {
  TempDir dir;
  const std::string source = dir / "rgb.tif";
  ASSERT_TRUE(WriteTiff(source, FlatImage(400, 300, IMGCS_RGB, {10, 200, 30})));
  ASSERT_NE((HWND)NULL, Start(source));
  ASSERT_TRUE(WaitFor([&] { return w_->image.status == 1; }));
  // One step from 14 would give 21, so this shows that the menu command keeps the upper limit of
  // 20.
  w_->image.zoom = 14;
  Command(IDM_ZOOM_IN);
  EXPECT_FLOAT_EQ(20, w_->image.zoom);
  w_->image.zoom = 1;
  // The centre is put on the middle of the 400x300 image, so a click at the middle of the view has
  // to leave it where it is.
  w_->image.centreX = 200, w_->image.centreY = 150;
  // A click without dragging at the view's middle doubles the zoom there.
  RECT v = w_->viewRect;
  MapWindowPoints(window_, w_->view, (POINT *)&v, 2);
  const LPARAM middle = MAKELPARAM((v.left + v.right) / 2, (v.top + v.bottom) / 2);
  // Button down and up arrive at the same point, which makes this a click and not a drag. The
  // position is in the coordinates of the view window, hence the mapping above.
  SendMessageA(w_->view, WM_LBUTTONDOWN, MK_LBUTTON, middle);
  SendMessageA(w_->view, WM_LBUTTONUP, 0, middle);
  EXPECT_FLOAT_EQ(2, w_->image.zoom);
  EXPECT_FLOAT_EQ(200, w_->image.centreX);
  // Fitting has to give the centre of the whole image: 400 / 2 = 200 and 300 / 2 = 150.
  Command(IDM_FIT);
  EXPECT_FLOAT_EQ(200, w_->image.centreX);
  EXPECT_FLOAT_EQ(150, w_->image.centreY);
}

}  // namespace
