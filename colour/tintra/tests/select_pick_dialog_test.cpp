// The profile list of a folder, the profile selection dialog on Debian's
// real profiles (a staged copy of the library whose Tintra.ini names the
// test's profile folder), and the colour pick dialog driven by typing,
// clicking and its display switch.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "colour_dialogs_rc.h"
#include "dialog_test_util.h"
#include "test_util.h"

namespace {

using namespace tintra_test;

// Takes the base names out of a list laid out as slots of 260 bytes, each a NUL-terminated path.
// Slot 2 starts at byte 520, and "Z:\t\srgb.icc" gives "srgb.icc". A path without a backslash
// comes back whole, since npos + 1 wraps to 0, and a count of 0 gives an empty vector.
std::vector<std::string> Names(const char *slots, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string path = slots + (size_t)i * 260;
    names.push_back(path.substr(path.rfind('\\') + 1));
  }
  return names;
}

// A folder of real profiles: five RGB, two CMYK, one gray, one file that
// is no profile at all.
class ProfileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char *name : {"srgb.icc", "default_rgb.icc", "esrgb.icc", "a98.icc", "rommrgb.icc",
                             "default_cmyk.icc", "ps_cmyk.icc", "sgray.icc"}) {
      std::string from = RealProfile(name);
      // Skips the test when the system lacks this profile. The macro returns from this SetUp
      // alone, so a derived SetUp has to ask IsSkipped() before it goes on.
      REQUIRE_REAL_PROFILE(from);
      ASSERT_TRUE(WriteBytes(dir_ / name, ReadBytes(from)));
    }
    // With this file the folder holds nine *.icc files, and the copy below is its only *.icm; the
    // counts expected by the tests rest on these numbers.
    ASSERT_TRUE(WriteBytes(dir_ / "broken.icc", "not a profile"));
    ASSERT_TRUE(WriteBytes(dir_ / "cmyk_copy.icm", ReadBytes(RealProfile("ps_cmyk.icc"))));
  }
  TempDir dir_;
};

// Runs one folder through several patterns, colour spaces and limits. The file that is no profile
// is listed under either space, so RGB gives 5 + 1 = 6 and CMYK 2 + 1 = 3, while a NULL space
// takes all nine *.icc files. With a limit of 3 any three of the six will do, because the test
// does not rely on the order of the listing.
TEST_F(ProfileFolder, ListsTheProfilesOfOneSpace) {
  // `count` is the number of slots offered to the call and `stored` the number it should report.
  // An empty `among` leaves the names unchecked.
  struct Case {
    const char *pattern, *space;
    int count, stored;
    std::vector<std::string> among;  // every name listed is one of these
  } cases[] = {
      {"*.icc", "RGB ", 500, 6, {"srgb.icc", "default_rgb.icc", "esrgb.icc", "a98.icc", "rommrgb.icc", "broken.icc"}},
      {"*.icc", "RGB ", 3, 3, {"srgb.icc", "default_rgb.icc", "esrgb.icc", "a98.icc", "rommrgb.icc", "broken.icc"}},
      {"*.icc", "CMYK", 500, 3, {"default_cmyk.icc", "ps_cmyk.icc", "broken.icc"}},
      {"*.icm", "CMYK", 500, 1, {"cmyk_copy.icm"}},
      {"*.icc", NULL, 500, 9, {}},
      {"*.icc", "RGB ", 0, 0, {}},
      {"*.none", "RGB ", 500, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + (c.space ? c.space : "any") + " " + std::to_string(c.count));
    std::vector<char> slots(500 * 260, '\0');
    // The buffer goes both ways: it carries the search pattern in and the list of paths out, from
    // slot 0 on. Each case therefore starts with a fresh buffer and writes its pattern again.
    strcpy(slots.data(), (dir_ / c.pattern).c_str());
    int n = jColorLoadIccFileList(slots.data(), c.count, c.space);
    EXPECT_EQ(n, c.stored);
    for (const std::string &name : Names(slots.data(), n)) {
      if (!c.among.empty()) {
        EXPECT_NE(std::find(c.among.begin(), c.among.end(), name), c.among.end()) << name;
      }
    }
    if (n > 0) {
      // The slots hold full paths, so the first one must begin with the folder and a backslash;
      // Names() would hide a lost folder.
      EXPECT_EQ(std::string(slots.data()).substr(0, dir_.path().size() + 1), dir_.path() + "\\");
    }
  }
  EXPECT_EQ(jColorLoadIccFileList(NULL, 5, NULL), 0);
}

// The selection dialog of a staged library whose profile folder is the
// test's folder.
class SelectDialog : public ProfileFolder {
 protected:
  void SetUp() override {
    ProfileFolder::SetUp();
    // A skip or a fatal failure in the base only ends the base's SetUp, so without this line the
    // staging would go on with an incomplete folder.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(CreateDirectoryA((staged_ / "ini").c_str(), NULL));
    // The ini file is written before the library is loaded, so that it is in place whenever the
    // library reads it.
    ASSERT_TRUE(staged_.Write("ini\\Tintra.ini", "<INI>\r\n    PF_FOLDER = " + dir_.path() + "\r\n</INI>\r\n"));
    HMODULE tintra = staged_.Load("Tintra.dll");
    ASSERT_NE(tintra, nullptr);
    select_ = staged_.Get<int(HWND, ProfileSelection *)>(tintra, "jColorProfileSelectDlg");
    ASSERT_NE(select_, nullptr);
  }
  // Opens the dialog on `record` and lets the script act on its window while the call is still
  // running. The scripts keep what they see in captured locals, which the tests compare after the
  // dialog has closed.
  int Run(ProfileSelection *record, std::function<void(HWND)> script) {
    return dialog_driver::Run(std::move(script), [&] { return select_(NULL, record); });
  }
  // Gives the text of the selected combo entry. With nothing selected the index is CB_ERR, no
  // entry is copied and the result is the empty string set up beforehand.
  static std::string Shown(HWND d, int id) {
    HWND combo = GetDlgItem(d, id);
    int index = (int)SendMessageA(combo, CB_GETCURSEL, 0, 0);
    char text[300] = "";
    SendMessageA(combo, CB_GETLBTEXT, (WPARAM)index, (LPARAM)text);
    return text;
  }
  // Selects an entry by its whole text, searching from the top (-1) and without regard to case.
  // CB_SETCURSEL sends no notification of its own, so CBN_SELCHANGE is sent by hand; without it
  // the dialog would not hear of the choice. A name that is not in the list clears the selection.
  static void Choose(HWND d, int id, const char *name) {
    HWND combo = GetDlgItem(d, id);
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name), 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo);
  }
  StagedFolder staged_{"Tintra.dll"};
  int (*select_)(HWND, ProfileSelection *) = nullptr;
};

TEST_F(SelectDialog, ShowsTheRecordAndHandsBackTheChoice) {
  ProfileSelection record = {};
  strcpy(record.rgbPath, (dir_ / "SRGB.ICC").c_str());  // case does not matter
  strcpy(record.cmykPath, (dir_ / "gone.icc").c_str());
  // Rendering intents run from 0 to 3, so 7 tests what the dialog shows for a number outside the
  // list.
  record.intent = 7;
  std::string rgb, cmyk, intent, caption;
  int rgbCount = 0, cmykCount = 0;
  int result = Run(&record, [&](HWND d) {
    caption = Text(d);
    // Everything shown is read before Choose() changes it, so these are the values the dialog made
    // from the record.
    rgb = Shown(d, IDC_PFS_RGB), cmyk = Shown(d, IDC_PFS_CMYK), intent = Shown(d, IDC_PFS_INTENT);
    rgbCount = (int)SendDlgItemMessageA(d, IDC_PFS_RGB, CB_GETCOUNT, 0, 0);
    cmykCount = (int)SendDlgItemMessageA(d, IDC_PFS_CMYK, CB_GETCOUNT, 0, 0);
    Choose(d, IDC_PFS_CMYK, "default_cmyk.icc");
    Choose(d, IDC_PFS_INTENT, "彩度");
    Press(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(caption, "ﾌﾟﾛﾌｧｲﾙ設定");
  EXPECT_EQ(rgb, "srgb.icc");
  EXPECT_EQ(cmyk, "未設定") << "a path that is not listed shows as none";
  EXPECT_EQ(intent, "知覚的") << "an intent above 3 shows as perceptual";
  // The extra 1 is the entry for no profile; the 6 are the five RGB profiles and the file that is
  // no profile.
  EXPECT_EQ(rgbCount, 1 + 6);
  EXPECT_EQ(cmykCount, 1 + 3 + 1) << "*.icc then *.icm";
  // The list shows the name as "srgb.icc", yet the record keeps its upper-case spelling: a path is
  // not rebuilt from the list when its choice was left alone.
  EXPECT_STREQ(record.rgbPath, (dir_ / "SRGB.ICC").c_str()) << "an unchanged choice stays as given";
  EXPECT_STREQ(record.cmykPath, (dir_ / "default_cmyk.icc").c_str());
  // The chosen entry is saturation, which ICC numbers 2.
  EXPECT_EQ(record.intent, 2);
}

// Chooses no CMYK profile twice and leaves once by OK and once by Cancel. OK empties the path and
// turns the intent 7 into 0, the perceptual entry shown for it; Cancel returns 0 and leaves both
// the path and the 7 as they were.
TEST_F(SelectDialog, NoneGivesAnEmptyPathAndCancelKeepsTheRecord) {
  struct Case {
    const char *name;
    int button, result;
    const char *cmyk;
    int intent;
  } cases[] = {
      {"none chosen, OK", IDOK, 1, "", 0},
      {"none chosen, Cancel", IDCANCEL, 0, "ps_cmyk.icc", 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ProfileSelection record = {};
    strcpy(record.cmykPath, (dir_ / "ps_cmyk.icc").c_str());
    record.intent = 7;
    std::string before;
    int result = Run(&record, [&](HWND d) {
      before = Shown(d, IDC_PFS_CMYK);
      Choose(d, IDC_PFS_CMYK, "未設定");
      Press(d, c.button);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(before, "ps_cmyk.icc");
    EXPECT_EQ(std::string(record.cmykPath), c.cmyk[0] ? dir_ / c.cmyk : "");
    EXPECT_EQ(record.intent, c.intent);
  }
  // Called without a script: a NULL record has to return 0 at once, since nothing here would close
  // a dialog.
  EXPECT_EQ(select_(NULL, NULL), 0);
}

// ---------------------------------------------------------------------
// Colour pick
// ---------------------------------------------------------------------

uint32_t Pick(uint32_t colour, std::function<void(HWND)> script) {
  // The colour is packed as 0xCCMMYYKK, one byte for each ink, both in the argument and in the
  // result.
  return dialog_driver::Run(std::move(script), [&] { return jColorPickDlg(NULL, colour); });
}

// Puts the display into percent (false) or 0..255 (true).
void Display256(HWND d, bool on) { Click(d, IDC_PICK_256, on); }

// Follows typed text to the value shown and the byte returned. In percent, 50 becomes 127.5,
// rounded to 128 or 0x80, and 150 is held at 100, which is 0xFF. In 0..255 only four characters
// count: "0123456" is read as 0123 = 123 = 0x7B, while "12345" is read as 1234 and held at 255.
// Text that is no number counts as 0.
TEST(ColourPick, TypedValuesAreClampedInEitherDisplay) {
  struct Case {
    bool display256;
    int edit;
    const char *typed;
    const char *shown;
    uint32_t result;
  } cases[] = {
      {false, IDC_PICK_C, "150", "100", 0xFF000000u},
      {false, IDC_PICK_M, "50", "50", 0x00800000u},
      {false, IDC_PICK_K, "-3", "0", 0x00000000u},
      {true, IDC_PICK_C, "300", "255", 0xFF000000u},
      {true, IDC_PICK_Y, "17", "17", 0x00001100u},
      {true, IDC_PICK_K, "12345", "255", 0x000000FFu},  // four characters read: 1234
      {true, IDC_PICK_K, "0123456", "123", 0x0000007Bu},
      {true, IDC_PICK_M, "abc", "0", 0x00000000u},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.display256 ? " in 0..255" : " in percent"));
    std::string shown, kind, unit;
    uint32_t result = Pick(0, [&](HWND d) {
      // The switch is set in each case, because a dialog opens in the display the last one left
      // behind.
      Display256(d, c.display256);
      Type(d, c.edit, c.typed);
      // Read while the dialog is still open: the limited value has to appear in the edit itself,
      // not only in the result.
      shown = ItemText(d, c.edit);
      kind = ItemText(d, IDC_PICK_KIND), unit = ItemText(d, IDC_PICK_PCT_C);
      Press(d, IDOK);
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(kind, c.display256 ? "ﾋﾟｸｾﾙ値" : "網点 %");
    EXPECT_EQ(unit, c.display256 ? "" : "%");
  }
}

// The first dialog changes only the display and must return all four bytes untouched. The second
// must open in that display, showing cyan as 128 for 0x80, and must drop the typed 7 on Cancel.
TEST(ColourPick, DisplayKindLastsAndCancelReturnsTheColourGiven) {
  bool checked = false;
  std::string c;
  uint32_t result = Pick(0x80402010u, [&](HWND d) {
    Display256(d, true);
    Press(d, IDOK);
  });
  EXPECT_EQ(result, 0x80402010u);
  result = Pick(0x80402010u, [&](HWND d) {
    checked = Checked(d, IDC_PICK_256);
    c = ItemText(d, IDC_PICK_C);
    Type(d, IDC_PICK_C, "7");
    Press(d, IDCANCEL);
  });
  EXPECT_TRUE(checked) << "the next dialog opens in the same display";
  EXPECT_EQ(c, "128");
  EXPECT_EQ(result, 0x80402010u);
  Pick(0, [&](HWND d) {
    Display256(d, false);
    c = ItemText(d, IDC_PICK_C);
    Press(d, IDCANCEL);
  });
}

TEST(ColourPick, NoInkOpensUnchangedAndClicksChooseInk) {
  // OK without an edit has to give back exactly 0, so opening the dialog must not alter the
  // colour.
  uint32_t result = Pick(0, [&](HWND d) { Press(d, IDOK); });
  EXPECT_EQ(result, 0u);
  // The black strip: its right end is full black; the lightness strip's
  // top is no ink, its bottom full C, M and Y.
  struct Case {
    int control;
    bool right, bottom;
    // The mask picks the inks the strip governs: K for the black strip, C, M and Y for the
    // lightness strip. The other bytes are not compared.
    uint32_t mask, expected;
  } cases[] = {
      {IDC_PICK_BLACK, true, false, 0x000000FFu, 0x000000FFu},
      {IDC_PICK_BLACK, false, false, 0x000000FFu, 0x00000000u},
      {IDC_PICK_LIGHT, false, true, 0xFFFFFF00u, 0xFFFFFF00u},
      {IDC_PICK_LIGHT, false, false, 0xFFFFFF00u, 0x00000000u},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.control);
    std::string k;
    // Starting from 0x40 in every ink means that both ends of a strip have to change the value;
    // from 0 a click that did nothing would pass as no ink.
    result = Pick(0x40404040u, [&](HWND d) {
      SIZE size = ClientSize(d, c.control);
      Mouse(d, WM_LBUTTONDOWN, c.control, c.right ? size.cx - 2 : 0, c.bottom ? size.cy - 2 : 0);
      Press(d, IDOK);
    });
    EXPECT_EQ(result & c.mask, c.expected) << std::hex << result;
  }
  // A click on the hue plane's top row at its left end: pure red, no cyan
  // and full magenta; mid lightness keeps C, M, Y from the plane.
  result = Pick(0, [&](HWND d) {
    SIZE strip = ClientSize(d, IDC_PICK_LIGHT);
    // The lightness is set before the hue because the dialog opens on 0, at the no-ink end of the
    // strip, where a hue would not show in the inks.
    Mouse(d, WM_LBUTTONDOWN, IDC_PICK_LIGHT, 1, (strip.cy - 2) / 2);
    Mouse(d, WM_LBUTTONDOWN, IDC_PICK_HUE, 0, 0);
    Press(d, IDOK);
  });
  EXPECT_EQ(result >> 24, 0u) << std::hex << result;
  EXPECT_EQ((result >> 16) & 0xFF, 0xFFu) << std::hex << result;
}

}  // namespace
