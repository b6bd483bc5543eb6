// The option dialogs, driven from a timer inside their own message loop:
// resolution fields clamped, the page size of the file shown, OK saving the
// defaults file and Cancel leaving it alone, the limit dialog's fields.
#include "plugin_test_util.h"
#include "dialog_driver.h"
#include "gs_test_util.h"
#include "base.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

namespace {

using dialog_driver::Press;

using dialog_driver::Text;

// Drives the plug-in's option dialogs as a user would and checks the texts shown, the result
// returned and the keys that reach the settings file. The fixture loads a private copy of the DLL,
// whose settings file has the same path with the extension replaced by ".rgs". Each test passes
// dialog_driver::Run a script and a function that opens the modal dialog; the script must close
// the dialog, or the call does not come back. Dialogs opened from another dialog go through
// OnNestedDialog, which runs a second driver inside the first script.
std::string SettingsFile(HMODULE module) {
  char path[MAX_PATH];
  GetModuleFileNameA(module, path, sizeof(path));
  std::string s = path;
  return s.substr(0, s.size() - 4) + ".rgs";
}

class EpsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy of the plug-in, whose settings file lies beside it in the
    // test's folder: other tests running meanwhile keep the program's.
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\Pixorb_Eps.dll").c_str(), folder.File("Pixorb_Eps.dll").c_str(),
                          FALSE));
    eps.reset(new PluginLib(folder.File("Pixorb_Eps.dll").c_str()));
    ASSERT_TRUE(eps->module != NULL);
    setupDlg = reinterpret_cast<ImgSetupDlgFunc>(reinterpret_cast<void *>(GetProcAddress(eps->module, "jImgLD_SetupDlg")));
    ASSERT_TRUE(setupDlg != NULL);
    settings = SettingsFile(eps->module);
  }
  std::string Write(const char *name, const std::string &text) { return WriteTestFile(folder, name, text); }
  // Opens the file afresh on each call, so it sees what was really saved. A missing file, section
  // or key all give "(none)".
  std::string SavedKey(const char *key) {
    HREGS store = jRegsOpen(settings.c_str());
    char value[REGS_VALUE_BUFFER] = "";
    bool found = store && jRegsGetDirectoryIndex(store, "PIXORB_EPS") >= 0 &&
                 jRegsOpenDirectory(store, "\\PIXORB_EPS") && jRegsGetKey(store, key, value);
    if (store) jRegsClose(store);
    return found ? value : "(none)";
  }
  // Setting the text from code does not move the focus, so the message that makes the dialog check
  // and clamp the field is sent by hand.
  static void Type(HWND dialog, int id, const char *text) {
    SetDlgItemTextA(dialog, id, text);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), (LPARAM)GetDlgItem(dialog, id));
  }

  // Members are destroyed in reverse order, and Windows cannot delete a DLL that is still loaded.
  PrivateFolder folder;   // first: the plug-in's copy goes before it
  std::unique_ptr<PluginLib> eps;
  ImgSetupDlgFunc setupDlg = NULL;
  std::string settings;
};

TEST_F(EpsDialogTest, ResolutionFieldsAreClampedAndCancelSavesNothing) {
  std::string page = Write("page.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n");
  // Values outside 16 to 4000 move to the nearer bound, 300 lies inside and stays, and an empty
  // field ends at the lower bound.
  struct Case {
    const char *typed, *shown;
  } cases[] = {{"5000", "4000"}, {"8", "16"}, {"300", "300"}, {"", "16"}};
  std::vector<std::string> shownX, shownY;
  std::string size, pixels;
  int result = dialog_driver::Run(
      [&](HWND d) {
        // Read before anything is typed, so the pixel size belongs to the initial resolution.
        size = Text(GetDlgItem(d, 1000));
        pixels = Text(GetDlgItem(d, 1001));
        for (const Case &c : cases) {
          Type(d, 1005, c.typed);
          shownX.push_back(Text(GetDlgItem(d, 1005)));
          Type(d, 1007, c.typed);
          shownY.push_back(Text(GetDlgItem(d, 1007)));
        }
        Press(d, IDCANCEL);
      },
      [&] { return setupDlg(NULL, (LPARAM)page.c_str()); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(size, "25.40 mm  x  12.70 mm");
  // 72 points are one inch, so 72 pixels across mean that the dialog starts at 72 dpi.
  EXPECT_EQ(pixels, "72 px  x  36 px");
  for (size_t i = 0; i < shownX.size(); ++i) {
    SCOPED_TRACE(cases[i].typed);
    EXPECT_EQ(shownX[i], cases[i].shown);
    EXPECT_EQ(shownY[i], cases[i].shown);
  }
  // The folder is new for each test, so a settings file could only have come from this dialog.
  EXPECT_EQ(GetFileAttributesA(settings.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(EpsDialogTest, OkSavesTheDefaultsAndAFileWithoutBoxIsUnknown) {
  // With no BoundingBox comment in the file, both size texts must show the Japanese word for
  // "unknown".
  std::string page = Write("plain.ps", "%!PS\nshowpage\n");
  std::string size, pixels;
  int result = dialog_driver::Run(
      [&](HWND d) {
        size = Text(GetDlgItem(d, 1000));
        pixels = Text(GetDlgItem(d, 1001));
        // No focus message follows here, so OK itself has to pick up the text of both fields.
        SetDlgItemTextA(d, 1005, "300");
        SetDlgItemTextA(d, 1007, "150");
        CheckRadioButton(d, 1011, 1012, 1011);
        Press(d, IDOK);
      },
      [&] { return setupDlg(NULL, (LPARAM)page.c_str()); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(size, "不明");
  EXPECT_EQ(pixels, "不明");
  EXPECT_EQ(SavedKey("DPI_X"), "300");
  EXPECT_EQ(SavedKey("DPI_Y"), "150");
  EXPECT_EQ(SavedKey("COLORSPACE"), "1");
  // This script touched neither the device nor the limits: OK writes the whole set of options,
  // including the ones left at their initial values.
  EXPECT_EQ(SavedKey("DEVNAME"), "kbmp");
  EXPECT_EQ(SavedKey("LIMIT_PX"), "32000");
  // The DLL folder is an option that saving leaves out, so the key must not appear.
  EXPECT_EQ(SavedKey("FOLDER_GSDLL"), "(none)");
  // A NULL path only makes the sizes unknown.
  result = dialog_driver::Run([&](HWND d) { size = Text(GetDlgItem(d, 1000)), Press(d, IDCANCEL); },
               [&] { return setupDlg(NULL, 0); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(size, "不明");
}

// Runs a script on the dialog that a command of `dialog` opens (modal, so
// the command returns when the script has closed it); false when no dialog
// came up.
bool OnNestedDialog(HWND dialog, WPARAM command, std::function<void(HWND)> script) {
  // Stays false when the script never runs or is handed the outer dialog, so true means that a
  // second window really opened.
  bool seen = false;
  dialog_driver::Run(
      [&](HWND nested) {
        seen = nested != dialog;
        // Built like a real control notification: the low word of command is the control's id, and
        // its window handle goes in the last parameter.
        script(nested);
      },
      [&] { return (int)SendMessageA(dialog, WM_COMMAND, command, (LPARAM)GetDlgItem(dialog, LOWORD(command))); });
  return seen;
}

TEST_F(EpsDialogTest, LimitDialogFieldsAndWhenTheyAreSaved) {
  // The cases show an upper bound of 1000000 for field 1004, a lower bound of 10 for 1005, and a
  // range of 1 to 100000 for 1008. Their order matters: the last value typed into 1005 and 1008
  // stays there and is what the test later expects as LIMIT_PY and LIMIT_FSIZE.
  struct Case {
    int id;
    const char *typed, *shown;
  } cases[] = {{1004, "123456", "123456"}, {1004, "5000000", "1000000"}, {1005, "5", "10"},
               {1005, "2000", "2000"},     {1008, "0", "1"},               {1008, "250000", "100000"}};
  std::vector<std::string> shown;
  std::string size;
  auto editLimits = [&](HWND limit) {
    size = Text(GetDlgItem(limit, 1000));
    for (const Case &c : cases) {
      Type(limit, c.id, c.typed);
      shown.push_back(Text(GetDlgItem(limit, c.id)));
    }
    // The cases left 1000000 in this field, so the six-digit value is typed once more to be the
    // one that is accepted.
    Type(limit, 1004, "123456");
    CheckDlgButton(limit, 1003, BST_CHECKED);
    Press(limit, IDOK);
  };
  // OK in the limits, then Cancel: nothing is saved.
  EXPECT_EQ(dialog_driver::Run(
                [&](HWND d) {
                  EXPECT_TRUE(OnNestedDialog(d, MAKEWPARAM(1008, BN_CLICKED), editLimits));
                  // The limits accepted in the inner dialog live only as long as the outer one;
                  // its Cancel must drop them.
                  Press(d, IDCANCEL);
                },
                [&] { return setupDlg(NULL, 0); }),
            0);
  EXPECT_EQ(GetFileAttributesA(settings.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(size, "不明");
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(cases[i].typed);
    EXPECT_EQ(shown[i], cases[i].shown);
  }
  // OK in both: the six digits are kept. Cancel in the limits keeps them.
  shown.clear();
  std::string page = Write("page.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n");
  EXPECT_EQ(dialog_driver::Run(
                [&](HWND d) {
                  OnNestedDialog(d, MAKEWPARAM(1008, BN_CLICKED), editLimits);
                  // Opens the limits a second time and leaves through Cancel, so the 77 must not
                  // replace the 123456 accepted before.
                  OnNestedDialog(d, MAKEWPARAM(1008, BN_CLICKED), [](HWND limit) {
                    SetDlgItemTextA(limit, 1004, "77");
                    Press(limit, IDCANCEL);
                  });
                  Press(d, IDOK);
                },
                [&] { return setupDlg(NULL, (LPARAM)page.c_str()); }),
            1);
  EXPECT_EQ(size, "25.40 mm  x  12.70 mm");
  EXPECT_EQ(SavedKey("LIMIT_PX"), "123456");
  EXPECT_EQ(SavedKey("LIMIT_PY"), "2000");
  EXPECT_EQ(SavedKey("LIMIT_FSIZE"), "100000");
  // Comes from the box ticked in editLimits.
  EXPECT_EQ(SavedKey("LIMIT_PFLG"), "1");
}

TEST_F(EpsDialogTest, DeviceDialogOnlyWithCtrlAndShift) {
  // Either key alone must leave the device dialog shut; only the two together open it.
  struct Case {
    const char *name;
    bool ctrl, shift, opens;
  } cases[] = {{"ctrl", true, false, false}, {"shift", false, true, false}, {"both", true, true, true}};
  std::vector<bool> opened;
  std::string caption, version;
  EXPECT_EQ(dialog_driver::Run(
                [&](HWND d) {
                  BYTE keys[256];
                  for (const Case &c : cases) {
                    // The whole key table is fetched first so that only the two entries under test
                    // change. The bit 0x80 marks a key as held down, and SetKeyboardState acts on
                    // the calling thread, the one that runs the dialog.
                    GetKeyboardState(keys);
                    keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
                    keys[VK_SHIFT] = c.shift ? 0x80 : 0;
                    SetKeyboardState(keys);
                    opened.push_back(OnNestedDialog(d, MAKEWPARAM(1000, STN_CLICKED), [&](HWND device) {
                      caption = Text(device);
                      // Taken before the new version is typed, so it holds the initial 9.06.
                      version = Text(GetDlgItem(device, 1009));
                      SetDlgItemTextA(device, 1009, "10.00");
                      CheckRadioButton(device, 1000, 1002, 1000);
                      Press(device, IDOK);
                    }));
                  }
                  // Both keys are released before OK, so the outer dialog closes under normal
                  // conditions and no held key is left for the tests that follow.
                  keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
                  SetKeyboardState(keys);
                  Press(d, IDOK);
                },
                [&] { return setupDlg(NULL, 0); }),
            1);
  for (size_t i = 0; i < opened.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(opened[i], cases[i].opens);
  }
  EXPECT_EQ(caption, "Ghostscript Device");
  EXPECT_EQ(version, "9.06");
  // The device dialog's values reach the file through the outer OK, the version from its text
  // field and the device from the radio button 1000.
  EXPECT_EQ(SavedKey("GSVER"), "10.00");
  EXPECT_EQ(SavedKey("DEVNAME"), "ktif");
}

}  // namespace
