// The device-link dialog on Debian's real profiles: what it shows for a
// fresh record, the attenuation and paper-colour controls, a link written
// as the library's own writer writes it, and the build and write failures
// that keep it open.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "colour_dialogs_rc.h"
#include "dialog_test_util.h"
#include "test_util.h"

namespace {

using namespace tintra_test;

// ICC files compared without their creation date (header bytes 24..35).
std::string WithoutDate(std::string bytes) {
  // Bytes 24 to 35 are replaced by 12 zeros, which keeps the length and every other offset.
  // Shorter strings come back unchanged; without the test, replace() would throw for a string
  // shorter than 24 bytes.
  if (bytes.size() >= 36) bytes.replace(24, 12, 12, '\0');
  return bytes;
}

// Each test starts from a freshly initialised record and two different CMYK profiles. The dialog
// works on record_, so after Run() a test can check what OK stored there or that Cancel left it
// alone.
class LinkDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    jCmsInitCms(&record_);
    target_ = RealProfile("default_cmyk.icc");
    printer_ = RealProfile("ps_cmyk.icc");
    REQUIRE_REAL_PROFILE(target_);
    REQUIRE_REAL_PROFILE(printer_);
  }
  // The script works on the open dialog while jCmsDeviceLinkDlg is still running, and the dialog's
  // result comes back: 1 after a link was created, 0 after Cancel. A script has to close the
  // dialog, or the call does not return. It must also copy what it reads into the test's
  // variables, because the controls are gone afterwards.
  int Run(std::function<void(HWND)> script) {
    return dialog_driver::Run(std::move(script), [&] { return jCmsDeviceLinkDlg(NULL, &record_); });
  }
  void FillPaths(HWND d, const std::string &output) {
    Type(d, IDC_LINK_TARGET, target_.c_str());
    Type(d, IDC_LINK_PRINTER, printer_.c_str());
    Type(d, IDC_LINK_OUTPUT, output.c_str());
  }
  TempDir dir_;
  LinkBuildParams record_;
  std::string target_, printer_;
};

TEST_F(LinkDialog, FreshRecordShowsItsDefaults) {
  std::string paths, attenuation;
  // enabled starts as true, so the check for false below cannot pass unless the script has run.
  bool checks[9] = {}, enabled = true;
  int result = Run([&](HWND d) {
    // The five texts are joined, so one comparison with an empty string covers them all.
    for (int id : {IDC_LINK_CORRECTION, IDC_LINK_TARGET, IDC_LINK_PRINTER, IDC_LINK_KCORR, IDC_LINK_OUTPUT})
      paths += ItemText(d, id);
    // Three groups of three: intent, separation and paper mode. In a fresh record the first button
    // of each group is set.
    const int radios[9] = {IDC_LINK_INTENT0, IDC_LINK_INTENT1, IDC_LINK_INTENT2, IDC_LINK_SEP0,  IDC_LINK_SEP1,
                           IDC_LINK_SEP2,    IDC_LINK_PAPER0,  IDC_LINK_PAPER1,  IDC_LINK_PAPER2};
    for (int i = 0; i < 9; ++i) checks[i] = Checked(d, radios[i]);
    attenuation = ItemText(d, IDC_LINK_ATT);
    enabled = IsWindowEnabled(GetDlgItem(d, IDC_LINK_ATT));
    // A click on the swatch outside paper mode 2 opens nothing.
    SIZE swatch = ClientSize(d, IDC_LINK_SWATCH);
    Mouse(d, WM_LBUTTONDOWN, IDC_LINK_SWATCH, swatch.cx / 2, swatch.cy / 2);
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(paths, "");
  const bool expected[9] = {true, false, false, true, false, false, true, false, false};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(checks[i], expected[i]) << i;
  // The field shows a percentage of 255: the default attenuation of 200 gives 200 * 100 / 255 =
  // 78.
  EXPECT_EQ(attenuation, "78");
  EXPECT_FALSE(enabled);
  // Without a record the call returns 0, the same value as Cancel.
  EXPECT_EQ(jCmsDeviceLinkDlg(NULL, NULL), 0);
}

TEST_F(LinkDialog, PaperColourAndAttenuationControls) {
  std::string attenuation;
  bool enabledAfterChoice = false, disabledAgain = false;
  int result = Run([&](HWND d) {
    Click(d, IDC_LINK_PAPER2);
    // The attenuation can be edited only in paper mode 2; choosing another mode locks the field
    // again.
    enabledAfterChoice = IsWindowEnabled(GetDlgItem(d, IDC_LINK_ATT));
    Click(d, IDC_LINK_PAPER1);
    disabledAgain = !IsWindowEnabled(GetDlgItem(d, IDC_LINK_ATT));
    // The field is disabled at this point, but text set by the program still goes through the
    // limit, and 500 becomes 400.
    Type(d, IDC_LINK_ATT, "500");
    attenuation = ItemText(d, IDC_LINK_ATT);
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(enabledAfterChoice);
  EXPECT_TRUE(disabledAgain);
  EXPECT_EQ(attenuation, "400");
  EXPECT_EQ(record_.attenuation, 200) << "Cancel leaves the record";
}

TEST_F(LinkDialog, CreateWritesTheLinkAsTheLibraryDoesAndKeepsTheValues) {
  std::string output = dir_ / "link.icc";
  Answered box{};
  RECT closedAt = {};
  int result = Run([&](HWND d) {
    FillPaths(d, output);
    Click(d, IDC_LINK_SEP1);
    SetWindowPos(d, NULL, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The position is read back before OK, since the window no longer exists after a successful
    // build.
    GetWindowRect(d, &closedAt);
    // OK builds and writes the link and then shows a message box, which is answered here. After
    // success the dialog closes by itself, so no Cancel follows.
    box = PressAndAnswer(d, IDOK, Answer::Button(IDOK));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(box.caption, "ﾃﾞﾊﾞｲｽﾘﾝｸ");
  EXPECT_EQ(box.text, "ﾌﾟﾛﾌｧｲﾙを作成しました。");
  // OK has copied the controls into the caller's record. The reference link below is built from
  // that record, so these values must be right first.
  EXPECT_EQ(record_.separationMode, 1);
  EXPECT_EQ(std::string(record_.targetPath), target_);

  // The file is what the library's build and writer make of the record.
  CmykProfile *expected = jPFCmykCombineProfile(&record_);
  ASSERT_NE(expected, nullptr);
  std::string reference = dir_ / "reference.icc";
  ASSERT_EQ(jPFCmykSaveProfile(expected, reference.c_str()), 1);
  jPFCmykReleaseProfile(expected);
  // The two files are created at different moments, so their dates are blanked before comparing.
  EXPECT_EQ(WithoutDate(ReadBytes(output)), WithoutDate(ReadBytes(reference)));

  // The next opening shows the values and opens where the last one closed.
  RECT openedAt = {};
  bool separation = false;
  // The same record is passed again, which is where the separation mode comes from. The window
  // position is not set by this test a second time; the library has to remember it.
  result = Run([&](HWND d) {
    separation = Checked(d, IDC_LINK_SEP1);
    GetWindowRect(d, &openedAt);
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(separation);
  EXPECT_EQ(openedAt.left, closedAt.left);
  EXPECT_EQ(openedAt.top, closedAt.top);
}

TEST_F(LinkDialog, FailuresAreShownAndKeepTheDialogOpen) {
  std::string readOnly = dir_ / "locked.icc";
  ASSERT_TRUE(WriteBytes(readOnly, "old link"));
  // A read-only target makes the write fail while the build succeeds.
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char *name;
    std::string target, output, text;
  } cases[] = {
      {"unwritable output", target_, readOnly,
       "ﾌﾟﾛﾌｧｲﾙ書き込みに失敗しました。\n作成ﾌﾟﾛﾌｧｲﾙﾊﾟｽを確かめてください。"},
      {"output in a missing folder", target_, dir_ / "missing\\link.icc",
       "ﾌﾟﾛﾌｧｲﾙ書き込みに失敗しました。\n作成ﾌﾟﾛﾌｧｲﾙﾊﾟｽを確かめてください。"},
      {"target that is no profile", dir_ / "none.icc", dir_ / "new.icc",
       "ﾌﾟﾛﾌｧｲﾙ作成に失敗しました。\nﾊﾟﾗﾒｰﾀを確かめてください。"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh record for each case makes the empty target path below prove that the failed attempt
    // stored nothing.
    jCmsInitCms(&record_);
    Answered box{};
    bool stillOpen = false;
    int result = Run([&](HWND d) {
      Type(d, IDC_LINK_TARGET, c.target.c_str());
      Type(d, IDC_LINK_PRINTER, printer_.c_str());
      Type(d, IDC_LINK_OUTPUT, c.output.c_str());
      box = PressAndAnswer(d, IDOK, Answer::Button(IDOK));
      // The dialog must be visible and be the one the driver finds, so the message box has to be
      // gone by now.
      stillOpen = IsWindowVisible(d) && dialog_driver::FindDialog() == d;
      Press(d, IDCANCEL);
    });
    EXPECT_TRUE(box.came);
    EXPECT_EQ(box.caption, "ﾃﾞﾊﾞｲｽﾘﾝｸ");
    EXPECT_EQ(box.text, c.text);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(record_.targetPath, "") << "Cancel leaves the caller's record";
  }
  // The failed write must leave the existing file's content as it was.
  EXPECT_EQ(ReadBytes(readOnly), "old link");
  // The third case fails in the build, before there is anything to write.
  EXPECT_FALSE(Exists(dir_ / "new.icc"));
  // Windows refuses to delete a read-only file, so the attribute is cleared before the temporary
  // folder goes away.
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(LinkDialog, CreateWithPaperColourWritesTheLibrarysLink) {
  std::string output = dir_ / "paper.icc";
  Answered box{};
  int result = Run([&](HWND d) {
    FillPaths(d, output);
    // Paper mode 2 comes first because it enables the attenuation field.
    Click(d, IDC_LINK_PAPER2);
    Type(d, IDC_LINK_ATT, "400");
    box = PressAndAnswer(d, IDOK, Answer::Button(IDOK));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(box.text, "ﾌﾟﾛﾌｧｲﾙを作成しました。");
  EXPECT_EQ(record_.paperMode, 2);
  // 400 is the highest percentage the field accepts and is stored as 400 * 255 / 100 = 1020.
  EXPECT_EQ(record_.attenuation, 400 * 255 / 100);
  CmykProfile *expected = jPFCmykCombineProfile(&record_);
  ASSERT_NE(expected, nullptr);
  std::string reference = dir_ / "reference.icc";
  ASSERT_EQ(jPFCmykSaveProfile(expected, reference.c_str()), 1);
  jPFCmykReleaseProfile(expected);
  EXPECT_EQ(WithoutDate(ReadBytes(output)), WithoutDate(ReadBytes(reference)));
}

}  // namespace

// A host that runs the template itself with the exported procedure.
TEST_F(LinkDialog, HostRunsTheTemplateWithTheExportedProcedure) {
  // The dialog template is a resource of the DLL, so its module handle has to be the instance
  // passed to DialogBoxParamA.
  HINSTANCE tintra = GetModuleHandleA("Tintra.dll");
  ASSERT_TRUE(tintra);
  std::string attenuation;
  int result = dialog_driver::Run(
      [&](HWND d) {
        attenuation = ItemText(d, IDC_LINK_ATT);
        Press(d, IDCANCEL);
      },
      [&] { return (int)DialogBoxParamA(tintra, "CMSLINKDLG", NULL, jCmsDeviceLinkDlgProc, (LPARAM)&record_); });
  EXPECT_EQ(result, 0);
  // 78 again stands for the default of 200, which shows that the procedure took the record from
  // the LPARAM.
  EXPECT_EQ(attenuation, "78");
  // Without a record the dialog ends at once.
  EXPECT_EQ(DialogBoxParamA(tintra, "CMSLINKDLG", NULL, jCmsDeviceLinkDlgProc, 0), -1);
}
